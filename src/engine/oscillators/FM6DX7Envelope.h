#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** The four-rate, four-level operator envelope of the FM oscillator.

    Levels live in a logarithmic domain where 2^24 is one octave of gain, and everything is
    integer arithmetic stepped once every 64 samples. Stages 0..2 run while the key is held,
    stage 3 waits for the key to be released and then moves to the fourth level, and stage 4
    is the end.
*/
class FM6DX7Envelope
{
public:
    static constexpr int numStages = 4;
    static constexpr int finished = 4;
    static constexpr int samplesPerUpdate = 64;

    /** Starts the envelope for a note at the given sample rate (44100 when 0 or below). */
    void start (const std::array<int, numStages>& newRates, const std::array<int, numStages>& newLevels, double sampleRate) noexcept;

    /** Lets the key go: the envelope moves to its fourth level at its fourth rate. */
    void release() noexcept;

    /** The gain for the next sample; the level steps on the first sample and every 64th after. */
    float getNextValue() noexcept;

    void reset() noexcept;

    int getStage() const noexcept { return stage; }
    int getCurrentLevel() const noexcept { return currentLevel; }
    int getTargetLevel() const noexcept { return targetLevel; }
    int getHoldCount() const noexcept { return holdCount; }
    bool isHeld() const noexcept { return held; }
    float getOutput() const noexcept { return output; }
    int getLevel (int stageIndex) const noexcept { return levels[(size_t) stageIndex]; }

    /** The level, in the envelope's log domain, that a level setting 0..99 stands for. */
    static int targetLevelFor (int level) noexcept;

private:
    void enterStage (int newStage) noexcept;
    void update() noexcept;
    void updateOutput() noexcept;

    std::array<int, numStages> rates {}, levels {};
    juce::int64 rateScale = (juce::int64) 1 << 24;
    int currentLevel = 0;
    int targetLevel = 0;
    bool rising = false;
    int stage = finished;
    juce::int64 increment = 0;
    bool held = false;
    int holdCount = 0;
    int blockCounter = 0;
    float output = 0.0f;
};
