#pragma once

#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "signal/oscillators/VLOscillator.h"
#include <array>
#include <memory>

/** Resynthesises a harmonic snapshot: up to 64 recursive sine partials of the note's frequency
    whose amplitudes follow the snapshot's frames, with a loop section held while the key is down
    and a release section after it. Mono snapshots give identical left and right outputs.
*/
class HarmonicSnapshotOscillator : public VLOscillator
{
public:
    static constexpr int numPartials = VLHarmonicSnapshotData::numPartials;

    /** A null snapshot gives an oscillator that is never ready and stays silent. */
    HarmonicSnapshotOscillator (std::shared_ptr<const VLHarmonicSnapshotData> snapshot, bool loopDuringRelease);

    void setFrequency (float newFrequency, float newSampleRate) override;
    void reset() override;
    float getNextSample() override;
    int getNumChannels() const override { return 2; }
    void getNextStereoSample (float& left, float& right) override;
    void advance (int) override {}
    void noteOn (float velocity) override;
    void noteOff() override;

    bool isReady() const noexcept { return ready; }
    int getSampleIndex() const noexcept { return sampleIndex; }
    int getStage() const noexcept { return stage; }

    enum Stage
    {
        beforeLoop = 0,
        looping = 1,
        releasing = 2
    };

private:
    void deriveTiming();
    void startSegment();
    void advancePosition();
    void restartPartials();
    void renormalise();
    void wrapIntoLoop();

    std::shared_ptr<const VLHarmonicSnapshotData> data;

    std::array<float, numPartials> sines {}, cosines {};
    std::array<float, numPartials> rotationSin {}, rotationCos {};
    std::array<float, numPartials> leftAmplitude {}, leftIncrement {};
    std::array<float, numPartials> rightAmplitude {}, rightIncrement {};
    std::array<int, numPartials> activePartials {};
    int numActivePartials = 0;

    float frequency = 0.0f;
    bool frequencyIsSet = false;
    float sampleRate = 44100.0f;
    bool loopDuringRelease = true;
    bool released = false;

    int sampleIndex = 0;
    double time = 0.0;
    int stage = beforeLoop;

    double frameDuration = 0.0;
    int loopStartSample = 0, loopEndSample = 0, releaseStartSample = 0, totalLengthSamples = 0;
    bool stereo = false;
    bool ready = false;

    int samplesLeftInSegment = 0;
    bool refresh = true;
    int renormCounter = 0;
};
