/*
 * Sets attributes on preset nodes and checks what oscillator sounds make of them: converted and
 * clamped values, inheritance, gain, pitch and wavetable loading. A helper preset builds a group
 * over a small tree, and appending an oscillator node makes that group create the sound, with no
 * direct construction by the test. Later changes to the oscillator, group or groups node are
 * expected to reach existing sounds as soon as the property is set. The last test covers the other
 * end of that link, when the node or the group goes away while a sound is still held.
 */
#include "engine/voices/VLGroup.h"
#include "signal/modulation/VLModulationData.h"
#include "engine/oscillators/VLOscillatorSound.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "processor/instrument/VLInstrument.h"
#include "support/VLTestSupport.h"
#include "VLWavetableTestFiles.h"

#include <gtest/gtest.h>

namespace
{
using Attributes = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

// Builds a detached node. The null undo manager makes the property changes direct and not
// undoable. Since juce::ValueTree is a handle to shared data, a node appended to a parent can
// still be edited through the handle kept here.
juce::ValueTree node (const juce::Identifier& type, Attributes attributes)
{
    juce::ValueTree tree (type);
    for (const auto& [id, value] : attributes)
        tree.setProperty (id, value, nullptr);
    return tree;
}

/** A preset with one group of the given attributes, and oscillator sounds made by that group. */
struct OscillatorPreset
{
    // Runs after the members are initialised, so the instrument is made while the preset is still
    // empty. The groups node and its children are attached before the group is created, because
    // the group receives both nodes in its constructor.
    explicit OscillatorPreset (Attributes groupsAttributes = {}, Attributes groupAttributes = {})
    {
        groups = node (VLIds::groups, groupsAttributes);
        preset.appendChild (groups, nullptr);
        groupNode = node (VLIds::group, groupAttributes);
        groups.appendChild (groupNode, nullptr);
        // A sibling that is no ancestor of the sounds, so that a test can change it and show that
        // nothing leaks across groups.
        otherGroupNode = node (VLIds::group, {});
        groups.appendChild (otherGroupNode, nullptr);
        group = std::make_unique<VLGroup> (nullptr, nullptr, &instrument, groupNode, &groups, 0);
    }

    // Appending the node is the whole request: the group reacts by making the sound, which is then
    // the last in its list. The reference is for use while the group holds the sound; a test that
    // removes the node or the group takes a Ptr first.
    VLOscillatorSound& add (Attributes attributes = {})
    {
        groupNode.appendChild (node (VLIds::oscillator, attributes), nullptr);
        return *group->oscillatorSounds.getLast();
    }

    juce::ValueTree preset { "Vellichordium" };
    juce::ValueTree groups, groupNode, otherGroupNode;
    // Must come after the preset, which it takes at construction, and before the group, which
    // holds a pointer to it. Members are destroyed in reverse order, so the group goes while the
    // instrument is still there.
    VLInstrument instrument { nullptr, nullptr, preset };
    std::unique_ptr<VLGroup> group;
};

juce::String lastLogLines()
{
    return VLLogger::getInstance()->getRecentLines().joinIntoString ("\n");
}
} // namespace

