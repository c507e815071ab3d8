#pragma once

#include "ui/performance/presetname/VLFilenameBoxTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VLFileManager;

/** The preset-name box of the top bar: the loaded preset's name on a wide button, with a
    previous-preset arrow left of it and a next-preset arrow right of it, and the favourite
    star on the name button. It shows the file manager's preset name, whether it has
    library presets (the name button is enabled), whether the preset is a favourite and
    whether it has a database row (the star shows). Clicks on the name and the arrows go to
    the button listener its owner adds, which tells them apart by component name; a star
    click toggles the favourite through the file manager. Message thread only. */
class VLFilenameBox : public juce::Component,
                      private juce::Value::Listener,
                      private VLFilenameBoxTextButton::Listener
{
public:
    explicit VLFilenameBox (VLFileManager& owner);
    ~VLFilenameBox() override;

    /** Adds the listener to the left arrow, the right arrow and the name button. */
    void addButtonListener (juce::Button::Listener*);
    void removeButtonListener (juce::Button::Listener*);

    /** A hidden arrow keeps its slot, so the name button does not move. */
    void setLeftArrowVisible (bool shouldShow);
    void setRightArrowVisible (bool shouldShow);
    void setNameButtonEnabled (bool shouldBeEnabled);

    VLFilenameBoxTextButton& getNameButton() noexcept     { return nameButton; }
    juce::ImageButton& getLeftArrowButton() noexcept      { return leftArrowButton; }
    juce::ImageButton& getRightArrowButton() noexcept     { return rightArrowButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void valueChanged (juce::Value&) override;
    void favouriteIconClicked() override;

    VLFileManager& owner;
    VLFilenameBoxTextButton nameButton;
    juce::Value& presetNameValue;
    juce::Value& nameEnabledValue;
    juce::Value& favouriteValue;
    juce::Value& favouriteIconValue;
    bool showLeftArrow = false, showRightArrow = false;
    juce::ImageButton leftArrowButton, rightArrowButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFilenameBox)
};
