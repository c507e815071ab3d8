/*
 * Renders one block of a synthesised note in two passes over slices of sliceLength samples. The
 * first pass fills per-sample gain and frequency arrays and finds the sample where the envelope
 * falls silent. The second refreshes the oscillator at each slice start and writes its samples,
 * scaled by those gains, to a work buffer, stopping at that end. The buffer then goes through the
 * note's effects chain and is added to the sound's output routes.
 */
#include "engine/players/VLOscillatorPlayer.h"

#include "engine/voices/VLMPESampler.h"
#include "engine/oscillators/VLOscillatorSound.h"
#include "engine/players/VLPanLaw.h"
#include "engine/players/VLPlayerPitch.h"
#include "foundation/bindings/VLBindingSettings.h"
#include "engine/host/VLNoteTuning.h"

#include <cmath>

// The distance from the root is scaled by key tracking before it becomes a frequency, so tracking
// 0 holds the root's pitch whatever the key or bend. With root 60, played note 72, offset 0 and
// tracking 1, semitones is 12 and the result is 261.63 * 2 = 523.25 Hz.
float VLOscillatorPlayer::frequencyAt (const VLOscillatorSound& oscillatorSound, double tunedNote, double offset,
                                       int sampleInNote) const noexcept
{
    auto playedNote = tunedNote;

    // A source of -1 means there is no note to glide from.
    if (glideSourceNote != -1)
        playedNote = VLPlayerPitch::glideNote ((double) glideSourceNote, tunedNote, (double) sampleInNote, sampleRate, (double) glideTime);

    const auto root = (double) oscillatorSound.getRootNote();
    auto semitones = (playedNote + offset - root) * (double) oscillatorSound.pitchKeyTrack.load (std::memory_order_relaxed);

    // An absurd tuning or bend must not hand the oscillator an infinite or NaN pitch.
    if (! std::isfinite (semitones))
        semitones = 0.0;

    semitones = juce::jlimit (-VLPlayerPitch::maxSemitones, VLPlayerPitch::maxSemitones, semitones);
    return (float) (440.0 * std::exp2 ((root - 69.0) / 12.0) * std::exp2 (semitones / 12.0));
}

// Moves the envelope on while filling the arrays and returns the first sample not to be played:
// count when the envelope outlasts the block, 0 when it was inactive from the start.
int VLOscillatorPlayer::computeSliceControls (VLOscillatorSound& oscillatorSound, int count,
                                              const std::shared_ptr<VLModulationData>& modulation)
{
    const auto tunedNote = tuningManager != nullptr ? (double) tuningManager->getTunedNoteNumber (note) : (double) note;
    const auto soundPan = VLPanLaw::of (oscillatorSound.pan.load (std::memory_order_relaxed));

    // The sample at which the envelope falls silent; the note renders up to it.
    auto envelopeEnd = ampEnvelope.isActive() ? count : 0;
    // The earliest silent sample wins; later slices pass larger numbers and leave it unchanged.
    const auto endsAt = [&envelopeEnd, this] (int sample)
    {
        if (envelopeEnd > sample && ! ampEnvelope.isActive())
            envelopeEnd = sample;
    };

    for (int start = 0, sliceIndex = 0; start < count; start += sliceLength, ++sliceIndex)
    {
        // The last slice may be short: with slices of 32, a block of 100 would split into 32, 32,
        // 32 and 4.
        const auto length = juce::jmin (sliceLength, count - start);
        const auto* slice = VLModulationData::findUsedSlice (modulation, sliceIndex);

        const auto offset = (double) oscillatorSound.getPitchOffset (slice) + pitchBend;
        const auto frequency = frequencyAt (oscillatorSound, tunedNote, offset, samplesSinceStart + start);
        const auto volume = oscillatorSound.getGain (slice);
        // The three pans multiply side by side, so three centred ones leave about 0.707 cubed, or
        // 0.354, on both channels.
        const auto pan = soundPan * VLPanLaw::of (oscillatorSound.getGroupPan (slice)) * VLPanLaw::of (oscillatorSound.getGlobalPan (slice));

        // This takes the envelope's value for the slice's first sample, which leaves length - 1
        // samples to skip below.
        const auto level = juce::jmin (1.0f, ampEnvelope.getNextValue());
        endsAt (start);

        // The rest of the slice; a release is followed sample by sample to find its end.
        if (ampEnvelope.getState() == VLCurveEnvelope::release)
        {
            // With start 64, an envelope that goes inactive at k = 5 sets the end to 69, so sample
            // 68 is the last one played.
            for (int k = 1; k < length && ampEnvelope.isActive(); ++k)
            {
                ampEnvelope.skipSamples (1);
                endsAt (start + k);
            }
        }
        else if (length > 1)
        {
            ampEnvelope.skipSamples (length - 1);
        }

        auto targetLeft = level * velocityGainLeft * pan.left * volume;
        auto targetRight = level * velocityGainRight * pan.right * volume;

        // A bad gain on one side mutes both for this slice, before it can enter the smoothers.
        if (! std::isfinite (targetLeft) || ! std::isfinite (targetRight))
            targetLeft = targetRight = 0.0f;

        gainSmootherLeft.fill (targetLeft, leftGains.data() + start, length);
        gainSmootherRight.fill (targetRight, rightGains.data() + start, length);
        std::fill (frequencies.begin() + start, frequencies.begin() + start + length, frequency);
    }

    return envelopeEnd;
}