TEST (VLOscillatorSound, AnEmptyNodeHoldsTheInitialValues)
{
    OscillatorPreset preset;
    auto& sound = preset.add();

    EXPECT_EQ (sound.getWaveform(), VLOscillatorWaveform::sine);
    for (int note : { 0, 60, 127 })
        EXPECT_TRUE (sound.appliesToNote (note)) << note;
    // Notes below 0 fall outside even the full default range.
    EXPECT_FALSE (sound.appliesToNote (-1));
    EXPECT_TRUE (sound.velocityInRange (0.0f));
    EXPECT_TRUE (sound.velocityInRange (1.0f));
    EXPECT_TRUE (sound.enabled.load());
    EXPECT_EQ (sound.getRootNote(), 60);
    EXPECT_EQ (sound.getTuning(), 0.0);
    // Routes are numbered from 1. The first goes to target 1, while routes 2 to 8 start at target
    // 0, the value that NO_OUTPUT also gives.
    EXPECT_EQ (sound.getOutputTarget (1), 1);
    EXPECT_EQ (sound.getOutputVolume (1), 1.0f);
    for (int route = 2; route <= 8; ++route)
    {
        EXPECT_EQ (sound.getOutputTarget (route), 0);
        EXPECT_EQ (sound.getOutputVolume (route), 1.0f);
    }
    // There are eight routes; asking for a ninth must give a usable answer, here 1, instead of
    // reading past the end.
    EXPECT_EQ (sound.getOutputTarget (9), 1);
    EXPECT_EQ (sound.volume.load(), 1.0f);
    EXPECT_EQ (sound.pan.load(), 0.0f);
    EXPECT_EQ (sound.ampVelTrack.load(), 1.0f);
    EXPECT_EQ (sound.pitchKeyTrack.load(), 1.0f);
    EXPECT_EQ (sound.releaseTriggerDecay.load(), 0.0f);
    EXPECT_EQ (sound.getGlideTime(), 0.0f);
    EXPECT_EQ (sound.getGlideMode(), 1);
    EXPECT_EQ (sound.getSeqLength(), 0);
    EXPECT_EQ (sound.getSeqPosition(), 1);
    EXPECT_EQ (sound.getSeqMode(), 0);
    EXPECT_EQ (sound.damping.load(), 0.5f);
    EXPECT_EQ (sound.pluckType.load(), 0.5f);
    EXPECT_EQ (sound.wavetableFrameSize.load(), 2048);
    EXPECT_EQ (sound.wavetablePosition.load(), 0.0f);
    EXPECT_EQ (sound.getWavetable(), nullptr);
    EXPECT_EQ (sound.getSnapshotData(), nullptr);
    EXPECT_FALSE (sound.randomPhase.load());
    EXPECT_TRUE (sound.wavetableFrameInterpolation.load());
    EXPECT_TRUE (sound.loopDuringRelease.load());
    EXPECT_EQ (sound.getFormantPreset(), "ee");
    EXPECT_EQ (sound.formantPresetIndex.load(), 0);
    EXPECT_EQ (sound.formantFreq[1].load(), 2300.0f);
    EXPECT_EQ (sound.formantBw[2].load(), 160.0f);
    // The frequencies have defaults, so a separate flag tells whether one was given explicitly.
    EXPECT_FALSE (sound.formantFreqSet[0].load());
    EXPECT_EQ (sound.numPartials.load(), 8);
    EXPECT_EQ (sound.harmonicOddEvenBalance.load(), 0.5f);
    // With the first partial at full level and the second at zero, the initial harmonic sound
    // starts from its fundamental.
    EXPECT_EQ (sound.partialLevels[0].load(), 1.0f);
    EXPECT_EQ (sound.partialLevels[1].load(), 0.0f);
    EXPECT_TRUE (sound.ampEnvEnabled.load());

    const auto envelope = sound.getEnvelope();
    EXPECT_EQ (envelope.attack, 0.0f);
    EXPECT_EQ (envelope.decay, 0.0f);
    EXPECT_EQ (envelope.sustain, 1.0f);
    EXPECT_EQ (envelope.release, 0.0f);
    EXPECT_EQ (envelope.attackCurve, -100.0f);
    EXPECT_EQ (envelope.decayCurve, 100.0f);
    EXPECT_EQ (envelope.releaseCurve, 100.0f);

    const auto fm = sound.getFmSettings();
    EXPECT_EQ (fm.algorithm, 1);
    for (int op = 0; op < 6; ++op)
    {
        const auto& o = fm.operators[(size_t) op];
        // The loop index counts from 0 and the ratios from 1, so the six operators start on ratios
        // 1 to 6.
        EXPECT_EQ (o.ratio, (float) (op + 1));
        EXPECT_EQ (o.level, 1.0f);
        EXPECT_EQ (o.feedback, 0.0f);
        EXPECT_FALSE (o.fixed);
        EXPECT_EQ (o.fixedFrequency, 440.0f);
        EXPECT_EQ (o.envelope.sustain, 1.0f);
        // Unlike the sound's own envelope, whose release starts at 0, an operator starts at -1,
        // which can be told apart from a release explicitly set to zero.
        EXPECT_EQ (o.envelope.release, -1.0f);
        EXPECT_FALSE (o.dx7Envelope);
        EXPECT_EQ (o.egRates[3], 99);
        EXPECT_EQ (o.egLevels[0], 99);
        EXPECT_EQ (o.velocitySensitivity, 0);
        EXPECT_EQ (o.detune, 0);
    }
}

