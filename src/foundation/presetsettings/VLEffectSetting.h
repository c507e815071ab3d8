#pragma once

#include "foundation/presetsettings/VLOrderedListenerList.h"
#include "foundation/presetsettings/VLResourcePathResolver.h"

#include <juce_data_structures/juce_data_structures.h>


/** Mirrors one "effect" node of a preset as plain fields that the effect
    processors read. Parameters the node does not give hold -1 (unset); after
    the first reading a few type-specific defaults fill some of them.

    The setting watches its node: a changed property is read again and the
    listeners (the effects built from this setting) are told, first added
    first. Everything runs on the thread that builds or changes the tree. */
class VLEffectSetting : public juce::ValueTree::Listener
{
public:
    /** Effect type codes, shared with the effects chains. 5 and 15 are not used. */
    struct EffectType
    {
        enum : int
        {
            none = 0,
            chorus = 1,
            convolution = 2,
            delay = 3,
            gain = 4,
            lowpass = 6,
            lowpassOnePole = 7,
            bandpass = 8,
            highpass = 9,
            phaser = 10,
            reverb = 11,
            waveFolder = 12,
            waveShaper = 13,
            peak = 14,
            pitchShift = 16,
            stereoSimulator = 17,
            bitCrusher = 18
        };
    };

    struct ReverbAlgorithm
    {
        enum : int { lauridsen = 0, schroeder = 1, adt = 2 };
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void effectSettingChanged (VLEffectSetting* setting) = 0;
    };

    /** Reads the node, applies the type's defaults, then listens to the node. */
    VLEffectSetting (VLResourcePathResolver& fileManager, juce::ValueTree node);
    ~VLEffectSetting() override;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    /** Reads every property of the node, then fills unset fields with the type's defaults. */
    void loadFromTree();

    /** Stores one property into its field; other properties are ignored. */
    void readProperty (const juce::Identifier& property, const juce::var& value);

    /** The type code of a "type" keyword (exact letter case); 0 for any other text. */
    static int effectTypeFromKeyword (const juce::String& keyword);

    VLOrderedListenerList<Listener> listeners;
    VLResourcePathResolver* const fileManager;
    juce::ValueTree node;

    int type = EffectType::none;
    bool notch = false;         // "peak" and "notch" share a code; the EQ needs to know which
    juce::String irFile;
    bool enabled = true;
    float frequency = -1.0f;
    float resonance = -1.0f;
    float level = -1.0f;
    int levelUnit = 0;          // 1 linear, 0 decibels
    float threshold = -1.0f;
    float release = -1.0f;
    float damping = -1.0f;
    float roomSize = -1.0f;
    float wetLevel = -1.0f;
    float mix = -1.0f;
    float modDepth = -1.0f;
    float modRate = -1.0f;
    float centerFrequency = -1.0f;
    float feedback = -1.0f;
    float delayTime = -1.0f;
    float stereoOffset = -1.0f;
    int delayTimeFormat = 0;    // 1 tempo-division index, 0 seconds
    float drive = -1.0f;
    float outputLevel = -1.0f;
    float driveBoost = -1.0f;
    bool highQuality = false;
    float gain = -1.0f;
    float q = -1.0f;
    float pitchShift = -1.0f;
    int algorithm = ReverbAlgorithm::adt;
    float width = -1.0f;
    float bitDepth = -1.0f;
    float sampleRateReduction = -1.0f;

private:
    void applyTypeDefaults();
    float readLevel (const juce::var& value) const;
    float* findPlainNumberField (const juce::Identifier& property) noexcept;

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    JUCE_DECLARE_NON_COPYABLE (VLEffectSetting)
};
