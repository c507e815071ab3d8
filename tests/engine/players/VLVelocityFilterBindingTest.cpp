/*
 * Checks how a note's velocity, read through a binding, sets the cutoff or resonance of a filter.
 * A filter and a binding are made from XML, apply combines them, and the cutoff is read back from
 * the processor. apply returns whether it handled the parameter for that effect. The binding's
 * settings are shared between notes, so apply may read them but must leave them as they were.
 */
#include <effects/framework/VLEffectFactory.h>
#include <effects/filters/VLFilterProcessor.h>
#include <effects/filters/VLOnePoleLowPassFilterProcessor.h>
#include <engine/players/VLVelocityFilterBinding.h>
#include <foundation/bindings/VLBinding.h>
#include <processor/core/VLAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
class VelocityFilterBindingTest : public ::testing::Test
{
protected:
    // Returns a filter ready to use: prepared at 48 kHz, then reset. The default cutoff of 1000 Hz
    // is the base that the add and multiply cases build on.
    std::unique_ptr<VLModulatableProcessorBase> makeFilter (const juce::String& type, float frequency = 1000.0f, float resonance = 0.7f)
    {
        auto node = juce::ValueTree::fromXml ("<effect type=\"" + type + "\" frequency=\"" + juce::String (frequency)
                                              + "\" resonance=\"" + juce::String (resonance) + "\"/>");
        auto filter = VLEffectFactory::create (std::make_shared<VLEffectSetting> (processor.fileManager, node), nullptr);
        filter->prepareToPlay (48000.0, 512);
        filter->reset();
        return filter;
    }

    // The input range is 0 to 1 to match velocity, so a binding without translation reads the
    // velocity unchanged.
    static std::unique_ptr<VLBinding> makeBinding (const juce::String& attributes)
    {
        auto binding = std::make_unique<VLBinding> (nullptr);
        binding->setTree (juce::ValueTree::fromXml ("<binding level=\"group\" type=\"effect\" effectIndex=\"0\" " + attributes + "/>"));
        binding->setInputRange (0.0, 1.0);
        return binding;
    }

    // The two filter classes are told apart by cast. The second cast is to a reference, so an
    // effect of another type throws instead of giving a false reading.
    static float cutoffOf (VLModulatableProcessorBase& processor)
    {
        if (auto* filter = dynamic_cast<VLFilterProcessor*> (&processor))
            return filter->getCutoff();

        return dynamic_cast<VLOnePoleLowPassFilterProcessor&> (processor).getCutoff();
    }

    VLAudioProcessor processor;
};
} // namespace

TEST_F (VelocityFilterBindingTest, UnitRangeBindingsReadCutoffsFromTheTables)
{
    struct Case
    {
        const char* filterType;
        const char* bindingAttributes;
        double velocity;
        float expectedHz;
    };

    // Without a translation, velocity is looked up in a cutoff table: 0.5 gives 1100 Hz. A linear
    // translation to 200..5000 gives 200 + 0.5 x 4800 = 2600 Hz and skips the table. With "add"
    // the table value joins the base, 1000 + 1100 = 2100 Hz. With "multiply" the product is far
    // too high and is held at 23990 Hz, just under half the sample rate.
    const Case cases[] = {
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\"", 0.5, 1100.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\"", 0.0, 140.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\"", 0.35, 400.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\"", 0.8, 7550.0f },
        { "lowpass_1pl", "parameter=\"FX_FILTER_FREQUENCY\"", 0.5, 1100.0f },
        { "lowpass_1pl", "parameter=\"FX_FILTER_FREQUENCY\"", 0.0, 60.0f },    // 33 Hz is below the floor
        // The table maps the binding's own reading: 0.2 + 0.6 x 0.5 = 0.5.
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\" translation=\"linear\" translationOutputMin=\"0.2\" translationOutputMax=\"0.8\"", 0.5, 1100.0f },
        // A binding that already speaks in Hz is used as it is.
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\" translation=\"linear\" translationOutputMin=\"200\" translationOutputMax=\"5000\"", 0.5, 2600.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\" modBehavior=\"add\"", 0.5, 2100.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\" modBehavior=\"modulate\"", 0.5, 1960.0f },
        { "lowpass", "parameter=\"FX_FILTER_FREQUENCY\" modBehavior=\"multiply\"", 0.5, 23990.0f },
    };

    for (const auto& c : cases)
    {
        // A new filter for each case puts the base back to 1000 Hz, so one case cannot shift the
        // next.
        auto filter = makeFilter (c.filterType);
        const auto binding = makeBinding (c.bindingAttributes);

        EXPECT_TRUE (VLVelocityFilterBinding::apply (*binding->getSettings(), c.velocity, *filter));
        EXPECT_NEAR (cutoffOf (*filter), c.expectedHz, 0.01f) << c.filterType << " " << c.bindingAttributes << " at " << c.velocity;
    }
}