// Keywords are matched without trimming or case folding: "Saw" and " saw" both end up as sine, the
// fallback for unknown text. Several waveforms have two spellings, such as "fm" and "fm6op", and
// both must keep working for presets that use them.
TEST (VLOscillatorSound, WaveformKeywordsAreExact)
{
    const struct { const char* text; VLOscillatorWaveform waveform; } cases[] = {
        { "sine", VLOscillatorWaveform::sine }, { "saw", VLOscillatorWaveform::saw }, { "Saw", VLOscillatorWaveform::sine },
        { "square", VLOscillatorWaveform::square }, { "triangle", VLOscillatorWaveform::triangle },
        { "white_noise", VLOscillatorWaveform::noise }, { "noise", VLOscillatorWaveform::noise },
        { "pluck1", VLOscillatorWaveform::pluck }, { "pluck", VLOscillatorWaveform::pluck },
        { "wavetable", VLOscillatorWaveform::wavetable }, { "fm", VLOscillatorWaveform::fm6op },
        { "fm6op", VLOscillatorWaveform::fm6op }, { "harmonic", VLOscillatorWaveform::harmonic },
        { "harmonic_snapshot", VLOscillatorWaveform::harmonicSnapshot }, { "formant", VLOscillatorWaveform::formant },
        { " saw", VLOscillatorWaveform::sine }, { "", VLOscillatorWaveform::sine },
    };

    OscillatorPreset preset;
    for (const auto& c : cases)
        EXPECT_EQ (preset.add ({ { VLIds::waveform, c.text } }).getWaveform(), c.waveform) << c.text;
}

