/*
 * Keeps a list of modulators in step with a section of the value tree and turns their outputs into
 * modulation values for each slice of an audio block. On the message side, rebuild and the tree
 * callbacks lead to rebuildFromSection, which reuses what it can and publishes a new set if the
 * list changed. On the audio side, process reads the published set, gives each active modulator
 * the block's inputs, then alternates between writing its value and stepping it.
 */
#include "effects/modulators/VLModulationEngine.h"

#include "effects/modulators/VLModulatorFactory.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <algorithm>
#include <cmath>

VLModulationEngine::VLModulationEngine (VLModulatorHost* samplerToUse, VLTagResolver* instrumentToUse)
    : sampler (samplerToUse),
      instrument (instrumentToUse),
      modulatorSet (std::make_shared<const VLModulatorSet>())
{
}

VLModulationEngine::~VLModulationEngine()
{
    section.removeListener (this);
}

//==============================================================================
void VLModulationEngine::rebuild (const juce::ValueTree& modulatorsSection, double newSampleRate, int newScope)
{
    // The listener moves only when a different tree is given; a rebuild with the same one just
    // reads it again.
    if (modulatorsSection != section)
    {
        section.removeListener (this);
        section = modulatorsSection;
        section.addListener (this);
    }

    // An unusable rate keeps the previous one; the modulators ignore it too.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
    {
        modulatorSampleRate = newSampleRate;
        sampleRate = static_cast<int> (newSampleRate);
    }

    // The scope must be set before rebuilding, as isInScope filters by it.
    scope = newScope;

    rebuildFromSection();
}

void VLModulationEngine::clear()
{
    section.removeListener (this);
    section = {};
    publish ({});
}

bool VLModulationEngine::isInScope (const juce::ValueTree& child) const
{
    // A child without a scope counts as global. Any other name matches neither engine, so that
    // child is left out.
    const auto scopeName = child.getProperty (VLIds::scope, "global").toString();

    return (scope == globalScope && scopeName == "global")
        || (scope == voiceScope && scopeName == "voice");
}

void VLModulationEngine::rebuildFromSection()
{
    const auto& current = getModulators();
    std::vector<std::shared_ptr<VLModulator>> next;

    for (const auto& child : section)
    {
        if (! isInScope (child) || ! VLModulatorFactory::isKnownType (child.getType()))
            continue;

        // Position counts accepted children only, so one that is out of scope or of unknown type
        // does not shift those after it.
        const auto position = next.size();

        // Matching is by position and type, and a kept modulator goes on running with its new
        // node. If an envelope and an lfo swap places, both are made anew; if the first of two
        // lfos is removed, the first object takes over the second's node.
        if (position < current.size() && current[position]->getTypeName() == child.getType().toString())
        {
            auto& kept = current[position];
            kept->setValueTree (child);
            kept->setSampleRate (modulatorSampleRate);
            next.push_back (kept);
            continue;
        }

        auto made = VLModulatorFactory::create (sampler, instrument, child);
        made->setSampleRate (modulatorSampleRate);
        // The callback is attached after creation. Kept modulators already have theirs from when
        // they were made.
        made->onBindingsChanged = [this] { bindingsChanged(); };
        next.push_back (std::move (made));
    }

    // The pointers are compared, so settings changed inside kept modulators do not cause a new
    // set.
    if (next != current)
        publish (std::move (next));
}

void VLModulationEngine::publish (std::vector<std::shared_ptr<VLModulator>> modulators)
{
    auto set = std::make_shared<VLModulatorSet>();

    // The types are compared once here, so the audio side tests a flag instead of strings. The
    // flags share their index with the modulators and must be filled before the list is moved
    // away.
    for (const auto& m : modulators)
        set->needsMpe.push_back (m->getTypeName() == VLIds::mpeTimbre.toString()
                                 || m->getTypeName() == VLIds::mpePressure.toString());

    set->modulators = std::move (modulators);
    modulatorSet.publish (std::move (set));
    bindingsChanged();
}

void VLModulationEngine::bindingsChanged()
{
    if (onBindingsChanged != nullptr)
        onBindingsChanged();
}

int VLModulationEngine::getNumBindings() const
{
    unsigned int total = 0;

    for (const auto& m : getModulators())
        total += static_cast<unsigned int> (m->getNumBindings());

    return static_cast<int> (total);
}

