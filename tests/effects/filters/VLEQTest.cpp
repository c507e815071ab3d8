/*
 * Compares the EQ's measured magnitude response with closed formulas for its peak and notch, in dB
 * at several points around the centre. The effect is wrapped as a function on a buffer and handed
 * to measureMagnitudesDb, so plain and modulated processing can be measured in the same way. The
 * remaining tests cover limits that depend on the sample rate, bit-exact pass-through, the
 * channels that get touched and values changed between blocks. The EQ is prepared before a
 * response or a limit is read, because both depend on the rate.
 */
#include "VLEffectTestSupport.h"
#include "effects/filters/VLEQProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

#include <cmath>

using namespace vltest;

namespace
{
using EQTest = EffectTest;

// Both responses are bilinear transforms prewarped at the centre: with
// Ω = tan(w/2) / tan(w0/2), the peak is (1 - Ω² + jΩA/Q) / (1 - Ω² + jΩ/(AQ))
// with A = √gain, and the notch (1 - Ω²) / (1 - Ω² + jΩ/Q).
double warped (double sampleRate, double centre, double hz)
{
    // The ratio is 1 at the centre, below 1 under it and above 1 over it. The tangent follows the
    // way the bilinear transform squeezes frequencies towards half the sample rate.
    return std::tan (juce::MathConstants<double>::pi * hz / sampleRate)
         / std::tan (juce::MathConstants<double>::pi * centre / sampleRate);
}

double peakMagnitudeDb (double sampleRate, double centre, double q, double gain, double hz)
{
    // At the centre omega is 1 and the real part vanishes, which leaves (a / q) / (1 / (a * q)) =
    // a², the gain itself: a gain of 2 gives 6.02 dB whatever q is.
    const auto omega = warped (sampleRate, centre, hz);
    const auto a = std::sqrt (gain);
    const auto real = 1.0 - omega * omega;
    return 20.0 * std::log10 (std::hypot (real, omega * a / q) / std::hypot (real, omega / (a * q)));
}

double notchMagnitudeDb (double sampleRate, double centre, double q, double hz)
{
    const auto omega = warped (sampleRate, centre, hz);
    const auto real = 1.0 - omega * omega;
    // At the centre this is the logarithm of 0, minus infinity, so the test leaves that point out
    // for the notch.
    return 20.0 * std::log10 (std::abs (real) / std::hypot (real, omega / q));
}

std::function<void (juce::AudioBuffer<float>&)> inPlace (juce::AudioProcessor& effect)
{
    // Holds a reference to the effect, which must outlive the returned function.
    return [&effect] (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        effect.processBlock (block, midi);
    };
}

juce::String eqNode (const char* type, double frequency, double q, double gain)
{
    return juce::String ("type=\"") + type + "\" frequency=\"" + juce::String (frequency)
         + "\" q=\"" + juce::String (q) + "\" gain=\"" + juce::String (gain) + "\"";
}
} // namespace

