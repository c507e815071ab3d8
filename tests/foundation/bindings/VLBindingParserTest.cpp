/*
 * Feeds binding elements, mostly written as XML attributes, to a binding and checks the settings
 * it reads from them. The element goes in through setTree, and getSettings hands out the result as
 * a shared, constant snapshot. Tag names become indexes into the instrument's tag list, so the
 * fixture owns an instrument and turns the indexes back into names for comparison. Later tests
 * change an element after it was set, to show which changes cause a new reading and what survives
 * it.
 */
#include "foundation/bindings/VLBinding.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

namespace
{
using Level = VLBinding::Level;
using Type = VLBinding::Type;
using Mode = VLBinding::TranslationMode;

// A new fixture is built for every test, so the instrument's tag list starts afresh each time.
// Within one test the tags registered by earlier readings stay, which the tests that count tags or
// check a tag's index rely on.
class BindingParserTest : public ::testing::Test
{
protected:
    BindingParserTest()
    {
        instrument.bindSectionTrees();
    }

    /** A binding read from an element written as XML attributes. */
    std::unique_ptr<VLBinding> read (const juce::String& attributes)
    {
        // The attributes are pasted into the tag as they are, so a quote inside a value must be
        // written as an XML entity.
        auto binding = std::make_unique<VLBinding> (&instrument);
        binding->setTree (juce::ValueTree::fromXml ("<binding " + attributes + "/>"));
        return binding;
    }

    std::shared_ptr<const VLBindingSettings> settingsOf (const juce::String& attributes)
    {
        // The temporary binding is gone when this returns. The shared pointer alone keeps the
        // settings alive for the caller.
        return read (attributes)->getSettings();
    }

    // Gives the names in list order. An index the instrument does not know becomes a visible
    // placeholder rather than a null access.
    juce::StringArray tagNames (const VLBindingTagList& list) const
    {
        juce::StringArray names;

        for (auto index : list)
            names.add (instrument.getTag (index) != nullptr ? instrument.getTag (index)->name : "<none>");

        return names;
    }

