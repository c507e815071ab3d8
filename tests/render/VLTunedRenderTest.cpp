// A preset played under a scale and a keyboard mapping: each note sounds where the
// tuning table puts it, and with selection by adjusted tuning a retuned note takes the
// zones of the note it has become while it keeps its own pitch.

#include "VLRenderTestSupport.h"
#include "support/VLExactTunings.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

using namespace vltest;

namespace
{
/** The frequency of the strongest spectral peak of channel 0 in the window starting at
    fromSeconds: a Hann-windowed FFT, refined between bins by a parabola through the
    log magnitudes. */
double measureSpectralPeak (const juce::AudioBuffer<float>& audio, double fromSeconds, double sampleRate)
{
    constexpr int order = 15, size = 1 << order;
    const auto start = (int) std::lround (fromSeconds * sampleRate);
    std::vector<float> data ((size_t) size * 2, 0.0f);

    if (start + size > audio.getNumSamples())
        return 0.0;

    for (int i = 0; i < size; ++i)
        data[(size_t) i] = audio.getSample (0, start + i)
                           * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (size - 1)));

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    int peak = 1;
    for (int bin = 2; bin < size / 2 - 1; ++bin)
        if (data[(size_t) bin] > data[(size_t) peak])
            peak = bin;

    const auto below = std::log (data[(size_t) peak - 1] + 1e-12), at = std::log (data[(size_t) peak] + 1e-12),
               above = std::log (data[(size_t) peak + 1] + 1e-12);
    const auto offset = 0.5 * (below - above) / (below - 2.0 * at + above);
    return (peak + offset) * sampleRate / size;
}

double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

juce::URL writeTuningFile (RenderFixture& fixture, const juce::String& name, const char* text)
{
    const auto file = fixture.folder.getChildFile (name);
    file.replaceWithText (text);
    return juce::URL (file);
}
} // namespace

TEST (TunedRender, EveryNoteSoundsWhereTheTuningTableSays)
{
    RenderFixture fixture;
    // Whole hertz, so the fixture's loop holds a whole number of cycles without retuning it.
    fixture.writeTone ("sine.wav", 440.0, 0.5f);
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"0.01\"><group>"
                        "<sample path=\"sine.wav\" rootNote=\"69\" loopEnabled=\"1\"/></group></groups></Vellichordium>");

    const auto& whiteKeys = vltest::getExactTunings()[3];
    auto& tuning = fixture.renderer->getProcessor().tuningManager;
    tuning.readKBMFile (writeTuningFile (fixture, "white.kbm", whiteKeys.mappingText));
    tuning.readSCLUrl (writeTuningFile (fixture, "ji.scl", whiteKeys.scaleText));

    // One note a second; the middle of each is measured. 61 is an unmapped key.
    const int notes[] = { 55, 60, 61, 64, 67, 69, 71, 76 };
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < (int) std::size (notes); ++i)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), i * 1.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, notes[i]), i * 1.0 + 0.9);
    }

    const auto audio = fixture.render (sequence, (double) std::size (notes));

    for (int i = 0; i < (int) std::size (notes); ++i)
    {
        const auto expected = tuning.getTuningTable().getFrequency (notes[i]);
        EXPECT_NEAR (expected, whiteKeys.frequency (notes[i]), expected * 1e-9);
        EXPECT_NEAR (centsBetween (measureSpectralPeak (audio, i * 1.0 + 0.15, fixture.sampleRate), expected), 0.0, 1.5)
            << "MIDI note " << notes[i] << " should sound at " << expected << " Hz";
    }
}

