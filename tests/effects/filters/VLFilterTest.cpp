/*
 * Holds two low-level filters to their formulas: a state-variable filter with low-, band- and
 * high-pass modes, and a one-pole low-pass. Responses are measured through in-place processing and
 * compared in dB with the closed forms below. Other tests read the cutoff back after preparing,
 * after a direct set or after a block of modulated audio, which shows limits, jumps and glides
 * without listening to the signal. Limits depend on the sample rate, so the filters are prepared
 * before those reads, and a glide advances with the samples processed.
 */
#include "VLEffectTestSupport.h"
#include "effects/filters/VLFilterProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

using namespace vltest;

namespace
{
using FilterTest = EffectTest;

// The filter is the bilinear transform (prewarped at the cutoff) of the analog
// state-variable prototype 1 / (s² + s/Q + 1), whose low-, band- and high-pass
// outputs are 1, s and s² over that denominator.
double stateVariableMagnitudeDb (VLFilterProcessor::Mode mode, double sampleRate, double cutoff, double q, double hz)
{
    // This is 1 at the cutoff. The tangents account for the bilinear transform, which maps the
    // whole analog axis into the range up to half the sample rate.
    const auto omega = std::tan (juce::MathConstants<double>::pi * hz / sampleRate)
                     / std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    // At the cutoff the first term is 0 and this is 1 / q, while the numerator is 1 in all three
    // modes. The response there is therefore q itself: 12.04 dB for a q of 4.
    const auto denominator = std::hypot (1.0 - omega * omega, omega / q);
    const auto numerator = mode == VLFilterProcessor::lowPass ? 1.0 : (mode == VLFilterProcessor::bandPass ? omega : omega * omega);
    return 20.0 * std::log10 (numerator / denominator);
}

// y = a·x + b·y[n-1] with b = exp (-2π·fc/fs), a = 1 - b.
double onePoleMagnitudeDb (double sampleRate, double cutoff, double hz)
{
    // The share of the previous output that is kept. A cutoff of 500 Hz at 44100 gives about
    // 0.931, so some 7 percent of the new input enters with each sample.
    const auto b = std::exp (-juce::MathConstants<double>::twoPi * cutoff / sampleRate);
    const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    // The root is the magnitude of 1 - b·e^(-jw). At 0 Hz the cosine is 1 and the root becomes 1 -
    // b, so the response starts at 0 dB.
    return 20.0 * std::log10 ((1.0 - b) / std::sqrt (1.0 - 2.0 * b * std::cos (w) + b * b));
}

std::function<void (juce::AudioBuffer<float>&)> inPlace (juce::AudioProcessor& effect)
{
    // The effect is captured by reference and has to outlive the function that is returned.
    return [&effect] (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        effect.processBlock (block, midi);
    };
}

// The buffer is taken by value, so one input can be run through several filters. The effect keeps
// its state, so a second call would continue where the first one stopped.
juce::AudioBuffer<float> processed (juce::AudioProcessor& effect, juce::AudioBuffer<float> buffer, int blockSize = 512)
{
    processInBlocks (buffer, blockSize, inPlace (effect));
    return buffer;
}
} // namespace

