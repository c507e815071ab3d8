/*
 * Turns one group node of the preset tree into zones, oscillator sounds and effect settings, and
 * keeps them in step with the node as it is edited. The constructor reads the attributes and
 * builds what the children describe; the tree callbacks later do the same for a single attribute
 * or child. New zones are queued with the instrument for loading, while changes to oscillators and
 * effects are announced to the sampler. Sounds leave through retireSound, one by one on removal or
 * all together in retire().
 */
#include "engine/voices/VLGroup.h"

#include "engine/voices/VLMPESampler.h"
#include "foundation/parsing/VLNumberParser.h"
#include "signal/realtime/VLReleasePool.h"
#include "engine/samples/VLWaveCache.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"

#include <utility>
#include "foundation/parsing/VLValueParsers.h"
#include "engine/host/VLEngineHost.h"
#include "engine/host/VLPresetFiles.h"
#include "engine/host/VLEngineInstrument.h"

namespace
{
void logError (const juce::String& message)
{
    VLLogger::getInstance()->logError (message);
}

/** Cuts a zone or oscillator sound loose from its group. A player may still hold it,
    so the release pool keeps it and frees it later on the message thread, never on
    the audio thread where the player lets go. */
template <typename Sound>
void retireSound (Sound& sound)
{
    sound.retire();
    VLReleasePool::getInstance().retire (&sound);
}
} // namespace

VLGroup::VLGroup (VLEngineHost* ownerToUse, VLMPESampler* samplerToUse, VLEngineInstrument* instrumentToUse,
                  const juce::ValueTree& groupTreeToUse, juce::ValueTree* groupsTreeToUse, int indexToUse)
    : owner (ownerToUse),
      sampler (samplerToUse),
      instrument (instrumentToUse),
      groupsTree (groupsTreeToUse),
      index (indexToUse),
      groupTree (groupTreeToUse)
{
    // Goes through the same function that handles later edits, so a freshly built group and an
    // edited one read an attribute alike.
    for (const auto* name : { &VLIds::volume, &VLIds::modVolume, &VLIds::groupPan, &VLIds::groupTuning, &VLIds::tags })
        readProperty (*name);

    groupTree.addListener (this);
    effectsTree = groupTree.getChildWithName (VLIds::effects);

    // Loading starts once the whole instrument is built, not zone by zone here.
    for (const auto& child : groupTree)
    {
        if (child.hasType (VLIds::sample))
        {
            auto zone = makeSamplerSound (child);
            samplerSounds.add (zone);
            addToWaitingList (zone);
        }
        else if (child.hasType (VLIds::oscillator))
        {
            auto sound = makeOscillatorSound (child);
            oscillatorSounds.add (sound);

            if (sampler != nullptr)
                sampler->registerRoundRobin (sound->getSeqLength(), 1, sound->getSeqMode(), sound->getSeqPosition());
        }
        else if (child.hasType (VLIds::effects))
        {
            addEffectSettings (child);
        }
    }
}

VLGroup::~VLGroup()
{
    // Must come before the lists are cleared, since it walks them to cut each sound loose. It does
    // nothing if the group was retired earlier.
    retire();

    samplerSounds.clear();

    oscillatorSounds.clear();
    effectSettings.clear();
}

void VLGroup::retire()
{
    // Sets the flag and tests its old value in one step, so a destructor that follows an explicit
    // retire() does not hand the same sounds to the pool twice.
    if (std::exchange (retired, true))
        return;

    // An undo may put the node back; the group made for it then follows it, not this one.
    groupTree.removeListener (this);

    // Zones and oscillator sounds held by voices or the sampler outlive the group:
    // they must not reach it, and a player's release must not be the one that frees them.
    for (auto* zone : samplerSounds)
        retireSound (*zone);

    for (auto* sound : oscillatorSounds)
        retireSound (*sound);
}

