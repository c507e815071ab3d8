/*
 * Checks the path of a processor setting: from a setter or the raw settings store, through the
 * range check, to the settings file and to the sampler, tuning manager or logger that uses it, and
 * from the file into the next processor. The file part is shown by building a second processor,
 * either while the first is alive, for setters that save at once, or after it has gone, for values
 * written at its end. Processors of one process share the file, so the setter table removes its
 * key after each row.
 */
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

// Every test process starts with its own empty HOME, so the first processor of a
// test sees a settings file that does not exist yet.
namespace
{
// Reads the raw text from the store, so a test can tell what was written from what a getter makes
// of it.
juce::String storedValue (VLAudioProcessor& processor, const char* key)
{
    return processor.settings->getValue (key);
}

TEST (ProcessorSettings, AFreshSettingsFileGivesTheDefaults)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;

    EXPECT_FALSE (processor.isMpeEnabled());
    EXPECT_TRUE (sampler.isLegacyModeEnabled());
    // The end of a juce::Range is exclusive, so 1 to 17 covers the channels 1 to 16.
    EXPECT_EQ (sampler.getLegacyModeChannelRange(), juce::Range<int> (1, 17));
    EXPECT_EQ (sampler.getLegacyModePitchbendRange(), 2);
    EXPECT_EQ (processor.getMasterPitchBendRange(), 2);
    EXPECT_EQ (processor.getNumMpeChannels(), 15);
    EXPECT_EQ (processor.getNotePitchBendRange(), 48);
    // 0 stands for all channels, which is why the range above spans all sixteen.
    EXPECT_EQ (processor.getMidiInputChannel(), 0);

    EXPECT_EQ (processor.getMaxVoices(), 100);
    EXPECT_EQ (processor.getMaxOscillatorVoices(), 32);
    EXPECT_EQ (sampler.getMaxVoices(), 100);
    EXPECT_EQ (sampler.getMaxOscillatorVoices(), 32);
    EXPECT_TRUE (sampler.isAutoEngineMode());
    EXPECT_EQ (sampler.getEngineMode(), VLMPESampler::streamingMode);

    EXPECT_TRUE (processor.tuningManager.isMtsClientEnabled());
    // The threshold without detailed logging; switching that on lowers it to 200.
    EXPECT_EQ (VLLogger::getInstance()->getLogLevel(), 300);

    EXPECT_FALSE (processor.isMidiOutputEnabled());
    EXPECT_FALSE (processor.getSelectSamplesBasedOnAdjustedTuning());
    EXPECT_FALSE (processor.getDisableEffectsWhenNotInUse());
    EXPECT_FALSE (processor.getDetailedLoggingEnabled());
    EXPECT_FALSE (processor.getForceBarebonesLayout());
    EXPECT_TRUE (processor.getOnscreenKeyboardShouldRespondToComputerKeyboard());
    EXPECT_TRUE (processor.getShouldQueryForUpdate());
    EXPECT_FALSE (processor.getDisableGlobalEffects());
    EXPECT_FALSE (processor.getDisableVoiceLevelEffects());

    // The curves start at their factory values.
    EXPECT_EQ (processor.velocityPreprocessor.outHigh.load(), 127);
    EXPECT_EQ (processor.getMpeTimbreMax(), 1.0f);
    EXPECT_EQ (processor.getMpePressureSensitivity(), 0.0f);
}

