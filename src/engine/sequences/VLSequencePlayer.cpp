/*
 * Plays a compiled sequence as MIDI notes, counting samples to decide when each step falls.
 * setSequence loads the source, rates and clock; processBlock then runs the clock and, when it
 * passes the step length, plays the current step and moves to the next. Edits are picked up at
 * each block and each step by comparing the held record with the source's current one. Sounding
 * notes are tracked as one countdown per note number, which also tells a stop which notes to end.
 */
#include "engine/sequences/VLSequencePlayer.h"

#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/tables/VLRandomSeeds.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int midiChannelOne = 0;

// NaN is tested first because jlimit would let it through, and it would then spoil the step
// length.
float clampRate (float rate) noexcept
{
    if (std::isnan (rate))
        return 1.0f;

    return juce::jlimit (VLCompiledSequence::minRate, VLCompiledSequence::maxRate, rate);
}

void addNoteOn (juce::MidiBuffer& midi, int note, int velocity, int sample)
{
    const juce::uint8 bytes[] = { (juce::uint8) (0x90 | midiChannelOne), (juce::uint8) note, (juce::uint8) velocity };
    midi.addEvent (bytes, 3, sample);
}

void addNoteOff (juce::MidiBuffer& midi, int note, int sample)
{
    const juce::uint8 bytes[] = { (juce::uint8) (0x80 | midiChannelOne), (juce::uint8) note, 0 };
    midi.addEvent (bytes, 3, sample);
}
} // namespace

VLSequencePlayer::VLSequencePlayer (VLTempoManager& tempo)
    : tempoManager (tempo),
      hostSamplesPerBeat (tempo.getSamplesPerBeat())
{
    random.setSeed (VLRandomSeeds::next());
    tempoManager.addListener (this);
}

VLSequencePlayer::~VLSequencePlayer()
{
    clear();
    tempoManager.removeListener (this);
}

void VLSequencePlayer::setSequence (std::shared_ptr<const VLSequenceSource> newSource,
                                    float newPlaybackRate,
                                    int newTranspose,
                                    float newVelocityScale,
                                    int newLoopMode,
                                    int startOffset,
                                    bool shouldFollowGlobalTempo)
{
    // The old source stays alive through whoever handed it to the release pool,
    // so letting go of it here frees nothing.
    source = std::move (newSource);
    sequence = source != nullptr ? source->getCurrent() : nullptr;
    currentStep = 0;
    stepCount = sequence != nullptr ? sequence->length : 0;

    playbackRate.store (clampRate (newPlaybackRate), std::memory_order_relaxed);
    sequenceRate.store (sequence != nullptr ? sequence->rate : 1.0f, std::memory_order_relaxed);
    transpose = newTranspose;
    velocityScale = std::isnan (newVelocityScale) ? 1.0f : juce::jlimit (0.0f, 1.0f, newVelocityScale);
    loopMode = newLoopMode;
    followGlobalTempo.store (shouldFollowGlobalTempo, std::memory_order_relaxed);
    hostSamplesPerBeat.store (tempoManager.getSamplesPerBeat(), std::memory_order_relaxed);
    // Needs both rates, the tempo choice and the beat length stored above, and must come before
    // the clock is set from its result.
    updateSamplesPerStep();

    state.store (playing, std::memory_order_relaxed);
    // A negative offset starts at sample 0 too; counting it would shorten the second step.
    stepClock = (double) getSamplesPerStep() + 1.0 - (double) juce::jmax (0, startOffset);
}

void VLSequencePlayer::stop() noexcept
{
    auto expected = (int) playing;
    // Only a playing sequence moves to stopping, so a stop after the end does not wake the player
    // again. The next processBlock sends the note-offs.
    state.compare_exchange_strong (expected, stopping, std::memory_order_relaxed);
}

void VLSequencePlayer::clear()
{
    source.reset();
    sequence.reset();
    loopMode = VLBindingSeqLoopMode::forward;
    playbackRate.store (1.0f, std::memory_order_relaxed);
    currentStep = 0;
    stepCount = 0;
    transpose = 0;
    velocityScale = 1.0f;
    state.store (stopped, std::memory_order_relaxed);
}

void VLSequencePlayer::tempoChanged (float, float newSamplesPerBeat)
{
    hostSamplesPerBeat.store (newSamplesPerBeat, std::memory_order_relaxed);
    updateSamplesPerStep();
}

void VLSequencePlayer::updateSamplesPerStep() noexcept
{
    const auto base = followGlobalTempo.load (std::memory_order_relaxed)
                          ? hostSamplesPerBeat.load (std::memory_order_relaxed)
                          : tempoManager.getHalfSampleRate();

    // A base of 24000 samples per beat, a playback rate of 1 and a sequence rate of 4 give 6000
    // samples per step. Both rates are kept at or above minRate, so the divisor is never zero.
    samplesPerStep.store (base / (playbackRate.load (std::memory_order_relaxed) * sequenceRate.load (std::memory_order_relaxed)),
                          std::memory_order_relaxed);
}

