// What each binding writes where: every parameter name of the vocabulary is applied to
// every kind of target, and exactly the attributes of that target's table may change.

#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using Source = VLInstrument::BindingSource;

// Supplies the elements that the bindings below are aimed at, and the tests address them by
// position. Effects run from 0 (chorus) to 19 ("Reverb"), in the same order as the keywords in
// effectRows, and modulators from 0 (lfo) to 6 (mpePressure). Adding, removing or moving an
// element here shifts the indexes written into the tests. No element may start with an attribute
// that a row names, because the row check removes what was written and expects a bare element
// afterwards.
const char* const presetXml = R"(
<Vellichordium>
  <groups>
    <group name="g0" tags="pad"/>
    <group name="g1"/>
    <group name="g2" tags="lead,pad"/>
  </groups>
  <effects>
    <effect type="chorus"/><effect type="convolution"/><effect type="delay"/>
    <effect type="bandpass"/><effect type="lowpass"/><effect type="lowpass_1pl"/><effect type="lowpass_4pl"/>
    <effect type="highpass"/><effect type="peak"/><effect type="notch"/><effect type="gain"/>
    <effect type="limiter"/><effect type="phaser"/><effect type="pitch_shift"/><effect type="reverb"/>
    <effect type="wave_folder"/><effect type="wave_shaper"/><effect type="stereo_simulator"/>
    <effect type="bit_crusher"/><effect type="Reverb"/>
  </effects>
  <modulators>
    <lfo/><random/><envelope/><midiCC/><midiVelocity/><mpeTimbre/><mpePressure/>
  </modulators>
  <buses><bus><effects><effect type="delay"/></effects></bus></buses>
  <tags><tag name="A"/><tag name="A"/><tag name="B"/></tags>
  <midi>
    <cc number="1"><binding/></cc>
  </midi>
</Vellichordium>)";

// Effect rows: the type keywords, then "parameter attribute" pairs; ENABLED writes
// "enabled" as a bool on every kind.
const std::vector<std::pair<const char*, const char*>> effectRows {
    { "chorus",           "FX_MIX mix; FX_MOD_DEPTH modDepth; FX_MOD_RATE modRate" },
    { "convolution",      "FX_MIX mix; FX_IR_FILE irFile" },
    { "delay",            "FX_WET_LEVEL wetLevel; FX_DELAY_TIME delayTime; FX_DELAY_TIME_FORMAT delayTimeFormat; "
                          "FX_STEREO_OFFSET stereoOffset; FX_FEEDBACK feedback" },
    { "bandpass lowpass lowpass_1pl lowpass_4pl highpass", "FX_FILTER_FREQUENCY frequency; FX_FILTER_RESONANCE resonance" },
    { "peak notch",       "FX_FILTER_FREQUENCY frequency; FX_FILTER_Q q; FX_FILTER_GAIN gain" },
    { "gain",             "LEVEL level" },
    { "limiter",          "FX_THRESHOLD threshold" },
    { "phaser",           "FX_CENTER_FREQUENCY centerFrequency; FX_FEEDBACK feedback; FX_MIX mix; FX_MOD_DEPTH modDepth; FX_MOD_RATE modRate" },
    { "pitch_shift",      "FX_MIX mix; FX_PITCH_SHIFT pitchShift" },
    { "reverb",           "FX_REVERB_WET_LEVEL wetLevel; FX_REVERB_ROOM_SIZE roomSize; FX_REVERB_DAMPING damping" },
    { "wave_folder",      "FX_DRIVE drive; FX_THRESHOLD threshold" },
    { "wave_shaper",      "FX_DRIVE drive; FX_OUTPUT_LEVEL outputLevel; FX_DRIVE_BOOST driveBoost" },
    { "stereo_simulator", "FX_DELAY_TIME delayTime; FX_MOD_DEPTH modDepth; FX_MOD_RATE modRate; FX_WIDTH width" },
    { "bit_crusher",      "FX_MIX mix; FX_BIT_DEPTH bitDepth; FX_SAMPLE_RATE_REDUCTION sampleRateReduction" },
};

// Keyed by element name, since modulators have no type attribute here. ENABLED is in no row, so
// the test demands that it writes nothing to a modulator.
const std::map<juce::String, const char*> modulatorRows {
    { "lfo",          "FREQUENCY frequency; MOD_AMOUNT modAmount; MOD_DELAY_TIME delayTime; SHAPE shape" },
    { "random",       "FREQUENCY frequency; MOD_AMOUNT modAmount" },
    { "envelope",     "ENV_ATTACK attack; ENV_ATTACK_CURVE attackCurve; ENV_DECAY decay; ENV_DECAY_CURVE decayCurve; "
                      "ENV_RELEASE release; ENV_RELEASE_CURVE releaseCurve; ENV_SUSTAIN sustain; MOD_AMOUNT modAmount; "
                      "MOD_DELAY_TIME delayTime" },
    { "midiCC",       "MOD_AMOUNT modAmount" },
    { "midiVelocity", "MOD_AMOUNT modAmount" },
    { "mpeTimbre",    "MOD_AMOUNT modAmount" },
    { "mpePressure",  "MOD_AMOUNT modAmount" },
};

