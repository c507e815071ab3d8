// The instrument inside a VST3 host: buses, layouts, parameters and the editor, as the
// host sees them through the VST3 interfaces.

#include "VLPluginHost.h"
#include "VLUITestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using vltest::PluginHost;

// Builds a layout of 17 output buses: the main one and 16 auxiliaries, of which only number auxBus
// gets the aux set. The loop starts at 1, so an auxBus of 0 matches none and leaves all the
// auxiliaries disabled, whatever aux holds.
juce::AudioProcessor::BusesLayout layoutWith (juce::AudioChannelSet main, int auxBus, juce::AudioChannelSet aux)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (main);

    for (int bus = 1; bus <= 16; ++bus)
        layout.outputBuses.add (bus == auxBus ? aux : juce::AudioChannelSet::disabled());

    return layout;
}

// Counts distinct ARGB values. A null image has no pixels and gives 0, so a failed capture counts
// as nothing drawn.
int countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

// Gives each test an instance of its own, prepared at 44.1 kHz and 512 samples, so no test sees
// buses, values or editors left by another.
class Vst3Instance : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the instance
    // without a null check.
    void SetUp() override
    {
        instance = PluginHost::createInstance (44100.0, 512);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // TearDown runs even after SetUp has failed, when there is no instance to release.
        if (instance != nullptr)
            instance->releaseResources();

        instance.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Vst3Instance, OffersAStereoMainOutputAndSixteenDisabledAuxiliaryOutputs)
{
    EXPECT_EQ (instance->getName(), "Vellichordium");
    EXPECT_EQ (instance->getBusCount (true), 0);
    // Fatal on a mismatch, because the lines below dereference buses 0 to 16.
    ASSERT_EQ (instance->getBusCount (false), 17);

    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Main Output");
    EXPECT_TRUE (instance->getBus (false, 0)->isEnabled());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    for (int bus = 1; bus <= 16; ++bus)
    {
        EXPECT_EQ (instance->getBus (false, bus)->getName(), "Aux Output " + juce::String (bus));
        EXPECT_FALSE (instance->getBus (false, bus)->isEnabled()) << bus;
    }

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
}

TEST_F (Vst3Instance, RefusesASurroundMainOutputAndAcceptsMonoAuxiliaries)
{
    // SetUp left the instance prepared. JUCE's host puts a layout question to the plug-in itself
    // only while it is inactive.
    instance->releaseResources();

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutWith (stereo, 0, {})));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutWith (stereo, 1, mono)));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutWith (stereo, 16, stereo)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), 0, {})));
}

TEST_F (Vst3Instance, PublishesTheThirtyFourHostParametersFirst)
{
    const auto& parameters = instance->getParameters();
    // Fatal when there are fewer, since the loop indexes 0 to 33; further parameters may follow
    // those.
    ASSERT_GE (parameters.size(), 34);

    // A VST3 host knows a parameter by the number JUCE derives from its text ID.
    const auto hostIdOf = [] (const juce::String& id) { return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu); };

    // For the generic parameters id stays null and is not read; their text ID is built from the
    // index instead.
    struct Expected { const char* id; const char* name; const char* label; float defaultValue; };
    // Defaults are normalised: 0.25 of the gain range 0 to 4 is gain 1, and 0.5 of -36 to 36
    // semitones is 0.
    const Expected fixed[] = { { "mainVolume", "Main Volume", "dB", 0.25f },
                               { "mainTuning", "Main Tuning", "semitones", 0.5f } };

    for (int i = 0; i < 34; ++i)
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        const auto expected = i < 2 ? fixed[i] : Expected { nullptr, "", "", 0.0f };
        // The generic IDs count from zero with three digits: index 2 is param000 and index 33 is
        // param031.
        const auto id = i < 2 ? juce::String (expected.id) : "param" + juce::String (i - 2).paddedLeft ('0', 3);

        EXPECT_EQ (parameter->getParameterID(), hostIdOf (id)) << id;
        EXPECT_EQ (parameter->getName (100), expected.name) << id;
        EXPECT_EQ (parameter->getLabel(), expected.label) << id;
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f) << id;
        EXPECT_TRUE (parameter->isAutomatable()) << id;
    }
}

