#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/core/VLAudioProcessor.h"
#include "engine/samples/VLWaveCache.h"

namespace
{
bool isKnobKind (const juce::ValueTree& element)
{
    return element.hasType (VLIds::labeled_knob) || element.hasType (VLIds::labeledKnob) || element.hasType (VLIds::control);
}

// A float that is exactly equal compares unchanged; NaN counts as a change.
bool differs (float a, float b) noexcept
{
    return ! (a == b);
}
} // namespace

VLInstrument::VLInstrument (VLAudioProcessor* processorToUse, juce::UndoManager* undoManagerToUse, juce::ValueTree tree)
    : processor (processorToUse),
      undoManager (undoManagerToUse),
      presetTree (std::move (tree))
{
    presetTree.addListener (this);
    listeningToPresetTree = true;
}

VLInstrument::~VLInstrument()
{
    if (listeningToPresetTree)
        presetTree.removeListener (this);

    deleteRetiredGroups (true);
}

void VLInstrument::retireGroup (std::unique_ptr<VLGroup> group)
{
    if (group == nullptr)
        return;

    group->retire();

    if (sampler == nullptr)
        return;     // nothing renders: the group goes now

    // Its zones leave the engine's list too; players that hold one keep it until they let go.
    for (auto* zone : group->samplerSounds)
        sampler->removeSound (zone);

    retiredGroups.push_back ({ std::move (group), sampler->getRenderedBlockCount() });
}

void VLInstrument::deleteRetiredGroups (bool evenIfRecent)
{
    const auto now = sampler != nullptr ? sampler->getRenderedBlockCount() : 0u;

    // Two blocks on, the render that was under way when the group left has finished.
    std::erase_if (retiredGroups, [&] (const RetiredGroup& retired)
    {
        return evenIfRecent || sampler == nullptr || now - retired.renderedBlocksWhenRetired >= 2;
    });
}

VLFileManager* VLInstrument::getFileManager() const noexcept
{
    return processor != nullptr ? &processor->fileManager : nullptr;
}

void VLInstrument::bindSectionTrees()
{
    masterGain = 1.0f;
    clearMappedKeys();

    uiTree            = presetTree.getOrCreateChildWithName (VLIds::ui, undoManager);
    effectsTree       = presetTree.getOrCreateChildWithName (VLIds::effects, undoManager);
    groupsTree        = presetTree.getOrCreateChildWithName (VLIds::groups, undoManager);
    tagsTree          = presetTree.getOrCreateChildWithName (VLIds::tags, undoManager);
    busesTree         = presetTree.getOrCreateChildWithName (VLIds::buses, undoManager);
    midiTree          = presetTree.getOrCreateChildWithName (VLIds::midi, undoManager);
    modulatorsTree    = presetTree.getOrCreateChildWithName (VLIds::modulators, undoManager);
    noteSequencesTree = presetTree.getOrCreateChildWithName (VLIds::noteSequences, undoManager);
}

void VLInstrument::loadFromValueTree (VLMPESampler* samplerToUse, juce::ValueTree newPresetTree)
{
    if (presetTree.isValid() && listeningToPresetTree)
    {
        presetTree.removeListener (this);
        listeningToPresetTree = false;
    }

    presetTree = std::move (newPresetTree);
    bindSectionTrees();

    readGlobalProperties (VLIds::globalTuning);
    readGlobalProperties (VLIds::globalPan);
    readGlobalProperties (VLIds::pitchBendRange);
    readGlobalProperties (VLIds::volume);

    // Tags come before everything that resolves tag names to indices.
    loadBusSettings();
    loadTags();
    sampler = samplerToUse;
    createGroups (sampler);
    rebuildControlBindings();
    rebuildMidiBindings();
    loadEffectSettings();

    presetTree.addListener (this);
    listeningToPresetTree = true;
}

void VLInstrument::clear()
{
    bindSectionTrees();
    controlBindings.clear();
    deleteRetiredGroups (false);

    while (! groups.isEmpty())
        retireGroup (std::unique_ptr<VLGroup> (groups.removeAndReturn (groups.size() - 1)));

    if (sampler != nullptr)
        sampler->oscillatorSoundsChanged();

    effectSettings.clear();
    tags.clear();
    busSettings.clear();
    clearMappedKeys();

    velocityBindings.replace (nullptr);

    ccBindings.clear();
    soundsWaitingToLoad.clear();
}

void VLInstrument::readGlobalProperties (const juce::Identifier& property)
{
    if (property == VLIds::globalTuning)
    {
        const auto tuning = juce::jlimit (-36.0f, 36.0f, (float) (double) groupsTree.getProperty (VLIds::globalTuning, 0.0));

        if (differs (tuning, globalTuning))
            globalTuning = tuning;
    }
    else if (property == VLIds::globalPan)
    {
        const auto pan = juce::jlimit (-1.0f, 1.0f, (float) (double) groupsTree.getProperty (VLIds::globalPan, 0.0) / 100.0f);

        if (differs (pan, globalPan))
            globalPan = pan;
    }
    else if (property == VLIds::pitchBendRange)
    {
        const auto range = (int) groupsTree.getProperty (VLIds::pitchBendRange, 2);

        if (range != pitchBendRange)
            pitchBendRange = juce::jlimit (0, 48, range);
    }
    else if (property == VLIds::volume)
    {
        const auto gain = parseLinearGain (groupsTree.getProperty (VLIds::volume, "1").toString());
        masterGain = (float) juce::jlimit (0.0, 16.0, gain);
    }
}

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

