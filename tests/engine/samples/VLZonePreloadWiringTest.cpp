#include "VLLoadedPreset.h"
#include "VLZoneStreamFixtures.h"
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "engine/voices/VLGroup.h"
#include "engine/samples/VLSampleLoader.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>
#include <thread>

using vltest::LoadedPreset;

namespace
{
juce::AudioBuffer<float> writeZoneFile (LoadedPreset& loaded, const juce::String& name, int frames = 10000)
{
    const auto file = loaded.getFolder().getChildFile (name);
    EXPECT_TRUE (vltest::writeWav (file, vltest::makeDistinctFrames (2, frames)));
    return vltest::decodeAsStereo (file);
}

/** The stored settings start the engine in its automatic mode (16384-frame buffers);
    these tests stream with the engine's own 44000-frame buffers. */
void useEngineBufferSizes (LoadedPreset& loaded)
{
    auto& sampler = loaded.processor->sampler;
    sampler.setAutoEngineMode (false);
    sampler.setPreloadBufferSize (44000);
    sampler.setReadBufferSize (44000);
}

/** Whether the zone is ready with a preload built for its current settings. */
bool holdsPreloadForItsSettings (const VLSamplerSound& zone)
{
    const auto preload = zone.getPreload();
    return zone.isPreloadReady() && preload != nullptr && preload->getSettings() == zone.getReadSettings();
}

/** Marks the log, so that lines written later can be told from older ones. */
struct LogMark
{
    LogMark()
    {
        VLLogger::getInstance()->logError (text);
    }

    /** Whether a line with exactly this message was written after the mark (lines from
        other threads are written later on the message thread, so wait for them). */
    bool written (const juce::String& message) const
    {
        return vltest::pumpMessagesUntil ([&]
        {
            for (const auto& line : VLLogger::getInstance()->getRecentLines())   // newest first
            {
                const auto lineMessage = line.fromFirstOccurrenceOf (": ", false, false);

                if (lineMessage == text)
                    return false;

                if (lineMessage == message)
                    return true;
            }

            return false;
        }, 2000);
    }

    const juce::String text { "log mark " + juce::String (juce::Random::getSystemRandom().nextInt64()) };
};
} // namespace

// Once a zone has finished its set-up the sampler has built its preload from the zone's
// own loop settings, and a player's loader streams the zone from it.
TEST (ZonePreloadWiring, TheSamplerBuildsThePreloadFromTheFinishedZone)
{
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    const auto decoded = writeZoneFile (loaded, "loop.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='loop.wav' loopEnabled='1' loopStart='3000' loopEnd='8999' loopCrossfade='700'"
                              " loopCrossfadeMode='linear'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());
    EXPECT_EQ (zone.getRequestedPreloadSize(), 44000);

    const auto preload = zone.getPreload();
    ASSERT_NE (preload, nullptr);
    const auto settings = zone.getReadSettings();
    EXPECT_EQ (preload->getSettings(), settings);
    EXPECT_TRUE (settings.loopEnabled);
    EXPECT_EQ (settings.loopCrossfade, 700);
    EXPECT_EQ (vltest::firstDifference (preload->getBufferInUse(), vltest::referenceStream (decoded, settings, 44000, 0)), -1);

    // A loop change makes the preload stale; the sampler builds it again in the background.
    zone.setLoopStart (2000);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return zone.isPreloadReady(); }));
    EXPECT_EQ (zone.getPreload()->getSettings().loopStart, 2000);

    const auto pool = VLSampleLoader::createWavePlayerPool();
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (4096);
    loader.startZone (zone);

    while (loader.isFillPending())
        std::this_thread::yield();

    juce::AudioBuffer<float> streamed (2, 60000);
    for (int done = 0; done < 60000; done += 512)
    {
        loader.readSamples (streamed, done, juce::jmin (512, 60000 - done), done);
        while (loader.isFillPending())
            std::this_thread::yield();
    }

    EXPECT_EQ (vltest::firstDifference (streamed, vltest::referenceStream (decoded, zone.getReadSettings(), 60000, 0)), -1);
    EXPECT_EQ (loader.getFramesReadOnCallingThread(), 0);
}

