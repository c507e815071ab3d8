/*
 * Sums up to 64 harmonics, each held as a unit sine/cosine pair turned by a fixed angle per
 * sample. setFrequency works out those angles and the fade near Nyquist, while the setters write a
 * target shape that smoothShape glides toward and computeWeights turns into per-partial weights.
 * getNextSample ties these together: it refreshes the shape while a dirty flag is set, rotates the
 * pairs, scales them by level and weight, and periodically pulls them back to unit length. Until
 * setFrequency has accepted a pitch, the rotations are identities and the tapers 0, so the output
 * is silent.
 */
#include "engine/oscillators/HarmonicOscillator.h"
#include "signal/modulation/VLModulationData.h"

#include <cmath>

namespace
{
constexpr int renormInterval = 1024;
constexpr float shapeTolerance = 0.0001f;
constexpr float normalizationThreshold = 0.000001f;

// Gives the share of the remaining distance a glide covers per sample. At 44100 Hz and 0.008 s
// this is 1 - exp(-1 / 352.8), about 0.00283, so some 63% of a change is done after 353 samples. A
// zero, negative or NaN argument gives 1, which jumps straight to the goal.
float smoothingCoefficientFor (float sampleRate, float timeSeconds)
{
    if (! (sampleRate > 0.0f) || ! (timeSeconds > 0.0f))
        return 1.0f;

    return 1.0f - (float) std::exp (-1.0 / ((double) sampleRate * (double) timeSeconds));
}

bool isWithin (float a, float b) noexcept
{
    return std::abs (a - b) <= shapeTolerance;
}
} // namespace

HarmonicOscillator::HarmonicOscillator()
{
    partialLevels[0] = 1.0f;
    smoothed = target;
    smoothingCoefficient = smoothingCoefficientFor (sampleRate, smoothingTimeSeconds);
    rotationCos.fill (1.0f);
    cosines.fill (1.0f);
}

void HarmonicOscillator::applySettings (const Settings& settings)
{
    setNumPartials (settings.numPartials);
    setTilt (settings.tilt);
    setOddEvenBalance (settings.oddEvenBalance);
    setNormalization (settings.normalization);

    for (int i = 0; i < maxPartials; ++i)
        setPartialLevel (i, settings.partialLevels[(size_t) i]);
}

void HarmonicOscillator::setFrequency (float newFrequency, float newSampleRate)
{
    // The negated comparisons also reject NaN; the previous pitch then stays in force.
    if (! (newFrequency > 0.0f) || ! (newSampleRate > 0.0f))
        return;

    if (! forceFrequencyUpdate && newFrequency == lastFrequency && newSampleRate == sampleRate)
        return;

    forceFrequencyUpdate = false;

    // Must run before sampleRate is overwritten below, or the change would go unnoticed.
    if (newSampleRate != sampleRate)
        smoothingCoefficient = smoothingCoefficientFor (newSampleRate, smoothingTimeSeconds);

    frequency = lastFrequency = newFrequency;
    sampleRate = newSampleRate;

    const auto nyquist = sampleRate * 0.5f;
    const auto taperStart = (1.0f - taperFraction) * nyquist;
    const auto omega = juce::MathConstants<double>::twoPi * (double) frequency / (double) sampleRate;
    const auto sinOmega = (float) std::sin (omega);
    const auto cosOmega = (float) std::cos (omega);

    // sin(kw) and cos(kw) by angle addition: one pair of trigonometric calls per frequency change.
    auto sinK = sinOmega;
    auto cosK = cosOmega;

    for (size_t k = 0; k < (size_t) maxPartials; ++k)
    {
        const auto partialFrequency = (float) (k + 1) * frequency;

        if (partialFrequency <= 0.0f || partialFrequency >= nyquist)
        {
            // The identity rotation freezes the partial's phase and the zero taper mutes it, so it
            // resumes from the same phase if the pitch drops again.
            active[k] = false;
            taper[k] = 0.0f;
            rotationSin[k] = 0.0f;
            rotationCos[k] = 1.0f;
        }
        else
        {
            active[k] = true;
            // At 44100 Hz the fade runs from 20286 Hz to 22050 Hz, so a partial at 21168 Hz gets
            // (22050 - 21168) / 1764 = 0.5.
            taper[k] = partialFrequency <= taperStart
                           ? 1.0f
                           : juce::jlimit (0.0f, 1.0f, (nyquist - partialFrequency) / juce::jmax (nyquist - taperStart, 1.0f));
            rotationSin[k] = sinK;
            rotationCos[k] = cosK;
        }

        const auto nextSin = sinK * cosOmega + cosK * sinOmega;
        const auto nextCos = cosK * cosOmega - sinK * sinOmega;
        sinK = nextSin;
        cosK = nextCos;
    }

    // The weights have the taper multiplied in, so they are stale after a pitch change.
    weightsDirty = true;
}

