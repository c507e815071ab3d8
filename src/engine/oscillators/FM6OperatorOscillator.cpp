/*
 * Renders a voice of six sine operators that phase-modulate one another and sums the audible ones.
 * Settings pass through clamping setters; those that affect pitch merely mark the phase increments
 * stale, so setFrequency has to follow applyNoteSettings, applySliceSettings or applyModulation.
 * noteOn reads the stored envelope and velocity settings, which must be in place by then. Each
 * getNextSample call steps all envelopes and phases, and the outputs it stores drive the feedback
 * of the next call.
 */
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "signal/modulation/VLModulationData.h"

#include <cmath>

namespace
{
// Must stay a power of two: lookupSine wraps its index with sineTableSize - 1 as a bit mask.
constexpr int sineTableSize = 1024;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float twoPiFloat = juce::MathConstants<float>::twoPi;
constexpr float modulationIndexScale = 12.566371f; // 4 pi: a modulator at full level swings its target two cycles
constexpr double defaultSampleRate = 44100.0;

// Gain offsets for velocities 0..127, indexed by velocity / 2.
constexpr std::array<int, 64> velocityTable {
    0, 70, 86, 97, 106, 114, 121, 126, 132, 138, 142, 148, 152, 156, 160, 163,
    166, 170, 173, 174, 178, 181, 184, 186, 189, 190, 194, 196, 198, 200, 202, 205,
    206, 209, 211, 214, 216, 218, 220, 222, 224, 225, 227, 229, 230, 232, 233, 235,
    237, 238, 240, 241, 242, 243, 244, 246, 246, 248, 249, 250, 251, 252, 253, 254
};

// Built once, on first use, by whichever thread gets there first (a thread-safe local static).
const std::array<float, sineTableSize>& sineTable()
{
    static const auto table = []
    {
        std::array<float, sineTableSize> t {};

        for (int i = 0; i < sineTableSize; ++i)
            t[(size_t) i] = (float) std::sin (twoPi * i / sineTableSize);

        return t;
    }();

    return table;
}

// Setters run input through this before clamping, because a NaN fails both comparisons in
// juce::jlimit and would come out unchanged. Infinities become 0 as well, so an infinite feedback
// means none instead of 1.
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

// The envelope that stands in for a negative release: full level until the amplitude envelope ends the note.
const VLEnvelopeParameters heldEnvelope { 0.0f, 0.0f, 1.0f, 100.0f, -100.0f, 100.0f, 100.0f };
} // namespace

FM6OperatorOscillator::FM6OperatorOscillator()
{
    // Builds the shared table now, so the first rendered sample doesn't wait for 1024 calls to
    // std::sin.
    sineTable();
    velocityGains.fill (1.0f);

    for (int i = 0; i < numOperators; ++i)
        operators[(size_t) i].ratio = (float) (i + 1);
}

//==============================================================================
void FM6OperatorOscillator::applyNoteSettings (const Settings& settings)
{
    // The rest is set once per note: noteOn picks up envelopes, rates, levels and velocity
    // sensitivity, and the next setFrequency picks up detune.
    applySliceSettings (settings);

    for (int i = 0; i < numOperators; ++i)
    {
        const auto& op = settings.operators[(size_t) i];
        setOperatorEnvelope (i, op.envelope);
        setOperatorDx7Envelope (i, op.dx7Envelope);
        setOperatorVelocitySensitivity (i, op.velocitySensitivity);
        setOperatorDetune (i, op.detune);

        for (int stage = 0; stage < DX7Envelope::numStages; ++stage)
        {
            setOperatorEgRate (i, stage, op.egRates[(size_t) stage]);
            setOperatorEgLevel (i, stage, op.egLevels[(size_t) stage]);
        }
    }
}

void FM6OperatorOscillator::applySliceSettings (const Settings& settings)
{
    setAlgorithm (settings.algorithm);

    for (int i = 0; i < numOperators; ++i)
    {
        const auto& op = settings.operators[(size_t) i];
        setOperatorRatio (i, op.ratio);
        setOperatorLevel (i, op.level);
        setOperatorFeedback (i, op.feedback);
        setOperatorFixed (i, op.fixed);
        setOperatorFixedFrequency (i, op.fixedFrequency);
    }
}

