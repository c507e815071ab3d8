/*
 * Keeps a list of compiled sources in step with the preset section and publishes it as a table for
 * lookups. Changes to the set or order of sequences rebuild the entries and replace the table;
 * edits inside a sequence update its source in place, so the table stays valid. Replaced sources
 * are retired only after a table without them is out, so new lookups no longer find them.
 */
#include "engine/sequences/VLNoteSequences.h"

#include "signal/realtime/VLReleasePool.h"
#include "foundation/ids/VLIds.h"

// Starts with an empty table so that lookups made before the first setSection have one to read.
VLNoteSequences::VLNoteSequences()
    : table (std::make_shared<Table>())
{
}

VLNoteSequences::~VLNoteSequences()
{
    // Detached first, so no tree callback can rebuild entries during destruction.
    section.removeListener (this);

    // Tables hold sources too: dropping the last table first lets the pool free
    // every source nobody plays at once.
    auto dropped = std::move (entries);
    entries.clear();
    publishTable();
    retire (dropped);
}

void VLNoteSequences::setSection (const juce::ValueTree& noteSequences)
{
    // The listener comes off before the assignment because a ValueTree that has listeners reports
    // being redirected, which would rebuild the entries a second time.
    section.removeListener (this);
    section = noteSequences;
    section.addListener (this);
    rebuildEntries();
}

int VLNoteSequences::getNumSequences() const noexcept
{
    return (int) table.load()->items.size();
}

std::shared_ptr<const VLSequenceSource> VLNoteSequences::getSequence (int index) const noexcept
{
    // Loaded once, so the bounds check and the access see the same table even if another is
    // published in between.
    const auto current = table.load();

    if (! juce::isPositiveAndBelow (index, (int) current->items.size()))
        return nullptr;

    return current->items[(size_t) index].source;
}

std::shared_ptr<const VLSequenceSource> VLNoteSequences::findSequence (const juce::String& name) const noexcept
{
    const auto current = table.load();

    for (const auto& item : current->items)
        if (item.name == name)
            return item.source;

    return nullptr;
}

void VLNoteSequences::rebuildEntries()
{
    std::vector<Entry> rebuilt;

    for (const auto& child : section)
    {
        if (! child.hasType (VLIds::sequence))
            continue;

        // ValueTree equality means the same node, not equal content. A sequence that was only
        // moved keeps its source, and with it any player that follows it.
        auto existing = std::find_if (entries.begin(), entries.end(), [&child] (const Entry& e) { return e.node == child; });

        if (existing != entries.end())
        {
            rebuilt.push_back (std::move (*existing));
            entries.erase (existing);
        }
        else
        {
            rebuilt.push_back ({ child, std::make_shared<VLSequenceSource> (child) });
        }
    }

    // After the swap, rebuilt holds the entries no child claimed. Going from children A, B to B, C
    // moves B over, creates C and leaves A here to be retired.
    std::swap (entries, rebuilt);
    publishTable();
    retire (rebuilt);
}

void VLNoteSequences::publishTable()
{
    auto next = std::make_shared<Table>();
    next->items.reserve (entries.size());

    // Names are copied into the table so that lookups from other threads need not touch the tree.
    for (const auto& entry : entries)
        next->items.push_back ({ entry.node.getProperty (VLIds::name).toString(), entry.source });

    table.publish (std::move (next));
}

void VLNoteSequences::retire (std::vector<Entry>& dropped)
{
    // A player may still be playing a dropped sequence; the pool frees it once
    // the player has let go, and never on the audio thread.
    for (auto& entry : dropped)
        VLReleasePool::getInstance().retire (std::move (entry.source));

    dropped.clear();
}

// A change to a note arrives with the note's own tree, so ancestors are checked too. The pointer
// is valid only until entries changes.
VLNoteSequences::Entry* VLNoteSequences::findEntryHolding (const juce::ValueTree& tree)
{
    for (auto& entry : entries)
        if (tree == entry.node || tree.isAChildOf (entry.node))
            return &entry;

    return nullptr;
}

void VLNoteSequences::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (auto* entry = findEntryHolding (tree))
    {
        entry->source->update (entry->node);

        // The table holds copies of the names, so a rename needs a new one; other edits reach
        // players through the source.
        if (tree == entry->node && property == VLIds::name)
            publishTable();
    }
}

void VLNoteSequences::childrenChanged (juce::ValueTree& parent)
{
    // A change directly under the section can shift the places getSequence counts by; one further
    // down only alters a single sequence.
    if (parent == section)
        rebuildEntries();
    else if (auto* entry = findEntryHolding (parent))
        entry->source->update (entry->node);
}

void VLNoteSequences::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)              { childrenChanged (parent); }
void VLNoteSequences::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)       { childrenChanged (parent); }
void VLNoteSequences::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)               { childrenChanged (parent); }

void VLNoteSequences::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree == section)
        rebuildEntries();
}
