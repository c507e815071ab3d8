// How an oscillator sound reads its attributes from its own node, its group's and
// the groups section (the attribute tables, defaults and parsing), follows their
// changes and loads its wavetable and snapshot files.

#include "engine/oscillators/VLOscillatorSound.h"
#include "effects/framework/VLSafeClamp.h"
#include "engine/host/VLEngineInstrument.h"
#include "engine/oscillators/VLWavetableFile.h"
#include "engine/samples/VLSampleFolders.h"
#include "engine/voices/VLGroup.h"
#include "foundation/files/VLPresetPaths.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"

#include <cmath>

namespace
{
// Turns the attributes of an oscillator node into the typed settings of a sound and keeps them
// current. The constructor sets defaults, reads the attributes through readAttribute and registers
// as a listener last; later property changes enter at valueTreePropertyChanged and take the same
// path. readAttribute tries the shared, oscillator and operator readers in turn, and their lookups
// go through getAttribute, where the sound's own node beats its group's, which beats the groups
// section. File attributes end in loaders that publish a table or snapshot and keep a problem text
// for getFileProblems.
constexpr const char* logPrefix = "VLOscillatorSound::loadWavetableFile(): ";

/** The per-operator attribute names, built once and shared by every sound. */
struct OperatorIds
{
    // The order must match the suffixes array in the constructor, because the enum value is the
    // index into it. The four rates and the four levels must also stay consecutive, since
    // readOperatorAttribute subtracts egRate1 or egLevel1 to get the stage number. numSuffixes
    // stays last because it serves as the count.
    enum Suffix
    {
        ratio, mode, fixedFreq, level, feedback, attack, decay, sustain, release, egType,
        egRate1, egRate2, egRate3, egRate4, egLevel1, egLevel2, egLevel3, egLevel4,
        velocitySensitivity, detune, numSuffixes
    };

    // Indexed by zero-based operator, then by Suffix, while the names count from one:
    // ids[0][ratio] is "fmOp1Ratio".
    std::array<std::array<juce::Identifier, numSuffixes>, VLOscillatorSound::numOperators> ids;

    OperatorIds()
    {
        static const char* const suffixes[] = { "Ratio", "Mode", "FixedFreq", "Level", "Feedback", "Attack", "Decay",
                                                "Sustain", "Release", "EgType", "EgRate1", "EgRate2", "EgRate3",
                                                "EgRate4", "EgLevel1", "EgLevel2", "EgLevel3", "EgLevel4",
                                                "VelocitySensitivity", "Detune" };

        for (int op = 0; op < VLOscillatorSound::numOperators; ++op)
            for (int s = 0; s < numSuffixes; ++s)
                ids[(size_t) op][(size_t) s] = juce::Identifier ("fmOp" + juce::String (op + 1) + suffixes[s]);
    }

    /** Finds operator and suffix of an attribute; false for any other name. */
    bool find (const juce::Identifier& attribute, int& op, int& suffix) const noexcept
    {
        // The output parameters double as loop counters. After a failed search both are one past
        // their last valid index, so a caller must test the result before indexing with them.
        for (op = 0; op < VLOscillatorSound::numOperators; ++op)
            for (suffix = 0; suffix < numSuffixes; ++suffix)
                if (ids[(size_t) op][(size_t) suffix] == attribute)
                    return true;

        return false;
    }

