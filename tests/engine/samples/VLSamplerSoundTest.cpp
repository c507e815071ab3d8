/*
 * Loads small presets and checks what each zone makes of its attributes: inherited values, key,
 * velocity and controller conditions, keywords, tags, and facts taken from the sample file. Most
 * tests build the XML text from a table or a few literals, load it, and read the zones back
 * through their getters in document order. Many then edit the value tree and read the same zone
 * again, which shows that a change takes effect without a reload. Tests that swap files or rebuild
 * preloads must pump or settle the message queue before they look.
 */
#include "VLLoadedPreset.h"
#include "engine/voices/VLGroup.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>
#include <functional>

using vltest::LoadedPreset;

namespace
{
// The group's attributes come last in the parameter list, though they precede the body in the XML,
// so that tests without them can leave them out.
juce::String preset (const juce::String& groupsAttributes, const juce::String& groupBody, const juce::String& groupAttributes = {})
{
    return "<Vellichordium><groups " + groupsAttributes + "><group " + groupAttributes + ">" + groupBody + "</group></groups></Vellichordium>";
}

// Zones store tags as indices, which mean nothing without the instrument that owns the tag list.
// The names keep the list's order, so comparing the result checks the order as well.
juce::StringArray tagNames (LoadedPreset& loaded, const VLTagIndexList& list)
{
    juce::StringArray names;

    for (int i = 0; i < list.size(); ++i)
        names.add (loaded.processor->instrument.getTag (list[i])->name);

    return names;
}

struct CountingSoundListener : public VLSamplerSound::Listener
{
    void samplerSoundChanged (VLSamplerSound*) override { ++calls; }
    int calls = 0;
};
} // namespace

// One zone with every attribute given on all three levels: the zone's own value wins,
// and removing it falls back, at once, to the group's, then to the "groups" node's,
// then to the default.
TEST (SamplerSoundInheritance, EachLevelWinsOverTheOnesAboveAndRemovalFallsBackAtOnce)
{
    // One row holds the text written at each of the three levels and the number expected while
    // that level is the innermost one left. Enums, flags and floats are all read as double so that
    // one table can cover them.
    struct Setting
    {
        const char* attribute;
        const char* groupsValue;
        const char* groupValue;
        const char* sampleValue;
        std::function<double (const VLSamplerSound&)> read;
        double fromSample, fromGroup, fromGroups, byDefault;
    };

    // Several rows also test limits and conversions. Sustain 2 becomes 1, glide time 20 becomes 10
    // and sequence length 150 becomes 99. Pan is a percentage, so 50 reads as 0.5, and -150 stops
    // at -1. Note names count from C3 = 60, which makes D#3 63. Output targets are numbered in one
    // series: 0 for none, 1 for main, 1 + n for auxiliary output n and 17 + n for bus n, so
    // AUX_STEREO_OUTPUT_1 is 2 and bus_3 is 20.
    const Setting settings[] = {
        { "rootNote", "C3", "62", "D#3", [] (auto& z) { return z.getRootNote(); }, 63, 62, 60, 48 },
        { "tuning", "1.5", "-2", "0.25", [] (auto& z) { return z.getTuning(); }, 0.25, -2, 1.5, 0 },
        { "attack", "0.2", "0.3", "0.4", [] (auto& z) { return z.getEnvelope().attack; }, 0.4f, 0.3f, 0.2f, 0 },
        { "release", "2", "3", "4", [] (auto& z) { return z.getEnvelope().release; }, 4, 3, 2, 0.5 },
        { "sustain", "2", "0.5", "0.25", [] (auto& z) { return z.getEnvelope().sustain; }, 0.25, 0.5, 1, 1 },
        { "trigger", "cc", "Release", "legato", [] (auto& z) { return z.getTrigger(); }, 5, 2, 3, 1 },
        { "output2Target", "AUX_STEREO_OUTPUT_1", "bus_3", "MAIN_OUTPUT", [] (auto& z) { return z.getOutputTarget (2); }, 1, 20, 2, 0 },
        { "output1Volume", "0.5", "0.25", "2", [] (auto& z) { return z.getOutputVolume (1); }, 2, 0.25, 0.5, 1 },
        { "glideTime", "20", "3", "1", [] (auto& z) { return z.getGlideTime(); }, 1, 3, 10, 0 },
        { "pan", "50", "-150", "25", [] (auto& z) { return z.getPan(); }, 0.25, -1, 0.5, 0 },
        { "seqLength", "150", "4", "2", [] (auto& z) { return z.getSeqLength(); }, 2, 4, 99, 0 },
        { "delayUnit", "BEATS", "samples", "seconds", [] (auto& z) { return z.getDelayUnit(); }, 0, 2, 1, 0 },
        { "hiVel", "90", "80", "70", [] (auto& z) { return z.getHiVel() * 127.0f; }, 70, 80, 90, 127 },
        { "hiNote", "72", "71", "70", [] (auto& z) { return z.getHiNote(); }, 70, 71, 72, 127 },
        { "ampEnvEnabled", "0", "1", "0", [] (auto& z) { return z.isAmpEnvEnabled(); }, 0, 1, 0, 1 },
        { "enabled", "0", "1", "0", [] (auto& z) { return z.isEnabled(); }, 0, 1, 0, 1 },
    };

    juce::String groupsAttributes, groupAttributes, sampleAttributes;

    for (const auto& s : settings)
    {
        groupsAttributes << s.attribute << "=\"" << s.groupsValue << "\" ";
        groupAttributes << s.attribute << "=\"" << s.groupValue << "\" ";
        sampleAttributes << s.attribute << "=\"" << s.sampleValue << "\" ";
    }

    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (preset (groupsAttributes, "<sample " + sampleAttributes + "/>", groupAttributes)));

    auto& zone = loaded.zone (0, 0);
    auto sampleNode = loaded.sampleNode (0, 0);
    auto groupNode = loaded.groupNode (0);
    auto groupsNode = groupNode.getParent();

    // Removal goes from the inside out, so each check sees exactly one level fewer. For tuning the
    // readings run 0.25, -2, 1.5, 0 and then -2 again once the group's value is back.
    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.attribute);
        const juce::Identifier name (s.attribute);

        // The tolerance absorbs float rounding, for example in a velocity that was divided by 127
        // and is multiplied back here.
        EXPECT_NEAR (s.read (zone), s.fromSample, 1.0e-4);
        sampleNode.removeProperty (name, nullptr);
        EXPECT_NEAR (s.read (zone), s.fromGroup, 1.0e-4);
        groupNode.removeProperty (name, nullptr);
        EXPECT_NEAR (s.read (zone), s.fromGroups, 1.0e-4);
        groupsNode.removeProperty (name, nullptr);
        EXPECT_NEAR (s.read (zone), s.byDefault, 1.0e-4);

        // And back: a value set on the group reaches the zone at once.
        groupNode.setProperty (name, s.groupValue, nullptr);
        EXPECT_NEAR (s.read (zone), s.fromGroup, 1.0e-4);
    }
}

