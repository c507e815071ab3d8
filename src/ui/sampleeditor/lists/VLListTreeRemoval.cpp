/*
 * Turns a delete request into a yes or no dialog whose answer arrives later, when the list that
 * asked may have gone.
 */
#include "ui/sampleeditor/lists/VLListTreeRemoval.h"

#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/modals/VLModalManager.h"

namespace VLListTreeRemoval
{
void askToRemove (VLModalManager& modalManager, const juce::String& question, const juce::Array<juce::ValueTree>& trees,
                  juce::UndoManager* undoManager, std::function<bool()> ownerIsUsable, std::function<void()> afterRemoval)
{
    // The callback owns copies of the trees and both functions, so nothing in it refers to the
    // caller's stack.
    auto dialog = std::make_shared<VLYesNoModal> (question, "Yes", "No",
                                                  [trees, undoManager, ownerIsUsable = std::move (ownerIsUsable),
                                                   afterRemoval = std::move (afterRemoval)] (bool yes)
                                                  {
                                                      // Tested before anything is touched, since
                                                      // afterRemoval may use the list.
                                                      if (! yes || ! ownerIsUsable())
                                                          return;

                                                      for (auto tree : trees)
                                                      {
                                                          // A tree taken out by another edit while the dialog
                                                          // was open has no parent any more and is skipped.
                                                          auto parent = tree.getParent();

                                                          if (parent.isValid())
                                                              parent.removeChild (tree, undoManager);
                                                      }

                                                      afterRemoval();
                                                  });
    modalManager.showModal (dialog, 300, 110, true);
}
} // namespace VLListTreeRemoval
