#pragma once

#include "effects/framework/VLIdleGate.h"
#include "effects/framework/VLModulatableProcessorBase.h"
#include "effects/convolution/MultiThreadedFFTConvolver.h"
#include "effects/convolution/VLImpulseResponseCache.h"
#include "signal/realtime/VLRealtimeHandover.h"

/** The "convolution" effect: a convolution reverb over an impulse-response file,
    resampled to the playback rate, one convolver per channel of the first two (a
    mono response serves both), wet signal mixed at a quarter of its level.

    Threads: the response is read, resampled and transformed into new convolvers on
    the thread that changes the setting or prepares the effect; the audio thread
    takes the newest convolvers over without a lock, and replaced ones are freed on
    the next thread that publishes, never on the audio thread. */
class VLConvolutionProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr int maxTailBlockSize = 8192;
    /** The FFT's largest size is twice the head's block. */
    static constexpr int maxHeadBlockSize = 16384;
    static constexpr float notInUseMix = 0.00001f;

    explicit VLConvolutionProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLConvolutionProcessor() override;

    const juce::String getName() const override { return "Convolution"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;

    /** Forgets the input heard so far (a new note starts without the last one's tail). */
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return false; }
    bool hasActiveModulation (const VLModulationData&, int, int, int, const int*, int) const override { return false; }
    void applyModulation (const VLModulationSlice&, int, int, int, const int*, int) override {}
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** Reads the file and sets the convolvers up for it, unless it is the one loaded.
        Not for the audio thread. */
    void loadImpulseResponse (const juce::String& path);

    struct StageSizes
    {
        int head = 0, tail = 0;
    };

    /** The head is the block rounded up to a power of two (at most maxHeadBlockSize);
        the tail covers the rest of the response in powers of two, from the head's
        size up to maxTailBlockSize. */
    static StageSizes getStageSizes (int blockSize, int responseLength) noexcept;

    juce::String getImpulseResponsePath() const;
    /** The loaded response at the prepared rate, or null. */
    VLImpulseResponseCache::ResponsePtr getResampledResponse() const;
    StageSizes getCurrentStageSizes() const;

protected:
    void applySettingChanges() override;

private:
    struct Convolvers
    {
        MultiThreadedFFTConvolver left, right;
        StageSizes sizes;
    };

    void setUpConvolvers();

    // Setting side: guarded by setUpLock, which the audio thread never takes.
    juce::CriticalSection setUpLock;
    juce::String impulseResponsePath;
    VLImpulseResponseCache::ResponsePtr loadedResponse;
    bool responseCleared = false;       // the file went away: the next set-up is silent
    VLImpulseResponseCache::ResponsePtr resampledResponse;
    StageSizes currentSizes;
    int preparedSampleRate = 0;
    int preparedBlockSize = 0;
    std::atomic<float> settingMix { 0.5f };

    // Audio side.
    VLRealtimeHandover<Convolvers> convolvers;
    juce::AudioBuffer<float> wetBuffer;
    float mix = 0.5f;
    VLIdleGate idleGate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLConvolutionProcessor)
};