    static const OperatorIds& get()
    {
        // Built on the first call. C++ guarantees that a local static is initialised once even
        // when several threads get here together.
        static const OperatorIds operatorIds;
        return operatorIds;
    }
};

// Holds addresses rather than copies, so filling this table does not read the identifiers and does
// not depend on them being constructed first. The position is the zero-based route number.
const std::array<const juce::Identifier*, 8> outputTargetIds { &VLIds::output1Target, &VLIds::output2Target, &VLIds::output3Target,
                                                               &VLIds::output4Target, &VLIds::output5Target, &VLIds::output6Target,
                                                               &VLIds::output7Target, &VLIds::output8Target };
const std::array<const juce::Identifier*, 8> outputVolumeIds { &VLIds::output1Volume, &VLIds::output2Volume, &VLIds::output3Volume,
                                                               &VLIds::output4Volume, &VLIds::output5Volume, &VLIds::output6Volume,
                                                               &VLIds::output7Volume, &VLIds::output8Volume };
const std::array<const juce::Identifier*, 3> formantFreqIds { &VLIds::formant1Freq, &VLIds::formant2Freq, &VLIds::formant3Freq };
const std::array<const juce::Identifier*, 3> formantBwIds { &VLIds::formant1Bw, &VLIds::formant2Bw, &VLIds::formant3Bw };
// Used both for the initial values in the constructor and as fallbacks when the attributes are
// read, so removing an attribute returns the formant to its starting value.
constexpr std::array<float, 3> defaultFormantFreq { 270.0f, 2300.0f, 3000.0f };
constexpr std::array<float, 3> defaultFormantBw { 130.0f, 70.0f, 160.0f };

/** "releaseTriggerDecay": a fraction of level lost per second held, or a level drop
    in decibels ("6dB" and "-6dB" both lose 6 dB). */
float parseReleaseTriggerDecay (const juce::String& text)
{
    double value;

    // Without the exact letters "dB" the text is a plain fraction whose sign is dropped: "0.25"
    // and "-0.25" both give 0.25.
    if (! text.contains ("dB"))
    {
        value = std::abs (parseNumber (text));
    }
    else
    {
        // The number is limited first and made negative afterwards, so either sign ends up as a
        // drop in level.
        auto decibels = juce::jlimit (-100.0, 24.0, parseNumber (text.upToFirstOccurrenceOf ("dB", false, false)));
        decibels = -std::abs (decibels);
        // Converts the drop to the fraction lost: 6 dB leaves a gain of about 0.501, which gives
        // 0.499. At -100 dB the remaining gain counts as zero, so the loss is exactly 1.
        value = 1.0 - (decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0));
    }

    // The comparison is false for NaN as well, so a value that is not a number becomes 0 instead
    // of reaching the stored decay.
    return (float) (value > 0.0 ? value : 0.0);
}

template <typename T>
T clampSafe (T value, T low, T high) noexcept
{
    return vlSafeClamp (value, low, high);
}
} // namespace

