// An oscillator sound as the players take it: its kind, the keys and velocities it
// answers, the settings a player copies at note start and the live pitch, gain and
// pan it reads slice by slice.

#include "engine/oscillators/VLOscillatorSound.h"
#include "effects/framework/VLSafeClamp.h"
#include "engine/host/VLEngineInstrument.h"
#include "signal/modulation/VLModulationSlice.h"
#include "engine/voices/VLGroup.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/parsing/VLValueParsers.h"

#include <cmath>

//==============================================================================
const juce::StringArray& VLOscillatorSound::getVowelNames()
{
    // The order is part of the contract: formantPresetIndex is a position in this list. The
    // entries are lower case because setFormantPreset lowers its text before searching here.
    static const juce::StringArray vowels { "ee", "ih", "eh", "aa", "oh", "oo", "uh" };
    return vowels;
}

VLOscillatorWaveform VLOscillatorSound::waveformFromText (const juce::String& text) noexcept
{
    // Three waveforms have a second accepted spelling. Case matters, so "Saw" ends up as a sine,
    // and "sine" itself needs no line because it reaches the same fallback.
    if (text == "saw")                                  return VLOscillatorWaveform::saw;
    if (text == "square")                               return VLOscillatorWaveform::square;
    if (text == "triangle")                             return VLOscillatorWaveform::triangle;
    if (text == "white_noise" || text == "noise")       return VLOscillatorWaveform::noise;
    if (text == "pluck1" || text == "pluck")            return VLOscillatorWaveform::pluck;
    if (text == "wavetable")                            return VLOscillatorWaveform::wavetable;
    if (text == "fm6op" || text == "fm")                return VLOscillatorWaveform::fm6op;
    if (text == "harmonic")                             return VLOscillatorWaveform::harmonic;
    if (text == "harmonic_snapshot")                    return VLOscillatorWaveform::harmonicSnapshot;
    if (text == "formant")                              return VLOscillatorWaveform::formant;
    return VLOscillatorWaveform::sine;
}

VLOscillatorSound::~VLOscillatorSound()
{
    // Also covers a sound that was never retired. Running retire a second time is harmless, as it
    // only removes the listener and clears pointers.
    retire();
}

void VLOscillatorSound::retire()
{
    // One removal is enough for nodes below the "groups" node as well, because a ValueTree
    // listener also hears changes in the children of the tree it is registered on. The pointers
    // are cleared afterwards, when no further property change can arrive through it.
    groupsTree.removeListener (this);
    owningGroup = nullptr;
    groupTree = nullptr;
}

//==============================================================================
bool VLOscillatorSound::appliesToNote (int note)
{
    // Must come before the lookup: a note outside 0 to 127 would index past the two words of
    // keyBits.
    if (note < 0 || note > 127)
        return false;

    // The 128 keys are split over two 64-bit words: note >> 6 picks the word and note & 63 the
    // bit. Note 60 is bit 60 of word 0, and note 72 is bit 8 of word 1.
    return (keyBits[(size_t) (note >> 6)].load (std::memory_order_relaxed) >> (note & 63)) & 1;
}

juce::BigInteger VLOscillatorSound::getKeys() const
{
    // Rebuilds the set from the same bits appliesToNote tests. BigInteger may allocate, so this is
    // not meant for the per-slice path.
    juce::BigInteger keys;

    for (int note = 0; note < 128; ++note)
        if ((keyBits[(size_t) (note >> 6)].load (std::memory_order_relaxed) >> (note & 63)) & 1)
            keys.setBit (note);

    return keys;
}

bool VLOscillatorSound::velocityInRange (float velocity) const noexcept
{
    // The extra 1/127 makes the upper bound cover the whole top velocity step. With hiVel at
    // 64/127, values up to just below 65/127 match, so a sound whose loVel is 65/127 continues
    // without a gap. With hiVel at 1, full velocity is still included.
    return velocity >= loVel.load (std::memory_order_relaxed)
        && velocity < hiVel.load (std::memory_order_relaxed) + 1.0f / 127.0f;
}