    // Must stay declared before the instrument: members are constructed in declaration order, and
    // the instrument's constructor takes this tree.
    juce::ValueTree presetTree { "Vellichordium" };
    VLInstrument instrument { nullptr, nullptr, presetTree };
};

TEST_F (BindingParserTest, AnElementWithoutAttributesGivesTheDefaults)
{
    // The first binding has read an empty element, the second was never given one, and both must
    // show the same defaults. An initializer list cannot hand over unique pointers, so raw ones
    // are passed and owned again inside the loop.
    for (auto* binding : { read ("").release(), new VLBinding (&instrument) })
    {
        const std::unique_ptr<VLBinding> owner (binding);
        const auto s = binding->getSettings();

        EXPECT_TRUE (s->enabled);
        EXPECT_EQ (s->level, Level::none);
        EXPECT_EQ (s->type, Type::none);

        // -1 stands for an index that was not given, which keeps it apart from index 0.
        for (auto index : { s->busIndex, s->bindingIndex, s->colorIndex, s->controlIndex, s->effectIndex, s->groupIndex,
                            s->midiElementIndex, s->stateIndex, s->modulatorIndex, s->seqIndex, s->seqTransposeWithRootNote })
            EXPECT_EQ (index, -1);

        // 0 is also what the name lookup gives for an unknown parameter.
        EXPECT_EQ (s->parameter, 0);
        EXPECT_FLOAT_EQ (s->factor, 1.0f);
        EXPECT_TRUE (s->seqFollowGlobalTempo);
        EXPECT_FLOAT_EQ (s->seqPlaybackRate, 1.0f);
        EXPECT_EQ (s->seqLoopMode, 0);
        EXPECT_EQ (s->seqTranspose, 0);
        EXPECT_FLOAT_EQ (s->seqTrackMidiInputVelocity, 1.0f);
        EXPECT_EQ (s->modBehavior, VLBinding::ModBehavior::set);
        EXPECT_EQ (s->translationMode, Mode::none);
        EXPECT_EQ (s->inputMin, 0.0);
        EXPECT_EQ (s->inputMax, 1.0);
        EXPECT_EQ (s->outputMin, 0.0);
        EXPECT_EQ (s->outputMax, 1.0);
        EXPECT_FALSE (s->translationReversed);
        // The table is empty only because no table translation was asked for. With that mode and
        // no table text, the reader supplies the points (0, 0) and (1, 1).
        EXPECT_TRUE (s->translationTable.isEmpty());
        EXPECT_TRUE (s->translationValue.isVoid());
        EXPECT_TRUE (s->tags.isEmpty() && s->groupTags.isEmpty() && s->controlTags.isEmpty());
    }

    // Only a read binding has its trigger behaviour and a player identifier.
    EXPECT_EQ (settingsOf ("")->seqTriggerBehavior, VLBinding::SeqTriggerBehavior::midiKey);
    // With no identifier in the element, the reading makes one of 11 characters.
    EXPECT_EQ (settingsOf ("")->seqPlayerIdentifier.length(), 11);
}

TEST_F (BindingParserTest, KeywordsCompareExactlyAndUnknownOnesGiveTheNeutralCode)
{
    // The checked fields are all plain integers, so a pointer to member lets one table of cases
    // cover different settings.
    struct Case { const char* attributes; int VLBindingSettings::* field; int expected; };
    using S = VLBindingSettings;

    // Upper and lower case matter: "Group" gives none although "group" is known. Two words may
    // share a code, as control and labeled_knob do, but the hyphenated spelling is unknown. The
    // neutral code is not 0 everywhere: an unknown trigger behaviour falls back to 2, the MIDI
    // key.
    const Case cases[] =
    {
        { "level=\"bus\"", &S::level, Level::bus },                 { "level=\"group\"", &S::level, Level::group },
        { "level=\"instrument\"", &S::level, Level::instrument },   { "level=\"midi\"", &S::level, Level::midi },
        { "level=\"tag\"", &S::level, Level::tag },                 { "level=\"ui\"", &S::level, Level::ui },
        { "level=\"Group\"", &S::level, Level::none },              { "level=\"global\"", &S::level, Level::none },
        { "type=\"amp\"", &S::type, Type::amp },                    { "type=\"button_state_binding\"", &S::type, Type::buttonStateBinding },
        { "type=\"cc_binding\"", &S::type, Type::ccBinding },       { "type=\"effect\"", &S::type, Type::effect },
        { "type=\"general\"", &S::type, Type::general },            { "type=\"keyboard_color\"", &S::type, Type::keyboardColor },
        { "type=\"control\"", &S::type, Type::control },            { "type=\"labeled_knob\"", &S::type, Type::control },
        { "type=\"modulator\"", &S::type, Type::modulator },        { "type=\"note\"", &S::type, Type::note },
        { "type=\"note_binding\"", &S::type, Type::noteBinding },   { "type=\"note_sequence\"", &S::type, Type::noteSequence },
        { "type=\"velocity_binding\"", &S::type, Type::velocityBinding }, { "type=\"labeled-knob\"", &S::type, Type::none },
        { "modBehavior=\"add\"", &S::modBehavior, 1 },              { "modBehavior=\"multiply\"", &S::modBehavior, 2 },
        { "modBehavior=\"modulate\"", &S::modBehavior, 3 },         { "modBehavior=\"set\"", &S::modBehavior, 0 },
        { "modBehavior=\"Add\"", &S::modBehavior, 0 },
        { "seqLoopMode=\"forward\"", &S::seqLoopMode, 1 },          { "seqLoopMode=\"reverse\"", &S::seqLoopMode, 2 },
        { "seqLoopMode=\"random\"", &S::seqLoopMode, 3 },           { "seqLoopMode=\"random_no_repeat\"", &S::seqLoopMode, 4 },
        { "seqLoopMode=\"pingpong\"", &S::seqLoopMode, 0 },
        { "seqTriggerBehavior=\"on\"", &S::seqTriggerBehavior, 0 }, { "seqTriggerBehavior=\"off\"", &S::seqTriggerBehavior, 1 },
        { "seqTriggerBehavior=\"midi_key\"", &S::seqTriggerBehavior, 2 }, { "seqTriggerBehavior=\"On\"", &S::seqTriggerBehavior, 2 },
        { "parameter=\"FX_MIX\"", &S::parameter, 32 },              { "parameter=\"fx_mix\"", &S::parameter, 0 },
        { "parameter=\"FX_FILTER_FREQUENCY\"", &S::parameter, 25 }, { "parameter=\"NO_SUCH_PARAMETER\"", &S::parameter, 0 }
    };

    // The shared pointer has no operator for pointers to members, so it is dereferenced first. The
    // temporary lives until the end of the statement, long enough for the comparison.
    for (const auto& c : cases)
        EXPECT_EQ ((*settingsOf (c.attributes)).*(c.field), c.expected) << c.attributes;
}

TEST_F (BindingParserTest, NumbersReadAsJuceConvertsThemAndNonNumbersAsZero)
{
    // An attribute that is present but unreadable differs from a missing one: busIndex "abc" gives
    // 0, where no busIndex at all gives -1. Fractions are cut off, so "3.7" becomes 3, and leading
    // blanks are skipped, so " 2" becomes 2.
    const auto s = settingsOf ("busIndex=\"abc\" groupIndex=\"3.7\" effectIndex=\" 2\" factor=\"x\" seqTranspose=\"-5\" "
                               "seqTrackMidiInputVelocity=\"0.5\" seqIndex=\"\" enabled=\"0\" seqFollowGlobalTempo=\"false\"");
    EXPECT_EQ (s->busIndex, 0);
    EXPECT_EQ (s->groupIndex, 3);
    EXPECT_EQ (s->effectIndex, 2);
    EXPECT_FLOAT_EQ (s->factor, 0.0f);
    EXPECT_EQ (s->seqTranspose, -5);
    EXPECT_FLOAT_EQ (s->seqTrackMidiInputVelocity, 0.5f);
    EXPECT_EQ (s->seqIndex, 0);
    // Both "0" and "false" switch these flags off. They are read more loosely than
    // translationReversed, which compares its text exactly.
    EXPECT_FALSE (s->enabled);
    EXPECT_FALSE (s->seqFollowGlobalTempo);
}

// One position attribute serves several indexes, and level and type together decide which one it
// fills. The others keep -1.
TEST_F (BindingParserTest, PositionFillsTheIndexThatFitsLevelAndType)
{
    struct Case { const char* attributes; int VLBindingSettings::* field; int expected; };
    using S = VLBindingSettings;

    // An index given by its own name wins: position 3 with groupIndex 1 leaves groupIndex at 1. At
    // bus level an amp binding puts position 2 into busIndex and leaves groupIndex at -1, and an
    // effect binding there does not fill effectIndex. The text is read up to the first character
    // that is not part of a number, so " -2x" gives -2 and "two" gives 0. In the same way
    // noteIndex counts only while midiElementIndex is missing.
    const Case cases[] =
    {
        { "level=\"group\" type=\"amp\" position=\"3\"", &S::groupIndex, 3 },
        { "level=\"group\" type=\"amp\" position=\"3\" groupIndex=\"1\"", &S::groupIndex, 1 },
        { "level=\"instrument\" type=\"general\" position=\"4\"", &S::groupIndex, 4 },
        { "level=\"bus\" type=\"amp\" position=\"2\"", &S::busIndex, 2 },
        { "level=\"bus\" type=\"amp\" position=\"2\"", &S::groupIndex, -1 },
        { "level=\"group\" type=\"effect\" position=\"5\"", &S::effectIndex, 5 },
        { "level=\"bus\" type=\"effect\" position=\"5\"", &S::effectIndex, -1 },
        { "level=\"instrument\" type=\"modulator\" position=\"6\"", &S::modulatorIndex, 6 },
        { "level=\"ui\" type=\"control\" position=\"7\"", &S::controlIndex, 7 },
        { "level=\"midi\" type=\"labeled_knob\" position=\"8\"", &S::controlIndex, 8 },
        { "level=\"tag\" type=\"amp\" position=\"9\"", &S::groupIndex, -1 },
        { "level=\"group\" type=\"amp\" position=\" -2x\"", &S::groupIndex, -2 },
        { "level=\"group\" type=\"amp\" position=\"two\"", &S::groupIndex, 0 },
        { "midiElementIndex=\"4\" noteIndex=\"9\"", &S::midiElementIndex, 4 },
        { "noteIndex=\"9\"", &S::midiElementIndex, 9 }
    };

    for (const auto& c : cases)
        EXPECT_EQ ((*settingsOf (c.attributes)).*(c.field), c.expected) << c.attributes;
}

TEST_F (BindingParserTest, SequenceSettingsAreClampedAndNotesParsed)
{
    // The playback rate is held between 0.001 and 8096, so a rate of 0 can never reach the
    // settings. Values in between, such as 2.5, pass unchanged.
    EXPECT_FLOAT_EQ (settingsOf ("seqPlaybackRate=\"0\"")->seqPlaybackRate, 0.001f);
    EXPECT_FLOAT_EQ (settingsOf ("seqPlaybackRate=\"10000\"")->seqPlaybackRate, 8096.0f);
    EXPECT_FLOAT_EQ (settingsOf ("seqPlaybackRate=\"2.5\"")->seqPlaybackRate, 2.5f);
    // A root note may be a note name or a number. C3 counts as 60 here, so the octave numbering
    // puts middle C in octave 3.
    EXPECT_EQ (settingsOf ("seqTransposeWithRootNote=\"C3\"")->seqTransposeWithRootNote, 60);
    EXPECT_EQ (settingsOf ("seqTransposeWithRootNote=\"62\"")->seqTransposeWithRootNote, 62);
    EXPECT_EQ (settingsOf ("seqPlayerIdentifier=\"arp\"")->seqPlayerIdentifier, "arp");
    EXPECT_TRUE (settingsOf ("translationReversed=\"true\"")->translationReversed);
    // Only the exact lower-case word turns reversal on. Neither "True" nor "1" does.
    EXPECT_FALSE (settingsOf ("translationReversed=\"True\"")->translationReversed);
    EXPECT_FALSE (settingsOf ("translationReversed=\"1\"")->translationReversed);
}

// The generated identifier belongs to the binding and not to one reading, so changing an unrelated
// attribute must not replace it.
TEST_F (BindingParserTest, APlayerIdentifierIsMadeOnceAndKeptThroughReReads)
{
    auto element = juce::ValueTree::fromXml ("<binding type=\"note_sequence\" seqIndex=\"0\"/>");
    VLBinding binding (&instrument);
    binding.setTree (element);
    const auto generated = binding.getSettings()->seqPlayerIdentifier;

    EXPECT_EQ (generated.length(), 11);
    EXPECT_TRUE (juce::CharacterFunctions::isLetter (generated[0]));

    // Setting a property on the element makes the binding read it again at once, without a call to
    // parseTree.
    element.setProperty (VLIds::seqIndex, 2, nullptr);
    EXPECT_EQ (binding.getSettings()->seqPlayerIdentifier, generated);

    element.setProperty (VLIds::seqPlayerIdentifier, "named", nullptr);
    EXPECT_EQ (binding.getSettings()->seqPlayerIdentifier, "named");

    // Without the given name the binding falls back to the identifier it made first. It neither
    // keeps "named" nor makes a new one.
    element.removeProperty (VLIds::seqPlayerIdentifier, nullptr);
    EXPECT_EQ (binding.getSettings()->seqPlayerIdentifier, generated);
    // A copy takes the generated identifier along, whereas a separately read binding gets its own.
    EXPECT_EQ (VLBinding (binding).getSettings()->seqPlayerIdentifier, generated);

    EXPECT_NE (read ("type=\"note_sequence\"")->getSettings()->seqPlayerIdentifier, generated);
}

TEST_F (BindingParserTest, TranslationKeywordAndItsAttributesChooseTheMode)
{
    struct Case { const char* attributes; int mode; };
    // The translation attribute outranks translationType, even when it says none. A linear
    // translation needs both output limits and a fixed value needs its value, otherwise the mode
    // stays none. A table needs nothing more, because missing table text has a default.
    const Case cases[] =
    {
        { "translation=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"5\"", Mode::linear },
        { "translationType=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"5\"", Mode::linear },
        { "translation=\"none\" translationType=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"5\"", Mode::none },
        { "translation=\"linear\" translationOutputMin=\"0\"", Mode::none },
        { "translation=\"Linear\" translationOutputMin=\"0\" translationOutputMax=\"5\"", Mode::none },
        { "translation=\"fixed_value\" translationValue=\"0.5\"", Mode::fixedValue },
        { "translation=\"fixed_value\"", Mode::none },
        { "translation=\"table\"", Mode::table },
        { "translationType=\"table\"", Mode::table },
        { "translation=\"curve\"", Mode::none }
    };

    for (const auto& c : cases)
        EXPECT_EQ (settingsOf (c.attributes)->translationMode, c.mode) << c.attributes;

    // A limit that is not a number reads as 0, which here replaces the default maximum of 1.
    const auto linear = settingsOf ("translation=\"linear\" translationOutputMin=\"0.1\" translationOutputMax=\"abc\"");
    EXPECT_EQ (linear->outputMin, (double) 0.1f);   // reduced to float precision
    EXPECT_EQ (linear->outputMax, 0.0);

    // The fixed value keeps its text, so it can carry a word or a file name as well as a number.
    const auto fixed = settingsOf ("translation=\"fixed_value\" translationValue=\"knob.png\"");
    EXPECT_EQ (fixed->translationValue.toString(), "knob.png");
    EXPECT_TRUE (fixed->translationValue.isString());
}

TEST_F (BindingParserTest, TableTextIsReadAndRepairedWithOneMessage)
{
    using Points = std::vector<std::pair<float, float>>;
    // A null table means the attribute is missing, which is not the same as empty text: the first
    // gives two default points, the second none.
    struct Case { const char* table; Points expected; int messages; };

    const juce::String repairMessage ("ERROR: The first index in a translation table must be at 0.");

    // In "0.5,0.3;0.8,0.9" the first entry is not at 0, so (0, 0) goes in front with a message.
    // The last is not at 1, so (1, 1) is added behind it, silently. That end point depends on the
    // last entry alone: "0,1;1,0;0.5,0.5" gets one although a point at 1 already exists. Entries
    // without exactly two values are skipped.
    const Case cases[] =
    {
        { nullptr, { { 0, 0 }, { 1, 1 } }, 0 },
        { "0,0;0.5,0.2;1,1", { { 0, 0 }, { 0.5f, 0.2f }, { 1, 1 } }, 0 },
        { "0.5,0.3;0.8,0.9", { { 0, 0 }, { 0.5f, 0.3f }, { 0.8f, 0.9f }, { 1, 1 } }, 1 },
        { "0,0;0.5", { { 0, 0 } }, 0 },                         // the last entry is skipped, so no (1, 1)
        { "0.2,0.4", { { 0, 0 }, { 0.2f, 0.4f }, { 1, 1 } }, 1 },
        { "0,1;1,0;0.5,0.5", { { 0, 1 }, { 1, 0 }, { 0.5f, 0.5f }, { 1, 1 } }, 0 },   // not sorted
        { "0,0,0;1,2", { { 1, 2 } }, 0 },                       // a skipped first entry needs no repair
        { "", {}, 0 },
        { "a,b;1,1", { { 0, 0 }, { 1, 1 } }, 0 }                 // words read as 0
    };

    for (const auto& c : cases)
    {
        // The capture must exist before the element is read, since the repair message is written
        // during the reading. The detail level is needed to catch it.
        vltest::LogCapture log (VLLogger::detailLevel);
        auto element = juce::ValueTree::fromXml ("<binding translation=\"table\"/>");

        if (c.table != nullptr)
            element.setProperty (VLIds::translationTable, juce::String (c.table), nullptr);

        VLBinding binding (&instrument);
        binding.setTree (element);

        Points points;

        // The points are copied into pairs, which compare by value with the expected ones.
        for (const auto& point : binding.getSettings()->translationTable)
            points.emplace_back (point.x, point.y);

        EXPECT_EQ (points, c.expected) << (c.table != nullptr ? c.table : "(missing)");
        EXPECT_EQ (log.count (repairMessage), c.messages) << (c.table != nullptr ? c.table : "(missing)");
    }

    // The message is a detail: the ordinary threshold does not write it.
    vltest::LogCapture ordinary (VLLogger::infoLevel);
    // The binding is dropped at once, because reading this table, which starts at 0.5, is enough
    // to trigger the repair.
    read ("translation=\"table\" translationTable=\"0.5,0.5\"");
    EXPECT_EQ (ordinary.count (repairMessage), 0);
}

TEST_F (BindingParserTest, TagsAreTakenUntrimmedWhileTagListsAreTrimmed)
{
    // The blank in " b" belongs to the tag's name in the first list, while the second list trims
    // it and drops blank entries.
    const auto both = settingsOf ("tags=\"a, b\" groupTags=\"a, b,, \"");
    EXPECT_EQ (tagNames (both->tags), juce::StringArray ({ "a", " b" }));
    EXPECT_EQ (tagNames (both->groupTags), juce::StringArray ({ "a", "b" }));
    // The tags list registers "a" as 0 and " b" as 1 first. The group list then finds "a" again
    // and adds only "b", as index 2.
    EXPECT_EQ (instrument.findTag ("b"), 2);
    EXPECT_EQ (instrument.tags.size(), 3);

    // A comma inside quotes does not split the text, and the quotes stay in the name. The trailing
    // comma leaves an empty tag at the end.
    const auto quoted = settingsOf ("tags=\"&quot;x,y&quot;,z,\"");
    EXPECT_EQ (tagNames (quoted->tags), juce::StringArray ({ "\"x,y\"", "z", "" }));
}

TEST_F (BindingParserTest, TagsStandInForTheOneEmptyListTheLevelAndTypeSelect)
{
    struct Case { const char* attributes; const char* expectedGroup; const char* expectedEffect; const char* expectedModulator; const char* expectedControl; };

    // A list given by name is not replaced: with groupTags "g", the tag "t" does not enter it. The
    // group level selects the group list even when the type is control, and the tag level selects
    // the control list. A bus effect selects none, so its four lists stay empty.
    const Case cases[] =
    {
        { "level=\"group\" tags=\"t\"", "t", "", "", "" },
        { "level=\"group\" tags=\"t\" groupTags=\"g\"", "g", "", "", "" },
        { "level=\"instrument\" type=\"effect\" tags=\"t\"", "", "t", "", "" },
        { "level=\"instrument\" type=\"modulator\" tags=\"t\"", "", "", "t", "" },
        { "level=\"ui\" type=\"control\" tags=\"t\"", "", "", "", "t" },
        { "level=\"tag\" type=\"amp\" tags=\"t\"", "", "", "", "t" },
        { "level=\"bus\" type=\"effect\" tags=\"t\"", "", "", "", "" },
        { "level=\"group\" type=\"control\" tags=\"t\"", "t", "", "", "" }
    };

    for (const auto& c : cases)
    {
        const auto s = settingsOf (c.attributes);
        EXPECT_EQ (tagNames (s->groupTags).joinIntoString (","), c.expectedGroup) << c.attributes;
        EXPECT_EQ (tagNames (s->effectTags).joinIntoString (","), c.expectedEffect) << c.attributes;
        EXPECT_EQ (tagNames (s->modulatorTags).joinIntoString (","), c.expectedModulator) << c.attributes;
        EXPECT_EQ (tagNames (s->controlTags).joinIntoString (","), c.expectedControl) << c.attributes;
    }
}

TEST_F (BindingParserTest, TagListsStopAt128)
{
    // 130 names, t0 to t129, are two more than a list holds.
    juce::StringArray names;

    for (int i = 0; i < 130; ++i)
        names.add ("t" + juce::String (i));

    auto element = juce::ValueTree (VLIds::binding);
    element.setProperty (VLIds::tags, names.joinIntoString (","), nullptr);
    // The blank after each comma is allowed here because this list is trimmed. In the tags list
    // above it would make different names.
    element.setProperty (VLIds::controlTags, names.joinIntoString (", "), nullptr);

    VLBinding binding (&instrument);
    binding.setTree (element);
    const auto s = binding.getSettings();

    EXPECT_EQ (s->tags.count, 128);
    EXPECT_EQ (s->controlTags.count, 128);
    EXPECT_EQ (tagNames (s->tags)[127], "t127");
    // Names beyond the limit are not merely left out of the list; they are not registered with the
    // instrument either.
    EXPECT_EQ (instrument.findTag ("t128"), -1);
}

TEST_F (BindingParserTest, ReadingAgainGivesTheSameTagsAndTable)
{
    // Uses the parts of a reading that could pile up: the group list filled from the tags, a list
    // of its own, and a table that needs points added at both ends.
    auto element = juce::ValueTree::fromXml ("<binding level=\"group\" tags=\"a,b\" effectTags=\"c\" translation=\"table\" translationTable=\"0.5,0.5\"/>");
    VLBinding binding (&instrument);
    binding.setTree (element);
    // The snapshot is held across the next reading, which must leave it intact for the comparison
    // below.
    const auto first = binding.getSettings();

    binding.parseTree();
    const auto second = binding.getSettings();

    EXPECT_EQ (tagNames (first->tags), tagNames (second->tags));
    EXPECT_EQ (tagNames (first->groupTags), tagNames (second->groupTags));
    EXPECT_EQ (tagNames (first->effectTags), tagNames (second->effectTags));
    EXPECT_EQ (first->translationTable, second->translationTable);
    // The second reading finds a, b and c by name instead of adding them again.
    EXPECT_EQ (instrument.tags.size(), 3);
}

TEST_F (BindingParserTest, TheBoundBindingFollowsItsElementWhileACopyDoesNot)
{
    auto element = juce::ValueTree::fromXml ("<binding level=\"group\" parameter=\"AMP_VOLUME\"><binding/></binding>");
    VLBinding binding (&instrument);
    binding.setTree (element);
    // The input range is set on the binding and does not come from the element, so a new reading
    // has nothing to restore it from and must carry it over.
    binding.setInputRange (0.0, 127.0);
    // Copied before the element changes. The copy refers to the same element afterwards but keeps
    // the settings of this moment.
    const VLBinding copy (binding);

    element.setProperty (VLIds::parameter, "PAN", nullptr);
    element.setProperty (VLIds::factor, 2, nullptr);

    EXPECT_EQ (binding.getSettings()->parameter, VLBindingParameter::PAN);
    EXPECT_FLOAT_EQ (binding.getSettings()->factor, 2.0f);
    EXPECT_EQ (binding.getSettings()->inputMax, 127.0);     // the owner's range survives re-reads
    EXPECT_EQ (copy.getSettings()->parameter, VLBindingParameter::AMP_VOLUME);
    EXPECT_EQ (copy.tree, element);

    // A change below the element is not the binding's own.
    element.getChild (0).setProperty (VLIds::parameter, "FX_MIX", nullptr);
    // A listener on a value tree also hears about changes in its children, so the binding has to
    // tell its own element apart from those below it.
    EXPECT_EQ (binding.getSettings()->parameter, VLBindingParameter::PAN);

    // A new element replaces the old one, which is no longer heard.
    auto other = juce::ValueTree::fromXml ("<binding parameter=\"VALUE\"/>");
    binding.setTree (other);
    element.setProperty (VLIds::parameter, "X", nullptr);
    EXPECT_EQ (binding.getSettings()->parameter, VLBindingParameter::VALUE);
}

TEST_F (BindingParserTest, WithoutAnInstrumentTagNamesResolveToNothing)
{
    // With no instrument there is no tag list to register names in, so the lists stay empty
    // instead of holding indexes that mean nothing.
    VLBinding binding (nullptr);
    binding.setTree (juce::ValueTree::fromXml ("<binding level=\"group\" tags=\"a\" groupTags=\"b\"/>"));
    EXPECT_TRUE (binding.getSettings()->tags.isEmpty());
    EXPECT_TRUE (binding.getSettings()->groupTags.isEmpty());
}
} // namespace
