#include "engine/players/VLWavePlayer.h"
#include "engine/players/VLWavePlayerMemory.h"
#include "engine/players/VLWavePlayerStreamedBlock.h"

#include "engine/voices/VLGroup.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/samples/VLSamplerSound.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"
#include "engine/host/VLEngineInstrument.h"

#include <bit>

namespace
{
constexpr int sliceLength = VLModulationData::samplesPerSlice;
} // namespace

void VLWavePlayer::render (const Block& block)
{
    const auto numSamples = block.numSamples;
    const auto& modulation = block.modulation;

    if (sound == nullptr || numSamples <= 0)
        return;

    // The note's own reference keeps the zone; the block takes none of its own (two atomic
    // counts per player and block), so nothing below reads the zone once the note has let
    // go of it: a retired zone may then be freed by the release pool.
    auto* zone = source.zone;

    if (zone == nullptr || ! source.playable)
    {
        // Nothing to read (not a zone, no file, or a file that never opened): silence, and free the player.
        stopAtOnce();
        return;
    }

    ensureCapacity (numSamples);
    stopAfterBlock = false;

    auto renderStart = 0;
    auto renderCount = numSamples;

    if (startDelaySamples > 0)
    {
        const auto skip = juce::jmin (numSamples, startDelaySamples);
        startDelaySamples -= skip;
        renderStart = skip;
        renderCount = startDelaySamples == 0 ? numSamples - skip : 0;
    }

    // The revision is read first: a change stored meanwhile moves it again, and the next
    // block works the settings out once more.
    if (const ZoneSettingsKey key { zone->getPlaybackRevision(), source.file->lengthInSamples.load(),
                                    engineMode == memoryMode ? source.file->loadedLength.load() : 0 };
        ! (key == settingsKey))
        updateZoneSettings (*zone, key);

    const auto* routes = noteRoutes.data();
    const auto numRoutes = numNoteRoutes;
    auto written = 0;

    if (renderCount > 0 && ! handleFinished (renderCount))
    {
        computeGroupGains (renderCount, modulation);
        auto out = findDirectOutput (routes, numRoutes, block.output, block.buses, block.startSample + renderStart, renderCount);

        if (out.adds)
        {
            written = engineMode == memoryMode ? renderMemory (out, renderCount, modulation)
                                               : renderStreaming (out, renderCount, modulation);
        }
        else
        {
            // Refers to the shared scratch; two channels fit in the buffer's own pointer space, so this allocates nothing.
            juce::AudioBuffer<float> rendered (scratch->getWork (renderCount), 2, renderCount);
            out = { rendered.getWritePointer (0), rendered.getWritePointer (1) };
            written = engineMode == memoryMode ? renderMemory (out, renderCount, modulation)
                                               : renderStreaming (out, renderCount, modulation);
            finishBlock (rendered, written, modulation);

            // Around the rendered samples the block is silent.
            if (written > 0)
                VLOutputRoutes::addToRoutes (rendered, 0, routes, numRoutes, block.output, block.buses,
                                             block.startSample + renderStart, written);
        }
    }

    if (sound != nullptr && retriggerEnabled && retriggerCountdown > 0)
    {
        retriggerCountdown -= numSamples;

        if (retriggerCountdown <= 0)
        {
            stopAfterBlock = false;
            applyZoneTiming (*zone);
        }
    }

    if (stopAfterBlock && sound != nullptr)
        stopAtOnce();
}

void VLWavePlayer::updateZoneSettings (const VLSamplerSound& zone, const ZoneSettingsKey& key) noexcept
{
    settingsKey = key;
    blockSettings = zone.getReadSettings (key.fileLength);

    // The whole-file buffer holds at most the file's first 100 seconds; the note ends there.
    if (key.loadedLength > 0 && blockSettings.end >= key.loadedLength)
        blockSettings.end = key.loadedLength - 1;

    blockFade = VLLoopCrossfade::of (blockSettings);

    memoryBounds.loopStart = (double) blockSettings.loopStart;
    memoryBounds.loopLength = (double) blockSettings.getLoopLength();
    memoryBounds.loopEnd = blockSettings.loopEnd;
    memoryBounds.end = blockSettings.end;
    memoryBounds.plainLimit = juce::jmin (blockFade.isActive() ? blockFade.fadeStart : std::numeric_limits<juce::int64>::max(),
                                          blockSettings.loopEnabled ? memoryBounds.loopEnd : memoryBounds.end);

    // Most zones play into one or two of their routes; the rest lead nowhere or are silent,
    // and are left out here rather than skipped in every block.
    static_assert (std::tuple_size_v<decltype (noteRoutes)> == VLSamplerSound::numRoutes);
    numNoteRoutes = 0;

    for (auto inUse = zone.getRoutesInUse(); inUse != 0; inUse &= inUse - 1)
    {
        const auto r = std::countr_zero (inUse) + 1;

        if (const VLOutputRoute route { zone.getOutputTarget (r), zone.getOutputVolume (r) }; VLOutputRoutes::isAudible (route))
            noteRoutes[(size_t) numNoteRoutes++] = route;
    }
}