TEST (SamplerSoundInheritance, OnlyTheZoneOwnNodeGivesItsVolume)
{
    LoadedPreset loaded;
    // Volume breaks the inheritance rule of the other attributes, so the two outer levels carry
    // values that would show up if they leaked into a zone.
    ASSERT_TRUE (loaded.load (preset ("volume=\"0.25\"", "<sample/><sample volume=\"-6dB\"/><sample volume=\"40\"/>", "volume=\"0.5\"")));

    EXPECT_FLOAT_EQ (loaded.zone (0, 0).getVolume(), 1.0f);
    // -6 dB is 10^(-6/20) = 0.501187 as a gain; the plain number 40 in the next zone is a gain
    // already and is limited to 16.
    EXPECT_NEAR (loaded.zone (0, 1).getVolume(), 0.501187f, 1.0e-5f);
    EXPECT_FLOAT_EQ (loaded.zone (0, 2).getVolume(), 16.0f);
    // The group keeps its own 0.5, neither replaced by the outer 0.25 nor multiplied by it.
    EXPECT_FLOAT_EQ (loaded.group (0).volume, 0.5f);

    loaded.groupNode (0).setProperty (VLIds::volume, "0.1", nullptr);
    EXPECT_FLOAT_EQ (loaded.zone (0, 0).getVolume(), 1.0f);
    loaded.sampleNode (0, 1).removeProperty (VLIds::volume, nullptr);
    // With its own value gone the zone returns to 1, not to the 0.1 the group has by now.
    EXPECT_FLOAT_EQ (loaded.zone (0, 1).getVolume(), 1.0f);
}