//==============================================================================
float VLOscillatorSound::getPitchOffset (const VLModulationSlice* slice) const noexcept
{
    // Each level is modulated on its own before the three are added. A group tuning of 2, a global
    // tuning of -1 and an own tuning of 0.5 give 1.5 semitones. Without a group or an instrument
    // that part counts as 0.
    double groupTuning = 0.0;

    // The pointer is loaded once and the local copy is used throughout, because retire may clear
    // the member between two reads.
    if (const auto* group = owningGroup.load (std::memory_order_acquire))
    {
        groupTuning = group->groupTuning.load (std::memory_order_relaxed);

        if (slice != nullptr)
        {
            // The tags go into a fixed array on the stack, so collecting them needs no heap memory
            // on the audio thread.
            int tags[VLTagIndexList::capacity];
            const int tagCount = group->tagIndices.copyTo (tags);
            groupTuning = slice->applyTo (groupTuning, VLBindingType::amp, VLBindingLevel::group,
                                          VLBindingParameter::GROUP_TUNING, group->index, -1, tags, tagCount);
        }
    }

    double globalTuning = instrument != nullptr ? instrument->getGlobalTuning() : 0.0;

    // At instrument level the query carries no group, target or tags, hence the two -1 values and
    // the empty tag list.
    if (slice != nullptr)
        globalTuning = slice->applyTo (globalTuning, VLBindingType::amp, VLBindingLevel::instrument,
                                       VLBindingParameter::GLOBAL_TUNING, -1, -1, nullptr, 0);

    return (float) (groupTuning + globalTuning + tuning.load (std::memory_order_relaxed));
}

float VLOscillatorSound::getGain (const VLModulationSlice* slice) const noexcept
{
    // Gains multiply, so the neutral value for a missing group or instrument is 1, not 0 as for
    // tuning. An instrument gain of 0.5, a group volume of 0.8 with a modulation volume of 0.5,
    // and a sound volume of 2 give 0.5 * 0.4 * 2 = 0.4.
    double groupGain = 1.0;

    if (const auto* group = owningGroup.load (std::memory_order_acquire))
    {
        groupGain = (double) group->volume.load (std::memory_order_relaxed) * group->modVolume.load (std::memory_order_relaxed);

        if (slice != nullptr)
        {
            int tags[VLTagIndexList::capacity];
            const int tagCount = group->tagIndices.copyTo (tags);
            // Modulation acts on the product of the two group volumes, not on either one alone.
            // The sound's own volume is multiplied in at the end and gets no modulation here.
            groupGain = slice->applyTo (groupGain, VLBindingType::amp, VLBindingLevel::group,
                                        VLBindingParameter::AMP_VOLUME, group->index, -1, tags, tagCount);
        }
    }

    double instrumentGain = instrument != nullptr ? instrument->getMasterGain() : 1.0;

    if (slice != nullptr)
        instrumentGain = slice->applyTo (instrumentGain, VLBindingType::amp, VLBindingLevel::instrument,
                                         VLBindingParameter::AMP_VOLUME, -1, -1, nullptr, 0);

    return (float) (instrumentGain * groupGain * volume.load (std::memory_order_relaxed));
}

float VLOscillatorSound::getGroupPan (const VLModulationSlice* slice) const noexcept
{
    const auto* group = owningGroup.load (std::memory_order_acquire);

    // A retired sound falls back to the centre, so a note still playing can keep asking for its
    // pan.
    if (group == nullptr)
        return 0.0f;

    double groupPan = group->groupPan.load (std::memory_order_relaxed);

    if (slice != nullptr)
    {
        int tags[VLTagIndexList::capacity];
        const int tagCount = group->tagIndices.copyTo (tags);
        // The result is passed on unclamped, so a caller that needs -1 to 1 has to limit it after
        // combining the pans.
        groupPan = slice->applyTo (groupPan, VLBindingType::amp, VLBindingLevel::group, VLBindingParameter::PAN,
                                   group->index, -1, tags, tagCount);
    }

    return (float) groupPan;
}

float VLOscillatorSound::getGlobalPan (const VLModulationSlice* slice) const noexcept
{
    // Kept apart from the group's pan and from the sound's own pan member; neither is added in
    // here, so combining them is left to the caller.
    double globalPan = instrument != nullptr ? instrument->getGlobalPan() : 0.0;

    if (slice != nullptr)
        globalPan = slice->applyTo (globalPan, VLBindingType::amp, VLBindingLevel::instrument, VLBindingParameter::PAN,
                                    -1, -1, nullptr, 0);

    return (float) globalPan;
}

