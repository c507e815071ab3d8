/*
 * Builds note sequences from small XML trees and checks two layers: the record compiled from one
 * sequence node, and the list that follows a whole section. The list keeps one source per sequence
 * and replaces the source's record when its node changes, so a source taken earlier stays usable.
 * The tests edit the same tree they gave to setSection: a juce::ValueTree is a handle to shared
 * data, so the edits reach the list.
 */
#include <engine/sequences/VLNoteSequences.h>
#include <foundation/ids/VLIds.h>

#include <gtest/gtest.h>

namespace
{
// The comment node sits between the two sequences, so bass is child 2 of the section but sequence
// 1 of the list. Tree edits use the first count, getSequence the second.
juce::ValueTree makeSection()
{
    return juce::ValueTree::fromXml (R"(<noteSequences>
                                           <sequence name="arp" rate="2" length="8"><note position="0" note="60"/></sequence>
                                           <comment name="not a sequence"/>
                                           <sequence name="bass" length="4"/>
                                       </noteSequences>)");
}
} // namespace

TEST (VLCompiledSequence, ReadsTheNodeWithItsDefaultsAndLimits)
{
    // Three of the six children drop out: one note has no position, one is named Q, which is no
    // note, and one child is not a note element.
    const auto compiled = VLCompiledSequence::compile (juce::ValueTree::fromXml (
        R"(<sequence>
               <note position="3" note="E3" length="0" velocity="0.25"/>
               <note position="1" note="61" length="100000"/>
               <note position="3" note="62"/>
               <note note="70"/>
               <note position="2" note="Q"/>
               <other position="1" note="50"/>
           </sequence>)"));

    ASSERT_NE (compiled, nullptr);
    // Without rate and length attributes the record falls back to 1 and 16.
    EXPECT_EQ (compiled->rate, 1.0f);
    EXPECT_EQ (compiled->length, 16);

    // Sorted by step; notes on one step keep their order; notes that cannot sound are gone.
    ASSERT_EQ (compiled->notes.size(), 3u);
    EXPECT_EQ (compiled->notes[0].position, 1);
    EXPECT_EQ (compiled->notes[0].length, VLCompiledSequence::maxNoteLength);
    EXPECT_EQ (compiled->notes[0].velocity, 1.0);
    // E3 reads as 64, which puts C3 at 60. This note's length of 0 is raised to one step.
    EXPECT_EQ (compiled->notes[1].noteNumber, 64);
    EXPECT_EQ (compiled->notes[1].length, 1);
    EXPECT_EQ (compiled->notes[1].velocity, 0.25);
    EXPECT_EQ (compiled->notes[2].noteNumber, 62);

    // The two ends form a half-open range, equal when no note starts on the step.
    const auto [first, last] = compiled->getNotesAt (3);
    EXPECT_EQ (last - first, 2);
    EXPECT_EQ (first->noteNumber, 64);
    EXPECT_EQ (compiled->getNotesAt (0).first, compiled->getNotesAt (0).second);

    EXPECT_EQ (VLCompiledSequence::compile (juce::ValueTree()), nullptr);
}

TEST (VLNoteSequences, FindsSequencesByPlaceAndName)
{
    auto section = makeSection();
    VLNoteSequences sequences;
    sequences.setSection (section);

    ASSERT_EQ (sequences.getNumSequences(), 2);
    EXPECT_EQ (sequences.getSequence (0), sequences.findSequence ("arp"));
    EXPECT_EQ (sequences.getSequence (1), sequences.findSequence ("bass"));
    EXPECT_EQ (sequences.getSequence (0)->getCurrent()->rate, 2.0f);
    EXPECT_EQ (sequences.getSequence (1)->getCurrent()->length, 4);

    EXPECT_EQ (sequences.getSequence (2), nullptr);
    EXPECT_EQ (sequences.getSequence (-1), nullptr);
    EXPECT_EQ (sequences.findSequence ("not a sequence"), nullptr);
    EXPECT_EQ (sequences.findSequence ("ARP"), nullptr);
}

TEST (VLNoteSequences, FollowsTheSectionAsItChanges)
{
    auto section = makeSection();
    VLNoteSequences sequences;
    sequences.setSection (section);

    const auto arp = sequences.findSequence ("arp");
    // Kept to show that an edit builds a new record: this one still reads 60 after the source has
    // moved on to 62.
    const auto firstRecord = arp->getCurrent();

    // An edit deep inside a sequence replaces its record, not its source.
    section.getChild (0).getChild (0).setProperty (VLIds::note, "D3", nullptr);
    EXPECT_EQ (sequences.findSequence ("arp"), arp);
    EXPECT_NE (arp->getCurrent(), firstRecord);
    EXPECT_EQ (arp->getCurrent()->notes[0].noteNumber, 62);
    EXPECT_EQ (firstRecord->notes[0].noteNumber, 60); // records never change

    // Moving, renaming, adding and removing sequences renumber them.
    section.moveChild (2, 0, nullptr);
    EXPECT_EQ (sequences.getSequence (1), arp);
    // The children are now bass, arp and the comment node, so this renames the comment node. A
    // lookup of lead must still find the sequence renamed below.
    section.getChild (2).setProperty (VLIds::name, "lead", nullptr);
    EXPECT_EQ (sequences.findSequence ("arp"), arp);
    section.getChild (0).setProperty (VLIds::name, "lead", nullptr);
    EXPECT_EQ (sequences.findSequence ("lead"), sequences.getSequence (0));

    section.addChild (juce::ValueTree::fromXml (R"(<sequence name="pad" rate="0"/>)"), 0, nullptr);
    ASSERT_EQ (sequences.getNumSequences(), 3);
    EXPECT_EQ (sequences.getSequence (0)->getCurrent()->rate, VLCompiledSequence::minRate);
    EXPECT_EQ (sequences.getSequence (2), arp);

    section.removeChild (2, nullptr); // the comment
    section.removeChild (2, nullptr); // arp
    // With arp and the comment node both gone, pad and lead are left.
    EXPECT_EQ (sequences.getNumSequences(), 2);
    EXPECT_EQ (sequences.findSequence ("arp"), nullptr);
    EXPECT_EQ (arp->getCurrent()->notes[0].noteNumber, 62); // a player holding it still has its notes

    // Another preset's section replaces everything; an invalid one empties the list.
    sequences.setSection (juce::ValueTree::fromXml (R"(<noteSequences><sequence name="x"/></noteSequences>)"));
    EXPECT_EQ (sequences.getNumSequences(), 1);
    // The list now follows the other tree, so emptying the old section must not touch it.
    section.removeAllChildren (nullptr);
    EXPECT_EQ (sequences.getNumSequences(), 1);
    sequences.setSection ({});
    EXPECT_EQ (sequences.getNumSequences(), 0);
}
