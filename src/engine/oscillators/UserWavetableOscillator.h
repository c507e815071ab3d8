#pragma once

#include "engine/oscillators/VLModulatableOscillator.h"
#include "engine/oscillators/VLWavetable.h"

#include <memory>

/** Plays a multi-frame user wavetable: a level chosen by pitch so that at most
    one table sample passes per output sample, and a position across the frames,
    optionally interpolated between neighbouring frames. Holds the table it was
    built with, so a table the sound replaces meanwhile stays valid and whole.
    Its position can be modulated. */
class UserWavetableOscillator : public VLModulatableOscillator
{
public:
    static constexpr int generalBindingType = 6;
    static constexpr int positionParameter = 63; // OSCILLATOR_WAVETABLE_POSITION

    explicit UserWavetableOscillator (std::shared_ptr<const VLWavetable> table);

    void setFrequency (float frequencyHz, float sampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;

    bool hasActiveModulation (const VLModulationData& data, int level, int groupIndex, int targetIndex,
                              const int* tags, int tagCount) const override;
    void applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                          const int* tags, int tagCount) override;

    void setPosition (float newPosition) noexcept;
    float getPosition() const noexcept { return position; }
    void setFrameInterpolation (bool shouldInterpolate) noexcept { frameInterpolation = shouldInterpolate; }

    /** Places the phase at the given sample of the current frame (wrapped into it). */
    void setPhase (float newPhase) noexcept;
    float getPhase() const noexcept { return phase; }

    int getCurrentLevel() const noexcept { return currentLevel; }
    int getFrameLength() const noexcept { return frameLength; }
    int getFrameCount() const noexcept { return frameCount; }

private:
    float readFrame (int frame, int e, int e1, float u) const noexcept;

    std::shared_ptr<const VLWavetable> table;
    const int16_t* samples = nullptr;
    int frameSize = 0;
    int frameCount = 0;
    int highestLevel = 0;
    float phase = 0.0f;
    float increment = 0.0f;
    float position = 0.0f;
    int currentLevel = 0;
    int frameLength = 0;
    bool frameInterpolation = true;
};
