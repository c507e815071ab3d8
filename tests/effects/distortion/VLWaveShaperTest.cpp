/*
 * Measures the wave shaper against a double-precision model written out here: a sample is
 * multiplied by the drive factor, looked up in a tanh table and scaled by the output level. The
 * plain path is compared with that model directly, the high quality path with a juce oversampler
 * that runs the same curve at four times the rate. Settings arrive as node attributes, and a
 * property changed later is taken over when the next block is processed. Buffers are processed in
 * place, so tests that still need the dry signal work on copies. Other tests look at gliding
 * levels, aliasing, non-finite input, mono buffers and the resting state.
 */
#include "VLEffectTestSupport.h"
#include "effects/distortion/VLWaveShaperProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdio>

using namespace vltest;

namespace
{
using WaveShaperTest = EffectTest;

// The curve as written down: 1024 entries tanh(i·0.0390625 − 20), read at
// (v + 20)·25.6 with linear interpolation, held at the ends.
double referenceCurve (double v)
{
    // Filled on the first call and shared by later ones, since this function runs for every
    // sample, and at four times the rate in the oversampled reference.
    static const auto table = []
    {
        std::array<double, 1024> entries {};

        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = std::tanh ((double) i * 0.0390625 - 20.0);

        return entries;
    }();

    // 25.6 is 1 / 0.0390625, so this undoes the spacing of the entries. 0 lands on position 512,
    // where the entry is tanh (0); 0.5 gives 20.5 * 25.6 = 524.8, which is entry 524 plus 0.8 of
    // the step to entry 525.
    const auto position = (v + 20.0) * 25.6;

    if (position <= 0.0)
        return table.front();

    // Returning here also keeps index + 1 inside the table. The last entry is reached at about
    // 19.961, so an input of 19.98 (position 1023.488) is already held.
    if (position >= 1023.0)
        return table.back();

    const auto index = (size_t) position;
    const auto fraction = position - (double) index;
    return table[index] + fraction * (table[index + 1] - table[index]);
}

double driveFactor (double drive, double boost)
{
    // The boost adds a part that grows with the square of the drive. Drive 3 with boost 0.5 gives
    // 3 * (1 + 0.375) = 4.125, while drive 0.25 with full boost gives just 0.265625.
    return drive * (1.0 + 0.25 * boost * drive);
}

void processWhole (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** What the oversampling the shaper is built on gives when driven directly. */
struct DirectOversampledShaper
{
    // The block size is the largest one that process may be given later, because initProcessing
    // sizes the internal buffers from it.
    DirectOversampledShaper (int blockSize, double driveFactorToUse, double outputToUse)
        : k (driveFactorToUse), output (outputToUse)
    {
        oversampling.initProcessing ((size_t) blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // The returned block refers to the oversampler's own buffer, which holds four samples for
        // one of the input. Shaping it in place is enough: processSamplesDown filters that same
        // buffer and writes the result back over the original block.
        auto up = oversampling.processSamplesUp (block);

        for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                up.setSample ((int) channel, (int) i, (float) (referenceCurve (k * up.getSample ((int) channel, (int) i)) * output));

        oversampling.processSamplesDown (block);
    }

    // Two channels and two doubling stages, hence four times the rate. The last flag asks for a
    // latency of whole samples, which adds a fractional delay to the path; a reference without it
    // would be shifted against a shaper that uses it.
    juce::dsp::Oversampling<float> oversampling { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, true };
    double k, output;
};

// Power outside the bins of the sine's true harmonics (and DC), relative to the
// whole, in dB: what the shaping folded back below Nyquist.
double aliasedPowerDb (const juce::AudioBuffer<float>& buffer, int start, int fundamentalBin)
{
    // 32768 points, so the buffer must hold at least that many samples after start.
    constexpr int order = 15, size = 1 << order;
    juce::dsp::FFT fft (order);
    // The table is left unnormalised because its scale cancels in the final ratio. Blackman-Harris
    // has very low side lobes, so a strong harmonic stays within the few bins around it that are
    // excluded below and does not pass for aliasing.
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);

    // The transform works in place and needs twice its size as room, although the input fills just
    // the first half.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    std::copy_n (buffer.getReadPointer (0, start), size, data.begin());
    window.multiplyWithWindowingTable (data.data(), (size_t) size);
    fft.performFrequencyOnlyForwardTransform (data.data());

    double total = 0.0, aliased = 0.0;

    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const auto power = (double) data[(size_t) bin] * data[(size_t) bin];
        total += power;

        // The lowest eight bins count as DC and its spread through the window.
        auto nearHarmonic = bin < 8;

        // Steps by two because the curve is odd and turns a sine into odd harmonics alone. For bin
        // 4779 these are 4779 and 14337; the fifth, 23895, lies above bin 16384, folds back to
        // 8873 and is counted as aliased there.
        for (int harmonic = 1; harmonic * fundamentalBin - 8 <= size / 2; harmonic += 2)
            nearHarmonic = nearHarmonic || std::abs (bin - harmonic * fundamentalBin) < 8;

        if (! nearHarmonic)
            aliased += power;
    }

    // A result of -40 dB means that one part in ten thousand of the power is aliased.
    return 10.0 * std::log10 (aliased / total);
}
} // namespace

