#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** How long each key has been held, counted in rendered samples.

    Release-triggered zones lose level with the time their key was held. Counting
    that time on the wall clock goes wrong whenever audio is not rendered in real
    time (offline bounces, a host that renders ahead), so the engine counts the
    samples it renders instead: it advances the clock after every rendered stretch
    and the voices record note-ons and read held times against it. Note events
    fall on the boundaries of JUCE's sub-blocks, so the count is exact.

    Audio thread only; allocates nothing. */
class VLNoteHoldClock
{
public:
    /** A rate of 0 or less (or not a number) is ignored. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Moves the clock on by a rendered stretch. */
    void advance (int numSamples) noexcept;

    /** Records that the note was pressed now. Notes outside 0..127 are ignored. */
    void noteOn (int note) noexcept;

    /** Seconds since the note was last pressed; 0 for a note never pressed or
        outside 0..127. */
    float getHeldSeconds (int note) const noexcept;

    juce::int64 getPosition() const noexcept     { return position; }

private:
    static constexpr juce::int64 neverPressed = -1;

    double sampleRate = 44100.0;
    juce::int64 position = 0;
    std::array<juce::int64, 128> pressedAt = makeNeverPressed();

    static std::array<juce::int64, 128> makeNeverPressed() noexcept
    {
        std::array<juce::int64, 128> positions;
        positions.fill (neverPressed);
        return positions;
    }
};
