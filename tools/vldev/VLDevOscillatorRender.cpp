/*
 * Renders a single oscillator offline, one frame at a time, from the settings held in an
 * oscillator sound. render gets a configured oscillator from makeOscillator and its pitch from
 * getNoteFrequency, then starts the oscillator and an amplitude envelope together. The sound's
 * gain, envelope and oscillator settings are read before the sample loop, which then works only
 * with the oscillator, the envelope and the fixed gain.
 */
#include "VLDevOscillatorRender.h"

#include "effects/modulators/VLCurveEnvelope.h"
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/GayageumPluckOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "engine/oscillators/WhiteNoiseOscillator.h"

#include <cmath>

namespace VLDevOscillatorRender
{
std::unique_ptr<VLOscillator> makeOscillator (const VLOscillatorSound& sound)
{
    const auto& tables = VLWaveformTables::getInstance();

    switch (sound.getWaveform())
    {
        case VLOscillatorWaveform::saw:      return std::make_unique<SteppedWavetableOscillator> (tables.sawBank);
        case VLOscillatorWaveform::square:   return std::make_unique<SteppedWavetableOscillator> (tables.squareBank);
        case VLOscillatorWaveform::triangle: return std::make_unique<SteppedWavetableOscillator> (tables.triangleBank);
        case VLOscillatorWaveform::noise:    return std::make_unique<WhiteNoiseOscillator>();

        case VLOscillatorWaveform::pluck:
        {
            auto pluck = std::make_unique<GayageumPluckOscillator>();
            pluck->setDamping (sound.damping.load());
            // The stored pluck type may lie outside the mix range, so it is clamped: 1.7 becomes
            // 1.0.
            pluck->setNoiseMix (juce::jlimit (0.0f, 1.0f, sound.pluckType.load()));
            return pluck;
        }

        case VLOscillatorWaveform::wavetable:
        {
            auto table = sound.getWavetable();

            // Leaving the switch here leads to the sine at the end of the function, so the caller
            // gets an oscillator even without a usable table.
            if (table == nullptr || ! table->isLoaded())
                break;

            auto user = std::make_unique<UserWavetableOscillator> (std::move (table));
            user->setPosition (sound.wavetablePosition.load());
            user->setFrameInterpolation (sound.wavetableFrameInterpolation.load());
            return user;
        }

        case VLOscillatorWaveform::fm6op:
        {
            auto fm = std::make_unique<FM6OperatorOscillator>();
            fm->applyNoteSettings (sound.getFmSettings());
            return fm;
        }

        case VLOscillatorWaveform::harmonic:
        {
            auto harmonic = std::make_unique<HarmonicOscillator>();
            harmonic->applySettings (sound.getHarmonicSettings());
            return harmonic;
        }

        case VLOscillatorWaveform::harmonicSnapshot:
            return std::make_unique<HarmonicSnapshotOscillator> (sound.getSnapshotData(), sound.loopDuringRelease.load());

        case VLOscillatorWaveform::sine:
        case VLOscillatorWaveform::formant:
        default:
            break;
    }

    return std::make_unique<WavetableOscillator> (tables.sineTable);
}

float getNoteFrequency (const VLOscillatorSound& sound, int note)
{
    const double root = sound.getRootNote();
    const double keyTrack = sound.pitchKeyTrack.load();
    const double offset = sound.getPitchOffset (nullptr);
    // The first power gives the root's own frequency, the second the tracked distance from it.
    // With root 60, offset 0 and note 69, full tracking (1.0) gives 440 Hz and half tracking about
    // 339.3 Hz. With tracking 0 every note plays the root's pitch, and the offset drops out too
    // because it is scaled by the same factor.
    return (float) (440.0 * std::pow (2.0, (root - 69.0) / 12.0) * std::pow (2.0, ((note + offset) - root) * keyTrack / 12.0));
}

juce::AudioBuffer<float> render (const VLOscillatorSound& sound, int note, int numSamples, double sampleRate)
{
    // A negative length gives an empty buffer, and the loop below then does not run.
    juce::AudioBuffer<float> buffer (2, juce::jmax (0, numSamples));
    buffer.clear();

    auto oscillator = makeOscillator (sound);
    // Pitch and sample rate are set before reset and noteOn, so the first sample is already
    // produced at the note's frequency.
    oscillator->setFrequency (getNoteFrequency (sound, note), (float) sampleRate);
    oscillator->reset();
    oscillator->noteOn (1.0f);

    VLCurveEnvelope envelope;
    envelope.setSampleRate (sampleRate);
    envelope.setParameters (sound.getEnvelope());
    envelope.noteOn();

    const float gain = sound.getGain (nullptr);
    const bool stereo = oscillator->getNumChannels() == 2;

    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        float left, right;

        if (stereo)
            oscillator->getNextStereoSample (left, right);
        else
            left = right = oscillator->getNextSample();

        // The envelope advances once per frame and both channels share the value. Asking for it
        // once per channel would run it at double speed.
        const float level = gain * envelope.getNextValue();
        buffer.setSample (0, n, left * level);
        buffer.setSample (1, n, right * level);
    }

    return buffer;
}
} // namespace VLDevOscillatorRender
