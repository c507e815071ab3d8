/*
 * Checks the parameters that are shown to the host: their order, identifiers, ranges and decibel
 * text, and the renaming of a parameter while another thread reads its name. The first tests look
 * at the full list from the factory function, where position matters as much as identifier. The
 * later ones build a single parameter and change its name through setLabel, ending with a writer
 * and a reader running side by side.
 */
#include "effects/parameters/VLHostParameters.h"

#include <gtest/gtest.h>

#include <thread>

TEST (VLHostParameters, AreMadeInHostOrderWithTheirIdsNamesAndRanges)
{
    const auto parameters = VLHostParameters::create();
    // Two main parameters plus 32 numbered ones, so param000 sits at index 2 and param031 at index
    // 33.
    ASSERT_EQ (parameters.size(), 34u);

    EXPECT_EQ (parameters[0]->getParameterID(), "mainVolume");
    EXPECT_EQ (parameters[0]->getName (100), "Main Volume");
    EXPECT_EQ (parameters[0]->getLabel(), "dB");
    EXPECT_FLOAT_EQ (parameters[0]->get(), 1.0f);
    EXPECT_FLOAT_EQ (parameters[0]->getControlRange().end, 4.0f);

    EXPECT_EQ (parameters[1]->getParameterID(), "mainTuning");
    EXPECT_EQ (parameters[1]->getLabel(), "semitones");
    EXPECT_FLOAT_EQ (parameters[1]->getControlRange().start, -36.0f);
    EXPECT_FLOAT_EQ (parameters[1]->getControlRange().interval, 0.01f);

    EXPECT_EQ (parameters[2]->getParameterID(), "param000");
    EXPECT_EQ (parameters[33]->getParameterID(), "param031");
    EXPECT_TRUE (parameters[33]->getName (100).isEmpty());
    EXPECT_FLOAT_EQ (parameters[33]->get(), 0.0f);

    for (const auto& parameter : parameters)
        EXPECT_EQ (parameter->getVersionHint(), 1);
}

TEST (VLHostParameters, MainVolumeTextIsInDecibelsWithAFloorOfMinus100)
{
    const auto parameters = VLHostParameters::create();
    juce::AudioProcessorParameter& volume = *parameters[0];

    // Gain 0 has no finite decibel value, so the text stops at -100. The gain is first mapped to
    // the 0..1 position that getText expects.
    EXPECT_EQ (volume.getText (parameters[0]->convertTo0to1 (0.0f), 100), juce::String ("-100"));
    EXPECT_EQ (volume.getText (parameters[0]->convertTo0to1 (1.0f), 100), juce::String ("0"));
    EXPECT_NEAR (volume.getText (parameters[0]->convertTo0to1 (2.0f), 100).getFloatValue(), 6.0206f, 0.001f);
    // The second argument limits the text length, so the text for 6.0206 dB is cut to "6.0".
    EXPECT_EQ (volume.getText (parameters[0]->convertTo0to1 (2.0f), 3), juce::String ("6.0"));

    // Gain is 10^(dB / 20): 6 gives 1.9953 and -6 gives 0.5012, with the unit ignored. Anything at
    // or below -100 is silence. Text without a number counts as 0 dB, so "loud" gives unity gain.
    const struct { const char* typed; float gain; } cases[] = {
        { "-100", 0.0f }, { "-250", 0.0f }, { "0", 1.0f }, { "6", 1.9953f }, { "-6 dB", 0.5012f }, { "loud", 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VLHostParameters::decibelTextToGain (c.typed), c.gain, 0.0001f) << c.typed;
}

TEST (VLAudioParameterFloat, NameIsCutToTheAskedLengthAndReplacedOnlyWhenItDiffers)
{
    VLAudioParameterFloat parameter ({ "mainVolume", 1 }, "Main Volume", { 0.0f, 4.0f }, 1.0f);

    EXPECT_EQ (parameter.getName (4), "Main");
    EXPECT_EQ (parameter.getName (1000), "Main Volume");

    parameter.setLabel ("Cutoff");
    EXPECT_EQ (parameter.getName (100), "Cutoff");

    // The comparison is case-sensitive: a change of one capital letter still replaces the name.
    parameter.setLabel ("cutoff");
    EXPECT_EQ (parameter.getName (100), "cutoff");
}

TEST (VLAudioParameterFloat, ReadersOnOtherThreadsAlwaysSeeAWholeName)
{
    VLAudioParameterFloat parameter ({ "param000", 1 }, "", { 0.0f, 1.0f }, 0.0f);
    const juce::String first ("Filter Cutoff Frequency"), second ("Reverb Size");
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        while (! done.load())
        {
            const auto name = parameter.getName (100);
            // An empty name is allowed because the reader may run before the first setLabel call.
            // Anything else must be one of the two whole strings.
            if (name.isNotEmpty() && name != first && name != second)
                ++torn;
        }
    });

    // Alternating the names makes each call a real change. Repeating one name would leave nothing
    // to replace, and the reader nothing to collide with.
    for (int i = 0; i < 20000; ++i)
        parameter.setLabel (i % 2 == 0 ? first : second);

    // The reader loops until this flag is set, so it has to come before join, or join would wait
    // forever.
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}
