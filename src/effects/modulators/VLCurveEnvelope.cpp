/*
 * Turns note events into a level from 0 to 1 by counting samplesLeft down within a stage and
 * reading a curve table at the matching position. noteOn and noteOff choose the stage,
 * getNextValue computes a level and moves on when the stage ends, and skipSamples moves the count
 * without computing levels. Parameter changes recompute the stage lengths but leave the running
 * stage and its count alone. The members are unsynchronised, so calls on one envelope must not
 * overlap.
 */
#include "effects/modulators/VLCurveEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct CurveTables
{
    // Fast start (concave), straight line, slow start (convex).
    VLCurveEnvelope::CurveTable fast = VLCurveEnvelope::buildCurveTable (1.6f, false);
    VLCurveEnvelope::CurveTable linear = VLCurveEnvelope::buildCurveTable (1.0f, true);
    VLCurveEnvelope::CurveTable slow = VLCurveEnvelope::buildCurveTable (1.6f, true);
};

// Built once and shared by every envelope; never changed afterwards.
const CurveTables& getTables()
{
    static const CurveTables tables;
    return tables;
}

// The upper neighbour is capped at the last point, so index 100 blends with itself and does not
// read past the table.
float interpolate (const VLCurveEnvelope::CurveTable& table, int index, float fraction) noexcept
{
    const auto next = std::min (index + 1, VLCurveEnvelope::CurveTable::numPoints - 1);
    return table.values[(size_t) index] + (table.values[(size_t) next] - table.values[(size_t) index]) * fraction;
}
} // namespace

VLCurveEnvelope::CurveTable VLCurveEnvelope::buildCurveTable (float k, bool rising)
{
    CurveTable table;
    table.k = k;
    table.rising = rising;

    // This is the unscaled value at the last point, where g is 9, so the shape ends at 1. At the
    // first point g is -1 and the two terms cancel to 0. With k = 1 the formula reduces to (g + 1)
    // / 10, a straight line; with k = 1.6 the midpoint is about 0.12.
    const auto e = static_cast<float> (9.0 / static_cast<double> (k) + static_cast<double> (std::pow (k, 9.0f)));

    for (int i = 0; i < CurveTable::numPoints; ++i)
    {
        const auto g = static_cast<float> (i) * 10.0f / 100.0f - 1.0f;
        const auto v = static_cast<float> ((static_cast<double> (g) / k + std::pow (static_cast<double> (k), static_cast<double> (g)))
                                           / static_cast<double> (e));

        // The falling shape is the rising one turned about its centre: the midpoint 0.12 becomes
        // 0.88, and the ends remain 0 and 1.
        if (rising)
            table.values[(size_t) i] = v;
        else
            table.values[(size_t) (CurveTable::numPoints - 1 - i)] = 1.0f - v;
    }

    return table;
}

float VLCurveEnvelope::lookupCurve (float curve, float position) noexcept
{
    if (position >= 1.0f)
        return 1.0f;

    // The negated test also sends NaN to 0, which keeps the index cast below in range.
    if (! (position > 0.0f))
        position = 0.0f;

    const auto& tables = getTables();
    const auto scaled = position * 100.0f;
    const auto index = static_cast<int> (scaled);
    const auto fraction = scaled - static_cast<float> (index);
    const auto straight = interpolate (tables.linear, index, fraction);

    curve = std::clamp (curve, -100.0f, 100.0f);

    // Curve 50 at position 0.5 blends 0.5 and 0.12 equally into about 0.31; curve -50 gives about
    // 0.69.
    if (curve > 0.0f)
        return straight * (1.0f - curve / 100.0f) + interpolate (tables.slow, index, fraction) * curve / 100.0f;

    if (curve < 0.0f)
    {
        const auto w = -curve / 100.0f;
        return straight * (1.0f - w) + interpolate (tables.fast, index, fraction) * w;
    }

    return straight;
}

VLCurveEnvelope::VLCurveEnvelope()
{
    // Builds the shared tables now, so the first lookup does not have to.
    getTables();

    parameters.attack = 0.0105f;
    parameters.decay = 0.035f;
    parameters.sustain = 0.5f;
    parameters.release = 0.3f;
    update();
}

int VLCurveEnvelope::lengthInSamples (float seconds) const noexcept
{
    // 0.0105 seconds at 44100 Hz gives 463.05, cut to 463. Negative and NaN times become 0.
    const auto samples = static_cast<double> (std::max (0.0f, seconds * 1000.0f)) * sampleRate / 1000.0;

    // Absurdly long times are held to the counter's range instead of overflowing it.
    const auto length = samples >= static_cast<double> (std::numeric_limits<int>::max())
                            ? std::numeric_limits<int>::max()
                            : static_cast<int> (samples);

    // At least 1, because getNextValue divides by these lengths.
    return std::max (1, length);
}

void VLCurveEnvelope::update() noexcept
{
    for (auto* time : { &parameters.attack, &parameters.decay, &parameters.release })
        *time = (*time * 1000.0f) / 1000.0f;

    attackLength = lengthInSamples (parameters.attack);
    decayLength = lengthInSamples (parameters.decay);
    releaseLength = lengthInSamples (parameters.release);

    parameters.sustain = std::clamp (parameters.sustain, 0.0f, 1.0f);
    effectiveSustain = parameters.sustain;

    attackCurve = parameters.attackCurve;
    decayCurve = parameters.decayCurve;
    releaseCurve = parameters.releaseCurve;
}

