#pragma once

#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/modals/VLModalManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vltest
{
/** A list pane beside the dialog overlay that covers it, as the editor holds them. */
struct ListWithOverlay : public juce::Component
{
    ListWithOverlay (juce::Component& list, juce::Component& overlay, int width, int height)
    {
        addAndMakeVisible (list);
        addChildComponent (overlay);
        setSize (width, height);
    }

    void resized() override
    {
        for (auto* child : getChildren())
            child->setBounds (getLocalBounds());
    }
};

/** The question on top of the overlay, or null when the topmost dialog is none. */
inline VLYesNoModal* shownQuestion (VLModalManager& overlay)
{
    const auto shown = overlay.getShownModals();
    return shown.empty() ? nullptr : dynamic_cast<VLYesNoModal*> (shown.back());
}
} // namespace vltest