std::unique_ptr<VLBinding> VLInstrument::makeBinding (const juce::ValueTree& element, double inputMin, double inputMax)
{
    auto binding = std::make_unique<VLBinding> (this);
    binding->setTree (element);
    binding->setInputRange (inputMin, inputMax);
    return binding;
}

void VLInstrument::rebuildControlBindings()
{
    controlBindings.clear();

    auto firstTab = uiTree.getChildWithName (VLIds::tab);

    if (! firstTab.isValid())
        return;

    for (int position = 0; position < firstTab.getNumChildren(); ++position)
    {
        auto element = firstTab.getChild (position);

        // Elements keep their panel number in "_index"; the instrument itself
        // need not hear about that bookkeeping.
        if (! element.hasProperty (VLIds::_index) || (int) element[VLIds::_index] != position)
            element.setPropertyExcludingListener (this, VLIds::_index, position, nullptr);

        auto list = std::make_shared<BindingList>();

        if (isKnobKind (element))
        {
            const auto minValue = (double) element.getProperty (VLIds::minValue, 0.0);
            const auto maxValue = (double) element.getProperty (VLIds::maxValue, 1.0);

            for (const auto& child : element)
                if (child.hasType (VLIds::binding))
                    list->add (makeBinding (child, minValue, maxValue).release());
        }

        controlBindings[position] = std::move (list);
    }
}

void VLInstrument::rebuildMidiBindings()
{
    // Built aside and swapped in: a player may be reading the current list.
    auto newVelocityBindings = std::make_shared<BindingList>();
    ccBindings.clear();

    for (const auto& element : midiTree)
    {
        if (element.hasType (VLIds::velocity))
        {
            for (const auto& child : element)
                if (child.hasType (VLIds::binding))
                    newVelocityBindings->add (makeBinding (child, 0.0, 1.0).release());
        }
        else if (element.hasType (VLIds::cc))
        {
            const auto number = (float) (double) element.getProperty (VLIds::number, 0);

            if (number < 0.0f || number > 127.0f)
            {
                VLLogger::getInstance()->logDebug ("Invalid CC Number " + juce::String (number) + " in MIDI bindings.");
                continue;
            }

            // A later "cc" element with the same number replaces the earlier one's bindings.
            auto list = std::make_shared<BindingList>();

            for (const auto& child : element)
                if (child.hasType (VLIds::binding))
                    list->add (makeBinding (child, 0.0, 1.0).release());

            ccBindings[(int) number] = std::move (list);
        }
    }

    velocityBindings.replace (std::move (newVelocityBindings));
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

void VLInstrument::clearMappedKeys() noexcept
{
    for (auto& key : mappedKeys)
        key = false;
}

VLInstrument::SharedBindingList VLInstrument::getCCBindings (int controllerNumber, bool create)
{
    if (const auto found = ccBindings.find (controllerNumber); found != ccBindings.end())
        return found->second;

    auto list = std::make_shared<BindingList>();

    if (create)
        ccBindings[controllerNumber] = list;

    return list;
}

VLInstrument::SharedBindingList VLInstrument::getControlBindings (int controlIndex) const
{
    if (const auto found = controlBindings.find (controlIndex); found != controlBindings.end())
        return found->second;

    return std::make_shared<BindingList>();
}

void VLInstrument::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (VLIds::groups))
    {
        readGlobalProperties (property);

        if (tree == groupsTree)
            for (auto* group : groups)
                for (auto* zone : group->samplerSounds)
                    zone->inheritedPropertyChanged (tree, property);
    }
}

void VLInstrument::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (child.hasType (VLIds::group))
    {
        if (parent != groupsTree)
            return;

        // Unlike createGroups, the index here counts every child of the groups section.
        const auto position = groupsTree.indexOf (child);
        groups.insert (position, new VLGroup (processor, sampler, this, child, &groupsTree, position));

        if (sampler != nullptr)
            sampler->groupsChanged();

        return;
    }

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
    }
}

void VLInstrument::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parent.hasType (VLIds::cc))
        rebuildMidiBindings();
    else if (child.hasType (VLIds::group))
    {
        if (parent == groupsTree && juce::isPositiveAndBelow (index, groups.size()))
        {
            deleteRetiredGroups (false);
            retireGroup (std::unique_ptr<VLGroup> (groups.removeAndReturn (index)));

            if (sampler != nullptr)
                sampler->groupsChanged();
        }
    }
    else if (parent.hasType (VLIds::velocity))
        rebuildMidiBindings();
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

void VLInstrument::updateMappedKeys()
{
    clearMappedKeys();

    for (auto* group : groups)
    {
        for (int note = 0; note < 128; ++note)
        {
            for (auto* zone : group->samplerSounds)
                if (zone->appliesToNote (note))
                    mappedKeys[(size_t) note] = true;

            for (auto* sound : group->oscillatorSounds)
                if (sound->appliesToNote (note))
                    mappedKeys[(size_t) note] = true;
        }
    }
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