// Shared by the instrument and group tables. The envelope modulator has its own row, because it
// also takes MOD_AMOUNT and MOD_DELAY_TIME.
const char* const envelopeRows = "ENV_ATTACK attack; ENV_ATTACK_CURVE attackCurve; ENV_DECAY decay; ENV_DECAY_CURVE decayCurve; "
                                 "ENV_RELEASE release; ENV_RELEASE_CURVE releaseCurve; ENV_SUSTAIN sustain";

// These attributes land on the groups element itself, not on the single groups. The same parameter
// can have another name there: AMP_VOLUME writes volume and PAN writes globalPan, where a group
// gets modVolume and groupPan.
const juce::String instrumentRows = juce::String ("AMP_VEL_TRACK ampVelTrack; AMP_VOLUME volume; LOOP_START loopStart; "
                                                  "LOOP_END loopEnd; GLIDE_TIME glideTime; GLOBAL_TUNING globalTuning; "
                                                  "HI_NOTE hiNote int; HI_VEL hiVel int; LO_NOTE loNote int; LO_VEL loVel int; "
                                                  "PAN globalPan; ROOT_NOTE rootNote int; SAMPLE_START start; SAMPLE_END end; "
                                                  "SILENCING_DECAY silencingDecay; SILENCING_MODE silencingMode; "
                                                  "PITCH_KEY_TRACK pitchKeyTrack; ") + envelopeRows;

// Writes the numbers 1 to count in place of each "#" in both patterns, so "OUTPUT_#_VOLUME" with
// "output#Volume" starts with "OUTPUT_1_VOLUME output1Volume". There is no separator after the
// last row, so callers add "; " before appending more.
juce::String numbered (const juce::String& parameterPattern, const juce::String& attributePattern, int count)
{
    juce::StringArray rows;

    for (int n = 1; n <= count; ++n)
        rows.add (parameterPattern.replace ("#", juce::String (n)) + " " + attributePattern.replace ("#", juce::String (n)));

    return rows.joinIntoString ("; ");
}

// Must stay above groupRows and busRows: these strings are built at start-up in the order they are
// written, and both tables copy this one.
const juce::String outputRows = numbered ("OUTPUT_#_VOLUME", "output#Volume", 8) + "; " + numbered ("OUTPUT_#_TARGET", "output#Target", 8);

// "first" marks parameters that reach only the first of the selected groups, however many the
// binding selects. The numbered rows at the end cover each output, partial, formant and operator,
// so that a gap in one number range is found too.
const juce::String groupRows = juce::String ("AMP_ENV_ENABLED ampEnvEnabled bool; AMP_VEL_TRACK ampVelTrack; AMP_VOLUME modVolume; "
                                             "ENABLED enabled bool; LOOP_START loopStart first; LOOP_END loopEnd first; "
                                             "GLIDE_TIME glideTime; GROUP_TUNING groupTuning; PAN groupPan; "
                                             "HI_NOTE hiNote int first; LO_NOTE loNote int first; HI_VEL hiVel int; LO_VEL loVel int; "
                                             "ROOT_NOTE rootNote int first; SAMPLE_START start first; SAMPLE_END end first; "
                                             "SILENCING_DECAY silencingDecay; SILENCING_MODE silencingMode; PITCH_KEY_TRACK pitchKeyTrack; "
                                             "OSCILLATOR_WAVEFORM waveform; OSCILLATOR_DAMPING damping; OSCILLATOR_PLUCK_TYPE pluckType; "
                                             "OSCILLATOR_WAVETABLE_POSITION wavetablePosition; OSCILLATOR_HARMONIC_NUM_PARTIALS numPartials; "
                                             "OSCILLATOR_HARMONIC_TILT harmonicTilt; OSCILLATOR_HARMONIC_ODD_EVEN_BALANCE harmonicOddEvenBalance; "
                                             "OSCILLATOR_HARMONIC_NORMALIZATION harmonicNormalization; OSCILLATOR_FORMANT_PRESET formantPreset; "
                                             "OSCILLATOR_FM_ALGORITHM fmAlgorithm int; OSCILLATOR_FM_FEEDBACK fmFeedback; ")
                              + envelopeRows + "; " + outputRows + "; "
                              + numbered ("OSCILLATOR_HARMONIC_PARTIAL_#_LEVEL", "harmonicPartial#Level", 64) + "; "
                              + numbered ("OSCILLATOR_FORMANT_#_FREQ", "formant#Freq", 3) + "; "
                              + numbered ("OSCILLATOR_FORMANT_#_BW", "formant#Bw", 3) + "; "
                              + numbered ("OSCILLATOR_FM_OP#_LEVEL", "fmOp#Level", 6) + "; "
                              + numbered ("OSCILLATOR_FM_OP#_RATIO", "fmOp#Ratio", 6) + "; "
                              + numbered ("OSCILLATOR_FM_OP#_FEEDBACK", "fmOp#Feedback", 6);