//==============================================================================
VLOscillatorSound::VLOscillatorSound (VLEngineHost* ownerToUse, VLEngineInstrument* instrumentToUse, VLGroup* groupToUse,
                                      const juce::ValueTree& oscillatorTree, juce::ValueTree* groupTreeToUse,
                                      const juce::ValueTree& groupsTreeToUse)
    : owner (ownerToUse),
      instrument (instrumentToUse),
      owningGroup (groupToUse),
      tree (oscillatorTree),
      groupTree (groupTreeToUse),
      groupsTree (groupsTreeToUse),
      formantPreset (std::make_shared<const juce::String> ("ee"))
{
    outputRoutes[0].target = VLOutputBusIndex::mainOutput;

    // These values repeat the fallbacks in readOperatorAttribute, so change both together. Ratios
    // start as the harmonic series 1, 2, 3 and so on.
    for (int op = 0; op < numOperators; ++op)
    {
        fmOpRatio[(size_t) op] = (float) (op + 1);
        fmOpLevel[(size_t) op] = 1.0f;
        fmOpFixedFreq[(size_t) op] = 440.0f;
        // The envelope slots are attack, decay, sustain and release, in the order in which
        // readOperatorAttribute writes them.
        fmOpEnvelope[(size_t) op][2] = 1.0f;
        fmOpEnvelope[(size_t) op][3] = -1.0f;

        for (int stage = 0; stage < numEgStages; ++stage)
        {
            fmOpEgRate[(size_t) op][(size_t) stage] = 99;
            fmOpEgLevel[(size_t) op][(size_t) stage] = 99;
        }
    }

    for (int f = 0; f < numFormants; ++f)
    {
        formantFreq[(size_t) f] = defaultFormantFreq[(size_t) f];
        formantBw[(size_t) f] = defaultFormantBw[(size_t) f];
    }

    // Only the first partial starts with a level, matching the fallback used when the partial
    // levels are read.
    partialLevels[0] = 1.0f;

    const VLEnvelopeParameters envelope { 0.0f, 0.0f, 1.0f, 0.0f, -100.0f, 100.0f, 100.0f };
    // The slot order 0 to 6 is fixed by the indices used in readSharedAttribute: attack, decay,
    // sustain, release, then the attack, decay and release curves.
    ampEnvelope[0] = envelope.attack;
    ampEnvelope[1] = envelope.decay;
    ampEnvelope[2] = envelope.sustain;
    ampEnvelope[3] = envelope.release;
    ampEnvelope[4] = envelope.attackCurve;
    ampEnvelope[5] = envelope.decayCurve;
    ampEnvelope[6] = envelope.releaseCurve;

    // hiNote and hiVel are left out because reading loNote or loVel reads both ends of the range.
    // wavetableFrameSize stands before wavetableFile so that the file is cut with the right frame
    // size when its name is read.
    for (const auto* id : { &VLIds::enabled, &VLIds::loNote, &VLIds::loVel, &VLIds::rootNote, &VLIds::tuning, &VLIds::volume,
                            &VLIds::pan, &VLIds::ampVelTrack, &VLIds::pitchKeyTrack, &VLIds::releaseTriggerDecay,
                            &VLIds::glideTime, &VLIds::glideMode, &VLIds::seqMode, &VLIds::seqLength, &VLIds::seqPosition,
                            &VLIds::ampEnvEnabled, &VLIds::attack, &VLIds::decay, &VLIds::sustain, &VLIds::release,
                            &VLIds::attackCurve, &VLIds::decayCurve, &VLIds::releaseCurve,
                            &VLIds::waveform, &VLIds::damping, &VLIds::pluckType, &VLIds::wavetableFrameSize, &VLIds::wavetableFile,
                            &VLIds::wavetablePosition, &VLIds::wavetableFrameInterpolation, &VLIds::randomPhase,
                            &VLIds::snapshotFile, &VLIds::loopDuringRelease, &VLIds::numPartials, &VLIds::harmonicTilt,
                            &VLIds::harmonicOddEvenBalance, &VLIds::harmonicNormalization, &VLIds::formantPreset,
                            &VLIds::formant1Freq, &VLIds::formant2Freq, &VLIds::formant3Freq,
                            &VLIds::formant1Bw, &VLIds::formant2Bw, &VLIds::formant3Bw, &VLIds::fmAlgorithm, &VLIds::fmFeedback })
        readAttribute (*id, true);

    // After "fmFeedback", so per-operator values win.
    for (const auto& operatorIds : OperatorIds::get().ids)
        for (const auto& id : operatorIds)
            readAttribute (id, true);

    for (const auto& id : VLIds::harmonicPartialLevelIds)
        readAttribute (id, true);

    for (int route = 0; route < numOutputRoutes; ++route)
    {
        readAttribute (*outputTargetIds[(size_t) route], true);
        readAttribute (*outputVolumeIds[(size_t) route], true);
    }

    // Registering last keeps change callbacks away until the settings have been read. A ValueTree
    // listener also hears about changes in nodes below its tree, so this one registration covers
    // the group and oscillator nodes inside the groups section.
    groupsTree.addListener (this);
}

//==============================================================================
juce::ValueTree VLOscillatorSound::findGroupsNode() const
{
    // The instrument's section is preferred; the tree given to the constructor serves a sound
    // without an instrument.
    return instrument != nullptr ? instrument->getGroupsSection() : groupsTree;
}

