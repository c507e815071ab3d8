#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Messages for the user that must not be lost for want of an open editor (trouble found
    while the processor starts, before any host shows its window): shown at once while an
    editor is open, otherwise kept and shown when the next one opens. Message thread. */
class VLPendingEditorMessages
{
public:
    using EditorCheck = std::function<bool()>;
    using Show = std::function<void (const juce::String& message)>;

    VLPendingEditorMessages (EditorCheck canShowNow, Show show);

    void post (const juce::String& message);
    /** Shows what was kept, in the order it came; called once an editor is open. */
    void showPending();

private:
    const EditorCheck canShowNow;
    const Show show;
    juce::StringArray pending;

    JUCE_DECLARE_NON_COPYABLE (VLPendingEditorMessages)
};