// Each setter holds its value to the range, writes the file at once (a second
// processor opened meanwhile reads it) and the value is the new processor's.
TEST (ProcessorSettings, SettersClampPersistAndAreSeenByANewProcessor)
{
    struct Case
    {
        const char* key;
        std::function<void (VLAudioProcessor&)> set;
        // Returns a var so that rows with int and with bool values fit one table.
        std::function<juce::var (VLAudioProcessor&)> get;
        const char* stored;
    };

    // Limits are tried from outside: 20 channels are held to 15, a bend range of 200 to 96, input
    // channel 17 to 16 and negative numbers to 0. Two rows read the value from its user instead of
    // the processor, the effects switch from the sampler and detailed logging from the logger, so
    // they also show that the setter passes it on.
    const Case cases[] = {
        { "numMPEChannels", [] (auto& p) { p.setNumMpeChannels (20); }, [] (auto& p) { return p.getNumMpeChannels(); }, "15" },
        { "numMPEChannels", [] (auto& p) { p.setNumMpeChannels (-3); }, [] (auto& p) { return p.getNumMpeChannels(); }, "0" },
        { "notePitchBendRange", [] (auto& p) { p.setNotePitchBendRange (-3); }, [] (auto& p) { return p.getNotePitchBendRange(); }, "0" },
        { "notePitchBendRange", [] (auto& p) { p.setNotePitchBendRange (200); }, [] (auto& p) { return p.getNotePitchBendRange(); }, "96" },
        { "masterPitchBendRange", [] (auto& p) { p.setMasterPitchBendRange (12); }, [] (auto& p) { return p.getMasterPitchBendRange(); }, "12" },
        { "masterPitchBendRange", [] (auto& p) { p.setMasterPitchBendRange (97); }, [] (auto& p) { return p.getMasterPitchBendRange(); }, "96" },
        { "midiInputChannel", [] (auto& p) { p.setMidiInputChannel (17); }, [] (auto& p) { return p.getMidiInputChannel(); }, "16" },
        { "midiInputChannel", [] (auto& p) { p.setMidiInputChannel (-1); }, [] (auto& p) { return p.getMidiInputChannel(); }, "0" },
        { "mpeEnabled", [] (auto& p) { p.setMpeEnabled (true); }, [] (auto& p) { return p.isMpeEnabled(); }, "1" },
        { "midiOutputEnabled", [] (auto& p) { p.setMidiOutputEnabled (true); }, [] (auto& p) { return p.isMidiOutputEnabled(); }, "1" },
        { "selectSamplesBasedOnAdjustedTuning", [] (auto& p) { p.setSelectSamplesBasedOnAdjustedTuning (true); },
          [] (auto& p) { return p.getSelectSamplesBasedOnAdjustedTuning(); }, "1" },
        { "disableEffectsWhenNotInUse", [] (auto& p) { p.setDisableEffectsWhenNotInUse (true); },
          [] (auto& p) { return p.sampler.getDisableEffectsWhenNotInUse(); }, "1" },
        { "detailedLoggingEnabled", [] (auto& p) { p.setDetailedLoggingEnabled (true); },
          [] (auto&) { return VLLogger::getInstance()->getLogLevel(); }, "1" },
        { "forceBarebonesLayout", [] (auto& p) { p.setForceBarebonesLayout (true); }, [] (auto& p) { return p.getForceBarebonesLayout(); }, "1" },
        { "onscreenKeyboardShouldRespondToComputerKeyboard", [] (auto& p) { p.setOnscreenKeyboardShouldRespondToComputerKeyboard (false); },
          [] (auto& p) { return p.getOnscreenKeyboardShouldRespondToComputerKeyboard(); }, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key + juce::String (" -> ") + c.stored);

        VLAudioProcessor first;
        c.set (first);
        const auto seenByFirst = c.get (first);
        EXPECT_EQ (storedValue (first, c.key), c.stored);

        {
            VLAudioProcessor second;
            EXPECT_EQ (storedValue (second, c.key), c.stored);
            EXPECT_EQ (c.get (second), seenByFirst);
        }

        // Keys repeat in the table and later rows start from defaults, so nothing may stay in the
        // file that the next processor reads.
        first.settings->removeValue (c.key);
    }
}

TEST (ProcessorSettings, DetailedLoggingSwitchesTheLoggerThreshold)
{
    VLAudioProcessor processor;
    processor.setDetailedLoggingEnabled (true);
    EXPECT_EQ (VLLogger::getInstance()->getLogLevel(), 200);

    // Switching back matters beyond this check: the logger is one instance for the whole process
    // and would keep the lower threshold for later tests.
    processor.setDetailedLoggingEnabled (false);
    EXPECT_EQ (VLLogger::getInstance()->getLogLevel(), 300);
}