//==============================================================================
void VLOscillatorSound::setRootNote (int note) noexcept        { rootNote = juce::jlimit (0, 127, note); }
// The limit is applied before the atomic store, so a voice reading at the same moment can't see
// the unclamped value: 1.5 is stored as 1.
void VLOscillatorSound::setPan (float newPan) noexcept         { pan = vlSafeClamp (newPan, -1.0f, 1.0f); }
void VLOscillatorSound::setGlideTime (float seconds) noexcept  { glideTime = vlSafeClamp (seconds, 0.0f, 10.0f); }

VLEnvelopeParameters VLOscillatorSound::getEnvelope() const noexcept
{
    // The values are passed by position, so the order of ampEnvelope has to match the member order
    // of VLEnvelopeParameters.
    return { ampEnvelope[0].load(), ampEnvelope[1].load(), ampEnvelope[2].load(), ampEnvelope[3].load(),
             ampEnvelope[4].load(), ampEnvelope[5].load(), ampEnvelope[6].load() };
}

int VLOscillatorSound::getOutputTarget (int route) const noexcept
{
    // Routes are numbered from 1, so route 1 reads entry 0 and route 8 reads entry 7. Any other
    // number gives bus 1, which differs from a stored 0, meaning no output.
    return route >= 1 && route <= numOutputRoutes ? outputRoutes[(size_t) route - 1].target.load() : 1;
}

float VLOscillatorSound::getOutputVolume (int route) const noexcept
{
    // Uses the same numbering as getOutputTarget; a route outside 1 to 8 gets unity gain.
    return route >= 1 && route <= numOutputRoutes ? outputRoutes[(size_t) route - 1].volume.load() : 1.0f;
}

juce::Array<std::shared_ptr<VLEffectSetting>> VLOscillatorSound::getGroupEffectSettings() const
{
    const auto* group = owningGroup.load (std::memory_order_acquire);
    // Returns a copy of the list. Its shared pointers keep the settings alive even if the group
    // goes away while the caller still uses them.
    return group != nullptr ? group->effectSettings : juce::Array<std::shared_ptr<VLEffectSetting>>();
}

int VLOscillatorSound::getGroupTags (int* destination) const noexcept
{
    const auto* group = owningGroup.load (std::memory_order_acquire);
    // The destination needs room for VLTagIndexList::capacity entries, as in the arrays used
    // above. Without a group nothing is written to it.
    return group != nullptr ? group->tagIndices.copyTo (destination) : 0;
}

int VLOscillatorSound::getGroupTagCount() const noexcept
{
    const auto* group = owningGroup.load (std::memory_order_acquire);
    return group != nullptr ? group->tagIndices.size() : 0;
}

int VLOscillatorSound::getGroupIndex() const noexcept
{
    const auto* group = owningGroup.load (std::memory_order_acquire);
    // The -1 is the same value the instrument-level queries above pass in place of a group.
    return group != nullptr ? group->index : -1;
}

juce::String VLOscillatorSound::getFormantPreset() const
{
    // The loaded shared pointer lives until the copy is made, so a preset stored meanwhile can't
    // free the text being read. A string must have been stored before the first call, since a null
    // pointer is dereferenced otherwise.
    return *formantPreset.load();
}

FM6OperatorOscillator::Settings VLOscillatorSound::getFmSettings() const noexcept
{
    // Gathers the atomics into a plain struct, so later edits to the sound don't reach a copy
    // already taken.
    FM6OperatorOscillator::Settings settings;
    settings.algorithm = fmAlgorithm.load();

    for (size_t op = 0; op < (size_t) numOperators; ++op)
    {
        auto& o = settings.operators[op];
        o.ratio = fmOpRatio[op].load();
        o.level = fmOpLevel[op].load();
        o.feedback = fmOpFeedback[op].load();
        o.fixed = fmOpFixed[op].load();
        o.fixedFrequency = fmOpFixedFreq[op].load();
        // The four stored values are attack, decay, sustain and release. The last three entries
        // have no member of their own and are the same constants for every operator.
        o.envelope = { fmOpEnvelope[op][0].load(), fmOpEnvelope[op][1].load(), fmOpEnvelope[op][2].load(),
                       fmOpEnvelope[op][3].load(), -100.0f, 100.0f, 100.0f };
        o.dx7Envelope = fmOpDx7Envelope[op].load();
        o.velocitySensitivity = fmOpVelocitySensitivity[op].load();
        o.detune = fmOpDetune[op].load();

        // The stage rates and levels are copied whatever dx7Envelope says, so the struct is
        // complete for both kinds of envelope.
        for (size_t stage = 0; stage < (size_t) numEgStages; ++stage)
        {
            o.egRates[stage] = fmOpEgRate[op][stage].load();
            o.egLevels[stage] = fmOpEgLevel[op][stage].load();
        }
    }

    return settings;
}

