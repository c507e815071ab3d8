#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>

/** A one-line text entry with a title, "OK" and "Cancel". OK (or Return) hands the text to
    the callback with true, Cancel hands it false and an empty text; both close the dialog. */
class VLSimpleTextboxModal : public VLModal,
                             private juce::Button::Listener,
                             private juce::TextEditor::Listener
{
public:
    /** An empty placeholder or initial text leaves the field without that feature. */
    VLSimpleTextboxModal (const juce::String& title, const juce::String& placeholder, const juce::String& initialText,
                          std::function<void (bool ok, juce::String text)> callback);
    ~VLSimpleTextboxModal() override;

    void modalShown() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel titleLabel;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    juce::TextEditor textField;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}

    void finish (bool ok);

    std::function<void (bool, juce::String)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSimpleTextboxModal)
};