// Resolves an attribute from the outside in: what one node returns becomes the default for the
// next. With volume "0.5" in the groups section, "0.8" on the group and none on the oscillator,
// the result is "0.8"; a value on the oscillator would replace both.
juce::var VLOscillatorSound::getAttribute (const juce::Identifier& attribute, bool fromGroup, bool fromGroups,
                                           const juce::var& defaultValue) const
{
    // Inheritance needs both a group and a group tree. If either is missing, the groups section is
    // skipped too, even when fromGroups is set.
    if (fromGroup && owningGroup.load() != nullptr && groupTree != nullptr)
    {
        auto value = fromGroups ? findGroupsNode().getProperty (attribute, defaultValue) : defaultValue;
        value = groupTree->getProperty (attribute, value);
        return tree.getProperty (attribute, value);
    }

    return tree.getProperty (attribute, defaultValue);
}

// Tells an attribute that is written somewhere from one that is absent, which getAttribute cannot
// do when the written value equals the default.
bool VLOscillatorSound::hasAttribute (const juce::Identifier& attribute, bool fromGroup, bool fromGroups) const
{
    if (tree.hasProperty (attribute))
        return true;

    if (! fromGroup || owningGroup.load() == nullptr || groupTree == nullptr)
        return false;

    return groupTree->hasProperty (attribute) || (fromGroups && groupsTree.hasProperty (attribute));
}

// Each reader returns false for a name it does not handle, which passes the name on to the next. A
// name unknown to all three changes nothing, so any property of a watched node may be passed in.
void VLOscillatorSound::readAttribute (const juce::Identifier& attribute, bool inherit)
{
    if (readSharedAttribute (attribute, inherit) || readOscillatorAttribute (attribute, inherit))
        return;

    readOperatorAttribute (attribute, inherit);
}

