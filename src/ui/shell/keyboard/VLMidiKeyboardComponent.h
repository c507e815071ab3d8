#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <vector>

/** The playable keyboard of the main view: JUCE's keyboard whose keys carry colours of
    their own (where the instrument has samples, or the ranges the preset paints), any of
    whose keys can be highlighted, whose computer keys Z and X step the octave the computer
    keyboard plays, and whose response to the computer keyboard can be switched off.
    Played notes go into the keyboard state it is given. Message thread only. */
class VLMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    VLMidiKeyboardComponent (juce::MidiKeyboardState& keyboardState, juce::KeyboardComponentBase::Orientation keyboardOrientation);
    ~VLMidiKeyboardComponent() override;

    static constexpr int numKeys = 128;

    /** Copies every flag that differs; repaints once when any did, and says whether it did. */
    bool setHighlightedNotes (const std::array<bool, numKeys>& notes);
    const std::array<bool, numKeys>& getHighlightedNotes() const noexcept   { return highlightedNotes; }

    /** The octave the computer keyboard plays (JUCE's key-press base octave), 0..10. */
    int getOctave() const noexcept                                          { return octave; }

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    /** The colour under key highlights: blue-green at alpha 0.75. */
    static juce::Colour highlightColour();

    /** One colour per MIDI note; transparent white means no colour of its own. The owner
        writes entries and then repaints. */
    std::vector<juce::Colour> keyColours;

    /** Only sizes the note labels. */
    const float labelKeyWidth = 16.0f;

    /** The note after which the closing separator line is drawn. */
    const int lastKey = numKeys - 1;

    bool respondToComputerKeyboard = true;

protected:
    void drawUpDownButton (juce::Graphics&, int w, int h, bool isMouseOver, bool isButtonPressed, bool movesOctavesUp) override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    /** The area less the parts under the visible octave buttons. */
    juce::Rectangle<float> clearOfScrollButtons (juce::Rectangle<float> area) const;

    juce::Colour keyColourOf (int note) const noexcept;
    bool isHighlighted (int note) const noexcept;

    bool zKeyLatch = false, xKeyLatch = false;   // a held key steps once, not on every auto-repeat
    int octave = 6;
    std::array<bool, numKeys> highlightedNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMidiKeyboardComponent)
};