TEST_F (EQTest, PeakAndNotchMagnitudesMatchTheirClosedForms)
{
    const struct { const char* type; double frequency, q, gain, sampleRate; } cases[] = {
        { "peak", 1000.0, 0.70710677, 2.0, 44100.0 },
        { "peak", 1000.0, 4.0, 0.25, 48000.0 },
        { "peak", 5000.0, 1.5, 10.0, 96000.0 },
        { "peak", 300.0, 2.0, 0.0, 44100.0 },     // gain 0: the deepest cut the peak can give
        { "notch", 1000.0, 0.70710677, 0.0, 44100.0 },
        { "notch", 2500.0, 5.0, 7.0, 48000.0 },  // the notch ignores the gain
    };

    for (const auto& c : cases)
    {
        VLEQProcessor eq (makeSetting (eqNode (c.type, c.frequency, c.q, c.gain)));
        // Preparing comes first because the coefficients depend on the sample rate.
        eq.prepareToPlay (c.sampleRate, 512);

        std::vector<double> frequencies;
        // The points lie from two octaves below to two octaves above the centre. The highest,
        // 20000 Hz, is still far below half of its rate of 96000.
        for (const auto factor : { 0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0 })
            if (! (juce::String (c.type) == "notch" && factor == 1.0))
                frequencies.push_back (c.frequency * factor);

        const auto measured = measureMagnitudesDb (inPlace (eq), c.sampleRate, frequencies);
        const auto isPeak = juce::String (c.type) == "peak";

        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            // q is rounded to float so that the model uses a single-precision value as well. The
            // floor under the gain keeps a = √gain above 0, since the formula divides by it. With
            // gain 0 all seven points come out below -100 dB and take the branch that just asks
            // for a deep cut.
            const auto expected = isPeak ? peakMagnitudeDb (c.sampleRate, c.frequency, (float) c.q, std::max (c.gain, 1.0e-15), frequencies[i])
                                         : notchMagnitudeDb (c.sampleRate, c.frequency, (float) c.q, frequencies[i]);
            // Deep cuts are limited by single-precision coefficients.
            if (expected > -60.0)
                EXPECT_NEAR (measured[i], expected, 0.01) << c.type << " " << c.frequency << " Hz, Q " << c.q
                                                          << ", gain " << c.gain << ", at " << frequencies[i] << " Hz";
            else
                EXPECT_LT (measured[i], -60.0);
        }
    }
}

TEST_F (EQTest, APeakWithGainOnePassesTheSignalUnchanged)
{
    VLEQProcessor eq (makeSetting ("type=\"peak\" frequency=\"1000\" q=\"3\" gain=\"1\""));
    eq.prepareToPlay (44100.0, 256);

    // At gain 1 the square root a is 1, which makes numerator and denominator of the peak equal.
    // The output must then match to the bit, not merely closely, across all eight blocks.
    const auto input = makeNoise (2, 2048, 0.8f);
    auto output = input;
    processInBlocks (output, 256, inPlace (eq));

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (output.getReadPointer (channel), input.getReadPointer (channel), sizeof (float) * 2048), 0);
}

TEST_F (EQTest, AbsentAndOutOfRangeValuesTakeDefaultsAndLimits)
{
    // The upper limit is 10 Hz below half the sample rate: 11015 at 22050. At 48000 a missing
    // frequency still gives 22040, so that is the default itself and not the limit. q is held
    // between 0.01 and 18 and gain between 0 and 10; a missing gain is 0, the deepest cut, and not
    // the neutral 1.
    const struct { const char* attributes; double sampleRate; VLEQProcessor::Mode mode; double frequency, q, gain; } cases[] = {
        { "type=\"peak\"", 48000.0, VLEQProcessor::peak, 22040.0, 0.70710677, 0.0 },
        { "type=\"notch\"", 48000.0, VLEQProcessor::notch, 22040.0, 0.70710677, 0.0 },
        { "type=\"peak\"", 22050.0, VLEQProcessor::peak, 11015.0, 0.70710677, 0.0 },
        { "type=\"peak\" frequency=\"10\" q=\"0\" gain=\"-3\"", 44100.0, VLEQProcessor::peak, 60.0, 0.01, 0.0 },
        { "type=\"peak\" frequency=\"90000\" q=\"40\" gain=\"25\"", 44100.0, VLEQProcessor::peak, 22040.0, 18.0, 10.0 },
    };

    for (const auto& c : cases)
    {
        VLEQProcessor eq (makeSetting (c.attributes));
        // The frequency limit needs the rate, so the values are read after this.
        eq.prepareToPlay (c.sampleRate, 64);
        EXPECT_EQ (eq.getMode(), c.mode) << c.attributes;
        EXPECT_NEAR (eq.getFrequency(), c.frequency, 1.0e-3) << c.attributes << " at " << c.sampleRate;
        EXPECT_NEAR (eq.getQ(), c.q, 1.0e-6) << c.attributes;
        EXPECT_NEAR (eq.getGain(), c.gain, 1.0e-6) << c.attributes;

        // A filter at its limits is the likeliest to run away, so 4096 samples of full-level noise
        // have to stay finite.
        auto buffer = makeNoise (2, 4096, 1.0f);
        processInBlocks (buffer, 64, inPlace (eq));
        EXPECT_TRUE (allFinite (buffer)) << c.attributes << " at " << c.sampleRate;
    }
}