bool VLOscillatorSound::readSharedAttribute (const juce::Identifier& name, bool inherit)
{
    // The fallback given here is used when no node in reach has the attribute. JUCE reports a
    // removed property as a change as well, so removing one brings the default back through the
    // same line.
    const auto get = [&] (const juce::var& fallback) { return getAttribute (name, inherit, inherit, fallback); };
    const auto number = [&] (double fallback) { return parseNumber (get (fallback)); };
    const auto text = [&] (const char* fallback) { return get (juce::String (fallback)).toString(); };

    // A change to either end of a note or velocity range reads both again, because the stored
    // result depends on the pair. Pan is written in percent, so 50 becomes 0.5.
    if (name == VLIds::loNote || name == VLIds::hiNote)      readNoteRange (inherit);
    else if (name == VLIds::loVel || name == VLIds::hiVel)   readVelocityRange (inherit);
    else if (name == VLIds::enabled)                         enabled = (bool) get (true);
    else if (name == VLIds::rootNote)                        setRootNote (parseNoteValue (text ("60")));
    else if (name == VLIds::tuning)                          tuning = number (0.0);
    else if (name == VLIds::volume)                          setVolumeFromText (text ("1.0"));
    else if (name == VLIds::pan)                             setPan ((float) (number (0.0) / 100.0));
    else if (name == VLIds::ampVelTrack)                     ampVelTrack = clampSafe ((float) number (1.0), 0.0f, 1.0f);
    else if (name == VLIds::pitchKeyTrack)                   pitchKeyTrack = clampSafe ((float) number (1.0), 0.0f, 1.0f);
    else if (name == VLIds::releaseTriggerDecay)             releaseTriggerDecay = parseReleaseTriggerDecay (text ("0.0"));
    else if (name == VLIds::glideTime)                       setGlideTime ((float) number (0.0));
    else if (name == VLIds::glideMode)
    {
        const auto mode = text ("legato");
        // Any text other than "off" or "always", including a misspelt one, selects 1, the same as
        // "legato".
        glideMode = mode == "off" ? 0 : (mode == "always" ? 2 : 1);
    }
    else if (name == VLIds::seqMode)
    {
        const auto mode = text ("always");
        // Unknown text falls back to 0, the value for "always".
        seqMode = mode == "round_robin" ? 1 : mode == "true_random" ? 2 : mode == "random" ? 3 : 0;
    }
    else if (name == VLIds::seqLength)                       seqLength = juce::jlimit (0, 99, (int) get (0));
    else if (name == VLIds::seqPosition)                     seqPosition = juce::jmax (1, (int) get (1));
    else if (name == VLIds::ampEnvEnabled)                   ampEnvEnabled = (bool) get (true);
    else if (name == VLIds::attack)                          ampEnvelope[0] = (float) number (0.0);
    else if (name == VLIds::decay)                           ampEnvelope[1] = (float) number (0.0);
    else if (name == VLIds::sustain)                         ampEnvelope[2] = (float) number (1.0);
    else if (name == VLIds::release)                         ampEnvelope[3] = (float) number (0.0);
    else if (name == VLIds::attackCurve)                     ampEnvelope[4] = (float) number (-100.0);
    else if (name == VLIds::decayCurve)                      ampEnvelope[5] = (float) number (100.0);
    else if (name == VLIds::releaseCurve)                    ampEnvelope[6] = (float) number (100.0);
    else
    {
        // The numbered output attributes are compared with the identifier tables, where the
        // position found is the route to change.
        for (int route = 0; route < numOutputRoutes; ++route)
        {
            if (name == *outputTargetIds[(size_t) route])
            {
                // Only the first route falls back to the main output. The others stay unconnected
                // until a target is written.
                const auto busName = text (route == 0 ? "MAIN_OUTPUT" : "NO_OUTPUT");
                outputRoutes[(size_t) route].target = outputBusIndexFromName (busName, true);
                return true;
            }

            if (name == *outputVolumeIds[(size_t) route])
            {
                outputRoutes[(size_t) route].volume = (float) parseLinearGain (text ("1.0"));
                return true;
            }
        }

        return false;
    }

    return true;
}