// Holds for bindings of type "amp" only; the same bus with type "general" is expected to take
// nothing.
const juce::String busRows = "BUS_VOLUME busVolume; " + outputRows;

// Two parameters share the volume attribute. Each is applied by itself and its write removed
// again, so one cannot hide a failure of the other.
const char* const tagRows = "AMP_VOLUME volume; TAG_VOLUME volume; TAG_ENABLED enabled; TAG_POLYPHONY polyphony";

// Values passed through a 32-bit float are marked "float"; the two sequence
// keyword settings get the keyword of the written code.
const char* const bindingNodeRows = "ENABLED enabled bool; SEQ_INDEX seqIndex float; SEQ_PLAYBACK_RATE seqPlaybackRate float; "
                                    "SEQ_TRACK_MIDI_INPUT_VELOCITY seqTrackMidiInputVelocity float; SEQ_TRANSPOSE seqTranspose int; "
                                    "SEQ_TRANSPOSE_WITH_ROOT_NOTE seqTransposeWithRootNote; SEQ_LOOP_MODE seqLoopMode =random; "
                                    "SEQ_TRIGGER_BEHAVIOR seqTriggerBehavior int";

// Chosen so that each conversion shows: as an int it becomes 3, as a bool true, and a trip through
// a 32-bit float gives about 3.29999995. It also lies above the input range of 0 to 1 that apply
// passes, so an untranslated value must come through without being clamped.
constexpr double appliedValue = 3.3;

// What one parameter must leave behind on a target: the attribute and its value, including the
// value's type.
struct ExpectedWrite
{
    juce::String attribute;
    juce::var value;
    // When set, only the first entry of the target list is expected to change.
    bool firstGroupOnly = false;
};

/** Reads "PARAMETER attribute [bool|int|float|=text] [first]; ..." into a map by parameter id. */
std::map<int, ExpectedWrite> parseRows (const juce::String& rows)
{
    // Empty rows give an empty map, which makes expectOnlyRowsWritten demand that no parameter
    // writes anything.
    std::map<int, ExpectedWrite> result;

    for (const auto& row : juce::StringArray::fromTokens (rows, ";", ""))
    {
        const auto words = juce::StringArray::fromTokens (row.trim(), " ", "");
        // Zero stands for an unknown name, so a misspelt parameter in a table fails here instead
        // of being dropped without notice.
        const auto parameter = findBindingParameterId (words[0]);
        EXPECT_NE (parameter, 0) << words[0];

        // Without a marker the value is expected to arrive unchanged as the double 3.3.
        ExpectedWrite expected { words[1], appliedValue };

        // Markers can be combined: "HI_NOTE hiNote int first" expects the int 3 in hiNote of the
        // first group only. "=random" expects the text after the equals sign.
        for (int i = 2; i < words.size(); ++i)
        {
            if (words[i] == "bool")          expected.value = true;
            else if (words[i] == "int")      expected.value = (int) appliedValue;
            else if (words[i] == "float")    expected.value = (double) (float) appliedValue;
            else if (words[i] == "first")    expected.firstGroupOnly = true;
            else if (words[i].startsWith ("=")) expected.value = words[i].substring (1);
        }

        // The parameter id is the key, so a second row for the same parameter in one table would
        // replace the first.
        result[parameter] = expected;
    }

    return result;
}

/** Every property change anywhere below the root, in order. */
struct ChangeRecorder : juce::ValueTree::Listener
{
    // A listener belongs to the ValueTree object it was added to, not to the shared data behind
    // it. The recorder therefore keeps its own handle and uses that same one to add and remove
    // itself.
    explicit ChangeRecorder (juce::ValueTree rootToWatch) : root (std::move (rootToWatch))   { root.addListener (this); }
    ~ChangeRecorder() override                                                                { root.removeListener (this); }

    // JUCE also calls this for changes in all subtrees, so a write to the wrong element is seen as
    // well. It is called when a property is removed, but not when one is set to the value it
    // already has.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (recording)
            changes.push_back ({ tree, property });
    }

    juce::ValueTree root;
    // Switched off while a test cleans up, because removing properties is reported as a change
    // too.
    bool recording = true;
    std::vector<std::pair<juce::ValueTree, juce::Identifier>> changes;
};

