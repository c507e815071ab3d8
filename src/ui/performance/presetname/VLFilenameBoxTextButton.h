#pragma once

#include "foundation/presetsettings/VLOrderedListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset-name box's wide name button: the name in up to two centred lines, and, while
    the preset has a database row, a small star left of the name that shows the favourite
    mark and toggles it when clicked. A star click is told to this button's own listeners
    and never fires the button's click. */
class VLFilenameBoxTextButton : public juce::TextButton
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void favouriteIconClicked() = 0;
    };

    VLFilenameBoxTextButton() = default;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }
    using juce::Button::addListener;
    using juce::Button::removeListener;

    /** Selects the filled star; repaints when it changes. */
    void setFavourite (bool isFavourite);
    bool isFavourite() const noexcept               { return favourite; }

    /** Shows or hides the star; the button is enabled exactly while it shows. */
    void setShowFavouriteIcon (bool shouldShow);
    bool isFavouriteIconShown() const noexcept      { return showFavouriteIcon; }

    /** Where the star was last drawn: the click target, empty while the star is hidden. */
    juce::Rectangle<float> getIconBounds() const noexcept { return iconBounds; }

    /** Where a star goes for a name whose text starts at x: in the gap left of it, never
        closer than 5 pixels to the edge. */
    static float iconXForTextStart (float textX);

    static constexpr float iconSize = 15.0f;

    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    VLOrderedListenerList<Listener> listeners;
    bool favourite = false;
    bool showFavouriteIcon = false;
    juce::Rectangle<float> iconBounds { 0.0f, 0.0f, iconSize, iconSize };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFilenameBoxTextButton)
};