TEST_F (VelocityFilterBindingTest, TheSharedBindingIsNeverChanged)
{
    const auto binding = makeBinding ("parameter=\"FX_FILTER_FREQUENCY\"");
    // Holds the settings object itself, so the later comparison detects a replacement as well as
    // an edit.
    const auto before = binding->getSettings();

    for (int note = 0; note < 3; ++note)
    {
        // With a fresh filter per note, a wrong cutoff in a later round could come just from
        // changed settings.
        auto filter = makeFilter ("lowpass");
        VLVelocityFilterBinding::apply (*binding->getSettings(), 0.5, *filter);
        EXPECT_NEAR (cutoffOf (*filter), 1100.0f, 0.01f) << "note " << note;
    }

    EXPECT_EQ (binding->getSettings(), before);
    // The table lookup for untranslated bindings must happen beside the settings: neither a mode
    // nor a table may be written into them.
    EXPECT_EQ (before->translationMode, VLBindingTranslationMode::none);
    EXPECT_TRUE (before->translationTable.isEmpty());
}

TEST_F (VelocityFilterBindingTest, ResonanceSpansTheUsefulRangeWhenTheBindingDoesNotTranslate)
{
    auto filter = makeFilter ("lowpass");
    const auto binding = makeBinding ("parameter=\"FX_FILTER_RESONANCE\"");

    EXPECT_TRUE (VLVelocityFilterBinding::apply (*binding->getSettings(), 0.5, *filter));
    // Half velocity lands midway through the resonance range, and velocity 0 below lands on its
    // lower end. Both replace the 0.7 the filter started with.
    EXPECT_NEAR (dynamic_cast<VLFilterProcessor&> (*filter).getResonance(), 2.500005f, 1.0e-5f);

    VLVelocityFilterBinding::apply (*binding->getSettings(), 0.0, *filter);
    EXPECT_NEAR (dynamic_cast<VLFilterProcessor&> (*filter).getResonance(), VLFilterProcessor::minResonance, 1.0e-6f);

    // The one-pole filter takes a cutoff but no resonance, so the same binding is refused.
    auto onePole = makeFilter ("lowpass_1pl");
    EXPECT_FALSE (VLVelocityFilterBinding::apply (*binding->getSettings(), 0.5, *onePole));
}

TEST_F (VelocityFilterBindingTest, OtherParametersAndEffectsAreLeftAlone)
{
    auto filter = makeFilter ("lowpass");
    // The temporary binding lives until the end of the whole expression, so its settings stay
    // valid during the call.
    EXPECT_FALSE (VLVelocityFilterBinding::apply (*makeBinding ("parameter=\"FX_MIX\"")->getSettings(), 0.5, *filter));
    // A refused parameter leaves the starting cutoff in place.
    EXPECT_NEAR (cutoffOf (*filter), 1000.0f, 0.01f);

    auto node = juce::ValueTree::fromXml ("<effect type=\"gain\"/>");
    auto gain = VLEffectFactory::create (std::make_shared<VLEffectSetting> (processor.fileManager, node), nullptr);
    ASSERT_NE (gain, nullptr);
    // The parameter is a supported one here; it is the effect, which is not a filter, that makes
    // apply return false.
    EXPECT_FALSE (VLVelocityFilterBinding::apply (*makeBinding ("parameter=\"FX_FILTER_FREQUENCY\"")->getSettings(), 0.5, *gain));
}