// Loads presetXml into a real processor, sends bindings through the instrument and looks at the
// tree they leave. Most checks compare attributes; a few also read the live gain, pan and tag
// volume.
class BindingTargetsTest : public ::testing::Test
{
protected:
    BindingTargetsTest()
    {
        // Sampler and instrument are emptied before loading, so that the indexes in the tests
        // count the elements of this preset only.
        processor.sampler.clearAll();
        instrument.clear();
        instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (presetXml));
    }

    // The attributes are pasted into an XML element, so they must be well-formed, with quotes and
    // all. The input range is fixed at 0 to 1; a test that needs another range calls applyBinding
    // itself.
    void apply (const juce::String& attributes, const juce::var& value = appliedValue,
                Source source = Source::uiControl, int sourceNumber = 0)
    {
        auto element = juce::ValueTree::fromXml ("<binding " + attributes + "/>");
        // A failure here leaves only apply; the calling test goes on and reports its own failures
        // as well.
        ASSERT_TRUE (element.isValid()) << attributes;
        VLBinding binding (&instrument);
        binding.setTree (element);
        instrument.applyBinding (binding, value, 0.0, 1.0, source, sourceNumber, 0);
    }

    /** Applies every parameter of the vocabulary with the binding attributes and checks
        that each writes exactly what the rows say into the targets, and nothing else. */
    void expectOnlyRowsWritten (const juce::String& bindingAttributes, const juce::String& rows,
                                const std::vector<juce::ValueTree>& targets)
    {
        // The targets must be listed in the order in which they are written, since changes are
        // compared one by one.
        const auto expected = parseRows (rows);
        // Watches the whole preset rather than the targets, which is how a stray write elsewhere
        // comes to light.
        ChangeRecorder recorder (instrument.presetTree);

        // Runs through the full vocabulary, not just the rows, so parameters that do not belong to
        // this target are shown to do nothing.
        for (const auto& [name, parameter] : bindingParameterIds())
        {
            SCOPED_TRACE (bindingAttributes + " parameter=" + juce::String (name));
            recorder.changes.clear();
            apply (bindingAttributes + " parameter=\"" + juce::String (name) + "\"");

            // Stays empty when the parameter has no row; then a single recorded change is a
            // failure.
            std::vector<std::pair<juce::ValueTree, juce::Identifier>> wanted;
            const auto row = expected.find (parameter);

            if (row != expected.end())
                for (size_t i = 0; i < (row->second.firstGroupOnly ? 1 : targets.size()); ++i)
                    wanted.push_back ({ targets[i], juce::Identifier (row->second.attribute) });

            // Catches missing and surplus writes. It does not stop the test, so the loop below
            // must cope with lists of different lengths.
            EXPECT_EQ (recorder.changes.size(), wanted.size());

            // Goes only as far as the shorter list, so a wrong count cannot lead to a read past
            // the end of either.
            for (size_t i = 0; i < juce::jmin (wanted.size(), recorder.changes.size()); ++i)
            {
                // Two ValueTrees are equal when they refer to the same node, so another element
                // with the same content does not pass.
                EXPECT_EQ (recorder.changes[i].first, wanted[i].first);
                EXPECT_EQ (recorder.changes[i].second, wanted[i].second);

                const auto written = wanted[i].first[wanted[i].second];
                // The text alone is not enough: a true bool is written as "1", just like the int
                // 1. The two checks below therefore compare the type.
                EXPECT_EQ (written.toString(), row->second.value.toString());
                EXPECT_EQ (written.isBool(), row->second.value.isBool());
                EXPECT_EQ (written.isInt(), row->second.value.isInt());
            }

            // Back to a fresh element for the next parameter, unheard.
            recorder.recording = false;
            // Without this, a second parameter writing the same value to the same attribute would
            // cause no change message and look as if it did nothing. Recording has to be off,
            // because each removal sends a message that would add to the list while this loop
            // walks it.
            for (auto& [tree, property] : recorder.changes)
                tree.removeProperty (property, nullptr);
            recorder.recording = true;
        }

        // The removals above bypass the undo manager, so any steps it still holds would no longer
        // match the tree.
        processor.undoManager.clearUndoHistory();
    }

    // An index out of range gives an invalid tree, not a crash, so the callers check the type
    // first where the position matters.
    juce::ValueTree effect (int index) const    { return instrument.effectsTree.getChild (index); }

    VLAudioProcessor processor;
    // Refers into processor, which must therefore be declared before it.
    VLInstrument& instrument { processor.instrument };
};