TEST (VLOscillatorSound, AttributesAreConvertedAndClamped)
{
    struct Case
    {
        // The reader turns its result into a double, so that floats, integers, flags and targets
        // can share one table and one comparison.
        juce::Identifier attribute;
        juce::var value;
        std::function<double (VLOscillatorSound&)> read;
        double expected;
    };

    // Makes a reader from a pointer to an atomic member; the generic parameter lets one helper
    // serve members of different types.
    const auto member = [] (auto VLOscillatorSound::* field) { return [field] (VLOscillatorSound& s) { return (double) (s.*field).load(); }; };
    const auto route = [] (int n, bool target) { return [n, target] (VLOscillatorSound& s) { return target ? (double) s.getOutputTarget (n) : (double) s.getOutputVolume (n); }; };
    // The operator index counts from 0 while the attribute names count from 1, so "fmOp3FixedFreq"
    // is read back with index 2.
    const auto fm = [] (int op, auto read) { return [op, read] (VLOscillatorSound& s) { return (double) read (s.getFmSettings().operators[(size_t) op]); }; };

    // Pan is given in percent: -50 becomes -0.5 and 150 stops at 1. A level in dB becomes a
    // factor, so "-6dB" is 10^(-6/20) = 0.501187; for the release trigger decay, "6dB" is the
    // loss, 1 - 0.501187 = 0.498813, and a plain number loses its sign. Limits differ between
    // attributes: the sound's volume stops at 16, but a route's volume of 30 and a sustain of 3
    // pass unchanged. Unknown keywords fall back to the initial value, except that an unknown
    // output target gives 0. The operator envelope type, unlike the operator mode, ignores case
    // and outer spaces.
    const Case cases[] = {
        { VLIds::pan, 150, member (&VLOscillatorSound::pan), 1.0 },
        { VLIds::pan, -50, member (&VLOscillatorSound::pan), -0.5 },
        { VLIds::volume, "-6dB", member (&VLOscillatorSound::volume), 0.501187 },
        { VLIds::volume, 20, member (&VLOscillatorSound::volume), 16.0 },
        { VLIds::volume, "-3", member (&VLOscillatorSound::volume), 0.0 },
        { VLIds::rootNote, "C3", member (&VLOscillatorSound::rootNote), 60.0 },
        { VLIds::rootNote, 200, member (&VLOscillatorSound::rootNote), 127.0 },
        { VLIds::tuning, -30.5, member (&VLOscillatorSound::tuning), -30.5 },
        { VLIds::ampVelTrack, 1.5, member (&VLOscillatorSound::ampVelTrack), 1.0 },
        { VLIds::pitchKeyTrack, -1, member (&VLOscillatorSound::pitchKeyTrack), 0.0 },
        { VLIds::releaseTriggerDecay, "6dB", member (&VLOscillatorSound::releaseTriggerDecay), 0.498813 },
        { VLIds::releaseTriggerDecay, "-0.25", member (&VLOscillatorSound::releaseTriggerDecay), 0.25 },
        { VLIds::glideTime, 20, member (&VLOscillatorSound::glideTime), 10.0 },
        { VLIds::glideMode, "off", member (&VLOscillatorSound::glideMode), 0.0 },
        { VLIds::glideMode, "always", member (&VLOscillatorSound::glideMode), 2.0 },
        { VLIds::glideMode, "Always", member (&VLOscillatorSound::glideMode), 1.0 },
        { VLIds::seqMode, "true_random", member (&VLOscillatorSound::seqMode), 2.0 },
        { VLIds::seqMode, "shuffle", member (&VLOscillatorSound::seqMode), 0.0 },
        { VLIds::seqLength, 150, member (&VLOscillatorSound::seqLength), 99.0 },
        { VLIds::seqPosition, 0, member (&VLOscillatorSound::seqPosition), 1.0 },
        { VLIds::damping, -1, member (&VLOscillatorSound::damping), 0.0 },
        { VLIds::pluckType, 2, member (&VLOscillatorSound::pluckType), 1.0 },
        { VLIds::wavetablePosition, 1.5, member (&VLOscillatorSound::wavetablePosition), 1.0 },
        { VLIds::numPartials, 0, member (&VLOscillatorSound::numPartials), 1.0 },
        { VLIds::numPartials, 100, member (&VLOscillatorSound::numPartials), 64.0 },
        { VLIds::harmonicTilt, -5, member (&VLOscillatorSound::harmonicTilt), -1.0 },
        { VLIds::harmonicNormalization, "abc", member (&VLOscillatorSound::harmonicNormalization), 0.0 },
        { VLIds::harmonicPartial3Level, 2, [] (VLOscillatorSound& s) { return (double) s.partialLevels[2].load(); }, 1.0 },
        { VLIds::formant1Freq, 5, [] (VLOscillatorSound& s) { return (double) s.formantFreq[0].load(); }, 20.0 },
        { VLIds::formant2Bw, 0, [] (VLOscillatorSound& s) { return (double) s.formantBw[1].load(); }, 1.0 },
        { VLIds::fmAlgorithm, 0, member (&VLOscillatorSound::fmAlgorithm), 1.0 },
        { VLIds::fmAlgorithm, 40, member (&VLOscillatorSound::fmAlgorithm), 32.0 },
        { VLIds::sustain, 3, [] (VLOscillatorSound& s) { return (double) s.getEnvelope().sustain; }, 3.0 },
        { VLIds::releaseCurve, -300, [] (VLOscillatorSound& s) { return (double) s.getEnvelope().releaseCurve; }, -300.0 },
        { VLIds::output2Target, "AUX_STEREO_OUTPUT_1", route (2, true), 2.0 },
        { VLIds::output4Target, "BUS_3", route (4, true), 20.0 },
        { VLIds::output1Target, "NO_OUTPUT", route (1, true), 0.0 },
        { VLIds::output1Target, "SOMEWHERE", route (1, true), 0.0 },
        { VLIds::output3Volume, "-6dB", route (3, false), 0.501187 },
        { VLIds::output3Volume, 30, route (3, false), 30.0 },
        { "fmOp3FixedFreq", -5, fm (2, [] (auto& o) { return o.fixedFrequency; }), 0.0 },
        { "fmOp2Detune", 9, fm (1, [] (auto& o) { return o.detune; }), 7.0 },
        { "fmOp2Detune", -9, fm (1, [] (auto& o) { return o.detune; }), -7.0 },
        { "fmOp4EgRate2", 150, fm (3, [] (auto& o) { return o.egRates[1]; }), 99.0 },
        { "fmOp5EgLevel4", -3, fm (4, [] (auto& o) { return o.egLevels[3]; }), 0.0 },
        { "fmOp1VelocitySensitivity", 9, fm (0, [] (auto& o) { return o.velocitySensitivity; }), 7.0 },
        { "fmOp6Level", 3, fm (5, [] (auto& o) { return o.level; }), 1.0 },
        { "fmOp6Ratio", 0.5, fm (5, [] (auto& o) { return o.ratio; }), 0.5 },
        { "fmOp2Release", 2, fm (1, [] (auto& o) { return o.envelope.release; }), 2.0 },
        { "fmOp2Mode", "Fixed", fm (1, [] (auto& o) { return o.fixed; }), 0.0 },
        { "fmOp2Mode", "fixed", fm (1, [] (auto& o) { return o.fixed; }), 1.0 },
        { "fmOp2EgType", " DX7 ", fm (1, [] (auto& o) { return o.dx7Envelope; }), 1.0 },
    };

    OscillatorPreset preset;
    for (const auto& c : cases)
    {
        // A new sound per case, so that one attribute is tested against initial values and not
        // against what an earlier case left behind.
        auto& sound = preset.add ({ { c.attribute, c.value } });
        // The tolerance covers the expected factors, which are written to six decimals, and the
        // rounding of values stored as floats.
        EXPECT_NEAR (c.read (sound), c.expected, 1e-5) << c.attribute.toString() << " = " << c.value.toString();
    }
}

