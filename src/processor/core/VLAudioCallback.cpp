#include "processor/core/VLAudioProcessor.h"

// The processor's real-time side: preparation and the audio callback.

namespace
{
// Room for the MIDI of a busy block, reserved when playback is prepared.
constexpr int reservedMidiBytes = 16384;

// The longest message a juce::MidiMessage holds without allocating.
constexpr int longestInlineMessage = 8;
} // namespace

void VLAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (sampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    // The engine's preparation rebuilds what a preset load rebuilds, and reads the preset:
    // on a host's own thread it waits for the message thread to do it.
    runHostCallOnMessageThread ([&] { preparePlayback (sampleRate, maximumBlockSize); });
}

void VLAudioProcessor::preparePlayback (double sampleRate, int maximumBlockSize)
{
    sampler.prepare (sampleRate, maximumBlockSize);
    refreshSampleBuffers();
    masterLimiter.prepareToPlay (sampleRate, maximumBlockSize);
    tempoManager.setSampleRate (sampleRate);
    scopeBuffer.sampleRate = (int) sampleRate;

    for (auto* events : { &blockMidi, &preprocessedMidi, &longEvents })
        events->ensureSize (reservedMidiBytes);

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
    takeHostMidi (midi);
    keyboardState.processBlockMidi (blockMidi, numSamples);
    preprocessMidi();
    sequenceManager.processBlock (blockMidi, numSamples);
    pitchBendModWheelState.processMidiBuffer (blockMidi, numSamples);
    buffer.clear();

    // While a preset loads, the engine's zones and chains are being rebuilt: the block
    // stays silent and the meters keep their last values.
    if (! fileManager.progress.loading)
    {
        sampler.renderNextBlockWithBuses (buffer, blockMidi, numSamples);
        meterAndLimitOutput (buffer);
    }

    midi.clear();

    if (midiOutputEnabled.load (std::memory_order_relaxed))
    {
        midi.addEvents (blockMidi, 0, -1, 0);
        midi.addEvents (longEvents, 0, -1, 0);
    }
}

void VLAudioProcessor::takeHostMidi (const juce::MidiBuffer& midi)
{
    // The block's MIDI is worked on in buffers of our own, whose room was reserved when
    // playback was prepared, whatever buffer the host hands over. JUCE's keyboard state
    // and synthesiser copy each event they read into a juce::MidiMessage, which
    // allocates for messages longer than 8 bytes: such events (long system-exclusive
    // messages) go round them and only rejoin the block for the host.
    blockMidi.clear();
    longEvents.clear();

    for (const auto metadata : midi)
        (metadata.numBytes > longestInlineMessage ? longEvents : blockMidi)
            .addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}

void VLAudioProcessor::preprocessMidi()
{
    preprocessedMidi.clear();

    for (const auto metadata : blockMidi)
    {
        const auto* data = metadata.data;
        const auto status = data[0] & 0xf0;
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

    blockMidi.swapWith (preprocessedMidi);
}

void VLAudioProcessor::meterAndLimitOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto mainChannels = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());

    if (mainChannels <= 0)
        return;

    // A view of the main output's channels; the auxiliary outputs follow them.
    juce::AudioBuffer<float> mainOutput (buffer.getArrayOfWritePointers(), mainChannels, buffer.getNumSamples());
    // Switched off, the limiter leaves the block as it is, so the peaks after it are the
    // peaks before it and one pass meters both. A switch in between shows in one block's
    // meters at most.
    const auto limiting = masterLimiter.isEnabled();

    updateLevelMeters (mainOutput, true);
    masterLimiter.processBlock (mainOutput, noMidiForLimiter);

    if (limiting)
        updateLevelMeters (mainOutput, false);

    scopeBuffer.pushSamples (mainOutput, mainChannels);
}

void VLAudioProcessor::updateLevelMeters (const juce::AudioBuffer<float>& mainOutput, bool countClips) noexcept
{
    scopeBuffer.updateLevels (mainOutput, mainOutput.getNumChannels(), countClips);
}