TEST_F (BindingTargetsTest, EveryEffectKindTakesExactlyTheParametersOfItsRow)
{
    // Counts on across rows and keywords, because a row such as "peak notch" covers several
    // effects, here 8 and 9.
    int index = 0;

    for (const auto& [keywords, rows] : effectRows)
    {
        for (const auto& keyword : juce::StringArray::fromTokens (keywords, " ", ""))
        {
            // Stops as soon as the table and the preset are out of step; otherwise each later
            // effect would be checked against the wrong row.
            ASSERT_EQ (effect (index)[VLIds::type].toString(), keyword);
            // ENABLED is added here for all known kinds instead of being repeated in each row.
            expectOnlyRowsWritten ("level=\"instrument\" type=\"effect\" effectIndex=\"" + juce::String (index) + "\"",
                                   juce::String ("ENABLED enabled bool; ") + rows, { effect (index) });
            ++index;
        }
    }

    // The keyword is compared exactly: "Reverb" is no reverb.
    ASSERT_EQ (effect (index)[VLIds::type].toString(), "Reverb");
    // With empty rows not even ENABLED may be written to an effect of unknown type.
    expectOnlyRowsWritten ("level=\"instrument\" type=\"effect\" effectIndex=\"" + juce::String (index) + "\"", {}, { effect (index) });
}

TEST_F (BindingTargetsTest, EveryModulatorTakesExactlyTheParametersOfItsRow)
{
    for (int index = 0; index < instrument.modulatorsTree.getNumChildren(); ++index)
    {
        const auto modulator = instrument.modulatorsTree.getChild (index);
        // The lookup with at() throws when the preset holds a modulator without a row, so a new
        // kind cannot be passed over.
        expectOnlyRowsWritten ("level=\"instrument\" type=\"modulator\" modulatorIndex=\"" + juce::String (index) + "\"",
                               modulatorRows.at (modulator.getType().toString()), { modulator });
    }
}

TEST_F (BindingTargetsTest, InstrumentGroupBusTagAndBindingTargetsTakeExactlyTheirRows)
{
    const auto groups = instrument.groupsTree;

    // Both type names are expected to behave alike at instrument, group and tag level, but not for
    // a bus, which is why the bus is checked outside the loop.
    for (const auto* type : { "amp", "general" })
    {
        const auto typed = juce::String ("type=\"") + type + "\" ";
        expectOnlyRowsWritten ("level=\"instrument\" " + typed, instrumentRows, { groups });

        // Groups 0 and 2 carry the tag: rows marked "first" reach only group 0.
        expectOnlyRowsWritten ("level=\"group\" groupTags=\"pad\" " + typed, groupRows, { groups.getChild (0), groups.getChild (2) });

        // B is the third element in the preset, after two named A, hence child 2.
        expectOnlyRowsWritten ("level=\"tag\" identifier=\"B\" " + typed, tagRows, { instrument.tagsTree.getChild (2) });
    }

    const auto bus = instrument.busesTree.getChild (0);
    expectOnlyRowsWritten ("level=\"bus\" type=\"amp\" busIndex=\"0\"", busRows, { bus });
    expectOnlyRowsWritten ("level=\"bus\" type=\"general\" busIndex=\"0\"", {}, { bus });

    // The first child of the midi section is the cc element, and its first child is the binding
    // that gets changed by another binding.
    const auto nested = instrument.midiTree.getChild (0).getChild (0);
    expectOnlyRowsWritten ("level=\"midi\" type=\"cc_binding\" midiElementIndex=\"0\" bindingIndex=\"0\"", bindingNodeRows, { nested });
}