// Part of the keyboard raised by 0.6 semitone: note 60 takes note 61's zone when
// selection follows the adjusted tuning, and sounds at its own tuned pitch either way.
TEST (TunedRender, SelectionByAdjustedTuningChoosesZonesByTheTunedPitch)
{
    for (const bool selectByTuning : { false, true })
    {
        RenderFixture fixture;
        // The zones differ in level only; both hold A3 (whole hertz, as the fixture's loops need).
        fixture.writeTone ("low.wav", 220.0, 0.2f);
        fixture.writeTone ("high.wav", 220.0, 0.6f);
        fixture.loadPreset ("<Vellichordium><groups attack=\"0\"><group>"
                            "<sample path=\"low.wav\" rootNote=\"57\" loNote=\"0\" hiNote=\"60\" loopEnabled=\"1\"/>"
                            "<sample path=\"high.wav\" rootNote=\"57\" loNote=\"61\" hiNote=\"127\" loopEnabled=\"1\"/>"
                            "</group></groups></Vellichordium>");

        auto& processor = fixture.renderer->getProcessor();
        const auto raisedA4 = (float) (440.0 * std::pow (2.0, 0.6 / 12.0));
        processor.tuningManager.setA69Frequency (raisedA4);
        processor.selectSamplesBasedOnAdjustedTuning = selectByTuning;

        const auto tunedNote = processor.tuningManager.getTunedNoteNumber (60);
        ASSERT_NEAR (tunedNote, 60.6, 0.001);

        const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 127, 0.8 } }), 1.0);
        const auto amplitude = measureSineAmplitude (audio, 0, 0.2, 0.7, fixture.sampleRate);
        const auto lowLevel = 0.2 * voiceVelocity (127) * centredPanGain;

        EXPECT_NEAR (amplitude, selectByTuning ? 3.0 * lowLevel : lowLevel, 0.05 * lowLevel)
            << (selectByTuning ? "note 61's zone" : "note 60's zone") << " should play";
        EXPECT_NEAR (measureFrequency (audio, 0, 0.2, 0.7, fixture.sampleRate), noteFrequency (tunedNote), 0.05);
    }
}

// Each way an A4 frequency arrives, in range and out of it: the frequency the tuning
// reports is the one note 69 sounds at.
TEST (TunedRender, TheReportedA4IsTheA4ThatSoundsWhereverItCameFrom)
{
    // A value out of range is ignored by the setter and clamped from a file; "nan" is no number to either.
    const struct { const char* value; float bySetter, byPreset; } cases[] = {
        { "49", 440.0f, 50.0f }, { "50", 50.0f, 50.0f }, { "440", 440.0f, 440.0f }, { "1000", 1000.0f, 1000.0f },
        { "1001", 440.0f, 1000.0f }, { "1400", 440.0f, 1000.0f }, { "12000", 440.0f, 1000.0f }, { "nan", 440.0f, 440.0f },
    };

    for (const bool fromPreset : { false, true })
    {
        for (const auto& [value, bySetter, byPreset] : cases)
        {
            const auto context = juce::String (fromPreset ? "preset " : "setter ") + value;
            RenderFixture fixture;
            fixture.writeTone ("sine.wav", 440.0, 0.5f);
            const juce::String attribute = fromPreset ? " _tuningA69Frequency=\"" + juce::String (value) + "\"" : juce::String();
            fixture.loadPreset ("<Vellichordium" + attribute + "><groups attack=\"0\" release=\"0.01\"><group>"
                                "<sample path=\"sine.wav\" rootNote=\"69\" loopEnabled=\"1\"/></group></groups></Vellichordium>");

            auto& tuning = fixture.renderer->getProcessor().tuningManager;

            if (! fromPreset)
                tuning.setA69Frequency (juce::String (value) == "nan" ? std::numeric_limits<float>::quiet_NaN()
                                                                      : juce::String (value).getFloatValue());

            const auto audio = fixture.render (makeSequence ({ { 0.0, 69, 100, 1.4 } }), 1.5);
            const auto sounding = measureSpectralPeak (audio, 0.2, fixture.sampleRate);

            EXPECT_FLOAT_EQ (tuning.getA69Frequency(), fromPreset ? byPreset : bySetter) << context;
            EXPECT_NEAR (centsBetween (sounding, tuning.getA69Frequency()), 0.0, 3.0)
                << context << ": reports " << tuning.getA69Frequency() << " Hz, sounds at " << sounding << " Hz";
        }
    }
}