// Copies the sound's current settings again for each slice, so modulation does not pile up from
// one slice to the next. Pass modulated as true only when the oscillator has a modulatable, since
// that pointer is used here without a check.
void VLOscillatorPlayer::updateOscillatorForSlice (VLOscillatorSound& oscillatorSound, int sliceIndex, bool modulated,
                                                   const std::shared_ptr<VLModulationData>& modulation)
{
    if (auto* user = oscillators.getUserWavetable())
    {
        user->setPosition (juce::jlimit (0.0f, 1.0f, oscillatorSound.wavetablePosition.load (std::memory_order_relaxed)));
        user->setFrameInterpolation (oscillatorSound.wavetableFrameInterpolation.load (std::memory_order_relaxed));
    }
    else if (auto* operators = oscillators.getFm())
    {
        operators->applySliceSettings (oscillatorSound.getFmSettings());
    }
    else if (auto* partials = oscillators.getHarmonic())
    {
        partials->applySettings (oscillatorSound.getHarmonicSettings());
    }

    // Modulation starts from the sound's values copied above.
    if (modulated)
        if (const auto* slice = VLModulationData::findUsedSlice (modulation, sliceIndex))
            oscillators.getModulatable()->applyModulation (slice, VLBindingLevel::group, noteGroupIndex, -1,
                                                           noteTags.data(), noteTagCount);
}

void VLOscillatorPlayer::render (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                                 const std::shared_ptr<VLModulationData>& modulation)
{
    if (sound == nullptr || note < 0 || numSamples <= 0)
        return;

    // Holds the sound for the whole block, even when the note ends inside it.
    const juce::SynthesiserSound::Ptr heldSound (sound);
    auto* oscillatorSound = dynamic_cast<VLOscillatorSound*> (heldSound.get());

    if (oscillatorSound == nullptr)
        return;

    // Has to precede computeSliceControls, which writes the gain and frequency arrays by index up
    // to numSamples.
    ensureCapacity (numSamples);
    workBuffer.setSize (2, numSamples, false, false, true);
    // The buffer is reused between blocks. Clearing it leaves silence after a note that ends
    // early, and the effects chain is handed the whole buffer.
    workBuffer.clear();

    const auto envelopeEnd = computeSliceControls (*oscillatorSound, numSamples, modulation);

    auto& oscillator = oscillators.getCurrent();
    auto* operators = oscillators.getFm();
    auto* modulatable = oscillators.getModulatable();
    // Asked once per block, so a note without active modulation skips the slice lookups. The null
    // checks must stay in front of the call that uses both pointers.
    const auto modulated = modulation != nullptr && modulatable != nullptr
                        && modulatable->hasActiveModulation (*modulation, VLBindingLevel::group, noteGroupIndex, -1,
                                                             noteTags.data(), noteTagCount);
    const auto stereo = oscillator.getNumChannels() == 2;
    auto* left = workBuffer.getWritePointer (0);
    auto* right = workBuffer.getWritePointer (1);

    auto rendered = numSamples;
    auto lastFrequency = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (i % sliceLength == 0)
            updateOscillatorForSlice (*oscillatorSound, i / sliceLength, modulated, modulation);

        // Tested after the slice update, so FM operators are judged with their current settings.
        // An end at sample 0 renders nothing, and addToRoutes then returns at once.
        if (i >= envelopeEnd || (operators != nullptr && operators->isSilent()))
        {
            rendered = i;
            endNote();
            break;
        }

        const auto frequency = frequencies[(size_t) i];

        // Frequency is constant within a slice, so the oscillator is told only of changes. Sample
        // 0 always sets it, because lastFrequency starts afresh each block.
        if (i == 0 || frequency != lastFrequency)
        {
            oscillator.setFrequency (frequency, (float) sampleRate);
            lastFrequency = frequency;
        }

        float l, r;

        if (stereo)
            oscillator.getNextStereoSample (l, r);
        else
            l = r = oscillator.getNextSample();

        left[i] = l * leftGains[(size_t) i];
        right[i] = r * rightGains[(size_t) i];
    }

    const auto effectsDisabled = sampler != nullptr && sampler->areVoiceLevelEffectsDisabled();

    if (activeChain != nullptr && ! effectsDisabled)
    {
        activeChain->process (workBuffer, emptyMidi, modulation);
        // Anything the chain left in the MIDI buffer must not reach the next block.
        emptyMidi.clear();
    }

    std::array<VLOutputRoute, VLOscillatorSound::numOutputRoutes> routes;

    // The sound numbers its routes from 1, the array from 0.
    for (int route = 0; route < VLOscillatorSound::numOutputRoutes; ++route)
        routes[(size_t) route] = { oscillatorSound->getOutputTarget (route + 1), oscillatorSound->getOutputVolume (route + 1) };

    // Adds just the samples before the note's end, although the chain processed the full block.
    VLOutputRoutes::addToRoutes (workBuffer, routes.data(), (int) routes.size(), output, buses, startSample, rendered);
    // Glides measure their progress from this count, so it advances by the whole block.
    samplesSinceStart += numSamples;
}