TEST_F (BindingTargetsTest, BindingsThatSelectNothingChangeNothing)
{
    // Sees attribute writes only. Children that are added or removed escape it, which is what the
    // XML comparison is for.
    ChangeRecorder recorder (instrument.presetTree);
    // Text of the whole preset, taken before any binding is applied.
    const auto childrenBefore = instrument.presetTree.toXmlString();

    // Several entries lie just one past the end: effect 20, modulator 7, group 3, bus 1. Others
    // leave out the index or tag, name a tag that no modulator carries, pair a level with a type
    // it does not take, spell the level with a capital, or are switched off. Each names one
    // selector or parameter that fails, so the cause is easy to find.
    const char* const selectingNothing[] = {
        "level=\"instrument\" type=\"effect\" effectIndex=\"20\" parameter=\"ENABLED\"",
        "level=\"instrument\" type=\"effect\" parameter=\"ENABLED\"",
        "level=\"instrument\" type=\"modulator\" modulatorIndex=\"7\" parameter=\"MOD_AMOUNT\"",
        "level=\"instrument\" type=\"modulator\" modulatorTags=\"lead\" parameter=\"MOD_AMOUNT\"",
        "level=\"instrument\" type=\"control\" parameter=\"AMP_VOLUME\"",
        "level=\"instrument\" type=\"amp\" parameter=\"ALL_NOTES_OFF\"",
        "level=\"group\" type=\"amp\" groupIndex=\"3\" parameter=\"AMP_VOLUME\"",
        "level=\"group\" type=\"amp\" parameter=\"AMP_VOLUME\"",
        "level=\"group\" type=\"modulator\" groupIndex=\"0\" parameter=\"MOD_AMOUNT\"",
        "level=\"bus\" type=\"amp\" busIndex=\"1\" parameter=\"BUS_VOLUME\"",
        "level=\"bus\" type=\"effect\" busIndex=\"0\" effectIndex=\"1\" parameter=\"ENABLED\"",
        "level=\"tag\" type=\"amp\" parameter=\"TAG_VOLUME\"",
        "level=\"tag\" type=\"amp\" identifier=\"C\" parameter=\"TAG_VOLUME\"",
        "level=\"tag\" type=\"effect\" identifier=\"B\" parameter=\"TAG_VOLUME\"",
        "level=\"midi\" type=\"cc_binding\" midiElementIndex=\"1\" bindingIndex=\"0\" parameter=\"ENABLED\"",
        "level=\"midi\" type=\"cc_binding\" midiElementIndex=\"0\" bindingIndex=\"1\" parameter=\"ENABLED\"",
        "level=\"midi\" type=\"note_binding\" midiElementIndex=\"0\" bindingIndex=\"0\" parameter=\"ENABLED\"",
        "level=\"midi\" type=\"note\" midiElementIndex=\"0\" parameter=\"ENABLED\"",
        "level=\"midi\" type=\"velocity_binding\" bindingIndex=\"0\" parameter=\"ENABLED\"",
        "level=\"Group\" type=\"amp\" groupIndex=\"0\" parameter=\"AMP_VOLUME\"",
        "level=\"group\" type=\"amp\" groupIndex=\"0\" parameter=\"AMP_VOLUME\" enabled=\"0\"",
        "level=\"instrument\" type=\"note_sequence\" seqIndex=\"0\" parameter=\"RATE\"",
    };

    // All are applied in a row to the same preset; this is sound only because none of them may
    // change it.
    for (const auto* attributes : selectingNothing)
        apply (attributes);

    EXPECT_TRUE (recorder.changes.empty()) << recorder.changes.size() << " writes";
    EXPECT_EQ (instrument.presetTree.toXmlString(), childrenBefore);     // an unknown tag name creates no tag either
}

TEST_F (BindingTargetsTest, TagListsSelectEffectsModulatorsAndGroups)
{
    struct Case { const char* tags; bool matches; };
    // Blanks around a tag are ignored, and a name must match as a whole and in its case: "lead2"
    // and "Lead" are not lead. Quotes keep a comma inside one name, so "\"lead, x\"" is a single
    // tag and does not match.
    const Case cases[] = { { "pad, lead", true }, { "lead", true }, { "pad,lead2", false }, { "", false },
                           { "\"lead, x\"", false }, { "Lead", false } };

    const VLBindingTagList leadOnly = [this]
    {
        VLBindingTagList list;
        // In the preset, lead appears only among the tags of group 2 and not in the tags section.
        // It must still have an index, or the matching cases could not succeed.
        list.add (instrument.findTag ("lead"));
        list.add (99);      // out of range: skipped
        list.add (-1);
        return list;
    }();

    for (const auto& c : cases)
    {
        // A loose element outside the preset is enough, as only its tags attribute is varied here.
        juce::ValueTree element (VLIds::effect);
        element.setProperty (VLIds::tags, c.tags, nullptr);
        EXPECT_EQ (instrument.nodeHasAnyTag (element, leadOnly), c.matches) << c.tags;
    }

    // Instrument effects and modulators by tag, in element order.
    effect (3).setProperty (VLIds::tags, "x, lead", nullptr);
    // Effects 3, 9 and 10 are a bandpass, a notch and a gain. The first two take a frequency; the
    // gain carries the tag but has no such parameter. Effect 4, a lowpass, would take it but has
    // no tag.
    effect (9).setProperty (VLIds::tags, "lead", nullptr);
    effect (10).setProperty (VLIds::tags, "lead", nullptr);
    apply ("level=\"instrument\" type=\"effect\" effectTags=\"lead\" parameter=\"FX_FILTER_FREQUENCY\"");
    EXPECT_EQ ((double) effect (3)[VLIds::frequency], appliedValue);
    EXPECT_EQ ((double) effect (9)[VLIds::frequency], appliedValue);
    EXPECT_FALSE (effect (10).hasProperty (VLIds::frequency));     // a gain effect has no frequency
    EXPECT_FALSE (effect (4).hasProperty (VLIds::frequency));

    // Child 2 is the envelope, the one modulator kind whose row has ENV_SUSTAIN.
    auto envelope = instrument.modulatorsTree.getChild (2);
    envelope.setProperty (VLIds::tags, "pad", nullptr);
    apply ("level=\"instrument\" type=\"modulator\" modulatorTags=\"pad\" parameter=\"ENV_SUSTAIN\"");
    EXPECT_EQ ((double) envelope[VLIds::sustain], appliedValue);

    // "tags" stands in for the group tags at group level; the group index selects too.
    apply ("level=\"group\" type=\"amp\" tags=\"lead\" parameter=\"GLIDE_TIME\"");
    apply ("level=\"group\" type=\"amp\" groupIndex=\"1\" parameter=\"GROUP_TUNING\"");

    // One entry for each group, with glide time before the bar and tuning after it. Unset
    // attributes stay empty, so writes to the wrong group show up as well.
    juce::StringArray written;

    for (const auto& group : instrument.groupsTree)
        written.add (group[VLIds::glideTime].toString() + "|" + group[VLIds::groupTuning].toString());

    // Group 1 got its tuning through the index, and group 2 its glide time through the tag lead.
    EXPECT_EQ (written, juce::StringArray ({ "|", "|3.3", "3.3|" }));
}

