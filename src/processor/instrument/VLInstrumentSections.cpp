#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/core/VLAudioProcessor.h"
#include "engine/samples/VLWaveCache.h"
#include "signal/realtime/VLReleasePool.h"

// The engine objects built from the sections (groups, bus settings, tags, effect
// settings), the tree edits that add or remove them, and the queries over them.

void VLInstrument::loadBusSettings()
{
    busSettings.clear();

    for (const auto& child : busesTree)
        if (child.hasType (VLIds::bus))
            busSettings.add (new VLAudioBusSetting (getFileManager(), undoManager, child));
}

void VLInstrument::loadTags()
{
    tags.clear();

    // A second node with a name already seen is ignored.
    for (const auto& child : tagsTree)
        if (child.hasType (VLIds::tag) && findTag (child[VLIds::name].toString()) < 0)
            tags.add (new VLSampleTag (child));
}

void VLInstrument::loadEffectSettings()
{
    effectSettings.clear();
    auto* fileManager = getFileManager();
    jassert (fileManager != nullptr);

    if (fileManager == nullptr)
        return;

    for (const auto& child : effectsTree)
        if (child.hasType (VLIds::effect))
            effectSettings.add (std::make_shared<VLEffectSetting> (*fileManager, child));
}

int VLInstrument::findTag (const juce::String& name) const
{
    for (int i = 0; i < tags.size(); ++i)
        if (tags.getUnchecked (i)->name == name)
            return i;

    return -1;
}

VLSampleTag* VLInstrument::getTag (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, tags.size()) ? tags.getUnchecked (index) : nullptr;
}

int VLInstrument::findOrAddTag (const juce::String& name)
{
    const auto existing = findTag (name);

    if (existing >= 0)
        return existing;

    juce::ValueTree node (VLIds::tag);
    node.setProperty (VLIds::name, name, nullptr);
    node.setProperty (VLIds::volume, 1, nullptr);
    node.setProperty (VLIds::pan, 0, nullptr);
    tagsTree.appendChild (node, nullptr);

    tags.add (new VLSampleTag (node));
    return tags.size() - 1;
}

//==============================================================================
void VLInstrument::createGroups (VLMPESampler* samplerToUse)
{
    int index = 0;

    for (const auto& child : groupsTree)
        if (child.hasType (VLIds::group))
            groups.add (new VLGroup (processor, samplerToUse, this, child, &groupsTree, index++));

    // The voices find oscillator sounds only in the list the engine hands them.
    if (samplerToUse != nullptr)
        samplerToUse->oscillatorSoundsChanged();
}

int VLInstrument::indexOfGroupFor (const juce::ValueTree& groupElement) const
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.getUnchecked (i)->groupTree == groupElement)
            return i;

    return -1;
}

void VLInstrument::retireGroup (std::unique_ptr<VLGroup> group)
{
    if (group == nullptr)
        return;

    group->retire();

    if (sampler == nullptr)
        return;     // nothing renders: the group goes now

    // Its zones leave the engine's list too; players that hold one keep it until they let go.
    sampler->removeSounds (group->samplerSounds);

    retiredGroups.push_back ({ std::move (group), sampler->getRenderedBlockCount() });
}

void VLInstrument::deleteRetiredGroups (bool evenIfRecent)
{
    const auto now = sampler != nullptr ? sampler->getRenderedBlockCount() : 0u;

    // Two blocks on, the render that was under way when the group left has finished.
    const auto deleted = std::erase_if (retiredGroups, [&] (const RetiredGroup& retired)
    {
        return evenIfRecent || sampler == nullptr || now - retired.renderedBlocksWhenRetired >= 2;
    });

    // Their zones may have been the last holders of what the release pool keeps.
    if (deleted > 0)
        VLReleasePool::getInstance().purge();
}

void VLInstrument::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent.hasType (VLIds::cc) && child.hasType (VLIds::binding))
    {
        const auto controllerNumber = (int) parent.getProperty (VLIds::number, 0);

        if (controllerNumber < 0 || controllerNumber > 127)
        {
            VLLogger::getInstance()->logError ("VLInstrument::valueTreeChildAdded just received a call to add a <cc> element with a bad controller number: "
                                               + juce::String (controllerNumber));
            return;
        }

        getCCBindings (controllerNumber, true)->add (makeBinding (child, 0.0, 1.0).release());
        return;
    }

    if (child.hasType (VLIds::group) && parent == groupsTree)
    {
        // Numbered among the group elements only, as createGroups numbers them: other
        // children of the section have no group, so their positions would skew the index.
        const auto position = indexOfChildOfType (VLIds::group, groupsTree, child);
        auto* group = new VLGroup (processor, sampler, this, child, &groupsTree, position);
        groups.insert (position, group);

        if (sampler != nullptr)
            sampler->groupAdded (*group);
    }
}

void VLInstrument::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent.hasType (VLIds::cc))
    {
        rebuildMidiBindings();
    }
    else if (child.hasType (VLIds::group))
    {
        // Found by its node: the removal index counts every child of the section.
        const auto index = parent == groupsTree ? indexOfGroupFor (child) : -1;

        if (index < 0)
            return;

        deleteRetiredGroups (false);
        std::unique_ptr<VLGroup> group (groups.removeAndReturn (index));

        // Told while the group is still alive: its address names its chains in the players.
        if (sampler != nullptr)
            sampler->groupRemoved (*group);

        retireGroup (std::move (group));
    }
    else if (parent.hasType (VLIds::velocity))
    {
        rebuildMidiBindings();
    }
}

//==============================================================================
void VLInstrument::clearMappedKeys() noexcept
{
    for (auto& key : mappedKeys)
        key = false;
}

void VLInstrument::updateMappedKeys()
{
    // Worked out aside, so a reader never sees a key cleared that stays mapped.
    std::array<bool, 128> mapped {};

    for (auto* group : groups)
    {
        for (int note = 0; note < 128; ++note)
        {
            for (auto* zone : group->samplerSounds)
                mapped[(size_t) note] = mapped[(size_t) note] || zone->appliesToNote (note);

            for (auto* sound : group->oscillatorSounds)
                mapped[(size_t) note] = mapped[(size_t) note] || sound->appliesToNote (note);
        }
    }

    for (size_t note = 0; note < mapped.size(); ++note)
        mappedKeys[note] = mapped[note];
}

VLSamplerSound::Ptr VLInstrument::findSamplerSound (const juce::ValueTree& sampleElement) const
{
    for (auto* group : groups)
        if (auto zone = group->findSamplerSound (sampleElement))
            return zone;

    return nullptr;
}

void VLInstrument::releaseWaveCacheFileIfUnused (VLWaveCacheFile* file)
{
    if (file == nullptr || processor == nullptr)
        return;

    for (auto* group : groups)
        if (group->usesWaveFile (file))
            return;

    processor->waveCache.release (file);
}
