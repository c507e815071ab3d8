/*
 * Checks an oscilloscope trace by painting it into an image and counting or locating pixels of the
 * wave colour. Most tests push known samples into the fixture's scope buffer, build an element on
 * it and paint that element without a window. The buffer lives through the whole test, so samples
 * pushed earlier stay in the ring and a rebuilt element still sees them. The last test uses the
 * buffer that a real processor fills from its audio callback instead.
 */
#include "ui/performance/elements/VLOscilloscopeUIElement.h"

#include "engine/voices/VLScopeBuffer.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <cmath>
#include <limits>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

juce::ValueTree scopeNode (const Properties& properties)
{
    return vltest::panel::elementNode (VLIds::oscilloscope, properties);
}

const juce::Colour green (0xff00ff00);

// The limits accept the softened edges of the trace but shut out the centre line, whose green is
// only about 0x40.
bool isGreen (juce::Colour c)   { return c.getGreen() > 150 && c.getRed() < 100 && c.getAlpha() > 200; }

class VLOscilloscopeUIElementTest : public VLPerformanceTest
{
protected:
    VLOscilloscopeUIElement& build (const Properties& properties, int width, int height)
    {
        // Destroys the element of the previous call, so a reference returned by that call must not
        // be used any more.
        element = std::make_unique<VLOscilloscopeUIElement> (scope, scopeNode (properties), &showBoxes);
        element->setSize (width, height);
        return *element;
    }

    /** Appends samples to both rings as the audio callback does. */
    void push (const std::vector<float>& samples)
    {
        // Both channels get the same samples, so mixing them to mono gives back the value that was
        // pushed.
        juce::AudioBuffer<float> block (2, (int) samples.size());

        for (int channel = 0; channel < 2; ++channel)
            for (size_t i = 0; i < samples.size(); ++i)
                block.setSample (channel, (int) i, samples[i]);

        scope.pushSamples (block, 2);
    }

    juce::Image paint()
    {
        // An element without a size still gets a one-pixel image, on which a test can check that
        // nothing was drawn.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, element->getWidth()), juce::jmax (1, element->getHeight()), true);
        juce::Graphics g (image);
        element->paint (g);
        return image;
    }

    bool showBoxes = false;
    VLScopeBuffer scope;
    // Declared after the buffer it reads, so it is destroyed before it.
    std::unique_ptr<VLOscilloscopeUIElement> element;
};
} // namespace

TEST_F (VLOscilloscopeUIElementTest, OnePixelColumnShowsOneOfTheNewestSamples)
{
    // The newest 100 samples lie above the centre, the 1948 before them below it.
    std::vector<float> samples (VLScopeBuffer::ringSize, -0.5f);
    // The ring holds 2048 samples and the vector fills all of it, so nothing is left over from its
    // initial state.
    std::fill (samples.end() - 100, samples.end(), 0.5f);
    push (samples);

    build ({}, 100, 100);
    auto image = paint();
    // An older sample of -0.5 would lie at y = 50 + 22.5 = 72.5, inside these rows.
    EXPECT_EQ (countPixels (image, { 0, 55, 100, 45 }, isGreen), 0) << "nothing older than the newest 100";
    EXPECT_EQ (boundsOfPixels (image, isGreen).getHorizontalRange(), juce::Range<int> (0, 100));
    // 0.5 reaches 0.5 x 90% of half the height above the centre: y = 27.5.
    EXPECT_EQ (countPixels (image, { 10, 27, 80, 1 }, isGreen), 80);

    // 3000 pixels: the whole ring, 2048 samples spread over the width (the switch after
    // 1948 of them sits at 1948 / 2047 of it).
    build ({}, 3000, 100);
    image = paint();
    // The switch lies near x = 1948 / 2047 x 3000 = 2855. The regions end at 2840 and start again
    // at 2870 to leave out the steep edge between the two levels.
    EXPECT_EQ (countPixels (image, { 0, 0, 2840, 50 }, isGreen), 0);
    EXPECT_EQ (countPixels (image, { 2870, 50, 130, 50 }, isGreen), 0);
    // -0.5 lies at y = 72.5, within rows 70 to 74, and 0.5 lies at 27.5, within rows 26 to 28. The
    // counts are a little below the widths to allow for softened pixels.
    EXPECT_GT (countPixels (image, { 0, 70, 2840, 5 }, isGreen), 2800);
    EXPECT_GT (countPixels (image, { 2870, 26, 130, 3 }, isGreen), 120);
}

