#pragma once

#include "engine/sequences/VLSequenceSource.h"
#include "foundation/threads/VLPublishedRecord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

/** The note sequences of the loaded preset, compiled for the sequence players.

    Watches the preset's "noteSequences" section on the message thread and keeps
    one VLSequenceSource per "sequence" child, compiled again whenever the
    sequence or one of its notes changes. Players and the code that starts them
    look sequences up from any thread, the audio thread included, by their place
    among the "sequence" children or by their "name", without locks or
    allocation. */
class VLNoteSequences final : private juce::ValueTree::Listener
{
public:
    VLNoteSequences();
    ~VLNoteSequences() override;

    /** Follows another section (an invalid tree: none). Message thread. */
    void setSection (const juce::ValueTree& noteSequences);

    /** Any thread. */
    int getNumSequences() const noexcept;

    /** The sequence at that place among the "sequence" children; null when none. Any thread. */
    std::shared_ptr<const VLSequenceSource> getSequence (int index) const noexcept;

    /** The first sequence with that "name"; null when none. Any thread. */
    std::shared_ptr<const VLSequenceSource> findSequence (const juce::String& name) const noexcept;

private:
    struct Entry
    {
        juce::ValueTree node;
        std::shared_ptr<VLSequenceSource> source;
    };

    struct Table : std::enable_shared_from_this<Table>
    {
        struct Item
        {
            juce::String name;
            std::shared_ptr<const VLSequenceSource> source;
        };

        std::vector<Item> items;
    };

    void rebuildEntries();
    void publishTable();
    static void retire (std::vector<Entry>& dropped);
    Entry* findEntryHolding (const juce::ValueTree& tree);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void childrenChanged (juce::ValueTree& parent);

    juce::ValueTree section;
    std::vector<Entry> entries;
    VLPublishedRecord<Table> table;

    JUCE_DECLARE_NON_COPYABLE (VLNoteSequences)
};