HarmonicOscillator::Settings VLOscillatorSound::getHarmonicSettings() const noexcept
{
    HarmonicOscillator::Settings settings;
    settings.numPartials = (float) numPartials.load();
    settings.tilt = harmonicTilt.load();
    settings.oddEvenBalance = harmonicOddEvenBalance.load();
    settings.normalization = harmonicNormalization.load();

    // All 64 levels are copied even when numPartials is lower, so the entries beyond that count
    // are filled as well.
    for (size_t p = 0; p < (size_t) maxPartials; ++p)
        settings.partialLevels[p] = partialLevels[p].load();

    return settings;
}

//==============================================================================
void VLOscillatorSound::setVolumeFromText (const juce::String& text) noexcept
{
    // The text is converted to a linear gain first and limited afterwards, so a text that parses
    // to 20 is stored as 16 and a negative gain as 0.
    volume = vlSafeClamp ((float) parseLinearGain (text), 0.0f, 16.0f);
}

void VLOscillatorSound::setWavetablePosition (float position) noexcept
{
    wavetablePosition = vlSafeClamp (position, 0.0f, 1.0f);
}

void VLOscillatorSound::setFmOperatorFeedback (int op, float value) noexcept
{
    // A wrong operator index is ignored, while a value out of range is clamped. Operators run from
    // 0 to 5, so index 6 changes nothing, but a feedback of 1.5 on operator 5 is stored as 1.
    if (op >= 0 && op < numOperators)
        fmOpFeedback[(size_t) op] = vlSafeClamp (value, 0.0f, 1.0f);
}

void VLOscillatorSound::setFmOperatorEgRate (int op, int stage, int value) noexcept
{
    // Both indices must be valid before the nested arrays are touched; the last accepted pair is
    // operator 5, stage 3. A rate of 120 is stored as 99.
    if (op >= 0 && op < numOperators && stage >= 0 && stage < numEgStages)
        fmOpEgRate[(size_t) op][(size_t) stage] = juce::jlimit (0, 99, value);
}

void VLOscillatorSound::setFmOperatorEgLevel (int op, int stage, int value) noexcept
{
    if (op >= 0 && op < numOperators && stage >= 0 && stage < numEgStages)
        fmOpEgLevel[(size_t) op][(size_t) stage] = juce::jlimit (0, 99, value);
}

void VLOscillatorSound::setFmOperatorVelocitySensitivity (int op, int value) noexcept
{
    if (op >= 0 && op < numOperators)
        fmOpVelocitySensitivity[(size_t) op] = juce::jlimit (0, 7, value);
}

void VLOscillatorSound::setFmOperatorDetune (int op, int value) noexcept
{
    // Detune is signed and symmetric around 0, so -10 becomes -7 and 10 becomes 7.
    if (op >= 0 && op < numOperators)
        fmOpDetune[(size_t) op] = juce::jlimit (-7, 7, value);
}

void VLOscillatorSound::setFormantFrequency (int formant, float hz) noexcept
{
    // Only the frequency is written. The matching formantFreqSet flag is separate and keeps its
    // state, so a caller relying on it has to update it too.
    if (formant >= 0 && formant < numFormants)
        formantFreq[(size_t) formant] = vlSafeClamp (hz, 20.0f, 20000.0f);
}

void VLOscillatorSound::setFormantBandwidth (int formant, float hz) noexcept
{
    // The floor of 1 Hz keeps the stored bandwidth above zero.
    if (formant >= 0 && formant < numFormants)
        formantBw[(size_t) formant] = vlSafeClamp (hz, 1.0f, 20000.0f);
}

void VLOscillatorSound::setFormantPreset (const juce::String& text)
{
    // Spaces and case are removed before both the store and the search, so " AA " is kept as "aa"
    // and gets index 3.
    const auto vowel = text.trim().toLowerCase();
    // A new immutable string replaces the old one as a whole, so a reader that already holds the
    // previous text can finish with it.
    formantPreset.store (std::make_shared<const juce::String> (vowel));
    // indexOf gives -1 for an unknown vowel, which jmax turns into 0, the index of "ee". The
    // stored text still holds the unknown word, so text and index can name different vowels.
    formantPresetIndex = juce::jmax (0, getVowelNames().indexOf (vowel));
}