// Handles the attributes of the sound generators and returns false for other names. Numbers are
// limited to their valid range here or handed to a setter, and the file attributes start a load at
// once.
bool VLOscillatorSound::readOscillatorAttribute (const juce::Identifier& name, bool inherit)
{
    const auto get = [&] (const juce::var& fallback) { return getAttribute (name, inherit, inherit, fallback); };
    const auto number = [&] (double fallback) { return (float) parseNumber (get (fallback)); };
    const auto text = [&] (const char* fallback) { return get (juce::String (fallback)).toString(); };

    if (name == VLIds::waveform)                        waveform = waveformFromText (text ("sine"));
    else if (name == VLIds::damping)                    damping = clampSafe (number (0.5), 0.0f, 1.0f);
    else if (name == VLIds::pluckType)                  pluckType = clampSafe (number (0.5), 0.0f, 1.0f);
    else if (name == VLIds::wavetablePosition)          setWavetablePosition (number (0.0));
    else if (name == VLIds::wavetableFrameInterpolation) wavetableFrameInterpolation = (bool) get (true);
    else if (name == VLIds::randomPhase)                randomPhase = (bool) get (false);
    else if (name == VLIds::loopDuringRelease)          loopDuringRelease = (bool) get (true);
    else if (name == VLIds::numPartials)                numPartials = juce::jlimit (1, maxPartials, (int) get (8));
    else if (name == VLIds::harmonicTilt)               harmonicTilt = clampSafe (number (0.0), -1.0f, 1.0f);
    else if (name == VLIds::harmonicOddEvenBalance)     harmonicOddEvenBalance = clampSafe (number (0.5), 0.0f, 1.0f);
    else if (name == VLIds::harmonicNormalization)      harmonicNormalization = clampSafe (number (0.0), 0.0f, 1.0f);
    else if (name == VLIds::formantPreset)              setFormantPreset (text ("ee"));
    else if (name == VLIds::fmAlgorithm)                fmAlgorithm = juce::jlimit (1, 32, (int) get (1));
    else if (name == VLIds::fmFeedback)
    {
        const auto feedback = number (0.0);
        for (int op = 0; op < numOperators; ++op)
            setFmOperatorFeedback (op, feedback);
    }
    // The file names come from the sound's own node only.
    else if (name == VLIds::wavetableFile)
    {
        wavetableFile = getAttribute (name, false, false, juce::String()).toString();
        loadWavetableFile();
    }
    else if (name == VLIds::wavetableFrameSize)
    {
        const int size = (int) getAttribute (name, false, false, defaultWavetableFrameSize);

        if (size < 1)
            VLLogger::getInstance()->logInfo (logPrefix + juce::String ("\"wavetableFrameSize\" ") + juce::String (size)
                                              + " is below 1; using " + juce::String (defaultWavetableFrameSize));

        // Zero and negative sizes are replaced before the value is stored, as it is the length
        // into which the file is cut.
        wavetableFrameSize = size < 1 ? defaultWavetableFrameSize : size;
        // The frame size decides how the samples are cut, so a file already named has to be loaded
        // again. During construction the name is not yet read and this call returns early.
        loadWavetableFile();
    }
    else if (name == VLIds::snapshotFile)
    {
        snapshotFile = getAttribute (name, false, false, juce::String()).toString();
        loadSnapshotFile();
    }
    else
    {
        for (int f = 0; f < numFormants; ++f)
        {
            if (name == *formantFreqIds[(size_t) f])
            {
                setFormantFrequency (f, number (defaultFormantFreq[(size_t) f]));
                // Records whether the frequency was written in a node or is only the default. The
                // number cannot show this: a written 270 for the first formant looks the same as
                // the fallback.
                formantFreqSet[(size_t) f] = hasAttribute (name, inherit, inherit);
                return true;
            }

            if (name == *formantBwIds[(size_t) f])
            {
                setFormantBandwidth (f, number (defaultFormantBw[(size_t) f]));
                formantBwSet[(size_t) f] = hasAttribute (name, inherit, inherit);
                return true;
            }
        }

        for (int p = 0; p < maxPartials; ++p)
        {
            if (name == VLIds::harmonicPartialLevelIds[(size_t) p])
            {
                // With no levels written, the first partial gets 1 and the others 0, which leaves
                // the fundamental alone.
                partialLevels[(size_t) p] = clampSafe (number (p == 0 ? 1.0 : 0.0), 0.0f, 1.0f);
                return true;
            }
        }

        return false;
    }

    return true;
}