// Edits of the preset while it plays: loop settings changed through the zone's node and a
// zone added to a group each get a preload built for them without a new loading run.
TEST (ZonePreloadWiring, EditedAndAddedZonesGetTheirPreloadBuiltInTheBackground)
{
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    const auto decoded = writeZoneFile (loaded, "edited.wav");
    writeZoneFile (loaded, "added.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='edited.wav' loopEnabled='1' loopStart='3000' loopEnd='8999'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());

    auto node = loaded.sampleNode (0, 0);
    node.setProperty (VLIds::loopStart, 1000, nullptr);
    node.setProperty (VLIds::loopEnd, 4999, nullptr);
    node.setProperty (VLIds::loopCrossfade, 500, nullptr);

    const auto rebuilt = [&] { return holdsPreloadForItsSettings (zone); };

    ASSERT_TRUE (vltest::pumpMessagesUntil (rebuilt));
    const auto settings = zone.getReadSettings();
    EXPECT_EQ (settings.loopStart, 1000);
    EXPECT_EQ (settings.loopEnd, 4999);
    EXPECT_EQ (settings.loopCrossfade, 500);
    EXPECT_EQ (vltest::firstDifference (zone.getPreload()->getBufferInUse(), vltest::referenceStream (decoded, settings, 44000, 0)), -1);

    loaded.groupNode (0).appendChild (juce::ValueTree::fromXml ("<sample path='added.wav' loNote='0' hiNote='127'/>"), nullptr);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&]
    {
        return loaded.group (0).samplerSounds.size() == 2 && loaded.processor->sampler.containsSound (&loaded.zone (0, 1))
            && loaded.zone (0, 1).isPreloadReady();
    }));
}

// An AIFF file's sustain loop, held far longer than the file, loops between its markers.
TEST (ZonePreloadWiring, AnAiffZoneLoopsWhereItsMarkersSay)
{
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    vltest::AiffSpec spec;
    spec.channels = 2;
    spec.frames = 2000;
    spec.markers = { { 4, 1200 }, { 2, 300 } };
    spec.writeInstrument = true;
    spec.loopStartId = 2;
    spec.loopEndId = 4;
    const auto file = loaded.getFolder().getChildFile ("marked.aif");
    const auto bytes = vltest::makeAiff (spec);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group><sample path='marked.aif' loopEnabled='1'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());
    EXPECT_EQ (zone.getLoopStart(), 300);
    EXPECT_EQ (zone.getLoopEnd(), 1199);

    const auto pool = VLSampleLoader::createWavePlayerPool();
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (1024);
    loader.startZone (zone);

    constexpr int total = 60000;
    juce::AudioBuffer<float> streamed (2, total);
    for (int done = 0; done < total; done += 512)
    {
        while (loader.isFillPending())
            std::this_thread::yield();

        loader.readSamples (streamed, done, juce::jmin (512, total - done), done);
    }

    // Frame by frame: the file up to the loop's end, then the loop over and over.
    for (int i = 0; i < total; i += 7)
    {
        const auto frame = i < 1200 ? i : 300 + (i - 300) % 900;
        ASSERT_EQ (streamed.getSample (1, i), vltest::aiffFrameValue (spec, 1, frame)) << "stream frame " << i;
    }
}

// A memory-mode zone keeps no preload of its own; its file is decoded whole instead.
TEST (ZonePreloadWiring, MemoryModeZonesHaveAnEmptyPreloadAndTheWholeFile)
{
    LoadedPreset loaded;
    writeZoneFile (loaded, "memory.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='memory.wav' playbackMode='memory' start='250'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());
    EXPECT_EQ (zone.getPreload()->getLengthInUse(), 0);
    EXPECT_EQ (zone.getPreload()->getResumePosition(), 250);
    EXPECT_TRUE (zone.getWaveFile()->preloadLoaded);
}

// Loop points that contradict the file or each other are limited, and the log names each.
TEST (ZonePreloadWiring, BadLoopPointsAreLimitedAndLogged)
{
    vltest::LogCapture capture;
    LogMark log;
    LoadedPreset loaded;
    const auto decoded = writeZoneFile (loaded, "bad.wav", 5000);
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='bad.wav' loopEnabled='1' loopStart='6000' loopEnd='9000' loopCrossfade='8000' start='7000'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());
    const auto settings = zone.getPreload()->getSettings();
    EXPECT_EQ (settings.end, 4999);
    EXPECT_EQ (settings.start, 4999);
    EXPECT_EQ (settings.loopEnd, 4999);
    EXPECT_EQ (settings.loopStart, 4999);
    EXPECT_EQ (vltest::firstDifference (zone.getPreload()->getBufferInUse(),
                                        vltest::referenceStream (decoded, settings, zone.getPreload()->getLengthInUse(), 4999)), -1);

    EXPECT_TRUE (log.written ("readAttribute(): bad.wav: loopEnd 9000 lies outside the sample; using 4999."));
    EXPECT_TRUE (log.written ("readAttribute(): bad.wav: loopStart 6000 lies above the loop end; using 4999."));
    EXPECT_TRUE (log.written ("readAttribute(): bad.wav: loopCrossfade 8000 is longer than the audio before the loop start; using 4999."));
    EXPECT_TRUE (log.written ("setPreloadSize(): bad.wav: start 7000 is at or past the end 4999; using 4999."));
}

