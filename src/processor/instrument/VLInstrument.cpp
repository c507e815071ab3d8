/*
 * Ties the instrument to a preset tree: a load detaches the listener, swaps the tree, binds the
 * section handles and builds the engine-side objects from them, then listens again. Clearing
 * empties those objects but keeps tree and listener. Between loads, property changes arrive
 * through the listener and update only what they touch.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

// The instrument's life: construction, binding to a preset tree, loading and clearing.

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

    // Deletes even groups retired a moment ago, so rendering must have ended before the instrument
    // is destroyed.
    deleteRetiredGroups (true);
}

VLFileManager* VLInstrument::getFileManager() const noexcept
{
    return processor != nullptr ? &processor->fileManager : nullptr;
}

void VLInstrument::bindSectionTrees()
{
    // Back to unity gain, so a stored volume has to be read after this call, as loading does.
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
    noteSequences.setSection (noteSequencesTree);
}

void VLInstrument::loadFromValueTree (VLMPESampler* samplerToUse, juce::ValueTree newPresetTree)
{
    if (presetTree.isValid() && listeningToPresetTree)
    {
        // Detached before the swap, so neither the new tree nor the sections created while binding
        // call back into a half-built instrument.
        presetTree.removeListener (this);
        listeningToPresetTree = false;
    }

    presetTree = std::move (newPresetTree);
    // Note writes carry the count they were queued under: one queued at 4 is dropped once this
    // makes it 5.
    loadCount.fetch_add (1, std::memory_order_acq_rel);
    bindSectionTrees();

    readGlobalProperties (VLIds::globalTuning);
    readGlobalProperties (VLIds::globalPan);
    readGlobalProperties (VLIds::pitchBendRange);
    readGlobalProperties (VLIds::volume);

    // Tags come before everything that resolves tag names to indices.
    loadBusSettings();
    loadTags();
    sampler = samplerToUse;
    // Uses the sampler stored just above, which clear() also needs later to report the removed
    // sounds.
    createGroups (sampler);
    rebuildControlBindings();
    rebuildMidiBindings();
    loadEffectSettings();

    presetTree.addListener (this);
    listeningToPresetTree = true;
}

void VLInstrument::clear()
{
    loadCount.fetch_add (1, std::memory_order_acq_rel);
    bindSectionTrees();
    controlBindings.clear();
    deleteRetiredGroups (false);

    // Taken from the end and handed over rather than deleted, because a render already under way
    // may still read a group.
    while (! groups.isEmpty())
        retireGroup (std::unique_ptr<VLGroup> (groups.removeAndReturn (groups.size() - 1)));

    if (sampler != nullptr)
        sampler->oscillatorSoundsChanged();

    effectSettings.clear();
    tags.clear();
    busSettings.clear();
    clearMappedKeys();
    soundsWaitingToLoad.clear();

    // Swaps the published list out whole; a reader that already holds the old one keeps it alive
    // through its shared pointer.
    velocityBindings.replace (nullptr);
    noteMappings.replace (nullptr);
    ccBindings.clear();
}

void VLInstrument::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Panel control values come first and end the handling here when they match.
    if (applyControlValueChange (tree, property))
        return;

    if (tree.hasType (VLIds::groups))
    {
        readGlobalProperties (property);

        // Zones inherit attributes from this section, so each is told, but only for the section
        // now bound.
        if (tree == groupsTree)
            for (auto* group : groups)
                for (auto* zone : group->samplerSounds)
                    zone->inheritedPropertyChanged (tree, property);
    }
    else if (tree.hasType (VLIds::note) && property == VLIds::enabled && tree.getParent() == midiTree)
    {
        // A mapping switched on or off (by a binding, say) keeps its identity.
        readNoteMapping (tree);
    }
}