// Inlined into render, as computeGroupGains is: both run for every player and block, and
// as calls their entries and exits were a good part of their cost.
forcedinline VLPlayerOutput VLWavePlayer::findDirectOutput (const VLOutputRoute* routes, int numRoutes,
                                                            juce::AudioBuffer<float>& output, VLBusBuffers buses,
                                                            int startSample, int count) const noexcept
{
    // An empty or unprepared chain leaves the block as it is. The player's own chain, which
    // notes without group effects play through, is always empty: it is not looked at, which
    // would cost its cache line every block.
    if (activeChain != &effectsChain && activeChain != nullptr && activeChain->hasWork()
        && ! (sampler != nullptr && sampler->areVoiceLevelEffectsDisabled()))
        return {};

    const auto gain = groupGains[0];

    if (numGroupGains < 2 || gain == 0.0f)
        return {};

    for (int i = 1; i < numGroupGains; ++i)
        if (groupGains[(size_t) i] != gain)
            return {};

    juce::AudioBuffer<float>* destination = nullptr;
    int firstChannel = 0;
    float volume = 0.0f;

    for (int r = 0; r < numRoutes; ++r)
    {
        int channel = 0;

        // The note's routes all play (see updateZoneSettings): only their destinations are checked.
        if (auto* usable = VLOutputRoutes::findDestinationWithRoom (routes[r].target, output, buses, startSample, count, channel))
        {
            if (destination != nullptr)
                return {};

            destination = usable;
            firstChannel = channel;
            volume = routes[r].volume;
        }
    }

    // A cleared destination holds zeros (JUCE clears the memory with the flag), so the
    // first player into it adds onto silence: the same sums the separate passes' copy
    // gives, without a pass to store, scale and copy the block.
    if (destination == nullptr)
        return {};

    return { destination->getWritePointer (firstChannel, startSample), destination->getWritePointer (firstChannel + 1, startSample),
             true, gain, volume };
}

void VLWavePlayer::finishBlock (juce::AudioBuffer<float>& block, int written, const std::shared_ptr<VLModulationData>& modulation)
{
    const auto count = block.getNumSamples();

    if (written < count)
        block.clear (written, count - written);

    const auto effectsDisabled = sampler != nullptr && sampler->areVoiceLevelEffectsDisabled();

    if (activeChain != nullptr && ! effectsDisabled)
    {
        activeChain->process (block, emptyMidi, modulation);
        emptyMidi.clear();
    }

    applyGroupGain (block);
}

forcedinline void VLWavePlayer::computeGroupGains (int count, const std::shared_ptr<VLModulationData>& modulation)
{
    groupGains[0] = groupGainSmoother.getCurrentValue();
    numGroupGains = 1;

    if (source.zone == nullptr)
        return;

    auto tagVolume = 1.0f;

    if (source.instrument != nullptr)
    {
        const auto& tags = source.zone->getTagIndices();

        for (int i = 0, n = tags.size(); i < n; ++i)
            if (const auto* tag = source.instrument->getTag (tags[i]))
                tagVolume *= tag->volume.load();
    }

    const auto* group = source.group;
    const auto base = group != nullptr ? (double) (group->volume.load() * group->modVolume.load()) : 1.0;

    for (int start = 0, sliceIndex = 0; start < count; start += sliceLength, ++sliceIndex)
    {
        const auto length = juce::jmin (sliceLength, count - start);
        auto volume = base;

        if (group != nullptr)
            if (const auto* slice = VLModulationData::findUsedSlice (modulation, sliceIndex))
                volume = slice->applyTo (base, VLBindingType::amp, VLBindingLevel::group, VLBindingParameter::AMP_VOLUME,
                                         group->index, -1, noteTags.data(), noteTagCount);

        auto target = (float) volume * tagVolume;

        if (! std::isfinite (target))
            target = 0.0f;

        groupGainSmoother.setTargetValue (target);
        groupGains[(size_t) numGroupGains++] = groupGainSmoother.skip (length);
    }
}

void VLWavePlayer::applyGroupGain (juce::AudioBuffer<float>& block) const noexcept
{
    const auto count = block.getNumSamples();

    for (int start = 0, sliceIndex = 0; start < count && sliceIndex + 1 < numGroupGains; start += sliceLength, ++sliceIndex)
    {
        const auto length = juce::jmin (sliceLength, count - start);
        const auto before = groupGains[(size_t) sliceIndex];
        const auto after = groupGains[(size_t) sliceIndex + 1];

        for (int channel = 0; channel < 2; ++channel)
        {
            if (before != after)
                block.applyGainRamp (channel, start, length, before, after);
            else if (after != 1.0f)
                block.applyGain (channel, start, length, after);
        }
    }
}
