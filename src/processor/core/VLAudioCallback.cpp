#include "processor/core/VLAudioProcessor.h"

// The processor's real-time side: preparation and the audio callback.

namespace
{
// Room for the MIDI of a busy block, reserved when playback is prepared.
constexpr int reservedMidiBytes = 16384;

// JUCE copies each event it reads into a juce::MidiMessage, which allocates for messages
// longer than this (long system-exclusive messages); such events are kept from it.
constexpr int longestInlineMessage = 8;

bool containsLongEvents (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        if (metadata.numBytes > longestInlineMessage)
            return true;

    return false;
}
} // namespace

void VLAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const VLHostCallGate::Call call (hostCalls);

    if (! call.open() || sampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    sampler.prepare (sampleRate, maximumBlockSize);
    refreshSampleBuffers();
    masterLimiter.prepareToPlay (sampleRate, maximumBlockSize);
    tempoManager.setSampleRate (sampleRate);
    scopeBuffer.sampleRate = (int) sampleRate;
    preprocessedMidi.ensureSize (reservedMidiBytes);
    keyboardEvents.ensureSize (reservedMidiBytes);
    longEvents.ensureSize (reservedMidiBytes);
    engineEvents.ensureSize (reservedMidiBytes);
    prepared = true;
}

void VLAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const VLHostCallGate::Call call (hostCalls);

    // Before the first preparation the engine has no rate and no buffers to render with.
    if (! call.open() || ! prepared)
    {
        buffer.clear();

        if (! midiOutputEnabled.load (std::memory_order_relaxed))
            midi.clear();

        return;
    }

    const auto numSamples = buffer.getNumSamples();

    tempoManager.updateFromPlayHead (getPlayHead());
    mergeKeyboardEvents (midi, numSamples);
    preprocessMidi (midi);
    sequenceManager.processBlock (midi, numSamples);
    pitchBendModWheelState.processMidiBuffer (midi, numSamples);
    buffer.clear();

    // While a preset loads, the engine's zones and chains are being rebuilt: the block
    // stays silent and the meters keep their last values.
    if (! fileManager.progress.loading)
    {
        sampler.renderNextBlockWithBuses (buffer, withoutLongEvents (midi), numSamples);
        meterAndLimitOutput (buffer);
    }

    if (! midiOutputEnabled.load (std::memory_order_relaxed))
        midi.clear();
}

void VLAudioProcessor::mergeKeyboardEvents (juce::MidiBuffer& midi, int numSamples)
{
    if (! containsLongEvents (midi))
    {
        keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
        return;
    }

    // Long events go round the keyboard state and rejoin the block afterwards.
    keyboardEvents.clear();
    longEvents.clear();

    for (const auto metadata : midi)
        (metadata.numBytes > longestInlineMessage ? longEvents : keyboardEvents)
            .addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    keyboardState.processNextMidiBuffer (keyboardEvents, 0, numSamples, true);
    keyboardEvents.addEvents (longEvents, 0, -1, 0);
    midi.swapWith (keyboardEvents);
}

const juce::MidiBuffer& VLAudioProcessor::withoutLongEvents (const juce::MidiBuffer& midi)
{
    if (! containsLongEvents (midi))
        return midi;

    // The sampler has no use for them; the host still gets them.
    engineEvents.clear();

    for (const auto metadata : midi)
        if (metadata.numBytes <= longestInlineMessage)
            engineEvents.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    return engineEvents;
}

void VLAudioProcessor::preprocessMidi (juce::MidiBuffer& midi)
{
    preprocessedMidi.clear();

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const auto status = metadata.numBytes > 0 ? data[0] & 0xf0 : 0;
        const auto isNote = (status == 0x90 || status == 0x80) && metadata.numBytes >= 3;

        if (isNote)
        {
            const auto note = data[1] & 0x7f;
            const auto velocity = (float) (data[2] & 0x7f) / 127.0f;

            if (status == 0x90 && velocity > 0.0f)
                instrument.handleNoteOnBindings (note, velocity, metadata.samplePosition);
            else
                instrument.handleNoteOffBindings (note, velocity, metadata.samplePosition);

            if (instrument.shouldSwallowNote (note))
                continue;
        }

        preprocessedMidi.addEvent (data, metadata.numBytes, metadata.samplePosition);
    }

    midi.swapWith (preprocessedMidi);
}

void VLAudioProcessor::meterAndLimitOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto mainChannels = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());

    if (mainChannels <= 0)
        return;

    // A view of the main output's channels; the auxiliary outputs follow them.
    juce::AudioBuffer<float> mainOutput (buffer.getArrayOfWritePointers(), mainChannels, buffer.getNumSamples());
    juce::MidiBuffer noMidi;

    updateLevelMeters (mainOutput, true);
    masterLimiter.processBlock (mainOutput, noMidi);
    updateLevelMeters (mainOutput, false);
    scopeBuffer.pushSamples (mainOutput, mainChannels);
}

void VLAudioProcessor::updateLevelMeters (const juce::AudioBuffer<float>& mainOutput, bool countClips) noexcept
{
    scopeBuffer.updateLevels (mainOutput, mainOutput.getNumChannels(), countClips);
}