void FM6OperatorOscillator::setAlgorithm (int newAlgorithm)
{
    algorithm = juce::jlimit (1, FM6OperatorAlgorithms::numAlgorithms, newAlgorithm);
}

void FM6OperatorOscillator::setOperatorRatio (int op, float ratio)
{
    if (! isOperatorIndex (op))
        return;

    // Negative or non-finite ratios would run the phase away; 0 holds the operator still.
    ratio = juce::jmax (0.0f, finiteOrZero (ratio));
    auto& target = operators[(size_t) op].ratio;

    // Slices send the same ratio repeatedly, so only a real change marks the increments stale and
    // costs a recomputation in setFrequency.
    if (target != ratio)
    {
        target = ratio;
        dirty = true;
    }
}

// Level has a floor of 0 but no ceiling. getNextSample reads it directly, as it does feedback, so
// neither needs the dirty flag.
void FM6OperatorOscillator::setOperatorLevel (int op, float level)
{
    if (isOperatorIndex (op))
        operators[(size_t) op].level = juce::jmax (0.0f, finiteOrZero (level));
}

void FM6OperatorOscillator::setOperatorFeedback (int op, float feedback)
{
    if (isOperatorIndex (op))
        operators[(size_t) op].feedback = juce::jlimit (0.0f, 1.0f, finiteOrZero (feedback));
}

void FM6OperatorOscillator::setOperatorFixed (int op, bool fixed)
{
    if (isOperatorIndex (op) && operators[(size_t) op].fixed != fixed)
    {
        operators[(size_t) op].fixed = fixed;
        dirty = true;
    }
}

void FM6OperatorOscillator::setOperatorFixedFrequency (int op, float fixedFrequency)
{
    if (! isOperatorIndex (op))
        return;

    fixedFrequency = juce::jmax (0.0f, finiteOrZero (fixedFrequency));
    auto& target = operators[(size_t) op].fixedFrequency;

    if (target != fixedFrequency)
    {
        target = fixedFrequency;
        dirty = true;
    }
}

void FM6OperatorOscillator::setOperatorEnvelope (int op, const VLEnvelopeParameters& envelope)
{
    if (isOperatorIndex (op))
        operators[(size_t) op].envelope = envelope;
}

void FM6OperatorOscillator::setOperatorDx7Envelope (int op, bool useDx7Envelope)
{
    if (isOperatorIndex (op))
        operators[(size_t) op].dx7Envelope = useDx7Envelope;
}

void FM6OperatorOscillator::setOperatorVelocitySensitivity (int op, int sensitivity)
{
    if (isOperatorIndex (op))
        operators[(size_t) op].velocitySensitivity = juce::jlimit (0, 7, sensitivity);
}

void FM6OperatorOscillator::setOperatorDetune (int op, int detune)
{
    if (! isOperatorIndex (op))
        return;

    detune = juce::jlimit (-7, 7, detune);

    if (operators[(size_t) op].detune != detune)
    {
        operators[(size_t) op].detune = detune;
        dirty = true;
    }
}

void FM6OperatorOscillator::setOperatorEgRate (int op, int stage, int rate)
{
    if (isOperatorIndex (op) && stage >= 0 && stage < DX7Envelope::numStages)
        operators[(size_t) op].egRates[(size_t) stage] = juce::jlimit (0, 99, rate);
}

void FM6OperatorOscillator::setOperatorEgLevel (int op, int stage, int level)
{
    if (isOperatorIndex (op) && stage >= 0 && stage < DX7Envelope::numStages)
        operators[(size_t) op].egLevels[(size_t) stage] = juce::jlimit (0, 99, level);
}