TEST (SamplerSoundMapping, KeyVelocityAndControllerConditions)
{
    LoadedPreset loaded;
    // Each zone sets up one edge case: reversed velocities, a reversed controller range, malformed
    // controller names, reversed keys, a key above 127, and a note name that does not parse.
    ASSERT_TRUE (loaded.load (preset ({},
        "<sample loNote='C3' hiNote='E3' loVel='100' hiVel='50'/>"
        "<sample loNote='C3' hiNote='C3' loCC64='0' hiCC64='63' hiCC7='10' loCC7='20'/>"
        "<sample loNote='C3' hiNote='C3' onLoCC1='0' onLoCC2='10' onHiCC2='20' loCC200='5' loCCabc='5'/>"
        "<sample loNote='70' hiNote='60'/>"
        "<sample loNote='G8' hiNote='G9'/>"
        "<sample loNote='Cb3' hiNote='2'/>")));

    auto& first = loaded.zone (0, 0);
    // C3 to E3 is 60 to 64 with both ends included, hence five bits from 60.
    EXPECT_EQ (first.getKeys(), juce::BigInteger().setRange (60, 5, true) );
    EXPECT_FALSE (first.appliesToNote (59));
    EXPECT_TRUE (first.appliesToNote (60));
    EXPECT_TRUE (first.appliesToNote (64));
    EXPECT_FALSE (first.appliesToNote (65));
    // The upper velocity 50 lies below the lower one, 100, and is raised to it. The range still
    // covers the whole step of 100, so 100.5 matches and 101 does not.
    EXPECT_FLOAT_EQ (first.getHiVel(), first.getLoVel());
    EXPECT_TRUE (first.velocityInRange (100.0f / 127.0f));
    EXPECT_TRUE (first.velocityInRange (100.5f / 127.0f));
    EXPECT_FALSE (first.velocityInRange (101.0f / 127.0f));
    EXPECT_FALSE (first.velocityInRange (99.0f / 127.0f));

    int controllers[128] = {};
    auto& second = loaded.zone (0, 1);
    controllers[7] = 20;
    EXPECT_FALSE (second.controllersInRange (controllers)) << "(20, 20) admits no value";
    // The upper bound is stored as one past the last value. hiCC7 = 10 gives 11, which is below
    // the low bound 20 and is raised to it, leaving an empty range that rejects even 20.
    EXPECT_EQ (second.getControllerRange (7).low, 20);
    EXPECT_EQ (second.getControllerRange (7).high, 20);
    // hiCC64 = 63 is stored as 64 by the same rule.
    EXPECT_EQ (second.getControllerRange (64).high, 64);

    auto& third = loaded.zone (0, 2);
    controllers[7] = 0;
    controllers[0] = 127;
    // "loCCabc" names controller 0, whose "loCC0"/"hiCC0" are absent; "loCC200" is no controller.
    EXPECT_TRUE (third.controllersInRange (controllers));
    EXPECT_EQ (third.getControllerRange (0).low, 0);
    // An unrestricted controller has the range 0 to 128, so the value 127 set above still fits.
    EXPECT_EQ (third.getControllerRange (0).high, 128);
    EXPECT_FALSE (third.controllerTriggers (1, 0)) << "without onHiCC1 there is no trigger range";
    EXPECT_TRUE (third.controllerTriggers (2, 10));
    // Both ends of a trigger range are included: 10 and 20 fire, 21 does not.
    EXPECT_TRUE (third.controllerTriggers (2, 20));
    EXPECT_FALSE (third.controllerTriggers (2, 21));
    // A controller number beyond 127 is answered with false, although the zone has an attribute
    // naming 200.
    EXPECT_FALSE (third.controllerTriggers (200, 5));

    // A low key of 70 above a high key of 60 gives an empty key set; the two ends are not swapped.
    EXPECT_TRUE (loaded.zone (0, 3).getKeys().isZero());
    EXPECT_FALSE (loaded.zone (0, 3).appliesToNote (65));

    auto& high = loaded.zone (0, 4);
    EXPECT_TRUE (high.appliesToNote (127));
    // G9 is 139. The key set keeps it although MIDI notes stop at 127.
    EXPECT_EQ (high.getKeys().getHighestBit(), 139);

    auto& negative = loaded.zone (0, 5);
    // 'Cb3' is not understood as a note and yields -1. The key set starts at 0 all the same, so
    // with a high note of 2 it holds the keys 0, 1 and 2.
    EXPECT_EQ (negative.getLoNote(), -1);
    EXPECT_EQ (negative.getKeys(), juce::BigInteger().setRange (0, 3, true));

    const auto& mapped = loaded.processor->instrument.mappedKeys;

    for (int note = 0; note < 128; ++note)
    {
        // The map is the union over all zones: 0 to 2 from the last, 60 to 64 from the first
        // three, and 127 from the one that starts at G8. The zone with reversed keys adds nothing.
        const bool expected = note <= 2 || (note >= 60 && note <= 64) || note == 127;
        EXPECT_EQ ((bool) mapped[(size_t) note], expected) << note;
    }

    // A controller condition changed live is rebuilt; one removed is forgotten.
    loaded.sampleNode (0, 1).setProperty ("hiCC64", 100, nullptr);
    EXPECT_EQ (second.getControllerRange (64).high, 101);
    loaded.sampleNode (0, 1).removeProperty ("loCC7", nullptr);
    EXPECT_EQ (second.getControllerRange (7).low, 0);
    // With loCC7 gone the bound is 10 + 1 = 11 again, so raising it to 20 earlier depended on the
    // low value and did not stick.
    EXPECT_EQ (second.getControllerRange (7).high, 11);
}

