// What a parsed SFZ tree becomes in a preset: the default effects and panel, and the
// attributes each opcode sets on the level it was written on.

#include "foundation/ids/VLIds.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"

#include <gtest/gtest.h>

namespace
{
// Runs both import stages on SFZ text: the parser builds a tree of headers and opcodes, and the
// converter turns its root into a preset. A test that cares about dropped parts passes a report;
// with null they are ignored.
juce::ValueTree convert (const juce::String& sfzText, VLSfzImportReport* report = nullptr)
{
    VLSfzParser parser;
    parser.parseText (sfzText);
    VLSfzExsConverter converter;
    // The converter gets a pointer to the parser's own report, so the copy below has to come after
    // this call, or whatever the conversion adds would be absent from it.
    converter.convertSfz (parser.root, &parser.report);

    if (report != nullptr)
        *report = parser.report;

    return converter.preset;
}

/** The attributes of a node as "name=value" in their order. */
juce::String attributesOf (const juce::ValueTree& node)
{
    // ValueTree keeps properties in the order they were first set, and setting one again leaves it
    // in place, so comparing this text checks the order too. It also shows how a value is stored:
    // a double prints as 22000.0 and a bool as 1 or 0, so the loopEnabled=true expected below is
    // text.
    juce::StringArray parts;

    for (int i = 0; i < node.getNumProperties(); ++i)
        parts.add (node.getPropertyName (i).toString() + "=" + node.getProperty (node.getPropertyName (i)).toString());

    return parts.joinIntoString (" ");
}
} // namespace

TEST (SfzExsConverter, EveryPresetStartsFromTheDefaultEffectsAndPanel)
{
    const auto preset = convert ({});
    ASSERT_TRUE (preset.hasType ("Vellichordium"));
    ASSERT_EQ (preset.getNumChildren(), 3);
    EXPECT_TRUE (preset.getChild (0).hasType (VLIds::effects));
    EXPECT_TRUE (preset.getChild (1).hasType (VLIds::ui));
    EXPECT_TRUE (preset.getChild (2).hasType (VLIds::groups));
    EXPECT_EQ (preset.getChild (2).getNumChildren(), 0);
    EXPECT_EQ (preset.getChild (2).getNumProperties(), 0);

    const auto effects = preset.getChild (0);
    // The order of the effects is a rule, since the knobs address them by index: position 0 is the
    // lowpass that Tone moves, 1 the chorus and 2 the reverb. An effect inserted before these
    // would shift the bindings.
    ASSERT_EQ (effects.getNumChildren(), 3);
    EXPECT_EQ (attributesOf (effects.getChild (0)), "type=lowpass frequency=22000.0");
    EXPECT_EQ (attributesOf (effects.getChild (1)), "type=chorus mix=0.0 modDepth=0.2 modRate=0.2");
    EXPECT_EQ (attributesOf (effects.getChild (2)), "type=reverb wetLevel=0.5");

    const auto ui = preset.getChild (1);
    // No image file that an import would lack: a light colour under the dark captions.
    EXPECT_EQ (attributesOf (ui), "width=812 height=375 bgColor=FFE3E0D8");
    ASSERT_EQ (ui.getNumChildren(), 1);
    const auto tab = ui.getChild (0);
    EXPECT_EQ (tab.getProperty ("name").toString(), "main");

    struct Knob { const char* label; const char* x; const char* bindingType; const char* position; const char* parameter; };
    const Knob knobs[] { { "Attack", "255", "amp", "0", "ENV_ATTACK" },     { "Decay", "330", "amp", "0", "ENV_DECAY" },
                         { "Sustain", "405", "amp", "0", "ENV_SUSTAIN" },   { "Release", "480", "amp", "0", "ENV_RELEASE" },
                         { "Chorus", "562", "effect", "1", "FX_MIX" },      { "Tone", "635", "effect", "0", "FX_FILTER_FREQUENCY" },
                         { "Reverb", "710", "effect", "2", "FX_REVERB_WET_LEVEL" } };

    ASSERT_EQ (tab.getNumChildren(), 7);

    for (int i = 0; i < 7; ++i)
    {
        const auto knob = tab.getChild (i);
        SCOPED_TRACE (knobs[i].label);
        EXPECT_TRUE (knob.hasType ("labeled-knob"));
        EXPECT_EQ (knob.getProperty ("label").toString(), knobs[i].label);
        EXPECT_EQ (knob.getProperty ("x").toString(), knobs[i].x);
        EXPECT_EQ (knob.getProperty ("y").toString(), "80");
        // Colours are hex ARGB text, so both are black and differ in alpha alone: CC is 204 of 255
        // for Reverb at index 6, AA is 170 for the others.
        EXPECT_EQ (knob.getProperty ("textColor").toString(), i == 6 ? "CC000000" : "AA000000");

        ASSERT_EQ (knob.getNumChildren(), 1);
        const auto binding = knob.getChild (0);
        EXPECT_EQ (binding.getProperty ("level").toString(), "instrument");
        EXPECT_EQ (binding.getProperty ("type").toString(), knobs[i].bindingType);
        EXPECT_EQ (binding.getProperty ("position").toString(), knobs[i].position);
        EXPECT_EQ (binding.getProperty ("parameter").toString(), knobs[i].parameter);
    }

    EXPECT_EQ (tab.getChild (5).getChild (0).getProperty ("translationTable").toString(),
               "0,33;0.3,150;0.4,450;0.5,1100;0.7,4100;0.9,11000;1.0001,22000");
    // The cut keeps the text from label= onwards, so the position and colour set before it are not
    // compared twice. The value 50 on a scale of 0 to 100 matches the reverb's wetLevel of 0.5.
    EXPECT_EQ (attributesOf (tab.getChild (6)).fromFirstOccurrenceOf ("label=", true, false),
               "label=Reverb type=percent minValue=0 maxValue=100 value=50");
}