//==============================================================================
void VLGroup::readProperty (const juce::Identifier& name)
{
    // A missing attribute counts as "1". The parsed gain is held between 0 and 16, so a result of
    // 20 becomes 16.
    const auto gain = [this, &name] { return (float) juce::jlimit (0.0, 16.0, parseLinearGain (groupTree.getProperty (name, "1").toString())); };

    if (name == VLIds::volume)
    {
        volume = gain();
    }
    else if (name == VLIds::modVolume)
    {
        modVolume = gain();
    }
    else if (name == VLIds::groupPan)
    {
        // The attribute is in percent: 50 becomes 0.5, and -250 becomes -2.5, which setGroupPan
        // limits to -1.
        setGroupPan ((float) (parseNumber (groupTree.getProperty (name, 0.0)) / 100.0));
    }
    else if (name == VLIds::groupTuning)
    {
        setGroupTuning ((float) parseNumber (groupTree.getProperty (name, 0.0)));
    }
    else if (name == VLIds::tags)
    {
        // Rebuilt on every read, so the list follows the attribute instead of growing.
        tagIndices.clear();

        // Without an instrument there is nowhere to look names up, and the list stays empty.
        if (instrument == nullptr)
            return;

        juce::StringArray names;
        // A comma inside double quotes does not split a name: a,"b,c" gives two tokens, not three.
        // Spaces next to a comma stay part of the token.
        names.addTokens (groupTree.getProperty (name).toString(), ",", "\"");

        // Once add() refuses an index, the names after it are dropped.
        for (const auto& tagName : names)
            if (! tagIndices.add (instrument->findOrAddTag (tagName)))
                break;
    }
}

void VLGroup::setGroupPan (float value)
{
    if (value != groupPan)
        groupPan = juce::jlimit (-1.0f, 1.0f, value);
}

void VLGroup::setGroupTuning (float value)
{
    // The limit applies to what is stored: with 0 stored, a new value of 48 is kept as 36.
    if (value != groupTuning)
        groupTuning = juce::jlimit (-36.0f, 36.0f, value);
}

VLSamplerSound::Ptr VLGroup::findSamplerSound (const juce::ValueTree& sampleNode) const
{
    // The lock covers the search only. The returned pointer holds a reference of its own, so the
    // zone stays alive after the lock is released, even if it leaves the list.
    const juce::ScopedLock sl (samplerSounds.getLock());

    // Comparing trees asks whether both refer to the same node, not whether their contents match,
    // so two samples with equal attributes are still told apart.
    for (auto* zone : samplerSounds)
        if (zone->getSampleTree() == sampleNode)
            return zone;

    return nullptr;
}

bool VLGroup::usesWaveFile (const VLWaveCacheFile* file) const
{
    const juce::ScopedLock sl (samplerSounds.getLock());

    // Compares addresses, so a null file matches a zone that has no wave file.
    for (auto* zone : samplerSounds)
        if (zone->getWaveFile().get() == file)
            return true;

    return false;
}

//==============================================================================
VLSamplerSound::Ptr VLGroup::makeSamplerSound (const juce::ValueTree& sampleNode)
{
    return new VLSamplerSound (owner, instrument, this, sampleNode, &groupTree,
                               groupsTree != nullptr ? *groupsTree : juce::ValueTree());
}

VLOscillatorSound::Ptr VLGroup::makeOscillatorSound (const juce::ValueTree& oscillatorNode)
{
    return new VLOscillatorSound (owner, instrument, this, oscillatorNode, &groupTree,
                                  groupsTree != nullptr ? *groupsTree : juce::ValueTree());
}

void VLGroup::addEffectSettings (const juce::ValueTree& effectsNode)
{
    if (owner == nullptr)
        return;

    // Settings are appended, so those of a second effects node follow those of the first. Children
    // of other types are passed over.
    for (const auto& effect : effectsNode)
        if (effect.hasType (VLIds::effect))
            effectSettings.add (std::make_shared<VLEffectSetting> (owner->getPresetFiles(), effect));
}

void VLGroup::addToWaitingList (const VLSamplerSound::Ptr& zone)
{
    if (instrument != nullptr)
        instrument->addSoundWaitingToLoad (zone.get());
}

//==============================================================================
void VLGroup::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes made to nodes further down. Only the group's own
    // attributes are handled here.
    if (tree == groupTree && tree.hasType (VLIds::group))
    {
        // The group takes the new value first, so it already holds it when the zones are told.
        readProperty (property);

        for (auto* zone : samplerSounds)
            zone->inheritedPropertyChanged (tree, property);
    }
}