TEST (ProcessorSettings, TheUpdateQueryAndTheTuningClientAreStoredWithoutAnImmediateSave)
{
    {
        // The inner scope ends this processor before the next one is built; without that the
        // values would not be in the file yet.
        VLAudioProcessor processor;
        processor.setShouldQueryForUpdate (false);
        processor.setMtsClientEnabled (false);

        // The key holds the negation: not querying is stored as 1, while the getter gives false.
        EXPECT_EQ (storedValue (processor, "dontQueryForUpdate"), "1");
        EXPECT_FALSE (processor.getShouldQueryForUpdate());
        EXPECT_EQ (storedValue (processor, "mtsClientEnabled"), "0");
        EXPECT_FALSE (processor.tuningManager.isMtsClientEnabled());
    }

    // Written when the first processor's settings went.
    VLAudioProcessor next;
    EXPECT_FALSE (next.getShouldQueryForUpdate());
    EXPECT_FALSE (next.tuningManager.isMtsClientEnabled());
}

//==============================================================================
TEST (ProcessorSettings, MpeGivesALowerZoneWithTheStoredRanges)
{
    VLAudioProcessor processor;
    // Both ranges are set while MPE is off and have to be kept until the switch builds the zone
    // from them.
    processor.setNumMpeChannels (7);
    processor.setNotePitchBendRange (24);
    processor.setMpeEnabled (true);

    auto layout = processor.sampler.getZoneLayout();
    EXPECT_FALSE (processor.sampler.isLegacyModeEnabled());
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, 7);
    EXPECT_EQ (layout.getLowerZone().perNotePitchbendRange, 24);
    EXPECT_EQ (layout.getLowerZone().masterPitchbendRange, 2);     // the instrument's range
    EXPECT_FALSE (layout.getUpperZone().isActive());

    // Fifteen member channels, the default, and a master range of the user's.
    processor.setNumMpeChannels (15);
    processor.setMasterPitchBendRange (12);
    // The layout above is a copy, so it is fetched again to see the zone that the two setters
    // changed while MPE was on.
    layout = processor.sampler.getZoneLayout();
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, 15);
    EXPECT_EQ (layout.getLowerZone().perNotePitchbendRange, 24);
    EXPECT_EQ (layout.getLowerZone().masterPitchbendRange, 12);
}

TEST (ProcessorSettings, WithoutMpeTheInputChannelChoosesTheChannelsAnswered)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;

    // Chosen while MPE is on, it holds from the first switch back to legacy mode on.
    processor.setMpeEnabled (true);
    processor.setMidiInputChannel (3);
    processor.setMpeEnabled (false);
    EXPECT_TRUE (sampler.isLegacyModeEnabled());
    // Half open again: 3 to 4 is channel 3 alone.
    EXPECT_EQ (sampler.getLegacyModeChannelRange(), juce::Range<int> (3, 4));

    processor.setMidiInputChannel (16);
    EXPECT_EQ (sampler.getLegacyModeChannelRange(), juce::Range<int> (16, 17));

    // In legacy mode the master range serves as the pitch bend range of the sampler.
    processor.setMasterPitchBendRange (7);
    EXPECT_EQ (sampler.getLegacyModePitchbendRange(), 7);

    processor.setMidiInputChannel (0);
    EXPECT_EQ (sampler.getLegacyModeChannelRange(), juce::Range<int> (1, 17));
}

// The settings file is hand-editable: text that is no number reads as 0 and is then
// held to the key's range, like any other stored value.
TEST (ProcessorSettings, StoredMidiValuesAreReadAsNumbersAndClamped)
{
    struct Case
    {
        const char* channels;
        const char* noteRange;
        const char* masterRange;
        int expectedChannels, expectedNoteRange, expectedMasterRange;
    };

    // Reading stops at the first character that does not belong to a whole number: leading spaces
    // before 9 are skipped, 12.7 gives 12 and words give 0. The clamp follows, so 20 channels
    // become 15, -3 becomes 0 and 200 becomes 96.
    const Case cases[] = {
        { "lots", "wide", "far", 0, 0, 0 },
        { "20", "-3", "200", 15, 0, 96 },
        { "  9", "12.7", "-1", 9, 12, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " / " + c.noteRange + " / " + c.masterRange);

        {
            // Writes past the setters, so the unclamped text gets into the file when this
            // processor goes; the one below then reads it while it is being built.
            VLAudioProcessor writer;
            writer.settings->setValue ("mpeEnabled", true);
            writer.settings->setValue ("numMPEChannels", c.channels);
            writer.settings->setValue ("notePitchBendRange", c.noteRange);
            writer.settings->setValue ("masterPitchBendRange", c.masterRange);
        }

        VLAudioProcessor processor;
        const auto zone = processor.sampler.getZoneLayout().getLowerZone();
        EXPECT_EQ (zone.numMemberChannels, c.expectedChannels);
        EXPECT_EQ (zone.perNotePitchbendRange, c.expectedNoteRange);
        EXPECT_EQ (zone.masterPitchbendRange, c.expectedMasterRange);
    }
}