void VLSequencePlayer::refreshSequence() noexcept
{
    if (source == nullptr)
        return;

    auto latest = source->getCurrent();

    if (latest == sequence)
        return;

    // An edit replaced the record; the replaced one is held by the release pool.
    sequence = std::move (latest);

    if (sequence != nullptr && sequence->rate != sequenceRate.load (std::memory_order_relaxed))
    {
        sequenceRate.store (sequence->rate, std::memory_order_relaxed);
        updateSamplesPerStep();
    }
}

void VLSequencePlayer::processBlock (juce::MidiBuffer& midi, int numSamples)
{
    if (numSamples <= 0)
        return;

    const auto currentState = getState();

    if (currentState == stopped)
    {
        stepClock += numSamples;
        return;
    }

    refreshSequence();

    if (currentState == stopping || sequence == nullptr)
    {
        // The notes end at the first sample of the block, and the state changes only after their
        // note-offs are written.
        endAllNotes (midi, 0);
        stepClock += numSamples;
        state.store (stopped, std::memory_order_relaxed);
        return;
    }

    auto stepLength = (double) getSamplesPerStep();

    for (int i = 0; i < numSamples; ++i)
    {
        if (stepClock > stepLength)
        {
            playStep (midi, i);
            advanceStep();
            // Subtracting one less than the step length accounts for the current sample and keeps
            // the fraction, so rounding does not add up. At 100.5 samples per step, steps fall on
            // samples 0, 100, 201 and 301.
            stepClock -= stepLength - 1.0;

            // The step may have picked up an edited rate.
            stepLength = (double) getSamplesPerStep();
        }
        else
        {
            stepClock += 1.0;
        }
    }
}

void VLSequencePlayer::playStep (juce::MidiBuffer& midi, int sample)
{
    refreshSequence();

    // Runs before the new notes start, so a note ending on this step is switched off before the
    // same note is played again. A length of 3 counts 3, 2, 1 and sends its note-off on the third
    // step after its start.
    for (int n = 0; n < 128; ++n)
    {
        auto& countdown = noteCountdowns[(size_t) n];

        if (countdown == 1)
            addNoteOff (midi, n, sample);

        if (countdown > 0)
            --countdown;
    }

    if (sequence == nullptr)
        return;

    const auto [first, last] = sequence->getNotesAt (currentStep);

    for (const auto* note = first; note != last; ++note)
    {
        // Widened so that an extreme transposition cannot overflow. Notes that leave 0..127 are
        // skipped, not clamped: 120 moved up by 12 is not played.
        const auto transposed = (juce::int64) note->noteNumber + transpose;

        if (transposed < 0 || transposed > 127)
            continue;

        const auto n = (int) transposed;
        auto& countdown = noteCountdowns[(size_t) n];

        // The note is still sounding from an earlier step, or from another note on this one, so it
        // is ended before it starts again.
        if (countdown > 0)
            addNoteOff (midi, n, sample);

        countdown = note->length;

        // A velocity of 0.8 with a scale of 0.5 gives 50.8, which is sent as 51.
        const auto velocity = std::nearbyint (note->velocity * (double) velocityScale * 127.0);
        addNoteOn (midi, n, juce::jlimit (0, 127, (int) velocity), sample);
    }
}

void VLSequencePlayer::advanceStep() noexcept
{
    // Reads the length afresh, because playStep may just have picked up an edited sequence.
    stepCount = sequence != nullptr ? sequence->length : 16;
    const auto length = stepCount;
    auto& s = currentStep;

    if (length < 1)
    {
        s = 0;
        return;
    }

    if (length == 2)
    {
        s = s != 1 ? 1 : 0;
        return;
    }

    switch (loopMode)
    {
        case VLBindingSeqLoopMode::reverse:
            // Playback starts on step 0, so 16 steps run 0, 15, 14 and so on.
            s = s - 1 < 0 ? length - 1 : s - 1;
            break;

        case VLBindingSeqLoopMode::randomNoRepeat:
        {
            // A one-step sequence has nowhere else to go: it stays on step 0.
            if (length == 1)
            {
                s = 0;
                break;
            }

            // Draws from one step fewer and lets the last step stand in for the current one. With
            // 4 steps and step 1 current, draws of 0, 1 and 2 lead to 0, 3 and 2, so the other
            // steps are equally likely.
            const auto r = random.nextInt (length - 1);
            s = r == s ? length - 1 : r;
            break;
        }

        case VLBindingSeqLoopMode::random:
            s = random.nextInt (length);
            break;

        case VLBindingSeqLoopMode::none:
            // Plays once; past the end no note matches. Saturating keeps an
            // endless silent run from overflowing.
            if (s < std::numeric_limits<int>::max())
                ++s;
            break;

        default:
            // Comparing with >= also brings the step back to 0 when an edit made the sequence
            // shorter than the current position.
            s = s + 1 >= length ? 0 : s + 1;
            break;
    }
}

void VLSequencePlayer::endAllNotes (juce::MidiBuffer& midi, int sample)
{
    for (int n = 0; n < 128; ++n)
    {
        if (noteCountdowns[(size_t) n] > 0)
        {
            addNoteOff (midi, n, sample);
            // Zeroed so that a later step or stop does not send a second note-off.
            noteCountdowns[(size_t) n] = 0;
        }
    }
}