//==============================================================================
void FM6OperatorOscillator::setFrequency (float newFrequency, float newSampleRate)
{
    newFrequency = juce::jmax (0.0f, finiteOrZero (newFrequency));
    // A zero, negative or non-finite rate leaves the last good one in force, so
    // updatePhaseIncrements never divides by it.
    const auto rate = newSampleRate > 0.0f && std::isfinite (newSampleRate) ? (double) newSampleRate : sampleRate;

    if (! dirty && newFrequency == lastFrequency && rate == sampleRate)
        return;

    dirty = false;
    frequency = lastFrequency = newFrequency;
    sampleRate = rate;
    updatePhaseIncrements();
}

// Turns each operator's pitch into radians per sample. At 44100 Hz, a 440 Hz note with ratio 2
// gives 2 pi * 880 / 44100, about 0.1254.
void FM6OperatorOscillator::updatePhaseIncrements()
{
    for (size_t i = 0; i < (size_t) numOperators; ++i)
    {
        const auto& op = operators[i];
        const auto base = op.fixed ? (double) op.fixedFrequency : (double) frequency;
        auto operatorFrequency = op.fixed ? base : (double) op.ratio * base;

        if (op.detune != 0)
        {
            // Detune widens with pitch on a log scale, less so the higher the base.
            const auto octaves = std::log2 (juce::jmax (1.0, base));
            // For a base of 440 Hz, octaves is 8.78 and detune 7 gives a k of about 0.00065, so
            // the result is 441.73 Hz, some 7 cents up. The ratio is applied afterwards and
            // doesn't alter that interval.
            const auto k = std::exp (-0.396 * octaves) * 0.0209 / 7.0 * op.detune;
            const auto detuned = std::exp2 ((1.0 + k) * octaves);
            operatorFrequency = op.fixed ? detuned : detuned * (double) op.ratio;
        }

        phaseIncrements[i] = (double) (float) (twoPi * operatorFrequency / sampleRate);
    }
}

// Maps velocity to gain in steps of 1/16 octave. Sensitivity 7 at velocity 1 reads entry 63, so
// the offset is 15 and the gain 2^(224 / 256), about 1.83. At velocity 0 the offset is -239, which
// rounds to -3344 and a gain of about 0.0001.
float FM6OperatorOscillator::velocityGainFor (int sensitivity, float noteVelocity) noexcept
{
    if (sensitivity == 0)
        return 1.0f;

    const auto scaled = std::nearbyint ((double) finiteOrZero (noteVelocity) * 127.0); // ties to even
    const auto index = (int) juce::jlimit (0.0, 127.0, scaled) / 2;
    const auto offset = velocityTable[(size_t) index] - 239;
    // The mask rounds towards minus infinity, and adding 14 first softens that: at sensitivity 1
    // an offset of -7 gives 0, a gain of exactly 1.
    const auto quantised = (2 * sensitivity * offset + 14) & ~15; // down to a multiple of 16
    return (float) std::exp2 ((double) quantised / 256.0);
}

// Starts the envelope type each operator has selected and leaves the other untouched, so
// dx7Envelope must keep its value until the note ends: getNextSample and noteOff follow the same
// flag. Phases are not cleared; without a reset the sines carry on from where they were.
void FM6OperatorOscillator::noteOn (float newVelocity)
{
    velocity = finiteOrZero (newVelocity);
    const auto rate = sampleRate > 0.0 ? sampleRate : defaultSampleRate;

    for (size_t i = 0; i < (size_t) numOperators; ++i)
    {
        const auto& op = operators[i];
        velocityGains[i] = velocityGainFor (op.velocitySensitivity, velocity);

        if (op.dx7Envelope)
        {
            dx7Envelopes[i].start (op.egRates, op.egLevels, rate);
        }
        else
        {
            auto& envelope = adsrEnvelopes[i];
            envelope.setSampleRate (rate);
            envelope.setParameters (op.envelope.release < 0.0f ? heldEnvelope : op.envelope);
            envelope.noteOn();
        }
    }
}

// Skips ADSR operators with a negative release; they play on until reset forces them idle, and
// keep isSilent false until then.
void FM6OperatorOscillator::noteOff()
{
    for (size_t i = 0; i < (size_t) numOperators; ++i)
    {
        if (operators[i].dx7Envelope)
            dx7Envelopes[i].release();
        else if (operators[i].envelope.release >= 0.0f)
            adsrEnvelopes[i].noteOff();
    }
}