//==============================================================================
TEST (ProcessorSettings, EngineSettingsAreClampedStoredAndRebuildTheBuffers)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;

    // The arguments are the wave voices, oscillator voices, automatic mode, engine mode and the
    // read and preload sizes. 5000 voices are held to 1000 and 0 oscillator voices raised to 1,
    // while both sizes are in range and stay.
    processor.setEngineSettings (5000, 0, false, 1, 30000, 20000);
    EXPECT_EQ (storedValue (processor, "maxVoices"), "1000");
    EXPECT_EQ (storedValue (processor, "maxOscillatorVoices"), "1");
    EXPECT_EQ (storedValue (processor, "sampleEngineAutoMode"), "0");
    EXPECT_EQ (storedValue (processor, "sampleEngineMode"), "1");
    EXPECT_EQ (storedValue (processor, "diskStreamingReadBufferSize"), "30000");
    EXPECT_EQ (storedValue (processor, "diskStreamingPreloadBufferSize"), "20000");
    EXPECT_EQ (sampler.getMaxVoices(), 1000);
    EXPECT_EQ (sampler.getNumWavePlayers(), 1000);
    EXPECT_EQ (sampler.getMaxOscillatorVoices(), 1);
    EXPECT_EQ (sampler.getEngineMode(), VLMPESampler::memoryMode);
    // No rebuild is left pending once the call returns.
    EXPECT_FALSE (sampler.buffersDirty.load());

    {
        VLAudioProcessor next;
        EXPECT_EQ (next.sampler.getMaxVoices(), 1000);
        EXPECT_EQ (next.sampler.getEngineMode(), VLMPESampler::memoryMode);
        EXPECT_EQ (next.sampler.getReadBufferSize(), 30000);
        EXPECT_EQ (next.sampler.getPreloadBufferSize(), 20000);
    }

    // Automatic mode streams with the sampler's own sizes, whatever was passed.
    processor.setEngineSettings (64, 16, true, 1, 30000, 20000);
    const auto automaticSize = sampler.getReadBufferSize();
    // A lower bound, because the sampler chooses the size itself; the checks below compare with
    // the size it chose.
    EXPECT_GE (automaticSize, 16384);
    EXPECT_EQ (sampler.getPreloadBufferSize(), automaticSize);
    EXPECT_EQ (sampler.getEngineMode(), VLMPESampler::streamingMode);
    EXPECT_EQ (storedValue (processor, "sampleEngineMode"), "2");
    // The manual sizes of 30000 and 20000 are overwritten, so the file holds what is in use and
    // not what was passed.
    EXPECT_EQ (storedValue (processor, "diskStreamingReadBufferSize"), juce::String (automaticSize));
    EXPECT_EQ (storedValue (processor, "diskStreamingPreloadBufferSize"), juce::String (automaticSize));
    EXPECT_EQ (processor.getMaxVoices(), 64);
    EXPECT_EQ (processor.getMaxOscillatorVoices(), 16);
}