TEST_F (BindingTargetsTest, AGroupEffectBindingCreatesTheMissingEffectsSectionUndoably)
{
    // The test needs a group that starts without an effects section.
    auto group = instrument.groupsTree.getChild (1);
    ASSERT_FALSE (group.getChildWithName (VLIds::effects).isValid());

    // A negative index selects nothing, so it must not create the section either.
    apply ("level=\"group\" type=\"effect\" groupIndex=\"1\" effectIndex=\"-1\" parameter=\"ENABLED\"");
    EXPECT_FALSE (group.getChildWithName (VLIds::effects).isValid());

    // Starts a new undo step, so that the undo below takes back the creation and not anything done
    // earlier.
    processor.undoManager.beginNewTransaction();
    // The section is created although it holds no effect 0 to write to. No effect is made up for
    // it, so the section stays empty.
    apply ("level=\"group\" type=\"effect\" groupIndex=\"1\" effectIndex=\"0\" parameter=\"ENABLED\"");
    ASSERT_TRUE (group.getChildWithName (VLIds::effects).isValid());
    EXPECT_EQ (group.getChildWithName (VLIds::effects).getNumChildren(), 0);

    processor.undoManager.undo();
    EXPECT_FALSE (group.getChildWithName (VLIds::effects).isValid());

    // With effects in place, the index counts "effect" children only; tags pick by name.
    group.appendChild (juce::ValueTree::fromXml (R"(<effects><note/><effect type="delay"/><effect type="reverb" tags="lead"/></effects>)"), nullptr);
    apply ("level=\"group\" type=\"effect\" groupIndex=\"1\" effectIndex=\"1\" parameter=\"FX_REVERB_DAMPING\"");
    // Zero must arrive as the bool false, not as the number 0.0.
    apply ("level=\"group\" type=\"effect\" groupIndex=\"1\" effectTags=\"lead\" parameter=\"ENABLED\"", 0.0);
    // Effect index 1 and the tag lead both lead to this element, though its child position is 2.
    const auto reverb = group.getChildWithName (VLIds::effects).getChild (2);
    EXPECT_EQ ((double) reverb[VLIds::damping], appliedValue);
    EXPECT_TRUE (reverb[VLIds::enabled].isBool());
    EXPECT_FALSE ((bool) reverb[VLIds::enabled]);

    // A bus effect is found in the bus's own section; none is created there.
    apply ("level=\"bus\" type=\"effect\" busIndex=\"0\" effectIndex=\"0\" parameter=\"FX_WET_LEVEL\"");
    // The three steps down are the bus, its effects section and the delay inside it.
    EXPECT_EQ ((double) instrument.busesTree.getChild (0).getChild (0).getChild (0)[VLIds::wetLevel], appliedValue);
}

TEST_F (BindingTargetsTest, ATagBindingWritesTheElementItsTagWasBuiltFrom)
{
    // Two elements named A: the tag B is the instrument's second tag but the third element.
    ASSERT_EQ (instrument.findTag ("B"), 1);
    apply ("level=\"tag\" type=\"amp\" identifier=\"B\" parameter=\"TAG_VOLUME\"", 0.25);

    // Element 1 is that second A, the one a mix-up of the two indexes would hit.
    EXPECT_FALSE (instrument.tagsTree.getChild (1).hasProperty (VLIds::volume));
    EXPECT_EQ ((double) instrument.tagsTree.getChild (2)[VLIds::volume], 0.25);
    // The running tag must follow the tree. 0.25 is exact in a float, so plain equality is enough.
    EXPECT_EQ (instrument.getTag (1)->volume.load(), 0.25f);
}

