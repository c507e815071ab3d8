/*
 * Checks the pitch shifter by the frequency it produces, by an exact model of its two taps when
 * nothing is shifted, and by the ranges its settings are held to. Sines go through the effect and
 * strongestFrequency finds the peak in the output, while noise is used where single samples are
 * compared. The last test gives the effect fewer or more channels than it was set up for.
 */
#include "VLTimeEffectTestSupport.h"
#include "effects/timebased/VLStkPitchShiftProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>
#include <complex>

using namespace vltest;

namespace
{
using PitchShiftTest = EffectTest;
constexpr double rate = 44100.0;

// The strongest frequency of a channel's range, to 1 Hz, from a Hann-windowed DFT.
double strongestFrequency (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double from, double to)
{
    auto best = from;
    auto bestMagnitude = -1.0;

    for (auto hz = from; hz <= to; hz += 1.0)
    {
        std::complex<double> sum;
        const auto omega = juce::MathConstants<double>::twoPi * hz / rate;

        for (int n = 0; n < length; ++n)
        {
            // Fades from 0 at both ends to 1 in the middle, so that cutting the sine off does not
            // smear its peak. The division needs a length above 1.
            const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / (length - 1));
            sum += window * (double) buffer.getSample (channel, start + n) * std::polar (1.0, -omega * n);
        }

        if (std::abs (sum) > bestMagnitude)
        {
            bestMagnitude = std::abs (sum);
            best = hz;
        }
    }

    return best;
}
} // namespace

TEST_F (PitchShiftTest, AnOctaveUpTurns440HzInto880HzAndDownInto220Hz)
{
    // The tap rate is 1 - 2^(semitones / 12), the change of the delay per sample. For 12 it is 1 -
    // 2 = -1, for -12 it is 1 - 0.5 = 0.5, and for 7 about -0.498, which turns 440 Hz into about
    // 659 Hz.
    const struct { const char* node; double expectedHz; float tapRate; } cases[] = {
        { "type=\"pitch_shift\" pitchShift=\"12\"", 880.0, -1.0f },
        { "type=\"pitch_shift\" pitchShift=\"-12\"", 220.0, 0.5f },
        { "type=\"pitch_shift\" pitchShift=\"7\"", 440.0 * std::pow (2.0, 7.0 / 12.0), 1.0f - std::pow (2.0f, 7.0f / 12.0f) },
    };

    for (const auto& c : cases)
    {
        VLStkPitchShiftProcessor shifter (makeSetting (c.node));
        shifter.prepareToPlay (rate, 512);
        const auto output = processedInBlocks (shifter, makeSine (2, 44100, rate, 440.0, 0.5f));

        EXPECT_FLOAT_EQ (shifter.getShifter (0)->getRate(), c.tapRate) << c.node;

        // Measured from half a second in, when the taps are reading the sine and no longer the
        // silence before it.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (strongestFrequency (output, channel, 22050, 8192, 150.0, 1000.0), c.expectedHz, 2.0) << c.node;
    }
}

// With no shift the taps stand still at 12 and 12 + half the sweep, each
// with a constant gain from the triangular envelope.
TEST_F (PitchShiftTest, NoShiftIsAFixedPairOfDelaysCrossFadedByConstantGains)
{
    VLStkPitchShiftProcessor shifter (makeSetting ("type=\"pitch_shift\" mix=\"0.75\""));
    shifter.prepareToPlay (rate, 512);
    const auto input = makeNoise (2, 8000, 0.5f);
    const auto output = processedInBlocks (shifter, input);

    EXPECT_EQ (shifter.getShifter (0)->getRate(), 0.0f);

    constexpr int half = (VLPitchShifter::defaultMaxDelay - 24) / 2;
    // The gain follows from the first tap's delay of 12. If half were 500, it would be |24 - 500|
    // / 512, about 0.93 for the far tap, leaving about 0.07 for the near one.
    const auto env1 = std::abs ((12.0f - (float) half + 12.0f) / ((float) half + 12.0f));
    const auto env0 = 1.0f - env1;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Until a tap's delay has passed it reads the empty line, so it adds nothing; the
        // condition also keeps the index from going negative.
        const auto tap0 = i >= 12 ? input.getSample (0, i - 12) : 0.0f;
        const auto tap1 = i >= 12 + half ? input.getSample (0, i - 12 - half) : 0.0f;
        const auto expected = (env0 * tap0 + env1 * tap1) * 0.75f + 0.25f * input.getSample (0, i);
        ASSERT_NEAR (output.getSample (0, i), expected, 1.0e-6f) << "sample " << i;
    }
}

TEST_F (PitchShiftTest, SettingsAreHeldToTheirRanges)
{
    const struct { const char* node; float semitones, mix; } cases[] = {
        { "type=\"pitch_shift\"", 0.0f, 1.0f },
        { "type=\"pitch_shift\" pitchShift=\"30\" mix=\"0.4\"", 24.0f, 0.4f },
        { "type=\"pitch_shift\" pitchShift=\"-99\" mix=\"5\"", -24.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        VLStkPitchShiftProcessor shifter (makeSetting (c.node));
        EXPECT_EQ (shifter.getSemitones(), c.semitones) << c.node;
        EXPECT_EQ (shifter.getMix(), c.mix) << c.node;
    }

    // Modulation is held to the same ranges.
    using namespace VLBindingParameter;
    VLStkPitchShiftProcessor shifter (makeSetting ("type=\"pitch_shift\""));
    shifter.prepareToPlay (rate, 128);
    auto buffer = makeNoise (2, 128, 0.5f);
    processModulated (shifter, buffer, modulationOf (2, FX_PITCH_SHIFT, 0, 40.0));
    EXPECT_EQ (shifter.getSemitones(), 24.0f);
    // 24 semitones are a ratio of 4, so the rate is 1 - 4 = -3. Reading the second shifter shows
    // that modulation reaches both channels.
    EXPECT_FLOAT_EQ (shifter.getShifter (1)->getRate(), -3.0f);
}

TEST_F (PitchShiftTest, OnlyTheChannelsTheBufferHasAreProcessed)
{
    VLStkPitchShiftProcessor shifter (makeSetting ("type=\"pitch_shift\" pitchShift=\"5\""));
    shifter.prepareToPlay (rate, 512);
    EXPECT_EQ (shifter.getNumOutputChannels(), 2);

    auto mono = makeNoise (1, 2048, 0.5f);
    juce::MidiBuffer midi;
    shifter.processBlock (mono, midi);
    EXPECT_TRUE (allFinite (mono));

    // A one-channel chain declares one output.
    VLStkPitchShiftProcessor single (makeSetting ("type=\"pitch_shift\""));
    // Called before prepareToPlay, so that the processor is prepared for one channel.
    single.setNumChannels (1);
    single.prepareToPlay (rate, 512);
    EXPECT_EQ (single.getNumOutputChannels(), 1);

    auto stereo = makeNoise (2, 512, 0.5f);
    // A copy is needed because processBlock works in place.
    const auto untouched = stereo;
    single.processBlock (stereo, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (stereo.getSample (1, i), untouched.getSample (1, i));
}