//==============================================================================
TEST (ProcessorSettings, CurveSettersClampAndTheSavedCurvesAreTheNextProcessorsDefaults)
{
    VLAudioProcessor processor;
    // 150 is held to 100, the lower timbre limit of -0.5 to 0 and the upper pressure limit of 2 to
    // 1; the other three are in range and stay as given.
    processor.setMpeTimbreSensitivity (150.0f);
    processor.setMpePressureSensitivity (-40.0f);
    processor.setMpeTimbreMin (-0.5f);
    processor.setMpeTimbreMax (0.75f);
    processor.setMpePressureMin (0.25f);
    processor.setMpePressureMax (2.0f);

    EXPECT_EQ (processor.getMpeTimbreSensitivity(), 100.0f);
    EXPECT_EQ (processor.getMpeTimbreMin(), 0.0f);
    EXPECT_EQ (processor.getMpePressureMax(), 1.0f);

    // These members are assigned directly, without a setter, and reach the file with the save call
    // below.
    processor.velocityPreprocessor.outLow = 20;
    processor.velocityPreprocessor.outHigh = 100;
    processor.velocityPreprocessor.drive = 0.5f;
    processor.velocityPreprocessor.compression = -0.25f;
    processor.velocityPreprocessor.random = 9;

    EXPECT_TRUE (processor.saveVelocityPreprocessorSettings());
    EXPECT_TRUE (processor.saveMpeSettings());

    VLAudioProcessor next;
    EXPECT_EQ (next.velocityPreprocessor.outLow.load(), 20);
    EXPECT_EQ (next.velocityPreprocessor.outHigh.load(), 100);
    EXPECT_EQ (next.velocityPreprocessor.drive.load(), 0.5f);
    EXPECT_EQ (next.velocityPreprocessor.compression.load(), -0.25f);
    EXPECT_EQ (next.velocityPreprocessor.random.load(), 9);
    EXPECT_EQ (next.getMpeTimbreSensitivity(), 100.0f);
    EXPECT_EQ (next.getMpePressureSensitivity(), -40.0f);
    EXPECT_EQ (next.getMpeTimbreMin(), 0.0f);
    EXPECT_EQ (next.getMpeTimbreMax(), 0.75f);
    EXPECT_EQ (next.getMpePressureMin(), 0.25f);
    EXPECT_EQ (next.getMpePressureMax(), 1.0f);

    // Loading again brings back the stored defaults after the screens changed the members.
    next.velocityPreprocessor.random = 0;
    next.setMpeTimbreMax (0.1f);
    next.loadVelocityPreprocessorSettings();
    next.loadMpeCurveSettings();
    EXPECT_EQ (next.velocityPreprocessor.random.load(), 9);
    EXPECT_EQ (next.getMpeTimbreMax(), 0.75f);
}

TEST (ProcessorSettings, TheRandomScatterIsReadAsARealAndTruncated)
{
    // 70.9 ends at the top of 64, 12.9 loses its fraction and becomes 12, -4 is raised to 0 and a
    // word reads as 0.
    const std::pair<const char*, int> cases[] = { { "70.9", 64 }, { "12.9", 12 }, { "-4", 0 }, { "none", 0 } };

    for (const auto& [text, expected] : cases)
    {
        VLAudioProcessor processor;
        processor.settings->setValue ("velocityPreprocessorRandom", text);
        // Setting the key does not touch the member; this call reads the text, converts and clamps
        // it.
        processor.loadVelocityPreprocessorSettings();
        EXPECT_EQ (processor.velocityPreprocessor.random.load(), expected) << text;
    }
}

TEST (ProcessorSettings, TheEffectSwitchesAreNeverStored)
{
    VLAudioProcessor processor;
    processor.setDisableGlobalEffects (true);
    processor.setDisableVoiceLevelEffects (true);
    EXPECT_TRUE (processor.getDisableGlobalEffects());
    EXPECT_TRUE (processor.getDisableVoiceLevelEffects());

    VLAudioProcessor next;
    EXPECT_FALSE (next.getDisableGlobalEffects());
    EXPECT_FALSE (next.getDisableVoiceLevelEffects());
}
} // namespace

namespace
{
TEST (ProcessorSettings, TheEstimatedMemoryIsTenMegabytesWithNothingLoaded)
{
    VLAudioProcessor processor;
    // Streaming without zones: only the voices' read buffers.
    const auto readBuffers = (double) processor.sampler.getNumVoices() * processor.sampler.getReadBufferSize();
    EXPECT_NEAR (processor.getEstimatedMemoryUsageMB(), 10.0 + readBuffers / 1048576.0, 1.0e-4);

    // Mode 1 keeps samples in memory, so the read buffers no longer count and the base of 10 is
    // exact, which allows the comparison without a tolerance.
    processor.setEngineSettings (100, 32, false, 1, 44000, 44000);
    EXPECT_EQ (processor.getEstimatedMemoryUsageMB(), 10.0f);
}
} // namespace