// Restarts the partials at zero phase and skips any glide in progress. Leaving weightsDirty set
// makes the next sample rebuild the weights from the shape just jumped to.
void HarmonicOscillator::reset()
{
    sines.fill (0.0f);
    cosines.fill (1.0f);
    smoothed = target;
    weightsDirty = true;
    shapeDirty = false;
}

// Stores an already clamped value and reports whether it changed. Partial levels pass through here
// too, so a level change also wakes smoothShape.
bool HarmonicOscillator::setShapeValue (float& value, float newValue)
{
    // A NaN would survive the clamps and silence the whole spectrum; keep the old value.
    if (std::isnan (newValue) || value == newValue)
        return false;

    value = newValue;
    shapeDirty = true;
    return true;
}

void HarmonicOscillator::setNumPartials (float count)
{
    setShapeValue (target.numPartials, juce::jlimit (1.0f, (float) maxPartials, count));
}

void HarmonicOscillator::setTilt (float tilt)
{
    setShapeValue (target.tilt, juce::jlimit (-1.0f, 1.0f, tilt));
}

void HarmonicOscillator::setOddEvenBalance (float balance)
{
    setShapeValue (target.balance, juce::jlimit (0.0f, 1.0f, balance));
}

void HarmonicOscillator::setNormalization (float amount)
{
    setShapeValue (target.normalization, juce::jlimit (0.0f, 1.0f, amount));
}

void HarmonicOscillator::setPartialLevel (int partialIndex, float level)
{
    if (partialIndex >= 0 && partialIndex < maxPartials)
        setShapeValue (partialLevels[(size_t) partialIndex], juce::jlimit (0.0f, 1.0f, level));
}

// Combines parity, tilt, taper and partial count into one factor per partial. Levels are left out
// and multiplied in by getNextSample, so they act without a rebuild.
void HarmonicOscillator::computeWeights()
{
    const auto tilt = smoothed.tilt;
    const auto balance = smoothed.balance;
    const auto count = smoothed.numPartials;
    // Balance 0.5 leaves both factors at 1; 0.75 halves the odd partials and keeps the even ones,
    // and 0 removes the even ones.
    const auto oddFactor = juce::jlimit (0.0f, 1.0f, 1.0f - juce::jmax (0.0f, (balance - 0.5f) * 2.0f));
    const auto evenFactor = juce::jlimit (0.0f, 1.0f, 1.0f - juce::jmax (0.0f, (0.5f - balance) * 2.0f));

    for (size_t k = 0; k < (size_t) maxPartials; ++k)
    {
        const auto partialNumber = (float) (k + 1);
        // Index k is zero-based, so an even k is an odd-numbered partial.
        const auto parityFactor = (k % 2 == 0) ? oddFactor : evenFactor;
        // Tilt 0.5 gives 1/n, so partial 4 gets 0.25; a negative tilt boosts the upper partials
        // instead.
        const auto tiltFactor = std::pow (partialNumber, -2.0f * tilt);
        // A fractional count fades the last partial in: with 8.5, partial 8 is full, partial 9
        // gets 0.5 and partial 10 gets 0.
        const auto countFactor = juce::jlimit (0.0f, 1.0f, count - (partialNumber - 1.0f));
        weights[k] = parityFactor * tiltFactor * taper[k] * countFactor;
    }

    // Remember the shape these weights were built from, so that smoothShape can tell how far it
    // has since moved.
    weightsTilt = tilt;
    weightsBalance = balance;
    weightsNumPartials = count;
    weightsDirty = false;
}