TEST_F (VLOscilloscopeUIElementTest, FullScaleReachesNinetyPercentOfHalfTheHeightAndSilenceTheMiddle)
{
    struct Case { float sample; int y; };
    // Height 200: full scale at 100 - 90 = 10 (0.05 x 200); silence at 100; -1 at 190.
    const Case cases[] = { { 1.0f, 10 }, { 0.0f, 100 }, { -1.0f, 190 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sample);
        // 400 samples are more than the 300 columns show, so the level of the previous case is
        // pushed out of view.
        push (std::vector<float> (400, c.sample));
        build ({ { VLIds::lineThickness, 1 } }, 300, 200);
        // The green limit is lower than in isGreen() because a thin line falling between two rows
        // shares its colour between them.
        const auto trace = boundsOfPixels (paint(), [] (juce::Colour p) { return p.getGreen() > 100 && p.getRed() < 100; });
        EXPECT_NEAR (trace.toFloat().getCentreY(), (float) c.y, 1.0f);
        EXPECT_LE (trace.getHeight(), 3);
    }

    // A sample pair is mixed to mono: (1, 0) sits halfway up.
    juce::AudioBuffer<float> block (2, 300);
    block.clear();
    for (int i = 0; i < 300; ++i)
        block.setSample (0, i, 1.0f);
    // The element from the last case is still in use, 300 x 200 in size. The mix (1 + 0) / 2 = 0.5
    // lies 45 pixels above the centre, at y = 55.
    scope.pushSamples (block, 2);
    const auto trace = boundsOfPixels (paint(), [] (juce::Colour p) { return p.getGreen() > 100 && p.getRed() < 100; });
    EXPECT_NEAR (trace.toFloat().getCentreY(), 55.0f, 1.0f);
}

TEST_F (VLOscilloscopeUIElementTest, OnlyTrueOrOneShowsTheCentreLine)
{
    // The text is compared exactly, so even "TRUE" leaves the line off. The null entry builds a
    // node without the property.
    const std::pair<const char*, bool> cases[] = {
        { "true", true }, { "1", true }, { "TRUE", false }, { "yes", false }, { "", false }, { nullptr, false },
    };
    // At a height of 100 this level runs at y = 27.5, well clear of the centre row that is
    // examined below.
    push (std::vector<float> (300, 0.5f));

    for (const auto& [text, shown] : cases)
    {
        SCOPED_TRACE (text == nullptr ? "absent" : text);
        build (text == nullptr ? Properties {} : Properties { { VLIds::showCenterLine, text } }, 200, 100);
        EXPECT_EQ (element->isShowingCentreLine(), shown);

        // The wave colour at alpha 0x40 over the black background, along row 50.
        const auto row = countPixels (paint(), { 0, 50, 200, 1 }, [] (juce::Colour p) { return p.getGreen() > 0x30 && p.getGreen() < 0x50; });
        // Full green at alpha 0x40 over black gives about 0x40, inside the limits, so a visible
        // line fills all 200 columns.
        EXPECT_EQ (row, shown ? 200 : 0);
    }
}