TEST_F (FilterTest, MagnitudeResponsesMatchTheStateVariableClosedForm)
{
    // The q values reach from a damped 0.3 to a strongly resonant 5, which is also the highest
    // resonance the filter accepts.
    const struct { const char* type; VLFilterProcessor::Mode mode; double cutoff, q, sampleRate; } cases[] = {
        { "lowpass", VLFilterProcessor::lowPass, 1000.0, 0.70710677, 44100.0 },
        { "lowpass", VLFilterProcessor::lowPass, 5000.0, 4.0, 48000.0 },
        { "lowpass", VLFilterProcessor::lowPass, 200.0, 0.3, 96000.0 },
        { "bandpass", VLFilterProcessor::bandPass, 3000.0, 0.70710677, 44100.0 },
        { "bandpass", VLFilterProcessor::bandPass, 800.0, 5.0, 48000.0 },
        { "highpass", VLFilterProcessor::highPass, 500.0, 0.70710677, 44100.0 },
        { "highpass", VLFilterProcessor::highPass, 12000.0, 2.0, 48000.0 },
    };

    for (const auto& c : cases)
    {
        VLFilterProcessor filter (makeSetting (juce::String ("type=\"") + c.type + "\" frequency=\"" + juce::String (c.cutoff)
                                               + "\" resonance=\"" + juce::String (c.q) + "\""));
        filter.prepareToPlay (c.sampleRate, 512);

        std::vector<double> frequencies;
        // Points close to half the sample rate are left out. For the cutoff of 12000 at 48000 the
        // factors 2 and 4 would give 24000 and 48000, both above the bound of 21600; the others
        // stay.
        for (const auto factor : { 0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0 })
            if (c.cutoff * factor > 20.0 && c.cutoff * factor < c.sampleRate * 0.45)
                frequencies.push_back (c.cutoff * factor);

        const auto measured = measureMagnitudesDb (inPlace (filter), c.sampleRate, frequencies);

        // Cutoff and q are rounded to float before they enter the formula, so the model works from
        // single-precision values.
        for (size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (measured[i], stateVariableMagnitudeDb (c.mode, c.sampleRate, (float) c.cutoff, (float) c.q, frequencies[i]), 0.01)
                << c.type << " at " << c.cutoff << " Hz, Q " << c.q << ", measured at " << frequencies[i] << " Hz";
    }
}

TEST_F (FilterTest, AbsentAndOutOfRangeValuesTakeDefaultsAndLimits)
{
    // Without a frequency the default depends on the mode: 60 for high-pass, 22000 for low-pass
    // and 3000 for band-pass. The range runs from 60 to 10 Hz below half the rate, so 30000
    // becomes 23990 at 48000 but stays as it is at 96000. Text that is no number does not fall
    // back to the default: it ends at the lower limit of 60.
    const struct { const char* attributes; double sampleRate; VLFilterProcessor::Mode mode; float cutoff, resonance; } cases[] = {
        { "type=\"highpass\"", 44100.0, VLFilterProcessor::highPass, 60.0f, 0.70710677f },
        { "type=\"lowpass\"", 44100.0, VLFilterProcessor::lowPass, 22000.0f, 0.70710677f },
        { "type=\"lowpass\"", 32000.0, VLFilterProcessor::lowPass, 15990.0f, 0.70710677f },
        { "type=\"bandpass\"", 44100.0, VLFilterProcessor::bandPass, 3000.0f, 0.70710677f },
        { "type=\"lowpass\" frequency=\"30\" resonance=\"0\"", 44100.0, VLFilterProcessor::lowPass, 60.0f, 0.01f },
        { "type=\"lowpass\" frequency=\"30000\" resonance=\"9\"", 48000.0, VLFilterProcessor::lowPass, 23990.0f, 5.0f },
        { "type=\"lowpass\" frequency=\"30000\"", 96000.0, VLFilterProcessor::lowPass, 30000.0f, 0.70710677f },
        { "type=\"lowpass\" frequency=\"abc\"", 44100.0, VLFilterProcessor::lowPass, 60.0f, 0.70710677f },
    };

    for (const auto& c : cases)
    {
        VLFilterProcessor filter (makeSetting (c.attributes));
        // The upper limit follows from this rate, so the cutoff is read after it.
        filter.prepareToPlay (c.sampleRate, 256);
        EXPECT_EQ (filter.getMode(), c.mode) << c.attributes;
        EXPECT_FLOAT_EQ (filter.getCutoff(), c.cutoff) << c.attributes << " at " << c.sampleRate;
        EXPECT_FLOAT_EQ (filter.getResonance(), c.resonance) << c.attributes;
    }
}

TEST_F (FilterTest, FourPoleLowPassNodesSoundExactlyLikeLowPassNodes)
{
    VLFilterProcessor lowpass (makeSetting ("type=\"lowpass\" frequency=\"1500\" resonance=\"2\""));
    // The node type differs, but the filter behind it must do the same arithmetic, so the outputs
    // are compared byte by byte below.
    VLFilterProcessor fourPole (makeSetting ("type=\"lowpass_4pl\" frequency=\"1500\" resonance=\"2\""));
    lowpass.prepareToPlay (44100.0, 300);
    fourPole.prepareToPlay (44100.0, 300);

    // One noise signal feeds both filters, in ten blocks of 300, so a difference in carried state
    // would show as well.
    const auto input = makeNoise (2, 3000, 0.9f);
    const auto a = processed (lowpass, input, 300);
    const auto b = processed (fourPole, input, 300);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * 3000), 0);
}