TEST (SfzExsConverter, EachOpcodeSetsItsAttributesOnItsOwnLevel)
{
    struct Case
    {
        const char* opcodes;    // written in a region
        // Attributes stand in the order their opcodes set them. The rootNote=60 that closes many
        // cases is the default, added after the opcodes when neither key nor pitch_keycenter gave
        // a root.
        const char* attributes; // of the zone, in order
    };

    // Note names count c-1 as 0 with twelve notes to an octave, so c4 is 5 * 12 = 60 and bb4 is 60
    // + 10 = 70. Tuning is in semitones: transpose=3 with tune=-50 gives 3 - 0.5 = 2.5, and a tune
    // that is no number counts as 0.
    const Case cases[] {
        { "key=60", "rootNote=60 loNote=60 hiNote=60" },
        { "lokey=40 hikey=50 pitch_keycenter=45", "loNote=40 hiNote=50 rootNote=45" },
        { "key=c4", "rootNote=60 loNote=60 hiNote=60" },                       // middle C by the format's naming
        { "lokey=C#4 hikey=bb4 pitch_keycenter=c-1", "loNote=61 hiNote=70 rootNote=0" },
        { "lokey=h4", "loNote=h4 rootNote=60" },                                            // no note name: left for the preset's reader
        { "lovel=1 hivel=63", "loVel=1 hiVel=63 rootNote=60" },
        { "tune=-25", "tuning=-0.25 rootNote=60" },
        { "tune=12.7", "tuning=0.127 rootNote=60" },                        // cents keep their fraction
        { "tune=loud", "tuning=0.0 rootNote=60" },
        { "transpose=3 tune=-50", "tuning=2.5 rootNote=60" },
        { "amp_veltrack=50", "ampVelTrack=0.5 rootNote=60" },
        { "amp_veltrack=100", "ampVelTrack=1.0 rootNote=60" },
        { "ampeg_sustain=80", "sustain=0.8 rootNote=60" },
        { "ampeg_attack=0.01 ampeg_decay=0.5 ampeg_release=1.5", "attack=0.01 decay=0.5 release=1.5 rootNote=60" },
        { "volume=-6", "volume=-6dB rootNote=60" },
        { "group=2 off_by=3 off_mode=normal", "tags=voice-group-2 silencedByTags=voice-group-3 silencingMode=normal rootNote=60" },
        { "loop_mode=one_shot", "loopEnabled=0 ampEnvEnabled=0 rootNote=60" },      // plays to its end
        { "loop_mode=no_loop", "loopEnabled=0 rootNote=60" },                     // even where the file loops
        { "loop_mode=loop_sustain", "loopEnabled=true rootNote=60" },
        { "loop_mode=loop_continuous loop_start=100 loop_end=900", "loopEnabled=true loopStart=100 loopEnd=900 rootNote=60" },
        { "offset=10 end=2000", "start=10 end=2000 rootNote=60" },
        { "sample=piano/C4.wav", "path=piano/C4.wav rootNote=60" },
        { "seq_length=3 seq_position=2", "seqLength=3 seqMode=round_robin seqPosition=2 rootNote=60" },
        { "sw_previous=36 trigger=release", "previousNote=36 trigger=release rootNote=60" },
        { "pitch_keytrack=0 locc1=64 hicc1=127", "pitchKeyTrack=0.0 loCC1=64 hiCC1=127 rootNote=60" },
        { "group_label=Soft pan=20 cutoff=500", "pan=20.0 rootNote=60" },         // a region's label and the filter are dropped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        // The region stands under no group, so the parser makes one for it, and each case must
        // come out as one group holding one zone.
        const auto groups = convert (juce::String ("<region> ") + c.opcodes).getChildWithName (VLIds::groups);
        ASSERT_EQ (groups.getNumChildren(), 1);
        ASSERT_EQ (groups.getChild (0).getNumChildren(), 1);
        EXPECT_EQ (attributesOf (groups.getChild (0).getChild (0)), juce::String (c.attributes));
    }
}