TEST_F (WaveShaperTest, ShapesThroughTheTabulatedCurve)
{
    // The outer values lie beyond both ends of the table, and 19.98 falls just past its last
    // entry. The others sit between entries, where the interpolation shows, except for 0, which
    // must come out as 0.
    const float inputs[] = { -25.0f, -3.0f, -1.0f, -0.3f, 0.0f, 0.01f, 0.5f, 0.77f, 2.0f, 19.98f, 25.0f };

    const struct
    {
        const char* attributes;
        double drive, boost, output;
    } cases[] = {
        { "drive=\"1\" outputLevel=\"1\"", 1.0, 0.0, 1.0 },
        { "drive=\"3\" driveBoost=\"0.5\" outputLevel=\"0.5\"", 3.0, 0.5, 0.5 },
        { "drive=\"0.25\" driveBoost=\"1\" outputLevel=\"2\"", 0.25, 1.0, 2.0 },
        { "", 1.0, 0.0, 0.1 },      // without attributes: output level 0.1
    };

    for (const auto& c : cases)
    {
        VLWaveShaperProcessor shaper (makeSetting (juce::String ("type=\"wave_shaper\" ") + c.attributes));
        shaper.prepareToPlay (44100.0, 64);

        juce::AudioBuffer<float> buffer (2, (int) std::size (inputs));
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < (int) std::size (inputs); ++i)
                buffer.setSample (channel, i, inputs[i]);

        processWhole (shaper, buffer);

        // Both channels carry the same input, so a channel that was skipped or shaped twice fails
        // here.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < (int) std::size (inputs); ++i)
                EXPECT_NEAR (buffer.getSample (channel, i),
                             referenceCurve (driveFactor (c.drive, c.boost) * inputs[i]) * c.output, 1.0e-5)
                    << c.attributes << ", input " << inputs[i];
    }

    // The table is tanh to within its interpolation error; 25 reads the last entry, tanh(19.96).
    VLWaveShaperProcessor plain (makeSetting ("type=\"wave_shaper\" outputLevel=\"1\""));
    // This shaper gets no prepareToPlay, so the plain path has to work straight after
    // construction.
    juce::AudioBuffer<float> buffer (1, 3);
    buffer.setSample (0, 0, 0.3f);
    buffer.setSample (0, 1, -1.7f);
    buffer.setSample (0, 2, 25.0f);
    processWhole (plain, buffer);
    // Linear interpolation errs by at most an eighth of the squared step times the curve's largest
    // second derivative: 0.0390625² / 8 * 0.77, about 1.5e-4, which fits the tolerance.
    EXPECT_NEAR (buffer.getSample (0, 0), std::tanh (0.3), 2.0e-4);
    EXPECT_NEAR (buffer.getSample (0, 1), std::tanh (-1.7), 2.0e-4);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 2), (float) std::tanh (19.96));
}