TEST_F (FilterTest, AModulatedCutoffGlidesOver5MillisecondsRecomputingEverySample)
{
    VLFilterProcessor filter (makeSetting ("type=\"lowpass\" frequency=\"1000\""));
    filter.prepareToPlay (48000.0, 64); // 5 ms = 240 samples

    auto modulation = std::make_shared<VLModulationData> (1, 1);
    // The value is added to the base of 1000, which puts the target at 2000.
    modulation->addValue (0, makeEffectValue (3, VLBindingParameter::FX_FILTER_FREQUENCY, -1, 0, 1, 1000.0));

    // 64 of 240 steps give 1266.7, 128 give 1533.3 and 192 give 1800. The fourth block would bring
    // the count to 256, so the glide ends inside it and stays at 2000.
    const float expectedAfterSlice[] = { 1000.0f + 1000.0f * 64 / 240, 1000.0f + 1000.0f * 128 / 240,
                                         1000.0f + 1000.0f * 192 / 240, 2000.0f, 2000.0f };

    for (const auto expected : expectedAfterSlice)
    {
        auto buffer = makeNoise (2, 64, 0.5f);
        juce::MidiBuffer midi;
        filter.processBlockWithModulation (buffer, midi, modulation, 3, -1, 0, nullptr, 0);
        // The getter returns the cutoff in use at the end of the block, not the setting's 1000,
        // which is why the glide can be followed here.
        EXPECT_NEAR (filter.getCutoff(), expected, 0.01f);
    }

    // Without matching values the filter keeps the last cutoff it was handed.
    auto buffer = makeNoise (2, 64, 0.5f);
    juce::MidiBuffer midi;
    // The modulation data handed over is new and has no value added to it. The cutoff must then
    // stay at 2000 and not fall back to the base of 1000.
    filter.processBlockWithModulation (buffer, midi, std::make_shared<VLModulationData> (1, 1), 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (filter.getCutoff(), 2000.0f);
}

TEST_F (FilterTest, PlayersSetCutoffAndResonanceAtOnceWithinTheLimits)
{
    VLFilterProcessor filter (makeSetting ("type=\"bandpass\""));
    filter.prepareToPlay (44100.0, 64);

    // Set directly on the prepared filter, without touching the setting's node, and readable at
    // once.
    filter.setCutoff (5000.0f);
    filter.setResonance (3.0f);
    EXPECT_FLOAT_EQ (filter.getCutoff(), 5000.0f);
    EXPECT_FLOAT_EQ (filter.getResonance(), 3.0f);

    // No glide follows: the next block runs at the new values from its first sample.
    const auto measured = measureMagnitudesDb (inPlace (filter), 44100.0, { 5000.0, 2500.0 });
    EXPECT_NEAR (measured[0], stateVariableMagnitudeDb (VLFilterProcessor::bandPass, 44100.0, 5000.0, 3.0, 5000.0), 0.01);
    EXPECT_NEAR (measured[1], stateVariableMagnitudeDb (VLFilterProcessor::bandPass, 44100.0, 5000.0, 3.0, 2500.0), 0.01);

    // Values far outside end at the limits: 22050 - 10 = 22040 for the cutoff at this rate, and
    // 0.01 for the resonance.
    filter.setCutoff (1.0e9f);
    filter.setResonance (-1.0f);
    EXPECT_FLOAT_EQ (filter.getCutoff(), 22040.0f);
    EXPECT_FLOAT_EQ (filter.getResonance(), 0.01f);
    // NaN fails ordinary comparisons, so it could slip through a simple range check. It has to end
    // as the lowest cutoff, because a NaN coefficient would spoil the output.
    filter.setCutoff (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (filter.getCutoff(), 60.0f);
}

TEST_F (FilterTest, MonoBuffersAreFilteredOnTheirOneChannel)
{
    VLFilterProcessor filter (makeSetting ("type=\"lowpass\" frequency=\"200\""));
    filter.prepareToPlay (44100.0, 128);
    juce::AudioBuffer<float> mono (1, 128);
    // The noise is made for one channel, and the level is noted first because the buffer is
    // replaced by its filtered copy.
    mono.copyFrom (0, 0, makeNoise (1, 128, 1.0f), 0, 0, 128);
    const auto before = mono.getRMSLevel (0, 0, 128);
    mono = processed (filter, mono);
    // A low-pass at 200 Hz takes away most of the energy of white noise, so less than half the
    // level can remain. If the channel were skipped, the level would not change.
    EXPECT_LT (mono.getRMSLevel (0, 0, 128), before * 0.5f);
}

TEST_F (FilterTest, OnePoleMagnitudeResponseMatchesItsClosedForm)
{
    // The cutoffs lie well inside the limits at their rates, so the formula can use them as
    // written.
    for (const auto& [cutoff, sampleRate] : { std::pair { 500.0, 44100.0 }, std::pair { 3000.0, 48000.0 }, std::pair { 100.0, 96000.0 } })
    {
        VLOnePoleLowPassFilterProcessor filter (makeSetting ("type=\"lowpass_1pl\" frequency=\"" + juce::String (cutoff) + "\""));
        filter.prepareToPlay (sampleRate, 512);

        // The points follow the cutoff, except for the last, which follows the rate and checks the
        // upper range, where a digital one-pole departs from its analog model.
        const std::vector<double> frequencies { cutoff / 4, cutoff, cutoff * 3, sampleRate / 8 };
        const auto measured = measureMagnitudesDb (inPlace (filter), sampleRate, frequencies);

        for (size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (measured[i], onePoleMagnitudeDb (sampleRate, cutoff, frequencies[i]), 0.01)
                << cutoff << " Hz at " << frequencies[i] << " Hz";
    }
}

TEST_F (FilterTest, OnePoleDefaultsTo22000HzWithinTheRatesLimit)
{
    // 22000 is the default and not a limit; at a rate of 32000 it has to give way to 16000 - 10 =
    // 15990. The lower limit is 60, as in the other filter.
    const struct { const char* attributes; double sampleRate; float cutoff; } cases[] = {
        { "type=\"lowpass_1pl\"", 44100.0, 22000.0f },
        { "type=\"lowpass_1pl\"", 32000.0, 15990.0f },
        { "type=\"lowpass_1pl\" frequency=\"10\"", 44100.0, 60.0f },
        { "type=\"lowpass_1pl\" frequency=\"800\"", 44100.0, 800.0f },
    };

    for (const auto& c : cases)
    {
        VLOnePoleLowPassFilterProcessor filter (makeSetting (c.attributes));
        filter.prepareToPlay (c.sampleRate, 64);
        EXPECT_FLOAT_EQ (filter.getCutoff(), c.cutoff) << c.attributes << " at " << c.sampleRate;
    }
}

TEST_F (FilterTest, OnePoleModulationGlidesAndMonoIsSafe)
{
    VLOnePoleLowPassFilterProcessor filter (makeSetting ("type=\"lowpass_1pl\" frequency=\"1000\""));
    filter.prepareToPlay (48000.0, 64);

    auto modulation = std::make_shared<VLModulationData> (1, 1);
    // The value replaces the base of 1000 with 3400, so the distance to glide is 2400. The 2, 4
    // and 0 are repeated in the processing call.
    modulation->addValue (0, makeEffectValue (2, VLBindingParameter::FX_FILTER_FREQUENCY, 4, 0, 0, 3400.0));

    // One silent channel is enough, because the glide counts samples and does not depend on the
    // signal.
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    juce::MidiBuffer midi;
    filter.processBlockWithModulation (mono, midi, modulation, 2, 4, 0, nullptr, 0);
    // 64 of 240 steps of the way: 1000 + 640 = 1640.
    EXPECT_NEAR (filter.getCutoff(), 1000.0f + 2400.0f * 64 / 240, 0.01f);

    // Four more blocks bring the total to 320 samples, past the 240 of the glide, so the cutoff
    // must have arrived at 3400 and stopped there.
    for (int block = 0; block < 4; ++block)
        filter.processBlockWithModulation (mono, midi, modulation, 2, 4, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (filter.getCutoff(), 3400.0f);
}