// Splits the name into operator and setting through the shared table. For "fmOp3EgRate2" that
// gives op 2 and egRate2, so the rate is stored for operator index 2, stage index 1.
bool VLOscillatorSound::readOperatorAttribute (const juce::Identifier& name, bool inherit)
{
    int op = 0, suffix = 0;

    if (! OperatorIds::get().find (name, op, suffix))
        return false;

    const auto get = [&] (const juce::var& fallback) { return getAttribute (name, inherit, inherit, fallback); };
    const auto number = [&] (double fallback) { return (float) parseNumber (get (fallback)); };
    const auto o = (size_t) op;

    switch (suffix)
    {
        // The fallback is the operator's one-based number, so the third operator runs at ratio 3
        // when nothing is written.
        case OperatorIds::ratio:       fmOpRatio[o] = number (op + 1); break;
        case OperatorIds::mode:        fmOpFixed[o] = get ("ratio").toString() == "fixed"; break;
        case OperatorIds::fixedFreq:   fmOpFixedFreq[o] = juce::jmax (0.0f, number (440.0)); break;
        case OperatorIds::level:       fmOpLevel[o] = clampSafe (number (1.0), 0.0f, 1.0f); break;
        case OperatorIds::feedback:
            // Absent everywhere, an operator keeps the shared "fmFeedback" rather than
            // losing it to this attribute's default.
            setFmOperatorFeedback (op, hasAttribute (name, inherit, inherit)
                                           ? number (0.0)
                                           : (float) parseNumber (getAttribute (VLIds::fmFeedback, inherit, inherit, 0.0)));
            break;
        case OperatorIds::attack:      fmOpEnvelope[o][0] = number (0.0); break;
        case OperatorIds::decay:       fmOpEnvelope[o][1] = number (0.0); break;
        case OperatorIds::sustain:     fmOpEnvelope[o][2] = number (1.0); break;
        case OperatorIds::release:     fmOpEnvelope[o][3] = number (-1.0); break;
        case OperatorIds::egType:      fmOpDx7Envelope[o] = get ("adsr").toString().trim().equalsIgnoreCase ("dx7"); break;
        case OperatorIds::egRate1:
        case OperatorIds::egRate2:
        case OperatorIds::egRate3:
        case OperatorIds::egRate4:     setFmOperatorEgRate (op, suffix - OperatorIds::egRate1, (int) get (99)); break;
        case OperatorIds::egLevel1:
        case OperatorIds::egLevel2:
        case OperatorIds::egLevel3:
        case OperatorIds::egLevel4:    setFmOperatorEgLevel (op, suffix - OperatorIds::egLevel1, (int) get (99)); break;
        case OperatorIds::velocitySensitivity: setFmOperatorVelocitySensitivity (op, (int) get (0)); break;
        case OperatorIds::detune:      setFmOperatorDetune (op, (int) get (0)); break;
        default:                       return false;
    }

    return true;
}

// Rebuilds the set of keys this sound answers to from both range attributes. Absent attributes
// give 0 to 127, the whole keyboard.
void VLOscillatorSound::readNoteRange (bool inherit)
{
    const int lo = parseNoteValue (getAttribute (VLIds::loNote, inherit, inherit, 0).toString());
    const int hi = parseNoteValue (getAttribute (VLIds::hiNote, inherit, inherit, 127).toString());

    // One bit per key, 128 bits in two words. The set is put together in a local copy first, so
    // the shared words are not cleared and refilled key by key while others read them.
    std::array<juce::uint64, 2> bits {};

    // Limiting the ends to 0 and 127 keeps the word index at 0 or 1. If lo is above hi the loop
    // does not run and the sound has no keys.
    for (int note = juce::jmax (0, lo); note <= juce::jmin (127, hi); ++note)
    {
        // The upper bits of the note choose the word and the lower six the bit: note 60 is bit 60
        // of word 0, note 69 is bit 5 of word 1. The cast is needed because shifting a plain int
        // that far is undefined.
        bits[(size_t) (note >> 6)] |= (juce::uint64) 1 << (note & 63);

        if (instrument != nullptr)
            instrument->markKeyMapped (note);
    }

    keyBits[0] = bits[0];
    keyBits[1] = bits[1];
}

// Velocities are written as whole numbers from 0 to 127 and stored as fractions, so 64 becomes
// about 0.504.
void VLOscillatorSound::readVelocityRange (bool inherit)
{
    const float lo = (float) (int) getAttribute (VLIds::loVel, inherit, inherit, 0) / 127.0f;
    const float hi = (float) (int) getAttribute (VLIds::hiVel, inherit, inherit, 127) / 127.0f;
    loVel = lo;
    // An upper end below the lower one is raised to it: with loVel 100 and hiVel 20 both become
    // about 0.787, a range of one value. A reversed note range, by contrast, ends up empty.
    hiVel = juce::jmax (hi, lo);
}

