/*
 * Checks how stored engine settings reach the sampler. Each table row builds a processor, writes
 * one text value under one key, calls applyEngineSettings() and compares the sampler's value and
 * the log with what the row expects; for the two voice limits the number of players must follow as
 * well. A second test covers the switch from automatic to manual mode. Settings outlive a
 * processor in the shared file, so keys are removed again before the next one is built.
 */
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

// The settings file is hand-editable: pool and buffer sizes from it are brought into
// their ranges, and text that is no number leaves the engine's own value; each with a log line.
TEST (EngineSettings, PoolAndBufferSizesFromTheFileAreClampedOrIgnoredWithALogLine)
{
    struct Case
    {
        const char* key;
        const char* stored;
        int expected;
        const char* logged;     // a fragment of the expected line; null: no line
    };

    // A number too large for an int and the exponent form 1e3 count as text, so the earlier value
    // stays: 100 or 32 voices. The empty text likewise leaves the 44000 set below.
    const Case cases[] = {
        { "maxVoices", "5000", 1000, "\"maxVoices\" is 5000, outside 1..1000; using 1000." },
        { "maxVoices", "0", 1, "\"maxVoices\" is 0, outside 1..1000; using 1." },
        { "maxVoices", "-3", 1, "using 1." },
        { "maxVoices", "many", 100, "\"maxVoices\" is \"many\", which is no whole number" },
        { "maxVoices", "99999999999", 100, "which is no whole number" },
        { "maxVoices", "24", 24, nullptr },
        { "maxOscillatorVoices", "100000", 500, "outside 1..500; using 500." },
        { "maxOscillatorVoices", "1e3", 32, "which is no whole number" },
        { "maxOscillatorVoices", "0", 1, "outside 1..500; using 1." },
        { "maxOscillatorVoices", "7", 7, nullptr },
        { "diskStreamingReadBufferSize", "-5", 1024, "outside 1024..4194304; using 1024." },
        { "diskStreamingPreloadBufferSize", "", 44000, "which is no whole number" },
        { "diskStreamingPreloadBufferSize", "20000", 20000, nullptr },
    };

    for (const auto& c : cases)
    {
        VLAudioProcessor processor;
        auto& sampler = processor.sampler;
        // Automatic mode uses buffer sizes of its own, so it is switched off in the settings and
        // in the sampler before the sizes are set.
        processor.settings->setValue ("sampleEngineAutoMode", false);
        sampler.setAutoEngineMode (false);
        sampler.setPreloadBufferSize (44000);
        sampler.setReadBufferSize (44000);

        vltest::LogCapture log;
        processor.settings->setValue (c.key, c.stored);
        processor.applyEngineSettings();

        const juce::String key (c.key);
        // The last branch takes whatever key is left, so a row with a new key needs a branch of
        // its own here.
        const auto value = key == "maxVoices" ? sampler.getMaxVoices()
                         : key == "maxOscillatorVoices" ? sampler.getMaxOscillatorVoices()
                         : key == "diskStreamingReadBufferSize" ? sampler.getReadBufferSize()
                                                                : sampler.getPreloadBufferSize();
        EXPECT_EQ (value, c.expected) << c.key << " = " << c.stored;

        const auto messages = log.getNewMessages().joinIntoString ("\n");

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (messages.contains (c.logged)) << c.key << " = " << c.stored << "\n" << messages;
        }
        else
        {
            EXPECT_FALSE (messages.contains ("applyEngineSettings()")) << messages;
        }

        if (key == "maxVoices")
        {
            EXPECT_EQ (sampler.getNumWavePlayers(), c.expected);
        }

        if (key == "maxOscillatorVoices")
        {
            EXPECT_EQ (sampler.getNumOscillatorPlayers(), c.expected);
        }

        processor.settings->removeValue (c.key);
        processor.settings->removeValue ("sampleEngineAutoMode");
    }
}

TEST (EngineSettings, AutomaticModeIsTheDefaultAndStreamsWithItsOwnBufferSizes)
{
    VLAudioProcessor processor;
    EXPECT_TRUE (processor.sampler.isAutoEngineMode());
    EXPECT_EQ (processor.sampler.getEngineMode(), VLMPESampler::streamingMode);
    EXPECT_EQ (processor.sampler.getReadBufferSize(), 16384);

    processor.settings->setValue ("sampleEngineAutoMode", false);
    // Mode 1 is memory mode; it counts here because automatic mode is off.
    processor.settings->setValue ("sampleEngineMode", 1);
    processor.applyEngineSettings();
    EXPECT_EQ (processor.sampler.getEngineMode(), VLMPESampler::memoryMode);

    processor.settings->removeValue ("sampleEngineAutoMode");
    processor.settings->removeValue ("sampleEngineMode");
}