TEST_F (EQTest, AMonoBufferTouchesOnlyChannelZeroAndAOneChannelEQOnlyItsChannel)
{
    VLEQProcessor eq (makeSetting ("type=\"peak\" frequency=\"1000\" gain=\"4\""));
    eq.prepareToPlay (44100.0, 128);

    juce::AudioBuffer<float> mono (1, 128);
    mono.copyFrom (0, 0, makeNoise (1, 128, 0.5f), 0, 0, 128);
    const auto monoInput = mono;
    inPlace (eq) (mono);
    // The mono buffer must really have been filtered; leaving it alone would be no success.
    EXPECT_NE (std::memcmp (mono.getReadPointer (0), monoInput.getReadPointer (0), sizeof (float) * 128), 0);

    // Set after preparing and without a second prepare. The other channel of the stereo buffer
    // then has to keep its exact samples.
    eq.setNumChannels (1);
    auto stereo = makeNoise (2, 128, 0.5f);
    const auto stereoInput = stereo;
    inPlace (eq) (stereo);
    EXPECT_EQ (std::memcmp (stereo.getReadPointer (1), stereoInput.getReadPointer (1), sizeof (float) * 128), 0);
}

TEST_F (EQTest, ModulationMovesTheFilterButNotItsBaseValues)
{
    // Gain 1 makes the unmodulated filter neutral, so any boost that is measured comes from the
    // modulation.
    VLEQProcessor eq (makeSetting ("type=\"peak\" frequency=\"1000\" q=\"1\" gain=\"1\""));
    eq.prepareToPlay (44100.0, 64);

    auto modulation = std::make_shared<VLModulationData> (1, 2);
    // The 3, -1 and 2 match the arguments of the processing call below, and the value replaces the
    // gain instead of adding to it: the response shows 4 and not 5.
    modulation->addValue (0, makeEffectValue (3, VLBindingParameter::FX_FILTER_GAIN, -1, 2, 0, 4.0));

    // Measure the modulated response: the impulse runs through the modulated road.
    const auto measured = measureMagnitudesDb ([&] (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        eq.processBlockWithModulation (block, midi, modulation, 3, -1, 2, nullptr, 0);
    }, 44100.0, { 1000.0 });

    // At its centre a peak has exactly its gain, here 12.04 dB.
    EXPECT_NEAR (measured[0], 20.0 * std::log10 (4.0), 0.01);
    // The modulated 4 must not be written back, or the filter could not return to its setting once
    // the modulation ends.
    EXPECT_DOUBLE_EQ (eq.getGain(), 1.0);
}

TEST_F (EQTest, ChangingTheNodesTypeSwitchesBetweenPeakAndNotch)
{
    auto setting = makeSetting ("type=\"peak\" frequency=\"1000\" gain=\"2\"");
    VLEQProcessor eq (setting);
    eq.prepareToPlay (44100.0, 64);

    // The mode is read after a block has gone through, since that is when the changed node is
    // taken over.
    setting->node.setProperty (VLIds::type, "notch", nullptr);
    auto buffer = makeNoise (2, 64, 0.1f);
    inPlace (eq) (buffer);
    EXPECT_EQ (eq.getMode(), VLEQProcessor::notch);

    // The buffer is used again as it is: just the mode counts here, not the sound.
    setting->node.setProperty (VLIds::type, "peak", nullptr);
    inPlace (eq) (buffer);
    EXPECT_EQ (eq.getMode(), VLEQProcessor::peak);
}