TEST (SamplerSoundMapping, PreviousNotesAndLegatoInterval)
{
    LoadedPreset loaded;
    // Three sources feed one table: the outer level's list gives B2 = 59, the zone's single note
    // C3 = 60, and its own list 62 and 64. The entry 200 is no MIDI note and is dropped.
    ASSERT_TRUE (loaded.load (preset ("previousNotes='B2'", "<sample previousNote='C3' previousNotes='D3,200,E3' legatoInterval='2'/><sample/>")));

    auto& zone = loaded.zone (0, 0);
    bool sounding[128] = {};

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (zone.hasPreviousNote (note), note == 59 || note == 60 || note == 62 || note == 64) << note;

    // A zone that lists previous notes needs at least one of them sounding, so silence is no
    // match.
    EXPECT_FALSE (zone.previousNotesMatch (sounding));
    sounding[62] = true;
    EXPECT_TRUE (zone.previousNotesMatch (sounding));
    // Note 64 is two semitones from the sounding 62, which is the interval asked for; 65 is three
    // away.
    EXPECT_TRUE (zone.legatoIntervalMatches (sounding, 64));
    EXPECT_FALSE (zone.legatoIntervalMatches (sounding, 65));

    // The inherited list applies to the second zone too; it has no legato condition.
    EXPECT_TRUE (loaded.zone (0, 1).hasPreviousNote (59));
    EXPECT_TRUE (loaded.zone (0, 1).legatoIntervalMatches (sounding, 100));

    // Re-reading rebuilds the table: notes no longer listed are gone.
    loaded.sampleNode (0, 0).setProperty (VLIds::previousNotes, "F3", nullptr);

    // The new list replaces 62 and 64 by F3 = 65, while 59 and 60 stay because they come from the
    // outer list and from the single-note attribute.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (zone.hasPreviousNote (note), note == 59 || note == 60 || note == 65) << note;
}

TEST (SamplerSoundMapping, ConditionsSwitchedOnAndOffLiveAreFollowed)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (preset ({}, "<sample loNote='C3' hiNote='C3'/>")));

    auto& zone = loaded.zone (0, 0);
    auto node = loaded.sampleNode (0, 0);
    int controllers[128] = {};
    controllers[7] = 50;
    bool sounding[128] = {};

    // Steps build on each other: every edit starts from the tree and the note array as the step
    // before left them, so their order matters. The two flags are what the zone must answer after
    // the edit.
    struct Step { const char* what; std::function<void()> edit; bool controllersMatch, previousNotesMatch; };

    // Controller 7 stands at 50 and the others at 0. A low bound of 60 therefore shuts the zone
    // out and 0 lets it in again, while 5 to 10 on controller 9 excludes its value of 0. Steps
    // that remove or widen a condition check that the zone goes back to matching everything
    // instead of holding on to the old restriction.
    const Step steps[] =
    {
        { "no conditions", [] {}, true, true },
        { "controller range that leaves the value out", [&] { node.setProperty ("loCC7", 60, nullptr); }, false, true },
        { "range widened over every value", [&] { node.setProperty ("loCC7", 0, nullptr); }, true, true },
        { "range of another controller", [&] { node.setProperty ("hiCC9", 10, nullptr); node.setProperty ("loCC9", 5, nullptr); }, false, true },
        { "that range removed", [&] { node.removeProperty ("hiCC9", nullptr); node.removeProperty ("loCC9", nullptr); }, true, true },
        { "a previous note not sounding", [&] { node.setProperty (VLIds::previousNote, "C3", nullptr); }, true, false },
        { "the previous note sounding", [&] { sounding[60] = true; }, true, true },
        { "the previous note removed", [&] { sounding[60] = false; node.removeProperty (VLIds::previousNote, nullptr); }, true, true },
        { "a list of previous notes", [&] { node.setProperty (VLIds::previousNotes, "D3,E3", nullptr); }, true, false },
        { "the list emptied", [&] { node.setProperty (VLIds::previousNotes, "", nullptr); }, true, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.edit();
        // Both answers are checked after every step, so an edit to one kind of condition that
        // upset the other would be noticed.
        EXPECT_EQ (zone.controllersInRange (controllers), step.controllersMatch);
        EXPECT_EQ (zone.previousNotesMatch (sounding), step.previousNotesMatch);
    }
}