TEST_F (WaveShaperTest, AttributesOutsideTheirRangesClamp)
{
    // The ranges are 0 to 1000 for drive, 0 to 10 for output level and 0 to 1 for boost. Text that
    // is no number reads as 0 and not as the default: the output level becomes 0 here, where a
    // missing attribute gives 0.1.
    const struct
    {
        const char* attributes;
        float drive, output, boost;
    } cases[] = {
        { "drive=\"2000\" outputLevel=\"20\" driveBoost=\"5\"", 1000.0f, 10.0f, 1.0f },
        { "drive=\"-3\" outputLevel=\"-2\" driveBoost=\"-0.5\"", 0.0f, 0.0f, 0.0f },
        { "drive=\"lots\" outputLevel=\"loud\" driveBoost=\"yes\"", 0.0f, 0.0f, 0.0f },
        { "drive=\"12\" outputLevel=\"0.8\" driveBoost=\"0.3\"", 12.0f, 0.8f, 0.3f },
    };

    for (const auto& c : cases)
    {
        VLWaveShaperProcessor shaper (makeSetting (juce::String ("type=\"wave_shaper\" ") + c.attributes));
        // Read without preparing or processing, so the clamped values must be in place once the
        // constructor returns.
        EXPECT_FLOAT_EQ (shaper.getDrive(), c.drive) << c.attributes;
        EXPECT_FLOAT_EQ (shaper.getOutputLevel(), c.output) << c.attributes;
        EXPECT_FLOAT_EQ (shaper.getDriveBoost(), c.boost) << c.attributes;
    }
}

// At 1000 Hz a ramp lasts 100 samples: the output level glides linearly to
// its new value, and a modulated one lands where the ramp ends.
TEST_F (WaveShaperTest, LevelChangesGlideOverAHundredMilliseconds)
{
    auto setting = makeSetting ("type=\"wave_shaper\" drive=\"1\" outputLevel=\"1\"");
    VLWaveShaperProcessor shaper (setting);
    shaper.prepareToPlay (1000.0, 256);

    // Changed after prepareToPlay, so the level has to glide down from 1 instead of starting at 0.
    setting->node.setProperty (VLIds::outputLevel, 0.0, nullptr);
    juce::AudioBuffer<float> buffer (2, 150);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 150);

    processWhole (shaper, buffer);
    const auto shaped = referenceCurve (0.5);

    // The first sample has already taken one step: sample 0 is at 0.99, sample 49 at 0.5 and
    // sample 98 at 0.01 of the shaped value.
    for (const auto i : { 0, 49, 98 })
        EXPECT_NEAR (buffer.getSample (1, i), shaped * (1.0 - (i + 1) / 100.0), 1.0e-5) << "sample " << i;

    // Exact equality, because the ramp must end on its target and leave no rounding residue
    // behind.
    for (const auto i : { 99, 149 })
        EXPECT_EQ (buffer.getSample (0, i), 0.0f) << "sample " << i;

    // Modulation aimed back at the base still glides there rather than staying put.
    using namespace VLBindingParameter;
    // up replaces the level with 2, back adds 0 to the base level of 0. The 3, -1 and 0 given to
    // makeEffectValue are repeated in the processing calls, which is how the values find this
    // effect.
    auto up = std::make_shared<VLModulationData> (1, 1);
    up->addValue (0, makeEffectValue (3, FX_OUTPUT_LEVEL, -1, 0, VLModulationMode::set, 2.0));
    auto back = std::make_shared<VLModulationData> (1, 1);
    back->addValue (0, makeEffectValue (3, FX_OUTPUT_LEVEL, -1, 0, VLModulationMode::add, 0.0));

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, 64);

    shaper.processBlockWithModulation (block, midi, up, 3, -1, 0, nullptr, 0);
    // 64 of the 100 steps from 0 to 2 are done, so the level stands at 1.28 when the block ends.
    EXPECT_NEAR (block.getSample (0, 63), shaped * 2.0 * 64.0 / 100.0, 1.0e-5);

    // A new ramp of 100 samples starts from 1.28, in the middle of the old one. Its first sample
    // is at 0.99 of that and sample 63 at 0.36; it ends 36 samples into the second block, which
    // leaves the third wholly at rest.
    for (int n = 0; n < 3; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.5f, 64);

        shaper.processBlockWithModulation (block, midi, back, 3, -1, 0, nullptr, 0);

        if (n == 0)
        {
            EXPECT_NEAR (block.getSample (0, 0), shaped * 1.28 * 0.99, 1.0e-5) << "no jump";
            EXPECT_NEAR (block.getSample (0, 63), shaped * 1.28 * 0.36, 1.0e-5);
        }
    }

    EXPECT_EQ (shaper.getOutputLevel(), 0.0f);
    EXPECT_EQ (block.getSample (0, 63), 0.0f) << "the glide back to the base has ended there";
}

