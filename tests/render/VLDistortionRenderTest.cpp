// A group's distortion effects played through the sampler: once the note's
// gains have settled, each shapes it exactly as the effect applied to the dry
// render says it should.

#include "VLRenderTestSupport.h"

#include <array>
#include <cmath>
#include <functional>

using namespace vltest;

namespace
{
// Each call loads a fresh fixture, so two renders differ only in the effects passed in. Key 57
// equals rootNote, so the tone keeps its 220 Hz, and the key is let go at 0.3 s of the 0.4 s
// rendered.
juce::AudioBuffer<float> renderNote (const juce::String& groupEffect, const juce::String& busEffect = {})
{
    RenderFixture fixture;
    fixture.writeTone ("tone.wav", 220.0, 0.5f);
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"0.02\"><group><effects>" + groupEffect + "</effects>"
                        "<sample path=\"tone.wav\" rootNote=\"57\"/></group></groups>"
                        "<effects>" + busEffect + "</effects></Vellichordium>");
    return fixture.render (makeSequence ({ { 0.0, 57, 127, 0.3 } }), 0.4);
}

// Reads tanh from a table of 1024 entries, 40 / 1024 apart from -20 up, with straight lines
// between them. For v = 1 the position is 21 * 25.6 = 537.6, six tenths of the way from entry 537
// to 538. The lines stray from the true tanh by up to about 1.5e-4, more than the test's tolerance
// of 1.0e-5, so std::tanh alone could not stand in here.
double tanhCurve (double v)
{
    static const auto table = []
    {
        std::array<double, 1024> entries {};

        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = std::tanh ((double) i * 0.0390625 - 20.0);

        return entries;
    }();

    const auto position = juce::jlimit (0.0, 1023.0, (v + 20.0) * 25.6);
    // Position 1023 takes index 1022 with a fraction of 1, which keeps index + 1 inside the table.
    const auto index = juce::jmin ((size_t) position, (size_t) 1022);
    return table[index] + (position - (double) index) * (table[index + 1] - table[index]);
}
} // namespace

TEST (DistortionRender, AGroupsDistortionShapesItsNotesThroughTheSampler)
{
    const auto dry = renderNote ({});
    // A silent dry render would let silent wet renders pass.
    ASSERT_GT (dry.getMagnitude (0, 0, dry.getNumSamples()), 0.1f);

    struct Case
    {
        const char* effect;
        std::function<std::vector<float> (const float*, int)> expected;
    };

    const Case cases[] = {
        { "<effect type=\"bit_crusher\" bitDepth=\"3\" sampleRateReduction=\"3\" mix=\"0.75\"/>",
          [] (const float* x, int n)
          {
              std::vector<float> y ((size_t) n);
              float held = 0.0f;

              for (int i = 0; i < n; ++i)
              {
                  // A new value is taken at samples 2, 5, 8 and so on; samples 0 and 1 still hold
                  // zero. An input of 0.3 rounds to 0.25 and mixes to 0.75 * 0.25 + 0.25 * 0.3 =
                  // 0.2625.
                  if ((i + 1) % 3 == 0)
                      held = std::round (4.0f * x[i]) / 4.0f;

                  y[(size_t) i] = 0.75f * held + 0.25f * x[i];
              }

              return y;
          } },
        { "<effect type=\"wave_folder\" drive=\"2\" threshold=\"0.1\"/>",
          [] (const float* x, int n)
          {
              std::vector<float> y ((size_t) n);

              for (int i = 0; i < n; ++i)
              {
                  auto v = 2.0f * x[i];
                  // One reflection at the threshold, not repeated: 0.9 becomes -0.7 and stays
                  // there. Inputs within 0.05 of zero come out unchanged once the drive is divided
                  // out.
                  v = v > 0.1f ? 0.2f - v : (v < -0.1f ? -0.2f - v : v);
                  y[(size_t) i] = v / 2.0f;
              }

              return y;
          } },
        { "<effect type=\"wave_shaper\" drive=\"5\" outputLevel=\"1\"/>",
          [] (const float* x, int n)
          {
              std::vector<float> y ((size_t) n);

              for (int i = 0; i < n; ++i)
                  y[(size_t) i] = (float) tanhCurve (5.0 * x[i]);

              return y;
          } },
    };

    for (const auto& c : cases)
    {
        const auto wet = renderNote (c.effect);
        ASSERT_EQ (wet.getNumSamples(), dry.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto expected = c.expected (dry.getReadPointer (channel), dry.getNumSamples());

            // The group's gain fades in over the note's first samples, after the effects.
            for (int i = 256; i < dry.getNumSamples(); ++i)
                ASSERT_NEAR (wet.getSample (channel, i), expected[(size_t) i], 1.0e-5) << c.effect << ", channel " << channel << ", sample " << i;
        }
    }

    // On the main bus the folder folds the whole note, its start included.
    const auto folded = renderNote ({}, "<effect type=\"wave_folder\" drive=\"2\" threshold=\"0.1\"/>");
    // Index 1 is the folder's entry, so the order of the array matters here.
    const auto expectedFold = cases[1].expected (dry.getReadPointer (1), dry.getNumSamples());

    for (int i = 0; i < dry.getNumSamples(); ++i)
        ASSERT_NEAR (folded.getSample (1, i), expectedFold[(size_t) i], 1.0e-5) << "bus, sample " << i;

    // Oversampled, the shaper gives the same level, a few samples later.
    const auto plain = renderNote ("<effect type=\"wave_shaper\" drive=\"5\" outputLevel=\"1\"/>");
    const auto oversampled = renderNote ("<effect type=\"wave_shaper\" drive=\"5\" outputLevel=\"1\" highQuality=\"1\"/>");
    const auto rate = 48000.0;
    // The delay rules out comparing sample by sample, so level and pitch are measured inside the
    // held note, clear of its start and end.
    EXPECT_NEAR (measureSineAmplitude (oversampled, 0, 0.05, 0.25, rate), measureSineAmplitude (plain, 0, 0.05, 0.25, rate), 0.02);
    EXPECT_NEAR (measureFrequency (oversampled, 1, 0.05, 0.25, rate), 220.0, 0.5);
}