TEST_F (BindingTargetsTest, AmpVolumeMovesTheInstrumentGainAtInstrumentLevelAndTheGroupAtGroupLevel)
{
    apply ("level=\"instrument\" type=\"amp\" parameter=\"AMP_VOLUME\"", 0.5);
    // Reads the live gain rather than the attribute, to show that the write takes effect in the
    // instrument.
    EXPECT_FLOAT_EQ (instrument.getMasterGain(), 0.5f);

    apply ("level=\"instrument\" type=\"amp\" parameter=\"PAN\"", -50.0);
    // Pan is given in hundredths: -50 in the binding becomes -0.5 in the instrument.
    EXPECT_FLOAT_EQ (instrument.getGlobalPan(), -0.5f);

    apply ("level=\"group\" type=\"amp\" groupIndex=\"0\" parameter=\"AMP_VOLUME\"", 0.25);
    EXPECT_EQ ((double) instrument.groupsTree.getChild (0)[VLIds::modVolume], 0.25);
    // The group write must leave the gain set at the top of this test as it was.
    EXPECT_FLOAT_EQ (instrument.getMasterGain(), 0.5f);
}

TEST_F (BindingTargetsTest, ValuesAreTranslatedBeforeTheyAreWritten)
{
    struct Case
    {
        const char* translation;
        juce::var value;
        // The range the value comes from. Reversing and linear translation are measured against
        // it, so a controller value uses 0 to 127.
        double inputMin, inputMax;
        juce::var expected;     // void: nothing written
    };

    // Reversing mirrors within the input range: 0 + 127 - 27 = 100. Linear maps 0.5 to 10 + 0.5 *
    // 10 = 15, but without an output maximum the value stays 0.5. In the table, 0.75 lies halfway
    // between the points 0.5,1 and 1,0 and gives 0.5, while 1.5 lies beyond the last point and
    // passes unchanged. A fixed value stays text and ignores both the input and the factor.
    const Case cases[] = {
        { "", 0.25, 0.0, 1.0, 0.25 },
        { "translation=\"fixed_value\" translationValue=\"-6dB\"", 0.9, 0.0, 1.0, "-6dB" },
        { "translationType=\"fixed_value\" translationValue=\"2\" factor=\"3\"", 0.9, 0.0, 1.0, "2" },
        { "factor=\"2\"", 0.25, 0.0, 1.0, 0.5 },
        { "translationReversed=\"true\"", 0.25, 0.0, 1.0, 0.75 },
        { "translationReversed=\"true\"", 27, 0.0, 127.0, 100.0 },
        { "translation=\"linear\" translationOutputMin=\"10\" translationOutputMax=\"20\"", 0.5, 0.0, 1.0, 15.0 },
        { "translation=\"linear\" translationOutputMin=\"10\" translationOutputMax=\"20\"", 127, 0.0, 127.0, 20.0 },
        { "translation=\"linear\" translationOutputMin=\"10\"", 0.5, 0.0, 1.0, 0.5 },
        { "translation=\"table\" translationTable=\"0,0;0.5,1;1,0\"", 0.75, 0.0, 1.0, 0.5 },
        { "translation=\"table\" translationTable=\"0,0;0.5,1;1,0\"", 1.5, 0.0, 1.0, 1.5 },
        { "enabled=\"0\"", 0.25, 0.0, 1.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.translation);
        // Removes the result of the case before, so that a void attribute really means that
        // nothing was written.
        instrument.groupsTree.removeProperty (VLIds::ampVelTrack, nullptr);

        auto element = juce::ValueTree::fromXml (juce::String ("<binding level=\"instrument\" type=\"amp\" parameter=\"AMP_VEL_TRACK\" ")
                                                 + c.translation + "/>");
        VLBinding binding (&instrument);
        binding.setTree (element);
        // Called directly, because apply would replace the range of the case with 0 to 1.
        instrument.applyBinding (binding, c.value, c.inputMin, c.inputMax, Source::uiControl, 0, 0);

        const auto written = instrument.groupsTree[VLIds::ampVelTrack];
        // Checks the kind of value first: a conversion alone would turn the text "2" into the
        // number 2 and hide the difference.
        EXPECT_EQ (written.isVoid(), c.expected.isVoid());
        EXPECT_EQ (written.isString(), c.expected.isString());

        if (c.expected.isString())
        {
            EXPECT_EQ (written.toString(), c.expected.toString());
        }
        else if (! c.expected.isVoid())
        {
            // Allows the tiny rounding errors of the arithmetic, which an exact comparison would
            // not.
            EXPECT_DOUBLE_EQ ((double) written, (double) c.expected);
        }
    }
}
} // namespace