// Memory for the preload runs out: the load goes on, the zone is not ready and the log says so.
TEST (ZonePreloadWiring, AnAllocationFailureLeavesTheZoneNotReadyAndLogged)
{
    vltest::LogCapture capture;
    LogMark log;
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    writeZoneFile (loaded, "first.wav", 30000);
    writeZoneFile (loaded, "second.wav", 30000);

    VLZonePreload::setDefaultAllocator ([] (juce::AudioBuffer<float>& buffer, int frames)
    {
        return frames < 20000 && VLZonePreload::allocateBuffer (buffer, frames);
    });

    const auto loadedOk = loaded.load ("<Vellichordium><groups><group>"
                                       "<sample path='first.wav'/><sample path='second.wav' playbackMode='memory'/>"
                                       "</group></groups></Vellichordium>");
    VLZonePreload::setDefaultAllocator (nullptr);
    ASSERT_TRUE (loadedOk);

    EXPECT_FALSE (loaded.zone (0, 0).isPreloadReady());
    EXPECT_EQ (loaded.zone (0, 0).getPreload(), nullptr);
    EXPECT_TRUE (loaded.zone (0, 1).isPreloadReady());
    EXPECT_TRUE (log.written ("initPreloadBuffer(): first.wav: out of Memory! The sample is not ready and will not play."));

    loaded.processor->sampler.initPreloadBuffer (loaded.zone (0, 0));
    EXPECT_TRUE (loaded.zone (0, 0).isPreloadReady());
}

// Building a zone's preload again for the settings it already has (after the file's set-up
// on the message thread, or with another size) leaves the old one playable meanwhile: a
// note struck during the build must not find the zone not ready and stay silent. A build
// after a change of the loop settings is different: the old frames no longer match.
TEST (ZonePreloadWiring, AZoneStaysPlayableWhileItsPreloadIsBuiltAgainForTheSameSettings)
{
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    writeZoneFile (loaded, "again.wav", 30000);
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='again.wav' loopEnabled='1' loopStart='3000' loopEnd='8999'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    auto& sampler = loaded.processor->sampler;
    ASSERT_TRUE (zone.isPreloadReady());

    // The allocator runs in the middle of each build: what a note would see then.
    std::vector<bool> readyDuringBuilds;
    VLZonePreload::setDefaultAllocator ([&] (juce::AudioBuffer<float>& buffer, int frames)
    {
        readyDuringBuilds.push_back (zone.isPreloadReady());
        return VLZonePreload::allocateBuffer (buffer, frames);
    });

    sampler.initPreloadBuffer (zone);
    zone.setPreloadSize (20000);
    const auto sameSettingsBuilds = readyDuringBuilds;

    readyDuringBuilds.clear();
    zone.setLoopStart (2000);
    sampler.initPreloadBuffer (zone);
    VLZonePreload::setDefaultAllocator (nullptr);

    ASSERT_FALSE (sameSettingsBuilds.empty());
    EXPECT_EQ (std::count (sameSettingsBuilds.begin(), sameSettingsBuilds.end(), false), 0);
    ASSERT_FALSE (readyDuringBuilds.empty());
    EXPECT_FALSE (readyDuringBuilds.front());

    EXPECT_TRUE (zone.isPreloadReady());
    EXPECT_EQ (zone.getPreload()->getSettings(), zone.getReadSettings());
}

// The rebuild of a stale preload runs on a worker, and the audio thread takes the sampler's
// wavePlayerLock: the worker must never hold it, or a block would wait for the rebuild. With
// that lock held elsewhere throughout, an edited zone still gets its preload built again.
TEST (ZonePreloadWiring, AStalePreloadIsBuiltAgainWithoutTheLockTheAudioThreadTakes)
{
    LoadedPreset loaded;
    useEngineBufferSizes (loaded);
    writeZoneFile (loaded, "held.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='held.wav' loopEnabled='1' loopStart='3000' loopEnd='8999'/>"
                              "</group></groups></Vellichordium>"));

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (zone.isPreloadReady());

    const juce::ScopedLock held (loaded.processor->sampler.wavePlayerLock);
    zone.setLoopStart (2000);

    const auto rebuilt = [&] { return holdsPreloadForItsSettings (zone); };

    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (! rebuilt() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    EXPECT_TRUE (rebuilt());
    EXPECT_EQ (zone.getReadSettings().loopStart, 2000);
}