TEST (VLOscillatorSound, NoteAndVelocityRanges)
{
    OscillatorPreset preset;

    // A low note above the high one is not swapped: the range is empty. This sound is added first
    // because the mapped keys belong to the instrument and are shared by its sounds; after the
    // next one they would no longer all be off.
    auto& inverted = preset.add ({ { VLIds::loNote, 72 }, { VLIds::hiNote, 60 } });
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_FALSE (inverted.appliesToNote (note));
        EXPECT_FALSE (preset.instrument.mappedKeys[(size_t) note].load()) << note;
    }

    // C3 is 60 here, so D3 is 62 and exactly three keys are mapped.
    auto& named = preset.add ({ { VLIds::loNote, "C3" }, { VLIds::hiNote, "D3" } });
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_EQ (named.appliesToNote (note), note >= 60 && note <= 62) << note;
        EXPECT_EQ (preset.instrument.mappedKeys[(size_t) note].load(), note >= 60 && note <= 62) << note;
    }

    // An inverted velocity pair behaves differently from an inverted note pair: it still accepts
    // the low value. Velocities from 0 to 1 are compared on the scale of 127 with the fraction
    // dropped, so 100.9 counts as 100 and passes, while 99.9 and 101 do not.
    auto& swapped = preset.add ({ { VLIds::loVel, 100 }, { VLIds::hiVel, 50 } });
    EXPECT_FALSE (swapped.velocityInRange (99.9f / 127.0f));
    EXPECT_TRUE (swapped.velocityInRange (100.0f / 127.0f));
    EXPECT_TRUE (swapped.velocityInRange (100.9f / 127.0f));
    EXPECT_FALSE (swapped.velocityInRange (101.0f / 127.0f));
}

TEST (VLOscillatorSound, FeedbackAndFormantRules)
{
    OscillatorPreset preset;

    auto& sound = preset.add ({ { VLIds::fmFeedback, 0.5 }, { "fmOp3Feedback", 0.25 } });
    // Fetches the settings anew on each call, so that the checks see the changes made to the node
    // in between.
    auto feedback = [&] (int op) { return sound.getFmSettings().operators[(size_t) op].feedback; };
    EXPECT_EQ (feedback (0), 0.5f);
    EXPECT_EQ (feedback (2), 0.25f); // per-operator values win at load
    // The copy is another handle to the same node, so setting a property through it changes the
    // sound's own node and notifies the sound.
    juce::ValueTree own (sound.getOscillatorTree());
    // Operator 3 loses its 0.25 although that attribute is still on the node: after loading, the
    // latest change counts. The 2.0 is clamped to 1.
    own.setProperty (VLIds::fmFeedback, 2.0, nullptr);
    for (int op = 0; op < 6; ++op)
        EXPECT_EQ (feedback (op), 1.0f) << op; // a later "fmFeedback" sets all six, clamped

    own.setProperty ("fmOp3Feedback", 0.75, nullptr);
    EXPECT_EQ (feedback (2), 0.75f);
    own.removeProperty ("fmOp3Feedback", nullptr); // back to the shared value
    EXPECT_EQ (feedback (2), 1.0f);

    // Preset names are trimmed and put in lower case before the lookup. An unknown name is still
    // stored as text, "xyz" for "Xyz", but uses index 0, the same as "ee".
    const struct { const char* text; const char* stored; int index; } vowels[] = {
        { " AA ", "aa", 3 }, { "uh", "uh", 6 }, { "Xyz", "xyz", 0 }, { "", "", 0 },
    };
    for (const auto& v : vowels)
    {
        auto& s = preset.add ({ { VLIds::formantPreset, v.text } });
        EXPECT_EQ (s.getFormantPreset(), v.stored);
        EXPECT_EQ (s.formantPresetIndex.load(), v.index) << v.text;
    }

    auto& set = preset.add ({ { VLIds::formant2Freq, 500 } });
    // Setting the second formant must mark that one alone, or the first would pass for an explicit
    // choice too.
    EXPECT_FALSE (set.formantFreqSet[0].load());
    EXPECT_TRUE (set.formantFreqSet[1].load());
    EXPECT_EQ (set.formantFreq[1].load(), 500.0f);
}