TEST (SamplerSoundKeywords, CaseRulesAndFallbacks)
{
    // Each case becomes one zone with a single attribute, and the expected value is the number
    // behind the getter's enum.
    struct Case
    {
        const char* attribute;
        const char* value;
        std::function<int (const VLSamplerSound&)> read;
        int expected;
    };

    // Trigger words are accepted in different cases, and an unknown one such as 'whenever' gives
    // 1, the same as no trigger at all. Glide mode is stricter: 'off' is 0 but 'OFF' is 1.
    // Numbered targets follow the 1 + n and 17 + n series, so auxiliary output 16 is 17 and bus 16
    // is 33.
    const Case cases[] = {
        { "trigger", "Release", [] (auto& z) { return z.getTrigger(); }, 2 },
        { "trigger", "CONTINUOUS", [] (auto& z) { return z.getTrigger(); }, 6 },
        { "trigger", "first", [] (auto& z) { return z.getTrigger(); }, 4 },
        { "trigger", "whenever", [] (auto& z) { return z.getTrigger(); }, 1 },
        { "seqMode", "ROUND_ROBIN", [] (auto& z) { return z.getSeqMode(); }, 0 },
        { "seqMode", "true_random", [] (auto& z) { return z.getSeqMode(); }, 2 },
        { "seqMode", "random", [] (auto& z) { return z.getSeqMode(); }, 3 },
        { "glideMode", "OFF", [] (auto& z) { return z.getGlideMode(); }, 1 },
        { "glideMode", "off", [] (auto& z) { return z.getGlideMode(); }, 0 },
        { "glideMode", "always", [] (auto& z) { return z.getGlideMode(); }, 2 },
        { "silencingMode", "Normal", [] (auto& z) { return z.getSilencingMode(); }, 1 },
        { "silencingMode", "slow", [] (auto& z) { return z.getSilencingMode(); }, 2 },
        { "loopCrossfadeMode", "LINEAR", [] (auto& z) { return z.getLoopCrossfadeMode(); }, 2 },
        { "loopCrossfadeMode", "equal", [] (auto& z) { return z.getLoopCrossfadeMode(); }, 1 },
        { "playbackMode", "Memory", [] (auto& z) { return z.getPlaybackMode(); }, 1 },
        { "playbackMode", "stream", [] (auto& z) { return z.getPlaybackMode(); }, 0 },
        { "retriggerIntervalUnit", "SECONDS", [] (auto& z) { return z.getRetriggerIntervalUnit(); }, 0 },
        { "retriggerIntervalUnit", "samples", [] (auto& z) { return z.getRetriggerIntervalUnit(); }, 2 },
        { "retriggerIntervalUnit", "bars", [] (auto& z) { return z.getRetriggerIntervalUnit(); }, 1 },
        { "delayUnit", "Samples", [] (auto& z) { return z.getDelayUnit(); }, 2 },
        { "output1Target", "NO_OUTPUT", [] (auto& z) { return z.getOutputTarget (1); }, 0 },
        { "output3Target", "aux_stereo_output_16", [] (auto& z) { return z.getOutputTarget (3); }, 17 },
        { "output3Target", "BUS_16", [] (auto& z) { return z.getOutputTarget (3); }, 33 },
    };

    juce::String body;

    // The zones are written in table order, which is what lets the loop below pair zone i with
    // case i.
    for (const auto& c : cases)
        body << "<sample " << c.attribute << "=\"" << c.value << "\"/>";

    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (preset ({}, body)));

    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_EQ (cases[i].read (loaded.zone (0, i)), cases[i].expected) << cases[i].attribute << "=" << cases[i].value;

    // Output numbers outside the valid ones, here 0 and 9, read as no target. Their volume is 0
    // rather than the usual default of 1.
    EXPECT_EQ (loaded.zone (0, 0).getOutputTarget (0), 0);
    EXPECT_EQ (loaded.zone (0, 0).getOutputTarget (9), 0);
    EXPECT_EQ (loaded.zone (0, 0).getOutputVolume (9), 0.0f);
}