void VLOscillatorSound::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // Comparing two ValueTrees with == asks whether they refer to the same node, not whether their
    // contents match. Changes to other oscillators or groups under the same section are therefore
    // ignored.
    const bool isOwnNode = changedTree.hasType (VLIds::oscillator) && changedTree == tree;
    const bool isGroupNode = changedTree.hasType (VLIds::group) && groupTree != nullptr && changedTree == *groupTree;
    const bool isGroupsNode = changedTree.hasType (VLIds::groups) && changedTree == groupsTree;

    // The attribute is resolved again through all nodes instead of taking the changed value
    // directly, so a change on the group does not displace a value written on the oscillator.
    if (isOwnNode || isGroupNode || isGroupsNode)
        readAttribute (property, true);
}

//==============================================================================
void VLOscillatorSound::loadWavetableFile()
{
    // Drops the problem of an earlier attempt first, so that a successful load leaves none behind.
    setFileProblem (true, {});

    if (wavetableFile.isEmpty())
        return;

    const auto file = resolvePresetRelativePath (VLSampleFolders::getPresetFolder (owner), wavetableFile);

    if (file == juce::File())
        return;

    auto result = VLWavetableFile::load (file, wavetableFrameSize.load());

    // Messages are logged whether or not a table came back, since a successful load can have
    // something to report too.
    for (const auto& message : result.messages)
        VLLogger::getInstance()->logInfo (logPrefix + message);

    if (result.table != nullptr)
    {
        // The table's own frame size is taken over, in case it differs from the requested one.
        // This must come before the move, which leaves result.table null.
        wavetableFrameSize = result.table->frameSize;
        wavetable.replace (std::move (result.table));
    }
    else
    {
        // The loader's last message says why the previous table stays.
        setFileProblem (true, "wavetable " + wavetableFile + ": "
                                  + (result.messages.isEmpty() ? juce::String ("not loaded") : result.messages[result.messages.size() - 1]));
    }
}

void VLOscillatorSound::loadSnapshotFile()
{
    // The old snapshot goes before anything can fail, so an empty name, a missing file or a failed
    // load leaves the sound without one. A failed wavetable load, by contrast, keeps the previous
    // table.
    snapshotData.replace (nullptr);
    setFileProblem (false, {});

    if (snapshotFile.isEmpty())
        return;

    const auto file = resolvePresetRelativePath (VLSampleFolders::getPresetFolder (owner), snapshotFile);

    if (! file.existsAsFile())
    {
        setFileProblem (false, "snapshot " + snapshotFile + ": no such file");
        return;
    }

    // Filled privately and published only after loading succeeds, so no reader can get hold of a
    // half-read snapshot.
    auto snapshot = std::make_shared<VLHarmonicSnapshotData>();
    juce::String error;

    if (snapshot->loadFromFile (file, &error))
    {
        snapshotData.replace (std::move (snapshot));
        return;
    }

    // The log gets the full path, while the stored problem names the file as the preset wrote it.
    VLLogger::getInstance()->logError ("VLOscillatorSound::loadSnapshotFile(): " + file.getFullPathName() + ": " + error);
    setFileProblem (false, "snapshot " + snapshotFile + ": " + error);
}

// Replaces the text for one of the two files, and an empty text clears it. The lock is shared with
// getFileProblems, so a string is not copied while it is being replaced.
void VLOscillatorSound::setFileProblem (bool forWavetable, const juce::String& problem)
{
    const juce::ScopedLock sl (fileProblemsLock);
    (forWavetable ? wavetableProblem : snapshotProblem) = problem;
}

// Returns copies of the current problems, the wavetable's before the snapshot's. The list is empty
// when neither file has one.
juce::StringArray VLOscillatorSound::getFileProblems() const
{
    const juce::ScopedLock sl (fileProblemsLock);
    juce::StringArray problems;

    for (const auto* problem : { &wavetableProblem, &snapshotProblem })
        if (problem->isNotEmpty())
            problems.add (*problem);

    return problems;
}