// Moves the shape one sample along its glide. The costly weights are rebuilt only when a value has
// drifted past the tolerance since the last build, or when the pitch or a reset made them stale.
void HarmonicOscillator::smoothShape()
{
    const auto glide = [this] (float& value, float goal) { value += (goal - value) * smoothingCoefficient; };
    glide (smoothed.numPartials, target.numPartials);
    glide (smoothed.tilt, target.tilt);
    glide (smoothed.balance, target.balance);
    glide (smoothed.normalization, target.normalization);

    if (weightsDirty
        || ! isWithin (smoothed.tilt, weightsTilt)
        || ! isWithin (smoothed.balance, weightsBalance)
        || ! isWithin (smoothed.numPartials, weightsNumPartials))
        computeWeights();

    if (isWithin (smoothed.numPartials, target.numPartials)
        && isWithin (smoothed.tilt, target.tilt)
        && isWithin (smoothed.balance, target.balance)
        && isWithin (smoothed.normalization, target.normalization))
    {
        // Within tolerance on all four values, the rest of the glide is dropped and getNextSample
        // stops calling this method.
        smoothed = target;
        shapeDirty = false;

        // Land exactly on the target shape, so that a partial faded out is really gone.
        if (weightsTilt != smoothed.tilt || weightsBalance != smoothed.balance || weightsNumPartials != smoothed.numPartials)
            computeWeights();
    }
}

// Repeated float rotations let the pairs drift from unit length, which would slowly change the
// partials' loudness. Dividing by the length corrects that and keeps the phase; frozen partials do
// not drift.
void HarmonicOscillator::renormalise()
{
    for (size_t k = 0; k < (size_t) maxPartials; ++k)
    {
        if (! active[k])
            continue;

        const auto length = std::sqrt (sines[k] * sines[k] + cosines[k] * cosines[k]);

        if (length > 0.0f)
        {
            sines[k] /= length;
            cosines[k] /= length;
        }
    }
}

float HarmonicOscillator::getNextSample()
{
    if (shapeDirty || weightsDirty)
        smoothShape();

    float sum = 0.0f;
    float summedAmplitude = 0.0f;

    // Plain arrays and no branches, so the compiler can vectorise the 64 rotations.
    for (size_t k = 0; k < (size_t) maxPartials; ++k)
    {
        // Both results need the old pair, so neither may be stored before the other is computed.
        const auto s = sines[k] * rotationCos[k] + cosines[k] * rotationSin[k];
        const auto c = cosines[k] * rotationCos[k] - sines[k] * rotationSin[k];
        sines[k] = s;
        cosines[k] = c;

        const auto amplitude = partialLevels[k] * weights[k];
        sum += s * amplitude;
        summedAmplitude += std::abs (amplitude);
    }

    // With a summed amplitude of 2 and normalisation 0.5, the gain is 0.5 / 2 + 1 - 0.5 = 0.75.
    const auto normalization = smoothed.normalization;

    // Normalisation only ever lowers a spectrum whose summed amplitude exceeds 1.
    if (normalization > normalizationThreshold && summedAmplitude > 0.0f)
        sum *= normalization / juce::jmax (summedAmplitude, 1.0f) + 1.0f - normalization;

    if (++renormCounter >= renormInterval)
    {
        renormCounter = 0;
        renormalise();
    }

    return sum;
}

// Renders and discards, because phases, glide and renormalisation all move sample by sample;
// skipping costs as much as playing.
void HarmonicOscillator::advance (int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        getNextSample();
}

bool HarmonicOscillator::hasActiveModulation (const VLModulationData& data, int, int, int, const int*, int) const
{
    return data.hasData();
}

void HarmonicOscillator::applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                                          const int* tags, int tagCount)
{
    if (slice == nullptr)
        return;

    // The starting values are the targets, not the gliding ones, so a glide in progress does not
    // affect the result.
    const auto modulated = [&] (float current, int parameter)
    {
        return (float) slice->applyTo (current, generalBindingType, level, parameter, groupIndex, targetIndex, tags, tagCount);
    };

    // Each value starts from the current setting (the player has just copied the sound's);
    // the setters clamp and start the glide only where something changed.
    setNumPartials (modulated (target.numPartials, numPartialsParameter));
    setTilt (modulated (target.tilt, tiltParameter));
    setOddEvenBalance (modulated (target.balance, oddEvenBalanceParameter));
    setNormalization (modulated (target.normalization, normalizationParameter));

    for (int i = 0; i < maxPartials; ++i)
        setPartialLevel (i, modulated (partialLevels[(size_t) i], firstPartialLevelParameter + i));
}