TEST_F (VLOscilloscopeUIElementTest, OddSizesAndLooks)
{
    push (std::vector<float> (10, 0.0f));

    // One pixel wide: the newest sample as a single point at the left edge.
    build ({}, 1, 40);
    const auto dot = [] (juce::Colour p) { return p.getGreen() > 50; };
    EXPECT_GT (countPixels (paint(), { 0, 19, 1, 2 }, dot), 0);
    // Silence lies at y = 20. Rows 18 to 21 are left out of the check, as the line's thickness and
    // softened edge may reach them.
    EXPECT_EQ (countPixels (paint(), { 0, 0, 1, 18 }, dot) + countPixels (paint(), { 0, 22, 1, 18 }, dot), 0);

    // No size: nothing drawn, nothing read.
    build ({}, 0, 0);
    EXPECT_EQ (countPixels (paint(), { 0, 0, 1, 1 }, alphaAbove (0)), 0);
    build ({}, 50, 0);
    EXPECT_EQ (countPixels (paint(), { 0, 0, 1, 1 }, alphaAbove (0)), 0);

    // Thicknesses that make no sense are the default 1.5; colours go through the panel's parser.
    for (const auto& thickness : { juce::var (-2), juce::var (std::numeric_limits<double>::quiet_NaN()) })
        EXPECT_EQ (build ({ { VLIds::lineThickness, thickness } }, 10, 10).getLineThickness(), 1.5f);

    auto& scopeElement = build ({ { VLIds::backgroundColor, "#102030" }, { VLIds::waveColor, "#zz" } }, 10, 10);
    EXPECT_EQ (scopeElement.getBackgroundColour(), juce::Colour (0xff102030));
    // A colour without hex digits becomes fully transparent instead of falling back to the default
    // wave colour.
    EXPECT_EQ (scopeElement.getWaveColour().getAlpha(), 0);
    EXPECT_EQ (scopeElement.getKind(), 10);
    bool interceptsSelf = true, interceptsChildren = true;
    scopeElement.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf || interceptsChildren);

    // A transparent background lets the bounding box show through.
    showBoxes = true;
    build ({ { VLIds::backgroundColor, "#00000000" } }, 40, 40);
    // Pixel (5, 5) is far from the silent trace at y = 20, so only the background or the box can
    // colour it.
    EXPECT_FALSE (differsFrom (juce::Colour (VLUIElement::boundingBoxColour), 3) (paint().getPixelAt (5, 5)));
}

TEST_F (VLOscilloscopeUIElementTest, TracesASineFromARealProcessorsAudioCallback)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    vltest::ScopedTempFolder temp;
    const auto presetFile = temp.getChildFile ("Sine.vlpreset");
    // A single sine oscillator makes sound without any sample files, so the preset is complete in
    // itself.
    ASSERT_TRUE (presetFile.replaceWithText ("<Vellichordium><groups><group><oscillator waveform=\"sine\"/></group></groups></Vellichordium>"));

    VLAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (vltest::panel::loadPreset (processor, presetFile));
    // Loading goes on after loadPreset() has returned, so the note is held back until it has
    // finished.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! processor.fileManager.progress.loading; }));

    juce::AudioBuffer<float> output (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);

    // 16 blocks of 256 are 4096 samples, twice the length of the ring, so the picture shows only
    // recent output.
    for (int block = 0; block < 16; ++block)
    {
        processor.processBlock (output, midi);
        // The buffer is passed in again for each block. Left uncleared, it would start the note
        // anew every time.
        midi.clear();
    }

    // Makes sure that the processor really sounds, so that a missing trace afterwards points to
    // the drawing.
    ASSERT_GT (output.getMagnitude (0, 0, blockSize), 0.05f);

    VLOscilloscopeUIElement oscilloscope (processor.scopeBuffer, scopeNode ({ { VLIds::showCenterLine, "true" },
                                                                            { VLIds::backgroundColor, "#FF101010" } }), &showBoxes);
    oscilloscope.setSize (400, 120);
    const auto picture = renderComponent (oscilloscope);
    saveScreenshot (picture, "oscilloscope", "sine-from-the-audio-callback");

    // Middle C at 48 kHz: about 2.2 periods over 400 samples, above and below the centre line.
    EXPECT_GT (countPixels (picture, { 0, 0, 400, 55 }, isGreen), 100);
    // Rows 55 to 64 are left out on both sides of the centre at y = 60, so a flat trace would fail
    // both counts.
    EXPECT_GT (countPixels (picture, { 0, 65, 400, 55 }, isGreen), 100);
    processor.releaseResources();
}