void VLCurveEnvelope::setSampleRate (double newSampleRate)
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    update();
}

void VLCurveEnvelope::setParameters (const VLEnvelopeParameters& newParameters)
{
    parameters = newParameters;
    update();
}

void VLCurveEnvelope::setDecayTime (float milliseconds)
{
    parameters.decay = milliseconds / 1000.0f;
    decayLength = lengthInSamples (parameters.decay);
}

void VLCurveEnvelope::setReleaseTime (float milliseconds)
{
    parameters.release = milliseconds / 1000.0f;
    releaseLength = lengthInSamples (parameters.release);
}

void VLCurveEnvelope::noteOn() noexcept
{
    peak = 1.0f;

    // The times are tested and not the lengths, since a time of 0 still has a length of 1.
    if (parameters.attack > 0.0f)
    {
        state = attack;
        // The level is left alone here, but a full count means position 0, so a restarted note
        // climbs from 0 and not from its current level.
        samplesLeft = attackLength;
    }
    else if (parameters.decay > 0.0f)
    {
        level = 1.0f;
        state = decay;
        samplesLeft = decayLength;
    }
    else
    {
        level = effectiveSustain;
        state = sustain;
        samplesLeft = holdCount;
    }
}

void VLCurveEnvelope::noteOff() noexcept
{
    if (state == idle)
        return;

    if (parameters.release > 0.0f)
    {
        samplesLeft = releaseLength;
        // The release scales down from the last computed level, so a note let go during its attack
        // falls from where it was.
        releaseStartLevel = level;
        state = release;
    }
    else
    {
        forceIdle();
    }
}

void VLCurveEnvelope::forceIdle() noexcept
{
    state = idle;
    level = 0.0f;
    samplesLeft = holdCount;
}

void VLCurveEnvelope::advanceStage() noexcept
{
    switch (state)
    {
        case attack:
            if (parameters.decay > 0.0f)
            {
                state = decay;
                samplesLeft = decayLength;
            }
            else
            {
                state = sustain;
                samplesLeft = holdCount;
            }
            break;

        case decay:
            state = sustain;
            samplesLeft = holdCount;
            break;

        case sustain:
            state = release;
            samplesLeft = releaseLength;
            break;

        case release:
            forceIdle();
            break;

        case idle:
            break;
    }
}

float VLCurveEnvelope::getNextValue() noexcept
{
    const auto r = samplesLeft;

    switch (state)
    {
        case idle:
            return 0.0f;

        case attack:
        {
            const auto n = attackLength;
            // The count exceeds the length when the attack was shortened while running; the level
            // then goes straight to full. Otherwise a length of 4 gives positions 0, 0.25, 0.5,
            // 0.75 and 1 over five calls, and the fifth also starts the next stage.
            level = r > n ? 1.0f : lookupCurve (attackCurve, static_cast<float> (n - r) / static_cast<float> (n)) * peak;

            if (level >= 1.0f || r == 0)
            {
                level = 1.0f;
                advanceStage();
            }
            break;
        }

        case decay:
        {
            // The position runs from 1 down to 0, so at curve 100 the level drops steeply first
            // and then flattens. Halfway to a sustain of 0.5 it is about 0.12 * 0.5 + 0.5 = 0.56.
            level = lookupCurve (decayCurve, static_cast<float> (r) / static_cast<float> (decayLength))
                        * (peak - effectiveSustain) + effectiveSustain;

            if (effectiveSustain >= level || r == 0)
            {
                level = effectiveSustain;
                advanceStage();
            }
            break;
        }

        case sustain:
            level = effectiveSustain;
            break;

        case release:
        {
            level = lookupCurve (releaseCurve, static_cast<float> (r) / static_cast<float> (releaseLength)) * releaseStartLevel;

            // The floor ends the release before its count runs out, once the rest of the tail is
            // negligible.
            if (level <= releaseFloor || r == 0)
            {
                level = 0.0f;
                advanceStage();
            }
            break;
        }
    }

    // Stops at 0 so a long sustain cannot run the counter below its range.
    if (samplesLeft > 0)
        --samplesLeft;

    level = std::min (level, 1.0f);
    return level;
}

// Apart from a release that runs out and sets 0, the stored level stays at its last computed value
// until getNextValue is called.
void VLCurveEnvelope::skipSamples (int numSamples) noexcept
{
    while (numSamples > 0)
    {
        if (state == attack || state == decay || state == release)
        {
            if (samplesLeft > 0)
            {
                const auto m = std::min (samplesLeft, numSamples);
                samplesLeft -= m;
                numSamples -= m;

                if (numSamples == 0)
                    return;
            }

            // Crossing into the next stage uses one sample, as the call with count 0 does in
            // getNextValue. With 3 samples left in the attack, skipping 5 spends 3, then 1 on the
            // change, then 1 more in the decay, leaving decayLength - 2.
            advanceStage();

            if (samplesLeft > 0)
                --samplesLeft;

            --numSamples;
            continue;
        }

        if (state == sustain)
            samplesLeft = std::max (0, samplesLeft - numSamples);

        return;
    }
}