// Clears phases and feedback history along with the envelopes, so the next note begins at phase 0.
// Settings, velocity gains and phase increments are kept.
void FM6OperatorOscillator::reset()
{
    phases.fill (0.0);
    lastOutputs.fill (0.0f);
    previousOutputs.fill (0.0f);

    for (auto& envelope : adsrEnvelopes)
        envelope.forceIdle();

    for (auto& envelope : dx7Envelopes)
        envelope.reset();
}

// Looks at the envelope alone: an operator with level 0, or one that is only a modulator, still
// counts. A four-stage envelope whose fourth level is not 0 counts even after its last stage,
// because it ends on a steady tone.
bool FM6OperatorOscillator::isOperatorSounding (int op) const noexcept
{
    if (operators[(size_t) op].dx7Envelope)
    {
        const auto& envelope = dx7Envelopes[(size_t) op];
        return envelope.getStage() != DX7Envelope::finished || envelope.getLevel (3) != 0;
    }

    return adsrEnvelopes[(size_t) op].isActive();
}

bool FM6OperatorOscillator::isSilent() const noexcept
{
    for (int i = 0; i < numOperators; ++i)
        if (isOperatorSounding (i))
            return false;

    return true;
}

//==============================================================================
float FM6OperatorOscillator::lookupSine (double phase) noexcept
{
    if (! std::isfinite (phase))
        return 0.0f;

    auto wrapped = std::fmod ((float) phase, twoPiFloat);

    // std::fmod keeps the sign of its input, and modulation can push the phase below 0.
    if (wrapped < 0.0f)
        wrapped += twoPiFloat;

    // A quarter cycle gives position 256, where the table holds 1. A tiny negative phase can round
    // up to a full cycle and give index 1024, which the mask folds to entry 0, just as it does the
    // neighbour of entry 1023.
    const auto position = wrapped / twoPiFloat * (float) sineTableSize;
    const auto index = (int) position;
    const auto fraction = position - (float) index;
    const auto& table = sineTable();
    return (1.0f - fraction) * table[(size_t) (index & (sineTableSize - 1))]
         + fraction * table[(size_t) ((index + 1) & (sineTableSize - 1))];
}

float FM6OperatorOscillator::getNextSample()
{
    const auto& route = FM6OperatorAlgorithms::get (algorithm);
    std::array<float, numOperators> outputs {};
    float mix = 0.0f;

    // Modulators always carry higher numbers than their targets, so counting down evaluates
    // every operator once, after everything that modulates it.
    for (int i = numOperators - 1; i >= 0; --i)
    {
        const auto index = (size_t) i;
        const auto& op = operators[index];
        const auto envelopeValue = op.dx7Envelope ? dx7Envelopes[index].getNextValue()
                                                  : adsrEnvelopes[index].getNextValue();

        float modulation = 0.0f;

        for (int j = i + 1; j < numOperators; ++j)
            if ((route.modulators[index] >> j) & 1)
                modulation += outputs[(size_t) j];

        // A modulator sum of 0.25 shifts the phase by pi, half a cycle.
        double phaseOffset = (double) (modulation * modulationIndexScale);

        // Averaging two outputs cancels a sample-to-sample alternation such as 1, -1. With both at
        // 0.5 and feedback 1 the shift is pi.
        if (i == route.feedbackOperator)
            phaseOffset += (double) ((lastOutputs[index] + previousOutputs[index]) * 0.5f * op.feedback * twoPiFloat);

        const auto y = lookupSine (phases[index] + phaseOffset) * op.level * envelopeValue * velocityGains[index];

        // Advances after the lookup, so the first sample following a reset reads phase 0. Ratios
        // and frequencies are floored at 0, so increments are never negative and only the upper
        // end needs wrapping.
        phases[index] += phaseIncrements[index];

        if (phases[index] >= twoPi)
        {
            phases[index] -= twoPi;

            if (phases[index] >= twoPi) // increments above one cycle a sample (very high fixed frequencies)
                phases[index] = std::fmod (phases[index], twoPi);
        }

        // Every operator remembers its outputs, so an algorithm change hands the new
        // feedback operator a current history instead of a stale one.
        previousOutputs[index] = lastOutputs[index];
        // Has to come after the copy above, or both history slots would hold y.
        lastOutputs[index] = y;
        outputs[index] = y;

        if ((route.carriers >> i) & 1)
            mix += y;
    }

    return mix * outputGain;
}