TEST (VLOscillatorSound, InheritsFromGroupAndGroupsNodesLive)
{
    // Both outer nodes carry a tuning, so the order of lookup shows: the sound's own node, then
    // its group, then the groups node, then the initial value.
    OscillatorPreset preset ({ { VLIds::glideMode, "always" }, { VLIds::tuning, 5 } }, { { VLIds::tuning, 2 } });
    auto& inherits = preset.add();
    auto& ownValues = preset.add ({ { VLIds::glideMode, "off" }, { VLIds::tuning, -1 } });

    EXPECT_EQ (inherits.getGlideMode(), 2);
    EXPECT_EQ (inherits.getTuning(), 2.0);   // the group's value comes before the groups node's
    EXPECT_EQ (ownValues.getGlideMode(), 0);
    EXPECT_EQ (ownValues.getTuning(), -1.0);

    // The change reaches the sound without a value of its own, "legato" being 1, while the sound
    // with its own "off" stays at 0.
    preset.groups.setProperty (VLIds::glideMode, "legato", nullptr);
    EXPECT_EQ (inherits.getGlideMode(), 1);
    EXPECT_EQ (ownValues.getGlideMode(), 0);

    preset.otherGroupNode.setProperty (VLIds::tuning, 9, nullptr);
    EXPECT_EQ (inherits.getTuning(), 2.0);

    preset.groupNode.setProperty (VLIds::pan, 50, nullptr);
    EXPECT_EQ (inherits.pan.load(), 0.5f);
    // Removing a value uncovers the next one out: the tuning goes from the group's 2 to the 5 of
    // the groups node, and to 0 once that is removed too.
    preset.groupNode.removeProperty (VLIds::tuning, nullptr);
    EXPECT_EQ (inherits.getTuning(), 5.0);
    preset.groups.removeProperty (VLIds::tuning, nullptr);
    EXPECT_EQ (inherits.getTuning(), 0.0);

    // An edit on one oscillator node stays there; the other sound in the same group keeps its
    // sine.
    juce::ValueTree (ownValues.getOscillatorTree()).setProperty (VLIds::waveform, "square", nullptr);
    EXPECT_EQ (ownValues.getWaveform(), VLOscillatorWaveform::square);
    EXPECT_EQ (inherits.getWaveform(), VLOscillatorWaveform::sine);
}

TEST (VLOscillatorSound, WithoutAGroupOnlyItsOwnNodeCounts)
{
    juce::ValueTree preset ("Vellichordium");
    auto groups = node (VLIds::groups, { { VLIds::glideMode, "off" } });
    preset.appendChild (groups, nullptr);
    VLInstrument instrument (nullptr, nullptr, preset);
    instrument.globalTuning = 1.5f;
    instrument.masterGain = 0.5f;

    // The groups node is passed in, yet without a group its "off" is not inherited and the glide
    // mode stays at the initial 1.
    VLOscillatorSound sound (nullptr, &instrument, nullptr, node (VLIds::oscillator, { { VLIds::volume, 0.8 }, { VLIds::tuning, 2 } }),
                             nullptr, groups);
    EXPECT_EQ (sound.getGlideMode(), 1);
    EXPECT_EQ (sound.getGroupIndex(), -1);
    EXPECT_EQ (sound.getGroupTagCount(), 0);
    EXPECT_TRUE (sound.getGroupEffectSettings().isEmpty());
    // The instrument still counts without a group: the gain is 0.5 * 0.8 = 0.4, and the pitch
    // offset is 1.5 + 2 = 3.5.
    EXPECT_FLOAT_EQ (sound.getGain (nullptr), 0.5f * 0.8f);
    EXPECT_FLOAT_EQ (sound.getPitchOffset (nullptr), 3.5f);
}