TEST (SfzExsConverter, GlobalAndGroupOpcodesStayOnTheirLevels)
{
    const auto groups = convert ("<global> ampeg_release=2 group_label=All\n"
                                 "<group> group_label=Soft hivel=63\n<region> sample=a.wav\n<region> sample=b.wav\n"
                                 "<group> lovel=64\n")
                            .getChildWithName (VLIds::groups);

    // The global header's attributes land on the groups node itself. Its group_label leaves
    // nothing here, whereas on a group the same opcode becomes the name.
    EXPECT_EQ (attributesOf (groups), "release=2");
    ASSERT_EQ (groups.getNumChildren(), 2);
    EXPECT_EQ (attributesOf (groups.getChild (0)), "name=Soft hiVel=63");
    ASSERT_EQ (groups.getChild (0).getNumChildren(), 2);
    // The zone does not repeat hiVel=63 from its group; it holds its own opcodes and the default
    // root.
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (1)), "path=b.wav rootNote=60");

    // A group without regions still becomes a group.
    EXPECT_EQ (attributesOf (groups.getChild (1)), "loVel=64");
    EXPECT_EQ (groups.getChild (1).getNumChildren(), 0);
}

TEST (SfzExsConverter, MastersControlAndTheLevelsAboveReachTheirRegions)
{
    VLSfzImportReport report;
    const auto groups = convert ("<control> default_path=Samples/ note_offset=1 octave_offset=-1 set_cc7=100\n"
                                 "<global> transpose=2\n"
                                 "<master> volume=-3 lokey=40\n"
                                 "<group> pitch_keycenter=50\n<region> sample=a.wav tune=10\n<region> sample=b.wav\n"
                                 "<master> hikey=70\n<region> sample=c.wav\n",
                                 &report)
                            .getChildWithName (VLIds::groups);

    EXPECT_EQ (attributesOf (groups), "tuning=2.0");
    ASSERT_EQ (groups.getNumChildren(), 2);

    // Notes move by the control's offsets (one semitone up, an octave down); the master's
    // opcodes start its group; a region's tune adds to the transpose above it.
    EXPECT_EQ (attributesOf (groups.getChild (0)), "volume=-3dB loNote=29 rootNote=39");
    ASSERT_EQ (groups.getChild (0).getNumChildren(), 2);
    // The zone's tuning holds the full sum, 2 from the global transpose plus 10 / 100, rather than
    // 0.1 alone.
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (0)), "path=Samples/a.wav tuning=2.1");
    // Without a tune of its own the zone gets no tuning attribute, and no default rootNote either,
    // because its group already sets 39 and a 60 here would contradict it.
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (1)), "path=Samples/b.wav");

    // A region straight after a master gets a group of its own, without the earlier master's opcodes.
    EXPECT_EQ (attributesOf (groups.getChild (1)), "hiNote=59");
    ASSERT_EQ (groups.getChild (1).getNumChildren(), 1);
    // The default root is not moved by the control's offsets: it stays 60, not 49, while the
    // written hikey 70 becomes 59.
    EXPECT_EQ (attributesOf (groups.getChild (1).getChild (0)), "path=Samples/c.wav rootNote=60");

    EXPECT_EQ (report.getDroppedNames().joinIntoString (" "), "set_cc7");
}

