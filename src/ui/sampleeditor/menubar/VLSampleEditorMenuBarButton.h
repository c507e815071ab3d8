#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The drop-down button of the menu bars: a flat text button with a white down-chevron
    at its right end. It paints itself, opens its bar's menu and keeps no state of its own. */
class VLSampleEditorMenuBarButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Opens the menu below this button without waiting. When it closes, whenClosed hears
        the chosen item's id, or 0 when it was dismissed - unless the button (and so the bar
        holding it) is gone by then. */
    void showMenu (juce::PopupMenu menu, std::function<void (int)> whenClosed);

    /** The chevron's square side, and the room kept for it right of the text. */
    static constexpr int chevronSize = 18;

    /** Where the text goes: inside the edge indents (smaller on a flat, connected edge) and
        left of the chevron; empty when the chevron leaves it no room. */
    juce::Rectangle<int> getTextArea() const;

    /** Where the chevron is drawn: right of the text, centred vertically. */
    juce::Rectangle<int> getChevronArea() const;

private:
    struct Indents
    {
        int left, right, top;
    };

    Indents getIndents() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorMenuBarButton)
};