TEST_F (Vst3Instance, ParameterTextShowsTheRangesAndMainVolumeInDecibels)
{
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 34);

    // Holds a normalised value and the text expected for it. Index 33 stands for the end of the
    // generic parameters, index 2 for their start.
    struct Case { int index; float normalised; const char* text; };
    const Case cases[] = {
        { 0, 0.0f, "-100" },                   // a gain of 0
        { 0, 0.25f, "0" },                     // gain 1
        { 1, 0.0f, "-36.00" }, { 1, 0.5f, "0.00" }, { 1, 1.0f, "36.00" },
        { 2, 0.0f, "0.00" }, { 2, 1.0f, "1.00" },
        { 33, 0.5f, "0.50" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameters[c.index]->getText (c.normalised, 100), c.text) << c.index << " at " << c.normalised;

    // Gain 4 is about +12.04 dB; typed decibels come back as gains (normalised over 0..4).
    EXPECT_TRUE (parameters[0]->getText (1.0f, 100).startsWith ("12.04"));
    // 6 dB is a gain of 10^(6/20), about 1.995, stored as about 0.499; multiplying by 4 undoes the
    // normalising.
    EXPECT_NEAR (parameters[0]->getValueForText ("6") * 4.0f, 1.995f, 0.001f);
    // The text for silence has to read back as exactly the bottom of the range, not as the tiny
    // gain of 0.00001 that -100 dB works out to.
    EXPECT_NEAR (parameters[0]->getValueForText ("-100"), 0.0f, 1.0e-6f);
    // 12 semitones lie 48 above the bottom of a range 72 wide, so the value is 48/72, about 0.667.
    EXPECT_NEAR (parameters[1]->getValueForText ("12"), 48.0f / 72.0f, 1.0e-4f);
}

TEST_F (Vst3Instance, TheEditorOpensAndClosesAgainAndAgain)
{
    EXPECT_TRUE (instance->hasEditor());

    for (int round = 0; round < 5; ++round)
    {
        auto window = std::make_unique<vltest::EditorWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr) << round;
        EXPECT_GT (window->getEditor()->getWidth(), 0);
        EXPECT_GT (window->getEditor()->getHeight(), 0);

        PluginHost::pump (50);

        if (round == 0)
        {
            // The plug-in draws on its own message thread; wait until its drawing shows.
            juce::Image shown;
            // Each poll takes a new capture. More than two colours are asked for, so a blank area
            // or a plain two-colour one does not pass as drawn. The last capture stays in shown,
            // so the screenshot and the failure message describe what was there when waiting
            // ended.
            const auto drawn = PluginHost::pumpUntil ([&]
            {
                shown = window->captureEditorFromDisplay();
                return countColours (shown) > 2;
            }, 5000);

            vltest::ui::saveScreenshot (shown, "vst3host", "editor");
            EXPECT_TRUE (drawn) << "the editor's area shows " << countColours (shown) << " colours";
        }

        // Destroys the window and its editor first, so that the messages dispatched next are
        // handled with both gone.
        window.reset();
        PluginHost::pump (20);
    }
}
TEST_F (Vst3Instance, TheInstrumentsOwnEditorOpensAt812By375AndClosesFiftyTimes)
{
    // Under the address sanitizer this also shows that nothing of an editor outlives it.
    for (int round = 0; round < 50; ++round)
    {
        auto window = std::make_unique<vltest::EditorWindow> (*instance);
        ASSERT_NE (window->getEditor(), nullptr) << round;
        EXPECT_EQ (window->getEditor()->getWidth(), 812) << round;
        EXPECT_EQ (window->getEditor()->getHeight(), 375) << round;
        // Leaves the editor only a few milliseconds, so it may be closed while it is still
        // starting up.
        PluginHost::pump (5);
        window.reset();
    }

    PluginHost::pump (20);
}

} // namespace