//==============================================================================
void VLModulationEngine::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Listeners also hear of changes deeper in the tree; bindings added inside a modulator's node
    // must not rebuild the list.
    if (parent == section)
        rebuildFromSection();
}

void VLModulationEngine::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == section)
        rebuildFromSection();
}

void VLModulationEngine::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == section)
        rebuildFromSection();
}

void VLModulationEngine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only a scope change can move a modulator in or out of the list; the modulators read their
    // other attributes themselves.
    if (property == VLIds::scope && tree.getParent() == section)
        rebuildFromSection();
}

//==============================================================================
void VLModulationEngine::process (const std::shared_ptr<VLModulationData>& data, int numSamples)
{
    if (data == nullptr || numSamples <= 0)
        return;

    // Read in place: the set outlives the block's work, and no reference is counted for it.
    modulatorSet.read ([&] (const VLModulatorSet& set) { processModulators (set, *data, numSamples); });
}

void VLModulationEngine::processModulators (const VLModulatorSet& set, VLModulationData& data, int numSamples)
{
    const auto& modulators = set.modulators;

    if (modulators.empty())
        return;

    const auto numModulators = modulators.size();
    // A skipped modulator gets no input, writes nothing and is not stepped, so it holds its state
    // until MPE is enabled.
    const auto isSkipped = [&] (size_t i) { return set.needsMpe[i] != 0 && ! inputs.mpeEnabled; };

    // Inputs are read once, before the first slice, so they stay the same for the whole block.
    for (size_t i = 0; i < numModulators; ++i)
        if (! isSkipped (i))
            modulators[i]->readInputs (inputs);

    const auto numWritableSlices = data.getNumSlices();
    VLModulationValue entry;

    for (int start = 0, slice = 0; start < numSamples; start += VLModulationData::samplesPerSlice, ++slice)
    {
        // The last slice may be short: if slices were 32 samples, a block of 100 would give 32,
        // 32, 32 and 4.
        const auto length = std::min (VLModulationData::samplesPerSlice, numSamples - start);

        for (size_t i = 0; i < numModulators; ++i)
        {
            if (isSkipped (i))
                continue;

            auto& modulator = *modulators[i];

            // Slices beyond the data's room write nothing, but the modulators are still stepped
            // below so that they keep time.
            if (slice < numWritableSlices)
            {
                const auto list = modulator.getBindings();

                if (! list->bindings.isEmpty())
                {
                    // Read before the step, so the slice carries the value the modulator had on
                    // entering it. All its bindings share this one output.
                    const auto output = static_cast<double> (modulator.getCurrentValue());

                    for (const auto* binding : list->bindings)
                    {
                        const auto settings = binding->getSettings();
                        auto& target = entry.target;
                        target.level = settings->level;
                        target.type = settings->type;
                        target.parameter = settings->parameter;
                        target.groupIndex = settings->groupIndex;
                        target.effectIndex = settings->effectIndex;
                        // The count is held to the target's fixed tag array. The entry is reused,
                        // so tags past the count may be left from an earlier binding.
                        target.tagCount = std::clamp (settings->tags.count, 0, VLModulationTarget::maxTags);
                        std::copy_n (settings->tags.indices.begin(), target.tagCount, target.tags);

                        entry.mode = settings->modBehavior;
                        // In modulate mode the output is translated as an offset; otherwise it is
                        // mapped as a value from the binding's input range.
                        entry.value = entry.mode == VLModulationMode::modulate
                                        ? parseNumber (settings->translateOffset (output))
                                        : parseNumber (settings->translateValue (output, settings->inputMin, settings->inputMax));

                        data.addValue (slice, entry);
                    }
                }
            }

            // Skipping length - 1 and then stepping once advances by exactly the slice. The final
            // step is needed because a skip alone may leave the current value stale, as in the
            // LFO.
            modulator.skipSamples (length - 1);
            modulator.getNextValue();
        }
    }
}

void VLModulationEngine::noteStarted()
{
    // The loaded pointer keeps this set alive for the loop, even if another is published
    // meanwhile.
    const auto set = modulatorSet.load();

    for (const auto& m : set->modulators)
        m->noteStarted();
}

void VLModulationEngine::noteReleased()
{
    const auto set = modulatorSet.load();

    for (const auto& m : set->modulators)
        m->noteReleased();
}
