#pragma once

#include "foundation/bindings/VLBinding.h"
#include "foundation/bindings/VLTagResolver.h"
#include "foundation/presetsettings/VLAudioBusSetting.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/presetsettings/VLSampleTag.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class VLGroup;
class VLSamplerSound;
class VLWaveCacheFile;

/** The loaded instrument as the engine sees it: the preset sections, settings
    objects and instrument-wide values that groups, zones, oscillator sounds,
    players and the sampler read, and the few things they tell it. The
    processor's instrument model implements it, so the engine never depends on
    the processor. */
class VLEngineInstrument : public VLTagResolver
{
public:
    using BindingList = juce::OwnedArray<VLBinding>;

    //==============================================================================
    // Message thread (and the loading thread, for a zone's reading of its attributes).

    /** The preset's "groups" section, looked up on the preset root at each call. */
    virtual juce::ValueTree getGroupsSection() const = 0;

    /** The preset's "modulators" section. */
    virtual juce::ValueTree getModulatorsSection() const = 0;

    /** The groups, in preset order. */
    virtual const juce::OwnedArray<VLGroup>& getGroups() const noexcept = 0;

    /** The effect settings of the main bus. */
    virtual const juce::Array<std::shared_ptr<VLEffectSetting>>& getEffectSettings() const noexcept = 0;

    /** The list of zones waiting for their samples: a group adds each zone it
        creates and takes off a zone it removes. */
    virtual void addSoundWaitingToLoad (VLSamplerSound* zone) = 0;
    virtual void removeSoundWaitingToLoad (VLSamplerSound* zone) = 0;

    /** Releases the file from the sample-file cache unless a zone still uses it. */
    virtual void releaseWaveCacheFileIfUnused (VLWaveCacheFile* file) = 0;

    /** Marks a key as played by some zone or oscillator sound. */
    virtual void markKeyMapped (int note) noexcept = 0;

    //==============================================================================
    // Any thread: the audio thread reads these while the message thread may change them.

    /** The bus settings in bus order. */
    virtual const juce::OwnedArray<VLAudioBusSetting>& getBusSettings() const noexcept = 0;

    /** The tag at the index, or null for an index outside the list. */
    virtual VLSampleTag* getTag (int index) const noexcept = 0;

    /** Linear gain of the whole instrument. */
    virtual float getMasterGain() const noexcept = 0;

    /** The global pan, -1..1. */
    virtual float getGlobalPan() const noexcept = 0;

    /** The global tuning in semitones. */
    virtual float getGlobalTuning() const noexcept = 0;

    /** The velocity bindings, replaced as a whole when they change; read at note start. */
    virtual std::shared_ptr<const BindingList> getVelocityBindings() const noexcept = 0;
};