// Skipped samples are rendered in full, because the feedback history depends on every output
// before it.
void FM6OperatorOscillator::advance (int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        getNextSample();
}

//==============================================================================
bool FM6OperatorOscillator::hasActiveModulation (const VLModulationData& data, int level, int groupIndex, int targetIndex,
                                                 const int* tags, int tagCount) const
{
    for (int parameter = algorithmParameter; parameter <= allFeedbackParameter; ++parameter)
        if (data.hasTarget (generalBindingType, level, parameter, groupIndex, targetIndex, tags, tagCount))
            return true;

    return false;
}

// Applies the slice's entries to copies of the current settings, then stores the results over the
// operators' own values. applySliceSettings has to restore the unmodulated ones before the next
// call, or that call would start from values already modulated.
void FM6OperatorOscillator::applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                                             const int* tags, int tagCount)
{
    if (slice == nullptr)
        return;

    auto modulatedAlgorithm = (double) algorithm;
    // Running values stay unclamped, so entries for one parameter build on each other in slice
    // order and the limits apply once, at the end.
    std::array<double, numOperators> levels, ratios, feedbacks;

    for (size_t i = 0; i < (size_t) numOperators; ++i)
    {
        levels[i] = operators[i].level;
        ratios[i] = operators[i].ratio;
        feedbacks[i] = operators[i].feedback;
    }

    for (const auto& value : *slice)
    {
        const auto parameter = value.target.parameter;

        if (parameter < algorithmParameter || parameter > allFeedbackParameter
            || ! value.target.matches (generalBindingType, level, parameter, groupIndex, targetIndex, tags, tagCount))
            continue;

        // These two ids must be dealt with before the range tests, where 140 would index levels at
        // -1 and 159 would index feedbacks at 6.
        if (parameter == algorithmParameter)
        {
            modulatedAlgorithm = value.applyTo (modulatedAlgorithm);
        }
        else if (parameter == allFeedbackParameter)
        {
            // The shared feedback follows operator 1's and, when it moves, takes all six along.
            const auto shared = value.applyTo (feedbacks[0]);

            // If the value doesn't move, each operator keeps its own feedback. Otherwise earlier
            // per-operator changes are overwritten, while later ones build on the shared value.
            if (shared != feedbacks[0])
                feedbacks.fill (shared);
        }
        else if (parameter < firstRatioParameter)
        {
            auto& running = levels[(size_t) (parameter - firstLevelParameter)];
            running = value.applyTo (running);
        }
        else if (parameter < firstFeedbackParameter)
        {
            auto& running = ratios[(size_t) (parameter - firstRatioParameter)];
            running = value.applyTo (running);
        }
        else
        {
            auto& running = feedbacks[(size_t) (parameter - firstFeedbackParameter)];
            running = value.applyTo (running);
        }
    }

    // Ties round to even, so 4.5 gives 4. Clamping precedes the cast because an int can't hold
    // every double; a non-finite result keeps the current algorithm.
    if (std::isfinite (modulatedAlgorithm))
        setAlgorithm ((int) juce::jlimit (1.0, (double) FM6OperatorAlgorithms::numAlgorithms, std::nearbyint (modulatedAlgorithm)));

    for (int i = 0; i < numOperators; ++i)
    {
        setOperatorLevel (i, (float) levels[(size_t) i]);
        setOperatorRatio (i, (float) ratios[(size_t) i]);
        setOperatorFeedback (i, (float) feedbacks[(size_t) i]);
    }
}
