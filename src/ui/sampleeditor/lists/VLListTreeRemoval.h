#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class VLModalManager;

/** The preset editor's lists delete after asking: the question shows at 300 x 110, stacked
    on any dialog already shown, and "Yes" removes the trees chosen when it was asked (the
    selection may change while it is open) from their parents through the undo manager. */
namespace VLListTreeRemoval
{
/** ownerIsUsable is asked when the answer comes: false (the list is gone or going) removes
    nothing. afterRemoval runs once the trees are removed. */
void askToRemove (VLModalManager& modalManager, const juce::String& question, const juce::Array<juce::ValueTree>& trees,
                  juce::UndoManager* undoManager, std::function<bool()> ownerIsUsable, std::function<void()> afterRemoval);
} // namespace VLListTreeRemoval