TEST (SamplerSoundKeywords, ReleaseTriggerDecayAndClampedNumbers)
{
    struct Case { const char* attributes; std::function<double (const VLSamplerSound&)> read; double expected; };

    // A decay in decibels is turned into the share of level lost, and its sign does not matter at
    // 6 dB: 1 - 10^(-6/20) = 0.498813. Large values do differ: '100dB' is held to 24 dB, giving 1
    // - 10^(-24/20) = 0.936904, while '-100dB' is a full loss of 1. Plain numbers are used by
    // magnitude. The remaining rows cover negative values raised to 0, tracking limited to 1, text
    // that is no number read as 0, and the default of 4 for an absent retrigger interval.
    const Case cases[] = {
        { "releaseTriggerDecay='6dB'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 0.498813 },
        { "releaseTriggerDecay='-6dB'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 0.498813 },
        { "releaseTriggerDecay='100dB'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 0.936904 },
        { "releaseTriggerDecay='-100dB'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 1.0 },
        { "releaseTriggerDecay='0.25'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 0.25 },
        { "releaseTriggerDecay='-0.25'", [] (auto& z) { return z.getReleaseTriggerDecay(); }, 0.25 },
        { "silencingDecay='-3'", [] (auto& z) { return z.getSilencingDecay(); }, 0.0 },
        { "delay='-1'", [] (auto& z) { return z.getDelay(); }, 0.0 },
        { "retriggerInterval='-2'", [] (auto& z) { return z.getRetriggerInterval(); }, 0.0 },
        { "pitchKeyTrack='1.5'", [] (auto& z) { return z.getPitchKeyTrack(); }, 1.0 },
        { "ampVelTrack='-1'", [] (auto& z) { return z.getAmpVelTrack(); }, 0.0 },
        { "seqLength='-4'", [] (auto& z) { return z.getSeqLength(); }, 0.0 },
        { "tuning='abc'", [] (auto& z) { return z.getTuning(); }, 0.0 },
        { "", [] (auto& z) { return z.getRetriggerInterval(); }, 4.0 },
    };

    juce::String body;

    for (const auto& c : cases)
        body << "<sample " << c.attributes << "/>";

    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (preset ({}, body)));

    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_NEAR (cases[i].read (loaded.zone (0, i)), cases[i].expected, 1.0e-5) << cases[i].attributes;
}

TEST (SamplerSoundTags, ListsAddUpOverLevelsKeepQuotesAndAreRebuiltOnEveryRead)
{
    LoadedPreset loaded;
    // Tags from the three levels are joined, outermost first, instead of the inner one winning.
    // Lists split at commas outside quotes; the quotes stay in the name, and so does the space in
    // ' b'.
    ASSERT_TRUE (loaded.load (preset ("tags='x'", "<sample tags='a, b' silencedByTags='&quot;p,q&quot;,r'/><sample tags=''/>", "tags='y'")));

    auto& zone = loaded.zone (0, 0);
    EXPECT_EQ (tagNames (loaded, zone.getTagIndices()), juce::StringArray ({ "x", "y", "a", " b" }));
    EXPECT_EQ (tagNames (loaded, zone.getSilencedByTagIndices()), juce::StringArray ({ "\"p,q\"", "r" }));
    // An empty list adds no tag, not even one with an empty name, and does not block the inherited
    // ones.
    EXPECT_EQ (tagNames (loaded, loaded.zone (0, 1).getTagIndices()), juce::StringArray ({ "x", "y" }));

    // Every new name became a tag node, written without undo.
    EXPECT_TRUE (loaded.processor->instrument.tagsTree.getChildWithProperty (VLIds::name, " b").isValid());

    auto sampleNode = loaded.sampleNode (0, 0);
    sampleNode.setProperty (VLIds::tags, "a", nullptr);
    // The list is rebuilt from all levels on each change, so ' b' drops out of the zone and
    // nothing is appended twice.
    EXPECT_EQ (tagNames (loaded, zone.getTagIndices()), juce::StringArray ({ "x", "y", "a" }));
    loaded.groupNode (0).removeProperty (VLIds::tags, nullptr);
    EXPECT_EQ (tagNames (loaded, zone.getTagIndices()), juce::StringArray ({ "x", "a" }));
    sampleNode.setProperty (VLIds::silencedByTags, "", nullptr);
    // An empty attribute clears the earlier entries just as removing it would.
    EXPECT_TRUE (zone.getSilencedByTagIndices().isEmpty());
}

//==============================================================================
TEST (SamplerSoundFile, LoopPointsAndFileFactsComeFromTheSampleFile)
{
    LoadedPreset loaded;
    // The last two numbers are the loop, from frame 100 up to but not including 2500.
    const auto looped = loaded.writeSample ("Samples/looped.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 3000, 100, 2500 });
    loaded.writeSample ("Samples/plain.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000 });
    // The file is decoded separately here, so the expected loop does not rest on the code under
    // test.
    const auto reference = vltest::decodeAudioFile (looped);

    // One zone uses the looped file; the other four share plain.wav and vary the end and loop
    // attributes. Backslashes in the paths must resolve on every platform.
    ASSERT_TRUE (loaded.load (preset ({},
        "<sample path='Samples\\looped.wav'/>"
        "<sample path='Samples\\plain.wav'/>"
        "<sample path='Samples\\plain.wav' loopEnabled='1'/>"
        "<sample path='Samples\\plain.wav' end='5000' loopEnd='4000' loopStart='300' loopCrossfade='500'/>"
        "<sample path='Samples\\plain.wav' end='1000'/>")));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isFileInfoLoaded());
    EXPECT_EQ (zone.getFileName(), "looped.wav");
    EXPECT_EQ (zone.getLoopStart(), (int) reference.loopStart);
    // The file counts its loop end as one past the last frame, the zone as the last frame itself,
    // so 2500 becomes 2499.
    EXPECT_EQ (zone.getLoopEnd(), (int) reference.loopEnd - 1);
    EXPECT_TRUE (zone.isLoopEnabled()) << "a file loop enables looping by default";
    EXPECT_EQ (zone.getEnd(), 2999);

    auto node = loaded.sampleNode (0, 0);
    // What was learned from the file is also written to the zone's own node, with the loop end
    // already in the inclusive form.
    EXPECT_EQ ((int) node[VLIds::_fileLength], 3000);
    EXPECT_EQ ((double) node[VLIds::_fileSampleRate], 48000.0);
    EXPECT_EQ ((int) node[VLIds::_fileLoopStart], 100);
    EXPECT_EQ ((int) node[VLIds::_fileLoopEnd], 2499);

    EXPECT_EQ (loaded.zone (0, 1).getLoopEnd(), 0);
    EXPECT_FALSE (loaded.zone (0, 1).isLoopEnabled());
    EXPECT_EQ (loaded.zone (0, 2).getLoopEnd(), 999) << "looping without a loop end loops to the last frame";
    // The end of 5000 and the loop end of 4000 both lie past the file and are pulled back to its
    // last frame, 999.
    EXPECT_EQ (loaded.zone (0, 3).getEnd(), 999);
    EXPECT_EQ (loaded.zone (0, 3).getLoopEnd(), 999);
    EXPECT_EQ (loaded.zone (0, 3).getLoopStart(), 300);
    // The crossfade of 500 would fit the 700 frames of the loop but not the 300 frames in front of
    // it, so the loop start sets the limit.
    EXPECT_EQ (loaded.zone (0, 3).getLoopCrossfade(), 300);
    // The attribute's value stays available unclamped as the stored end; the limit to the last
    // frame applies when the end is read.
    EXPECT_EQ (loaded.zone (0, 4).getStoredEnd(), 1000);
    EXPECT_EQ (loaded.zone (0, 4).getEnd(), 999);

    // Both zones of plain.wav share one cached file.
    EXPECT_EQ (loaded.zone (0, 1).getWaveFile(), loaded.zone (0, 2).getWaveFile());
    EXPECT_EQ (loaded.processor->waveCache.getNumFiles(), 2);
}

TEST (SamplerSoundFile, LoopSwitchOnTheGroupAppliesUnlessTheZoneSaysOtherwise)
{
    LoadedPreset loaded;
    loaded.writeSample ("a.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 800 });
    ASSERT_TRUE (loaded.load (preset ({}, "<sample path='a.wav' loopEnabled='0'/><sample path='a.wav'/>", "loopEnabled='1'")));

    EXPECT_FALSE (loaded.zone (0, 0).isLoopEnabled());
    EXPECT_TRUE (loaded.zone (0, 1).isLoopEnabled());

    loaded.sampleNode (0, 0).removeProperty (VLIds::loopEnabled, nullptr);
    // Once the zone's own 0 is gone the group's 1 applies at once, before any preload has been
    // rebuilt.
    EXPECT_TRUE (loaded.zone (0, 0).isLoopEnabled());

    // The change makes the preload stale; the sampler builds it again with the loop.
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&]
    {
        // The pointer is held in a local because the preload can be replaced between calls.
        // Readiness alone would not be enough, since a preload made without the loop could satisfy
        // it.
        const auto preload = loaded.zone (0, 0).getPreload();
        return loaded.zone (0, 0).isPreloadReady() && preload != nullptr && preload->getSettings().loopEnabled;
    }));

    loaded.groupNode (0).setProperty (VLIds::loopEnabled, 0, nullptr);
    EXPECT_FALSE (loaded.zone (0, 0).isLoopEnabled());
    // Neither zone has a switch of its own by now, so one edit on the group turns both off.
    EXPECT_FALSE (loaded.zone (0, 1).isLoopEnabled());
}

TEST (SamplerSoundFile, ChangingThePathAttachesTheNewFileAndReleasesTheOldOne)
{
    LoadedPreset loaded;
    loaded.writeSample ("one.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 1000 });
    loaded.writeSample ("two.flac", { SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 2000 });
    ASSERT_TRUE (loaded.load (preset ({}, "<sample path='one.wav'/>")));

    auto& zone = loaded.zone (0, 0);
    CountingSoundListener listener;
    zone.addListener (&listener);
    // Holding the old file here keeps it alive after the zone lets go of it, so it can still be
    // asked about its listeners below.
    const auto oldFile = zone.getWaveFile();
    auto& cache = loaded.processor->waveCache;

    // The same text again changes nothing.
    loaded.sampleNode (0, 0).setProperty (VLIds::path, "one.wav", nullptr);
    // The same text is written once as a literal and once as a var; neither may cause a reload or
    // a notification.
    loaded.sampleNode (0, 0).setProperty (VLIds::path, juce::var ("one.wav"), nullptr);
    LoadedPreset::settle();
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (zone.getWaveFile(), oldFile);

    loaded.sampleNode (0, 0).setProperty (VLIds::path, "two.flac", nullptr);
    LoadedPreset::settle();

    // The whole switch is announced once, although the file, its length and its sample rate all
    // change.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (zone.getFileName(), "two.flac");
    EXPECT_EQ (zone.getEnd(), 1999);
    EXPECT_EQ ((int) loaded.sampleNode (0, 0)[VLIds::_fileLength], 2000);
    EXPECT_EQ ((double) loaded.sampleNode (0, 0)[VLIds::_fileSampleRate], 22050.0);
    // The zone must sign off from the old file as well as drop it, or later changes to that file
    // would still reach it.
    EXPECT_FALSE (oldFile->hasListener (&zone));
    EXPECT_FALSE (cache.contains (oldFile.get())) << "no zone uses one.wav any more";
    EXPECT_TRUE (cache.contains (zone.getWaveFile().get()));
    // The listener is a local and is destroyed before the preset, so the zone must forget it
    // first.
    zone.removeListener (&listener);
}

TEST (SamplerSoundFile, FileFoundElsewhereRewritesThePathAndRecordsTheSampleFolderWithoutUndo)
{
    LoadedPreset loaded;
    loaded.writeSample ("Library/Sub/moved.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 500 });
    loaded.writeSample ("Library/local.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 500 });
    loaded.writeSample ("Cased/Name.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 500 });

    auto& fileManager = loaded.processor->fileManager;

    // Loaded by hand: the preset lives in Library, the sample folder is Library/Sub.
    const auto library = loaded.getFolder().getChildFile ("Library");
    // Loading is stopped before the folders are changed, so that no task looks up a file with one
    // folder old and the other new.
    fileManager.cancelSampleLoading (1000);
    fileManager.presetFolder = library;
    fileManager.samplePath = library.getChildFile ("Sub");
    // The group's path is a decoy: every zone has its own path, and a repair must be written to
    // the node that supplied the value.
    loaded.processor->instrument.loadFromValueTree (&loaded.processor->sampler, juce::ValueTree::fromXml (preset ({},
        "<sample path='moved.wav'/><sample path='local.wav'/><sample path='..\\CASED\\name.WAV'/>", "path='unused'")));
    // Building the instrument adds missing sections undoably; the loading must add nothing.
    loaded.processor->undoManager.clearUndoHistory();
    fileManager.beginSampleLoading();
    fileManager.queueSynthInitialisation (0.0);
    ASSERT_TRUE (loaded.waitForLoading());

    // The file was found through the sample folder, and the path is rewritten relative to the
    // preset folder, so Library/Sub/moved.wav becomes Sub/moved.wav.
    EXPECT_EQ (loaded.sampleNode (0, 0)[VLIds::path].toString(), "Sub/moved.wav");
    EXPECT_EQ (loaded.sampleNode (0, 1)[VLIds::path].toString(), "local.wav") << "found in the preset folder first";
    // The repaired path takes the spelling found on disk and forward slashes, where the preset had
    // '..\CASED\name.WAV'.
    EXPECT_EQ (loaded.sampleNode (0, 2)[VLIds::path].toString(), "../Cased/Name.wav");
    EXPECT_EQ (loaded.groupNode (0)[VLIds::path].toString(), "unused") << "the zone's own node held the path";

    EXPECT_EQ (fileManager.getSamplePath(), library.getFullPathName()) << "the folder of the last file opened";
    // The folder is kept in the parameter tree's state as well, and both places must agree after
    // loading has replaced the Sub set by hand.
    EXPECT_EQ (loaded.processor->parameterTree.state[VLIds::_samplePath].toString(), library.getFullPathName());
    // The history was emptied before loading began, so an undo step here could come only from the
    // rewritten paths or the recorded folder.
    EXPECT_FALSE (loaded.processor->undoManager.canUndo());
}

TEST (SamplerSoundFile, PathInheritedFromTheGroupIsRepairedThere)
{
    LoadedPreset loaded;
    loaded.writeSample ("Audio/shared.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 500 });
    // Both zones take their path from the group, with the wrong case and a backslash.
    ASSERT_TRUE (loaded.load (preset ({}, "<sample/><sample/>", "path='AUDIO\\Shared.wav'")));

    EXPECT_EQ (loaded.groupNode (0)[VLIds::path].toString(), "Audio/shared.wav");
    // The repair must not leave a copy on the zone, since that copy would hide later edits to the
    // group's path.
    EXPECT_FALSE (loaded.sampleNode (0, 0).hasProperty (VLIds::path));
    EXPECT_TRUE (loaded.zone (0, 0).isFileValid());
    // The second zone has to find the file too, even if the shared path was already rewritten
    // while the first one loaded.
    EXPECT_TRUE (loaded.zone (0, 1).isFileValid());
}
