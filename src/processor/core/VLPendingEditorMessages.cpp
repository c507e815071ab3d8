/*
 * Shows a message through the callback when the editor check passes, and otherwise keeps it until
 * showPending() runs while the check passes.
 */
#include "processor/core/VLPendingEditorMessages.h"

VLPendingEditorMessages::VLPendingEditorMessages (EditorCheck canShowNowToUse, Show showToUse)
    : canShowNow (std::move (canShowNowToUse)), show (std::move (showToUse))
{
}

void VLPendingEditorMessages::post (const juce::String& message)
{
    if (canShowNow())
    {
        show (message);
        return;
    }

    pending.add (message);
}

void VLPendingEditorMessages::showPending()
{
    if (! canShowNow())
        return;

    // Taken first: a shown message may lead to another post.
    const auto messages = std::move (pending);
    // A moved-from array has no promised content, so it is emptied before the loop can post into
    // it.
    pending.clear();

    for (const auto& message : messages)
        show (message);
}