TEST (VLOscillatorSound, GroupAndInstrumentContributionsFollowTheirModulation)
{
    OscillatorPreset preset ({}, { { VLIds::groupTuning, 2 }, { VLIds::volume, 0.5 }, { VLIds::modVolume, 0.5 } });
    preset.instrument.globalTuning = 1.0f;
    preset.instrument.masterGain = 2.0f;
    auto& sound = preset.add ({ { VLIds::tuning, 0.25 }, { VLIds::volume, 3 } });

    EXPECT_EQ (sound.getGroupIndex(), 0);
    // Pitch contributions add up: group 2, instrument 1 and the sound's 0.25. Gains multiply:
    // instrument 2, then the group's 0.5 * 0.5 = 0.25, then the sound's 3, which makes 1.5.
    EXPECT_FLOAT_EQ (sound.getPitchOffset (nullptr), 3.25f);
    EXPECT_FLOAT_EQ (sound.getGain (nullptr), 2.0f * 0.25f * 3.0f);

    // Builds one modulation entry. Level 2 addresses a group, picked by its index, and level 3 the
    // instrument, for which the index is -1.
    const auto value = [] (int level, int parameter, int mode, double v, int groupIndex)
    {
        VLModulationValue m;
        m.target.type = 1;
        m.target.level = level;
        m.target.parameter = parameter;
        m.target.groupIndex = groupIndex;
        m.mode = mode;
        m.value = v;
        return m;
    };

    VLModulationData data (1, 8);
    data.addValue (0, value (2, 49, VLModulationMode::add, 1.0, 0));      // group tuning + 1
    data.addValue (0, value (2, 49, VLModulationMode::add, 100.0, 4));    // another group
    data.addValue (0, value (3, 48, VLModulationMode::set, -1.0, -1));    // global tuning = -1
    data.addValue (0, value (2, 4, VLModulationMode::multiply, 2.0, 0));  // group volume x 2
    data.addValue (0, value (3, 4, VLModulationMode::multiply, 0.5, -1)); // instrument volume x 0.5

    // The group's 2 is raised by 1 to 3, the instrument's 1 is replaced by -1, and the sound adds
    // 0.25, giving 2.25. The entry of 100 names group 4 and must not count for group 0.
    EXPECT_FLOAT_EQ (sound.getPitchOffset (&data.getSlice (0)), 3.0f - 1.0f + 0.25f);
    // The instrument's 2 is halved to 1. The group's volume of 0.5 doubles to 1 and is still
    // multiplied by its second volume of 0.5. With the sound's 3 the result is 1.5.
    EXPECT_FLOAT_EQ (sound.getGain (&data.getSlice (0)), 1.0f * 0.5f * 3.0f);
}

