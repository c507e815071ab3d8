#pragma once

#include "effects/framework/VLProcessorBase.h"
#include "signal/modulation/VLModulationData.h"
#include "foundation/presetsettings/VLEffectSetting.h"

#include <atomic>
#include <memory>

/** The base of every effect: driven by one VLEffectSetting and modulated in
    64-sample slices by the sampler's modulation data.

    Threads: the setting changes on the message thread, where
    updateFromEffectSetting only stores the new values in atomics and raises a
    pending flag. The thread that runs the effect (the audio thread, or the
    chain's thread while it holds the chain's lock) takes them over in
    applySettingChanges at the next slice, so DSP state is only ever touched by
    one thread and no lock is shared with the message thread.
*/
class VLModulatableProcessorBase : public VLProcessorBase,
                                   public VLEffectSetting::Listener
{
public:
    static constexpr int samplesPerSlice = VLModulationData::samplesPerSlice;

    /** Binding type code of modulation values aimed at effects. */
    static constexpr int effectBindingType = 5;

    VLModulatableProcessorBase();
    ~VLModulatableProcessorBase() override;

    //==============================================================================
    const juce::String getName() const override                 { return {}; }
    void prepareToPlay (double, int) override                   {}
    void releaseResources() override                            {}
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    bool hasEditor() const override                             { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
    int getNumPrograms() override                               { return 0; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}
    void getStateInformation (juce::MemoryBlock&) override      {}
    void setStateInformation (const void*, int) override        {}

    /** Processes the whole buffer without modulation (the master limiter's road). */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    /** Processes the buffer in 64-sample slices when modulation aims at this
        effect, applying slice i before piece i; otherwise in one go. */
    virtual void processBlockWithModulation (juce::AudioBuffer<float>& buffer,
                                             juce::MidiBuffer& midi,
                                             const std::shared_ptr<VLModulationData>& modulation,
                                             int levelCode, int groupIndex, int position,
                                             const int* tagIds, int tagCount);

    /** Reads enabled and the parameters from the held setting and clamps them;
        they take effect on the processing thread at the next slice. */
    virtual void updateFromEffectSetting() = 0;

    virtual bool hasNoTail() const = 0;

    virtual bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                      int position, const int* tagIds, int tagCount) const = 0;

    /** Folds one slice's matching values into the parameters and hands them to the DSP. */
    virtual void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                  int position, const int* tagIds, int tagCount) = 0;

    /** Runs the DSP in place over a range of every channel the effect handles. */
    virtual void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) = 0;

    //==============================================================================
    /** Watches the given setting (when it differs from the held one) and reads it. */
    void setEffectSetting (std::shared_ptr<VLEffectSetting> newSetting);
    const std::shared_ptr<VLEffectSetting>& getEffectSetting() const noexcept { return setting; }

    void effectSettingChanged (VLEffectSetting* changed) override;

    bool isEnabled() const noexcept                     { return enabled.load (std::memory_order_relaxed); }
    void setDisableWhenNotInUse (bool shouldDisable) noexcept { disableWhenNotInUse.store (shouldDisable, std::memory_order_relaxed); }
    bool isDisabledWhenNotInUse() const noexcept        { return disableWhenNotInUse.load (std::memory_order_relaxed); }

    void setNumChannels (int newNumChannels) noexcept   { numChannels = juce::jmax (0, newNumChannels); }
    int getNumChannels() const noexcept                 { return numChannels; }

protected:
    /** Takes the values that updateFromEffectSetting published. Runs on the
        processing thread only; the base calls it before every slice. */
    virtual void applySettingChanges() {}

    /** Called at the end of updateFromEffectSetting, on any thread. */
    void markSettingChanged() noexcept          { settingChangePending.store (true, std::memory_order_release); }

    /** Runs applySettingChanges when a change is pending; processing thread only. */
    void applyPendingSettingChanges();

    void setEnabledFromSetting (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }

    /** The held setting for reading in updateFromEffectSetting; may be null. */
    const VLEffectSetting* getWatchedSetting() const noexcept { return watchedSetting.load (std::memory_order_acquire); }

    /** Whether any value in the data aims at one of the effect's parameters. */
    static bool isAnyParameterTargeted (const VLModulationData& modulation, std::initializer_list<int> parameterIds,
                                        int levelCode, int groupIndex, int position,
                                        const int* tagIds, int tagCount) noexcept;

    /** Whether the slice holds a value aimed at the parameter. */
    static bool sliceTargets (const VLModulationSlice& slice, int parameterId, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) noexcept;

    /** Starts from the base value and folds in the slice's matching values, in order. */
    static double foldParameter (const VLModulationSlice& slice, double baseValue, int parameterId,
                                 int levelCode, int groupIndex, int position,
                                 const int* tagIds, int tagCount) noexcept;

    /** Channels a range may touch: the effect's own count, at most the buffer's. */
    int getNumChannelsToProcess (const juce::AudioBuffer<float>& buffer) const noexcept
    {
        return juce::jmin (numChannels, buffer.getNumChannels());
    }

private:
    std::atomic<bool> enabled { true };
    std::atomic<bool> disableWhenNotInUse { false };
    std::shared_ptr<VLEffectSetting> setting;
    int numChannels = 2;

    // The raw setting for listener callbacks on the message thread, which must
    // not read the shared pointer while the chain's thread replaces it.
    std::atomic<VLEffectSetting*> watchedSetting { nullptr };
    std::atomic<bool> settingChangePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLModulatableProcessorBase)
};
