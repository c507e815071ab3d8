/*
 * Keeps one effects chain per group in a list that writers change under writerLock, and publishes
 * a copy of that list for the audio thread to search without the lock. Both lists share the chains
 * themselves, so a change inside a chain needs no new copy, while adding or dropping one does.
 * Dropped chains go to the release pool.
 */
#include "engine/players/VLPlayerEffectChains.h"

#include "signal/realtime/VLReleasePool.h"

#include <algorithm>

VLPlayerEffectChains::VLPlayerEffectChains (VLTempoManager* tempoManagerToUse)
    : tempoManager (tempoManagerToUse)
{
    // An empty list is in place from the start, so a lookup before the first group finds no chain.
    published.setInitial (std::make_unique<Entries>());
}

VLPlayerEffectChains::~VLPlayerEffectChains() = default;

void VLPlayerEffectChains::setGroupEffects (const void* groupKey, int groupIndex,
                                            const juce::Array<std::shared_ptr<VLEffectSetting>>& settings)
{
    const juce::ScopedLock sl (writerLock);

    for (auto& entry : entries)
    {
        if (entry.key == groupKey)
        {
            // In place: the chain's own lock keeps the audio thread out while it changes.
            entry.chain->rebuild (settings);
            // The published list points to this same chain, so this branch returns without
            // publishing.
            entry.chain->groupIndex = groupIndex;
            entry.chain->prepare (sampleRate, blockSize, 2, false);
            return;
        }
    }

    // The new chain is fully set up before it is published, so the audio thread cannot find it
    // half built. One made before playback settings are known gets them later from prepare().
    auto chain = std::make_shared<VLEffectsChain> (tempoManager);
    chain->setDisableEffectsWhenNotInUse (disableWhenNotInUse);
    chain->rebuild (settings);
    chain->groupIndex = groupIndex;
    chain->prepare (sampleRate, blockSize, 2, true);

    entries.push_back ({ groupKey, std::move (chain) });
    publishLocked();
}

void VLPlayerEffectChains::retainOnly (const std::vector<const void*>& groupKeys)
{
    // Sorted, so that a preset of many groups is not searched once per chain.
    auto kept = groupKeys;
    std::sort (kept.begin(), kept.end());

    const juce::ScopedLock sl (writerLock);
    const auto before = entries.size();

    std::erase_if (entries, [&kept] (Entry& entry)
    {
        if (std::binary_search (kept.begin(), kept.end(), entry.key))
            return false;

        // Passing the pointer by value gives the pool its own reference before the entry is
        // erased.
        retire (entry.chain);
        return true;
    });

    if (entries.size() != before)
        publishLocked();
}

void VLPlayerEffectChains::removeGroup (const void* groupKey)
{
    const juce::ScopedLock sl (writerLock);

    const auto found = std::find_if (entries.begin(), entries.end(), [groupKey] (const Entry& entry) { return entry.key == groupKey; });

    if (found == entries.end())
        return;

    retire (found->chain);
    entries.erase (found);
    publishLocked();
}

void VLPlayerEffectChains::prepare (double newSampleRate, int newBlockSize)
{
    const juce::ScopedLock sl (writerLock);

    // A rate or block size of 0 or less keeps the previous value.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    if (newBlockSize > 0)
        blockSize = newBlockSize;

    for (auto& entry : entries)
        entry.chain->prepare (sampleRate, blockSize, 2, false);
}

void VLPlayerEffectChains::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    const juce::ScopedLock sl (writerLock);
    disableWhenNotInUse = shouldDisable;

    for (auto& entry : entries)
        entry.chain->setDisableEffectsWhenNotInUse (shouldDisable);
}

// The returned pointer shares ownership, so the chain outlives its removal from the list for as
// long as the caller holds it.
VLPlayerEffectChains::ChainPtr VLPlayerEffectChains::find (const void* groupKey) noexcept
{
    if (auto* current = published.current())
        for (const auto& entry : *current)
            if (entry.key == groupKey)
                return entry.chain;

    return {};
}

int VLPlayerEffectChains::getNumChains() const
{
    const juce::ScopedLock sl (writerLock);
    return (int) entries.size();
}

// The caller must hold writerLock. The vector is copied, so later edits to entries never touch a
// list the audio thread may be reading.
void VLPlayerEffectChains::publishLocked()
{
    published.publish (std::make_unique<Entries> (entries));
}

void VLPlayerEffectChains::retire (ChainPtr chain)
{
    // A note may still hold the chain; the release pool keeps it until it is the
    // only holder, so the audio thread never frees it.
    VLReleasePool::getInstance().retire (std::move (chain));
}