TEST_F (WaveShaperTest, HighQualityEqualsTheOversamplingDrivenDirectly)
{
    VLWaveShaperProcessor shaper (makeSetting ("type=\"wave_shaper\" drive=\"5\" driveBoost=\"0.2\" outputLevel=\"0.7\" highQuality=\"1\""));
    shaper.prepareToPlay (48000.0, 256);
    // The factor is 5 * (1 + 0.25 * 0.2 * 5) = 6.25, and it is built for the same largest block as
    // the shaper.
    DirectOversampledShaper direct (256, driveFactor (5.0, 0.2), 0.7);

    EXPECT_NEAR (shaper.getHighQualityLatency(), direct.oversampling.getLatencyInSamples(), 1.0e-3);
    EXPECT_GT (shaper.getHighQualityLatency(), 0);

    auto input = makeSine (2, 48000, 48000.0, 3100.0, 0.6f);
    // Noise on the second channel alone makes the channels differ, so swapped channels or shared
    // filter state would show.
    input.addFrom (1, 0, makeNoise (1, 48000, 0.2f), 0, 0, 48000);
    auto expected = input;

    // Uneven lengths down to a single sample, none above the prepared 256, show that the filters
    // carry their state across block borders.
    const int blockSizes[] = { 256, 17, 64, 200, 1 };
    double maxDifference = 0.0;

    for (int start = 0, n = 0; start < input.getNumSamples(); ++n)
    {
        const auto length = juce::jmin (blockSizes[n % 5], input.getNumSamples() - start);
        // These buffers own no samples. They point into input and expected, so processing a block
        // rewrites that stretch of the long signals.
        juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, length);
        juce::AudioBuffer<float> reference (expected.getArrayOfWritePointers(), 2, start, length);
        processWhole (shaper, block);
        direct.process (reference);
        start += length;
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            maxDifference = juce::jmax (maxDifference, (double) std::abs (input.getSample (channel, i) - expected.getSample (channel, i)));

    EXPECT_LT (maxDifference, 1.0e-5);
    // Two silent outputs would also agree, so the result must have a real level.
    EXPECT_GT (input.getRMSLevel (0, 0, 48000), 0.3f);
}

// Switching high quality on needs no prepare: the next block is oversampled,
// starting from clean filters.
TEST_F (WaveShaperTest, SwitchingHighQualityTakesEffectAtTheNextBlock)
{
    auto setting = makeSetting ("type=\"wave_shaper\" drive=\"8\" outputLevel=\"1\"");
    VLWaveShaperProcessor shaper (setting);
    shaper.prepareToPlay (48000.0, 128);

    // A high sine driven by 8 makes strong harmonics, so the plain and the oversampled results are
    // far enough apart to tell which path ran.
    const auto input = makeSine (2, 128, 48000.0, 9000.0, 0.8f);

    // The second pass begins with high quality just switched off, so it covers the way back to the
    // plain curve and then a second switch to filters that have been used before.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto block = input;
        processWhole (shaper, block);

        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (block.getSample (0, i), referenceCurve (8.0 * input.getSample (0, i)), 1.0e-6) << "sample " << i;

        setting->node.setProperty (VLIds::highQuality, true, nullptr);
        EXPECT_FALSE (shaper.isHighQuality()) << "taken over by the audio thread only";

        block = input;
        auto reference = input;
        processWhole (shaper, block);
        // A fresh oversampler in both passes. State left over in the shaper from the first pass
        // would make the second one differ from it.
        DirectOversampledShaper (128, 8.0, 1.0).process (reference);
        EXPECT_TRUE (shaper.isHighQuality());

        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (block.getSample (1, i), reference.getSample (1, i), 1.0e-5) << "pass " << pass << ", sample " << i;

        setting->node.setProperty (VLIds::highQuality, false, nullptr);
    }
}