TEST (SfzExsConverter, EveryDroppedHeaderOpcodeAndDirectiveIsReportedOnceWithItsCount)
{
    VLSfzImportReport report;
    convert ("#pragma once\n<curve> v000=0 v127=1\n<effect> type=reverb\n"
             "<group> ampeg_hold=1 ampeg_hold=2 cutoff=400\n<region> sample=a.wav ampeg_hold=0.5 amp_velcurve_64=0.3\n"
             "<region> sample=b.wav loop_mode=sometimes region_label=B\n",
             &report);

    // Names come back sorted. An unsupported header stands for its opcodes, so v000 and type are
    // not listed, and a supported opcode with an unknown value is listed with that value, as in
    // loop_mode=sometimes.
    EXPECT_EQ (report.getDroppedNames().joinIntoString (" "),
               "#pragma <curve> <effect> amp_velcurve_64 ampeg_hold cutoff loop_mode=sometimes region_label");
    // ampeg_hold is written three times but counts as 2: the second on the group replaces the
    // first while parsing, and the region adds one.
    EXPECT_EQ (report.getDropCount ("ampeg_hold"), 2);
    EXPECT_TRUE (report.getLines().contains ("SFZ import: the opcode ampeg_hold is not supported and was dropped (2 times)."));
    EXPECT_TRUE (report.getLines().contains ("SFZ import: the header <curve> is not supported and was dropped."));
    EXPECT_TRUE (report.getLines().contains ("SFZ import: the preprocessor line #pragma is not supported and was dropped."));
}

// A random range is kept if it is one of n equal parts of 0 to 1. The width gives the count and
// the start gives the place: 0.5 to 1 is the second of 1 / 0.5 = 2 parts. Rounded figures pass:
// 0.333 to 0.667 is about a third wide and starts a third in, so it is part 2 of 3.
TEST (SfzExsConverter, RandomRangesOfEqualPartsBecomeRandomPositionsAndGroupVolumesAddUp)
{
    VLSfzImportReport report;
    const auto groups = convert ("<group> group_volume=-3 volume=-2 lorand=0 hirand=0.5\n<region> sample=a.wav\n"
                                 "<region> sample=b.wav lorand=0.5 hirand=1\n"
                                 "<group> lorand=0.333 hirand=0.667\n<region> sample=c.wav\n"
                                 "<group> lorand=0.1 hirand=0.3\n<region> sample=d.wav group_volume=-1\n",
                                 &report)
                            .getChildWithName (VLIds::groups);

    ASSERT_EQ (groups.getNumChildren(), 3);
    // -3 and -2 add up to -5. The group's random range leaves no attribute here; it goes to the
    // zones, where a region's own range replaces it.
    EXPECT_EQ (attributesOf (groups.getChild (0)), "volume=-5dB");
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (0)), "path=a.wav rootNote=60 seqMode=true_random seqLength=2 seqPosition=1");
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (1)), "path=b.wav rootNote=60 seqMode=true_random seqLength=2 seqPosition=2");
    EXPECT_EQ (attributesOf (groups.getChild (1).getChild (0)), "path=c.wav rootNote=60 seqMode=true_random seqLength=3 seqPosition=2");

    // A range that is no equal part, and a group's volume written on a region, cannot be kept.
    EXPECT_EQ (attributesOf (groups.getChild (2).getChild (0)), "path=d.wav rootNote=60");
    EXPECT_EQ (report.getDroppedNames().joinIntoString (" "), "group_volume lorand/hirand (unequal ranges)");
}

// Each fade becomes a hard split at its middle. For 60 to 80 that is 70, so the layer fading out
// ends at 69. For 60 to 81 the middle 70.5 counts as 71, where the layer fading in starts. Notes
// work alike: c4 to e4 is 60 to 64, so hiNote is 62 - 1 = 61.
TEST (SfzExsConverter, CrossfadingLayersSplitAtTheMiddleOfTheirFades)
{
    VLSfzImportReport report;
    const auto groups = convert ("<group> xfout_lovel=60 xfout_hivel=80\n<region> sample=soft.wav hivel=80\n"
                                 "<group> lovel=60\n<region> sample=loud.wav xfin_lovel=60 xfin_hivel=81\n"
                                 "<region> sample=low.wav xfout_lokey=c4 xfout_hikey=e4\n",
                                 &report)
                            .getChildWithName (VLIds::groups);

    // The fade is written on the group yet narrows the region. It replaces the region's hivel of
    // 80 in place, so hiVel stands before rootNote; limits the region did not write come after it.
    EXPECT_EQ (attributesOf (groups.getChild (0).getChild (0)), "path=soft.wav hiVel=69 rootNote=60");
    EXPECT_EQ (attributesOf (groups.getChild (1).getChild (0)), "path=loud.wav rootNote=60 loVel=71");
    EXPECT_EQ (attributesOf (groups.getChild (1).getChild (1)), "path=low.wav rootNote=60 hiNote=61");
    // Three fades give one line, and it is the whole report: the xfin and xfout opcodes are not
    // listed as dropped.
    EXPECT_EQ (report.getLines(), juce::StringArray ("SFZ import: crossfading layers play one at a time, each taking over in the middle of its crossfade."));
}