void VLGroup::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Additions deeper in the tree arrive here as well, such as an effect put into an effects
    // node, and are ignored.
    if (parent != groupTree)
        return;

    if (child.hasType (VLIds::sample))
    {
        auto zone = makeSamplerSound (child);
        // The list holds zones only, so the place needed is the one among the sample children:
        // with children sample, oscillator, sample, the last belongs at 1, not 2.
        const auto position = indexOfChildOfType (VLIds::sample, groupTree, child);

        if (position < 0)
        {
            logError ("Unable to find newly added sample!!!!");
            return;
        }

        samplerSounds.insert (position, zone);
        addToWaitingList (zone);

        // Unlike in the constructor, there is no build of the whole instrument to wait for, so
        // loading begins at once. The zone has to be on the waiting list before this call.
        if (owner != nullptr)
            owner->getPresetFiles().beginSampleLoading();
    }
    else if (child.hasType (VLIds::oscillator))
    {
        auto sound = makeOscillatorSound (child);
        const auto position = indexOfChildOfType (VLIds::oscillator, groupTree, child);

        if (position < 0)
        {
            logError ("Unable to find newly added oscillator!!!!");
            return;
        }

        oscillatorSounds.insert (position, sound);

        // Comes after the insert, so the list already holds the new sound when the sampler hears
        // of the change.
        if (sampler != nullptr)
        {
            sampler->registerRoundRobin (sound->getSeqLength(), 1, sound->getSeqMode(), sound->getSeqPosition());
            sampler->oscillatorSoundsChanged();
        }
    }
    else if (child.hasType (VLIds::effects))
    {
        addEffectSettings (child);

        if (sampler != nullptr)
            sampler->groupEffectsChanged (*this);
    }
}

void VLGroup::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != groupTree)
    {
        logError ("valueTreeChildRemoved(): Being notified about someone else's child being removed!");
        return;
    }

    if (child.hasType (VLIds::sample))
        removeSamplerSound (child);
    else if (child.hasType (VLIds::oscillator))
        removeOscillatorSound (child);
    else if (child.hasType (VLIds::effects))
    {
        removeEffectSettings (child);

        if (sampler != nullptr)
            sampler->groupEffectsChanged (*this);
    }
}

void VLGroup::removeSamplerSound (const juce::ValueTree& sampleNode)
{
    // This reference keeps the zone alive to the end of the function, after the sampler and the
    // list have let go of it; the calls below still use its address.
    auto zone = findSamplerSound (sampleNode);

    if (zone == nullptr)
    {
        logError ("valueTreeChildRemoved(): We were just asked to remove a sample that seemingly wasn't in the preset!");
        return;
    }

    // Leaves the file's listeners too; a queued loading task will not attach it any more.
    retireSound (*zone);
    // Kept for the last step, which names the file to the instrument. It is null for a zone
    // without a file, and that step is then skipped.
    const auto file = zone->getWaveFile();

    if (sampler != nullptr)
        sampler->removeSound (zone.get());

    samplerSounds.removeObject (zone.get());

    // A zone that never loaded must not be handed to the sampler later by a loading job.
    if (instrument != nullptr)
        instrument->removeSoundWaitingToLoad (zone.get());

    // The zone may live on in a voice; the cache destroys the file only once nothing holds it.
    if (file != nullptr && instrument != nullptr)
        instrument->releaseWaveCacheFileIfUnused (file.get());
}

void VLGroup::removeOscillatorSound (const juce::ValueTree& oscillatorNode)
{
    // Held through the loop, so the size and the unchecked access by index refer to the same list.
    const juce::ScopedLock sl (oscillatorSounds.getLock());

    // Runs backwards, so removing an entry does not shift one that is still to be checked.
    for (int i = oscillatorSounds.size(); --i >= 0;)
    {
        if (auto* sound = oscillatorSounds.getObjectPointerUnchecked (i); sound->getOscillatorTree() == oscillatorNode)
        {
            // Retired while the list still holds its reference, because the plain pointer used
            // here adds none and the removal could drop the last one.
            retireSound (*sound);
            oscillatorSounds.remove (i);
        }
    }

    if (sampler != nullptr)
        sampler->oscillatorSoundsChanged();
}

void VLGroup::removeEffectSettings (const juce::ValueTree& effectsNode)
{
    // A node taken out of the group keeps its own children, so its effects still name it as their
    // parent and can be told from those of another effects node.
    for (int i = effectSettings.size(); --i >= 0;)
        if (effectSettings.getReference (i)->node.getParent() == effectsNode)
            effectSettings.remove (i);
}
