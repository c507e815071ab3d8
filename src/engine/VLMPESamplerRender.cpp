/*
 * Runs the block-level work around the voices. A block clears the buses, computes the global
 * modulation, lets the base synthesiser handle the MIDI and rendering, then passes the buses
 * through their effects to the outputs and applies the master gain last. Controller values arrive
 * through handleController and reach the modulation when the next block copies them; the voice
 * statistics are refreshed after voices are turned off.
 */
#include "engine/VLMPESampler.h"

#include "engine/VLBusRouting.h"
#include "processor/VLInstrument.h"
#include "processor/VLScopeBuffer.h"

//==============================================================================
void VLMPESampler::prepareBuses (int numSamples)
{
    // Room for the prepared block is kept, so shorter and equal blocks never allocate.
    for (auto* bus : buses)
        bus->buffer.setSize (2, numSamples, false, false, true);
}

void VLMPESampler::renderNextBlockWithBuses (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples)
{
    numSamples = juce::jmin (numSamples, output.getNumSamples());

    if (numSamples <= 0)
        return;

    for (auto* bus : buses)
    {
        // The length has to match exactly, not merely suffice, because processBusEffects takes its
        // sample count from the main bus's buffer.
        if (bus->buffer.getNumSamples() != numSamples)
            bus->buffer.setSize (2, numSamples, false, false, true);

        // Resizing does not wipe the samples, so the last block's audio would otherwise stay in
        // the bus.
        bus->buffer.clear();
    }

    const auto& data = getModulationData();
    data->clear();

    // Copied before the global engine runs so that it works from current values. Anything stored
    // while this block's MIDI is handled below is seen from the next block on.
    copyControllersToModulationEngine();
    globalModulationEngine.process (data, numSamples);

    MPESynthesiserBase::renderNextBlock (output, midi, 0, numSamples);

    processBusEffects (data);
    VLBusRouting::routeBusesToOutputs (buses, instrument.busSettings, output, numSamples);
    instrumentGain.process (output, numSamples, instrument.masterGain.load (std::memory_order_relaxed), data);
}

void VLMPESampler::renderNextSubBlock (juce::AudioBuffer<float>&, int, int)
{
    const juce::ScopedLock sl (voicesLock);
}

void VLMPESampler::processBusEffects (const SharedModulationData& data)
{
    const auto numSamples = buses.getUnchecked (0)->buffer.getNumSamples();

    // With the effects disabled the auxiliary buses are still mixed into the main one; only the
    // chains are skipped, the main bus's included.
    if (disableGlobalEffects.load (std::memory_order_relaxed))
    {
        VLBusRouting::mixAuxBusesIntoMain (buses, instrument.busSettings, numSamples);
        return;
    }

    // Bus 0 is the main bus. The others run their effects before the mix, so each chain shapes its
    // own bus alone; the main chain runs after it and therefore also processes what they
    // contributed.
    for (int i = 1; i < numBuses; ++i)
    {
        auto& bus = *buses.getUnchecked (i);
        bus.effectsChain.process (bus.buffer, emptyMidi, data);
    }

    VLBusRouting::mixAuxBusesIntoMain (buses, instrument.busSettings, numSamples);

    auto& main = *buses.getUnchecked (0);
    main.effectsChain.process (main.buffer, emptyMidi, data);
}

void VLMPESampler::copyControllersToModulationEngine() noexcept
{
    ccValues.copyNormalisedTo (globalModulationEngine.inputs.ccTable);
}

//==============================================================================
void VLMPESampler::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    // Listeners are promised channels 1..16 and controllers 0..127; nothing else is a
    // controller message.
    if (! VLControllerTable::isValidChannel (midiChannel) || ! VLControllerTable::isValidController (controllerNumber))
        return;

    // This is also false when no message manager exists, in which case the message is queued.
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyControllerListeners (midiChannel, controllerNumber, controllerValue);
    else
        controllerMessages.post (midiChannel, controllerNumber, controllerValue);

    // The channel's own value is recorded even when it equals the last value on any
    // channel; only a change of that one triggers anything.
    ccValues.store (midiChannel, controllerNumber, controllerValue);
}

int VLMPESampler::getControllerValue (int channel, int controller) const noexcept
{
    return ccValues.getValue (channel, controller);
}

void VLMPESampler::notifyControllerListeners (int channel, int controller, int value)
{
    listeners.call ([&] (Listener& l) { l.samplerControllerChanged (channel, controller, value); });
}

void VLMPESampler::waitForPendingRefills()
{
    // Nothing streams until the wave players exist.
}

//==============================================================================
void VLMPESampler::turnOffAllVoices (bool allowTailOff)
{
    {
        const juce::ScopedLock sl (voicesLock);
        juce::ignoreUnused (allowTailOff);
    }

    // The base's member of this name is JUCE's note tracker, not our instrument model.
    MPESynthesiserBase::instrument.releaseAllNotes();
    updateVoiceStatistics();
}

void VLMPESampler::updateVoiceStatistics()
{
    // Counted under voicesLock, then written to the record once the lock is free.
    int activeVoices = 0;

    {
        const juce::ScopedLock sl (voicesLock);

        for (auto* voice : voices)
            if (voice->isActive())
                ++activeVoices;
    }

    scopeRecord.activeVoices = activeVoices;
    scopeRecord.activeExtraVoices = 0;
    scopeRecord.continuousVoiceActive = 0;
    scopeRecord.busyWavePlayers = 0;
    scopeRecord.busyOscillatorPlayers = 0;
}
