/*
 * Simulates a plucked string as a delay line about one period long whose output is filtered,
 * slightly attenuated and written back in. excite prepares a burst of triangle and noise, and
 * process feeds it into the loop sample by sample. setDamping and excite use the pitch in force
 * when they are called, so setFrequency goes first; setSampleRate needs a setFrequency after it to
 * renew the delay.
 */
#include "engine/oscillators/GayageumPluckString.h"

#include <cmath>

namespace
{
// At a delay of 2 the nearest interpolation tap is w - 1, the latest sample written; a shorter
// delay would read slot w before process fills it.
constexpr float minDelay = 2.0f;
constexpr float maxDelay = (float) GayageumPluckString::bufferSize - 1.0f;
constexpr float delayGlide = 0.001f;
constexpr float feedbackScale = 0.9995f;
constexpr float energySmoothing = 0.001f;
constexpr float silenceThreshold = 0.00001f;
constexpr int silenceCheckInterval = 1024;
// Wraps indices correctly only while bufferSize is a power of two.
constexpr int bufferMask = GayageumPluckString::bufferSize - 1;
} // namespace

GayageumPluckString::GayageumPluckString()
{
    updateLossFilterDelay();
}

void GayageumPluckString::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateLossFilterDelay();
}

void GayageumPluckString::setFrequency (float newFrequency) noexcept
{
    // Both tests are negated so that a NaN is rejected too, and the string keeps its last pitch.
    // Otherwise 441 Hz at 44100 Hz gives 100 samples.
    if (! (newFrequency > 0.0f) || ! ((double) newFrequency < sampleRate * 0.5))
        return;

    frequency = newFrequency;
    targetDelay = juce::jlimit (minDelay, maxDelay, (float) (sampleRate / (double) newFrequency));
    updateLossFilterDelay();
}

void GayageumPluckString::setDamping (float damping) noexcept
{
    if (std::isnan (damping))
        return;

    dampingCoefficient = juce::jlimit (0.05f, 0.95f, 0.95f * damping + 0.05f);

    // Higher notes make more trips round the loop per second, so each trip must lose less. With
    // damping 0.5 the gain is about 0.982 at 165 Hz and 0.991 at 330 Hz.
    const auto exponent = (165.0f / juce::jmax (1.0f, frequency)) * 0.5f;
    loopGain = juce::jlimit (0.93f, 0.99999f, std::pow (0.93f + 0.0699f * damping, exponent));
    updateLossFilterDelay();
}

void GayageumPluckString::setNoiseMix (float mix) noexcept
{
    if (std::isnan (mix))
        return;

    noiseMix = juce::jlimit (0.0f, 1.0f, mix);
}

// The loss filter delays the loop by its phase delay at the string's frequency (about a third
// of a sample). Reading the line that much earlier keeps the string in tune; without it a
// 2 kHz note would sound more than a quarter semitone flat.
void GayageumPluckString::updateLossFilterDelay() noexcept
{
    const auto omega = juce::MathConstants<double>::twoPi * (double) frequency / sampleRate;
    const auto c = (double) dampingCoefficient;

    if (omega > 0.0 && omega < juce::MathConstants<double>::pi)
        lossFilterDelay = (float) (std::atan2 (c * std::sin (omega), 1.0 + c * std::cos (omega)) / omega);
    else
        lossFilterDelay = (float) (c / (1.0 + c));
}

int GayageumPluckString::burstLengthFor (float delayInSamples) noexcept
{
    const auto length = juce::jmin (excitationLength, (int) (delayInSamples * 1.5f));
    return length <= 10 ? 10 : length;
}

// Leaves the buffer alone, so a new pluck adds to what still rings. delay jumps to its target
// here; the glide covers pitch changes within a note.
void GayageumPluckString::excite (float velocity) noexcept
{
    const auto amplitude = juce::jlimit (0.0f, 1.0f, std::isnan (velocity) ? 0.0f : velocity);
    const auto length = burstLengthFor (targetDelay);

    for (int i = 0; i < excitationLength; ++i)
    {
        // process plays all excitationLength entries, so leftovers of a longer burst must be
        // cleared.
        if (i >= length)
        {
            excitation[(size_t) i] = 0.0f;
            continue;
        }

        const auto position = (float) i / (float) length;
        const auto triangle = (position < 0.5f ? 2.0f * position : 2.0f - 2.0f * position) * amplitude;
        const auto r = random.nextInt (32768);
        const auto noise = (2.0f * (float) r / 32767.0f - 1.0f) * amplitude * (1.0f - position) * 2.0f;
        excitation[(size_t) i] = (1.0f - noiseMix) * triangle + noiseMix * noise;
    }

    energy = amplitude;
    delay = targetDelay;
    excitationIndex = 0;
    exciting = true;
    active = true;
}

float GayageumPluckString::process (float input) noexcept
{
    if (! active)
        return 0.0f;

    delay += (targetDelay - delay) * delayGlide;

    float excitationSample = 0.0f;

    if (exciting)
    {
        excitationSample = excitation[(size_t) excitationIndex++];

        if (excitationIndex >= excitationLength)
            exciting = false;
    }

    const auto readDelay = juce::jlimit (minDelay, maxDelay, delay - lossFilterDelay);
    const auto whole = (int) readDelay;
    const auto u = readDelay - (float) whole;
    const auto w = writeIndex;
    const auto p = buffer[(size_t) ((w - whole + 1) & bufferMask)];
    const auto q = buffer[(size_t) ((w - whole) & bufferMask)];
    const auto r = buffer[(size_t) ((w - whole - 1) & bufferMask)];
    const auto s = buffer[(size_t) ((w - whole - 2) & bufferMask)];

    // Cubic Lagrange interpolation: u = 0 returns q exactly, and u = 0.5 weights the four samples
    // -0.0625, 0.5625, 0.5625 and -0.0625.
    const auto y = -u * (u - 1.0f) * (u - 2.0f) / 6.0f * p
                 + (u + 1.0f) * (u - 1.0f) * (u - 2.0f) / 2.0f * q
                 - (u + 1.0f) * u * (u - 2.0f) / 2.0f * r
                 + (u + 1.0f) * u * (u - 1.0f) / 6.0f * s;

    // Weighted average of this tap and the previous one, so highs die away faster than lows.
    const auto out = (dampingCoefficient * lastTap + y) * loopGain / (dampingCoefficient + 1.0f);
    lastTap = y;

    buffer[(size_t) w] = excitationSample + input + out * feedbackScale;
    writeIndex = (w + 1) & bufferMask;

    energy = std::abs (out) * energySmoothing + energy * 0.999f;

    // Once inactive, process returns 0 and ignores its input until the next excite.
    if (writeIndex % silenceCheckInterval == 0 && energy < silenceThreshold)
        active = false;

    return out;
}

void GayageumPluckString::reset() noexcept
{
    buffer.fill (0.0f);
    excitation.fill (0.0f);
    writeIndex = 0;
    lastTap = 0.0f;
    excitationIndex = 0;
    exciting = false;
    active = false;
    energy = 0.0f;
}