TEST_F (WaveShaperTest, HighQualityLowersTheAliasingOfAHighSine)
{
    constexpr double rate = 48000.0;
    // The frequency is derived from a whole bin, 4779 * 48000 / 32768 = about 7000.5 Hz, so the
    // harmonics fall on bin centres. The first 4096 samples are left out of the analysis to let
    // the filters settle.
    constexpr int fftSize = 1 << 15, settle = 4096, fundamentalBin = 4779;    // about 7 kHz
    const auto hz = fundamentalBin * rate / fftSize;

    double aliasingDb[2] {};

    for (const auto highQuality : { false, true })
    {
        VLWaveShaperProcessor shaper (makeSetting (juce::String ("type=\"wave_shaper\" drive=\"10\" outputLevel=\"1\" highQuality=\"")
                                                   + (highQuality ? "1" : "0") + "\""));
        shaper.prepareToPlay (rate, 512);
        auto signal = makeSine (2, settle + fftSize, rate, hz, 0.5f);
        processInBlocks (signal, 512, [&] (juce::AudioBuffer<float>& block) { processWhole (shaper, block); });
        aliasingDb[highQuality ? 1 : 0] = aliasedPowerDb (signal, settle, fundamentalBin);
    }

    std::printf ("aliased power: %.1f dB plain, %.1f dB at 4x\n", aliasingDb[0], aliasingDb[1]);
    // Makes sure there is aliasing to remove; otherwise the comparison below would say little.
    EXPECT_GT (aliasingDb[0], -40.0) << "the plain path aliases audibly";
    EXPECT_LT (aliasingDb[1], aliasingDb[0] - 40.0);
}

TEST_F (WaveShaperTest, NonFiniteInputLeavesTheFiltersClean)
{
    for (const auto* quality : { "0", "1" })
    {
        VLWaveShaperProcessor shaper (makeSetting (juce::String ("type=\"wave_shaper\" drive=\"2\" highQuality=\"") + quality + "\""));
        shaper.prepareToPlay (44100.0, 64);

        auto poisoned = makeNoise (2, 64, 0.5f);
        // One bad sample per channel, a NaN in one and an infinity in the other, at different
        // places in the block.
        poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        poisoned.setSample (1, 20, -std::numeric_limits<float>::infinity());
        processWhole (shaper, poisoned);
        EXPECT_TRUE (allFinite (poisoned)) << "high quality " << quality;

        // A NaN kept in a recursive filter would come back in later output, so a clean second
        // block shows whether the state survived.
        auto next = makeNoise (2, 64, 0.5f, 2);
        processWhole (shaper, next);
        EXPECT_TRUE (allFinite (next)) << "high quality " << quality;
        // Muting the output for good would also be finite, so some signal has to come through.
        EXPECT_GT (next.getMagnitude (0, 64), 0.0f);
    }
}

TEST_F (WaveShaperTest, AMonoBufferShapesLikeTheFirstChannelOfAStereoOne)
{
    for (const auto* quality : { "0", "1" })
    {
        const auto attributes = juce::String ("type=\"wave_shaper\" drive=\"6\" outputLevel=\"1\" highQuality=\"") + quality + "\"";
        VLWaveShaperProcessor mono (makeSetting (attributes)), stereo (makeSetting (attributes));
        mono.prepareToPlay (44100.0, 128);
        stereo.prepareToPlay (44100.0, 128);

        // 300 samples in blocks of 128 end with a shorter block of 44.
        const auto input = makeNoise (2, 300, 0.5f);
        juce::AudioBuffer<float> one (1, 300);
        one.copyFrom (0, 0, input, 0, 0, 300);
        auto two = input;

        processInBlocks (one, 128, [&] (juce::AudioBuffer<float>& block) { processWhole (mono, block); });
        processInBlocks (two, 128, [&] (juce::AudioBuffer<float>& block) { processWhole (stereo, block); });

        // Compared without tolerance: the number of channels must not change the arithmetic of the
        // first one.
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (one.getSample (0, i), two.getSample (0, i)) << "high quality " << quality << ", sample " << i;
    }
}

TEST_F (WaveShaperTest, ANeutralShaperRestsOnlyWhenEffectsMayRestWhileNotInUse)
{
    for (const auto disableWhenNotInUse : { true, false })
    {
        VLWaveShaperProcessor shaper (makeSetting ("type=\"wave_shaper\" drive=\"1\" outputLevel=\"1\" driveBoost=\"0\""));
        shaper.setDisableWhenNotInUse (disableWhenNotInUse);
        shaper.prepareToPlay (44100.0, 64);

        juce::AudioBuffer<float> buffer (2, 1);
        // At 3 the curve gives about 0.995, so a sample that was passed through cannot be mistaken
        // for a shaped one. Even at drive 1 the shaper alters the signal unless it rests.
        buffer.setSample (0, 0, 3.0f);
        buffer.setSample (1, 0, 3.0f);
        processWhole (shaper, buffer);

        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), disableWhenNotInUse ? 3.0f : (float) referenceCurve (3.0));
    }
}