TEST (VLOscillatorSound, WavetableFilesLoadFromTheOwnNodeAndFailuresKeepTheTable)
{
    using namespace vlwavetabletest;
    vltest::ScopedTempFolder folder;
    const auto samples = makeFrames (2048, 4, { { 1, 0.5f } });
    // The same samples are written twice, once with a "clm " chunk that names a frame size of 2048
    // and once without, so a difference in loading comes from the chunk.
    const auto withChunk = writeFile (folder.getChildFile ("clm.wav"), makeFloatWav (samples, { textChunk ("clm ", "<!>2048 x") }));
    const auto plain = writeFile (folder.getChildFile ("plain.wav"), makeFloatWav (samples));
    const auto shortFile = writeFile (folder.getChildFile ("short.wav"), makeFloatWav (std::vector<float> (100, 0.0f)));

    OscillatorPreset preset ({}, { { VLIds::wavetableFile, plain.getFullPathName() } });
    auto& sound = preset.add ({ { VLIds::wavetableFrameSize, 1024 } });
    EXPECT_EQ (sound.getWavetable(), nullptr); // a file named on the group loads nothing

    juce::ValueTree own (sound.getOscillatorTree());
    own.setProperty (VLIds::wavetableFile, withChunk.getFullPathName(), nullptr);
    ASSERT_NE (sound.getWavetable(), nullptr);
    // Four frames of 2048 samples; had the attribute's 1024 been used, the same file would have
    // given eight.
    EXPECT_EQ (sound.getWavetable()->frameCount, 4);
    EXPECT_EQ (sound.wavetableFrameSize.load(), 2048); // the chunk wins over the attribute

    // This file has no chunk, and the node's attribute still says 1024, but the size taken over
    // from the previous load, 2048, stays in force.
    own.setProperty (VLIds::wavetableFile, plain.getFullPathName(), nullptr);
    EXPECT_EQ (sound.getWavetable()->frameCount, 4); // the frame size the last load used
    // The node already holds 1024, and juce::ValueTree sends no notification when a property is
    // set to an equal value. Going through 1000 makes the second call a real change; the 8192
    // samples then split into 8 frames.
    own.setProperty (VLIds::wavetableFrameSize, 1000, nullptr);
    own.setProperty (VLIds::wavetableFrameSize, 1024, nullptr);
    EXPECT_EQ (sound.getWavetable()->frameCount, 8);
    EXPECT_EQ (sound.wavetableFrameSize.load(), 1024);

    // Kept to compare identity: after a failed load the sound must still return this very table,
    // not a rebuilt one.
    const auto loaded = sound.getWavetable();
    // A null in the second field means that the log is not checked for that case.
    const struct { juce::var file; const char* logged; } failures[] = {
        { folder.getChildFile ("missing.wav").getFullPathName(), "no wavetable file" },
        { shortFile.getFullPathName(), "fewer than one frame" },
        { "", nullptr },
    };

    for (const auto& f : failures)
    {
        own.setProperty (VLIds::wavetableFile, f.file, nullptr);
        EXPECT_EQ (sound.getWavetable(), loaded) << f.file.toString();
        EXPECT_EQ (sound.wavetableFrameSize.load(), 1024);
        if (f.logged != nullptr)
        {
            EXPECT_TRUE (lastLogLines().contains (f.logged)) << lastLogLines();
        }
    }

    own.setProperty (VLIds::wavetableFrameSize, 0, nullptr);
    // A frame size below 1 could not divide a file into frames, so the default of 2048 is used and
    // the log says why.
    EXPECT_EQ (sound.wavetableFrameSize.load(), 2048);
    EXPECT_TRUE (lastLogLines().contains ("is below 1")) << lastLogLines();
}

TEST (VLOscillatorSound, ASoundOutlivingItsGroupNeverReachesIt)
{
    OscillatorPreset preset ({}, { { VLIds::groupTuning, 2 }, { VLIds::glideMode, "off" } });
    // The Ptr keeps the sound alive after its owner lets go, as a sounding note would.
    VLOscillatorSound::Ptr removed = &preset.add ({ { VLIds::tuning, 1 } });
    VLOscillatorSound::Ptr orphaned = &preset.add();
    EXPECT_FLOAT_EQ (removed->getPitchOffset (nullptr), 3.0f);

    // A note still holds the sound whose node goes, and one whose whole group goes.
    preset.groupNode.removeChild (removed->getOscillatorTree(), nullptr);
    EXPECT_EQ (preset.group->oscillatorSounds.size(), 1);
    // Destroys the group while its nodes remain in the preset, so those nodes can still change and
    // send notifications below.
    preset.group.reset();

    for (auto* sound : { removed.get(), orphaned.get() })
    {
        EXPECT_EQ (sound->getGroupIndex(), -1);
        EXPECT_EQ (sound->getGroupTagCount(), 0);
        // No group factor is left, and the remaining gain is the sound's and the instrument's,
        // both 1.
        EXPECT_FLOAT_EQ (sound->getGain (nullptr), 1.0f);
        EXPECT_EQ (sound->getGlideMode(), 0); // values read before stay
    }

    // The group's 2 no longer counts, which leaves the sound's own 1 of the earlier 3.
    EXPECT_FLOAT_EQ (removed->getPitchOffset (nullptr), 1.0f);
    // Both outer nodes now say "always", which would read as 2 if the sound still followed them;
    // it must keep the 0 it had when the group went.
    preset.groupNode.setProperty (VLIds::glideMode, "always", nullptr);
    preset.groups.setProperty (VLIds::glideMode, "always", nullptr);
    EXPECT_EQ (orphaned->getGlideMode(), 0);
}
