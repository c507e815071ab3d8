/*
 * Checks what a preset's samples go through from load to sampler: each zone's file is opened by a
 * task on the file manager's loading thread, reported in a message, and then either handed to the
 * sampler or kept in the instrument's waiting list. The first three tests load a complete preset
 * and compare messages, progress and counts. The last two block the loading thread with a task of
 * their own, edit the tree while the real tasks are queued behind it, then let go and pump
 * messages until the zone arrives.
 */
#include "VLLoadedPreset.h"
#include "engine/voices/VLGroup.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

using vltest::LoadedPreset;

TEST (SampleLoading, ReportsEachSampleInOrderAndKeepsFailuresWaiting)
{
    LoadedPreset loaded;
    loaded.writeSample ("first.wav");
    loaded.writeSample ("third.flac", { SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 700 });

    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='first.wav'/><sample path='Missing\\second.wav'/><sample path='third.flac'/>"
                              "</group></groups></Vellichordium>"));

    // The messages follow document order and carry the bare file name, so 'Missing\second.wav' is
    // reported as second.wav.
    EXPECT_EQ (loaded.takeLoadingMessages(), juce::StringArray ({ "first.wav: OK", "second.wav: ERROR", "third.flac: OK" }));

    auto& progress = loaded.processor->fileManager.progress;
    EXPECT_EQ (progress.loadedSamples, 2);
    EXPECT_EQ (progress.totalSamples, 3);
    // Progress counts finished tasks, failed ones included: two of three samples loaded, yet the
    // fraction is 1.0 and the status is complete.
    EXPECT_EQ (progress.fraction, 1.0);
    EXPECT_EQ (progress.status, VLLoadingProgress::statusComplete);

    auto& instrument = loaded.processor->instrument;
    ASSERT_EQ (instrument.soundsWaitingToLoad.size(), 1);
    // The waiting list holds the same object as the group, so a failed zone stays part of the
    // instrument while the sampler goes without it.
    EXPECT_EQ (instrument.soundsWaitingToLoad[0], instrument.groups[0]->samplerSounds[1]);
    EXPECT_EQ (loaded.processor->sampler.getNumSamplerSounds(), 2);
    EXPECT_FALSE (loaded.zone (0, 1).isFileValid());
    EXPECT_FALSE (loaded.zone (0, 1).isFileInfoLoaded());
}

TEST (SampleLoading, PresetWithoutZonesCompletesAtOnce)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group/></groups></Vellichordium>"));
    EXPECT_EQ (loaded.processor->fileManager.progress.totalSamples, 0);
    EXPECT_TRUE (loaded.takeLoadingMessages().isEmpty());
}

// Bad files never reach the sampler; each is reported as an error, and nothing crashes.
TEST (SampleLoading, BadSampleFilesAreReportedAsErrors)
{
    LoadedPreset loaded;
    const auto folder = loaded.getFolder();

    const auto valid = [&] (const juce::String& name) { return loaded.writeSample (name, { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4000 }); };

    auto truncated = valid ("truncated.wav");
    {
        juce::MemoryBlock data;
        truncated.loadFileAsData (data);
        // 4000 stereo frames of 16 bits make 16000 bytes of audio. Cutting 3000 off the end leaves
        // the header promising more than the file holds.
        truncated.replaceWithData (data.getData(), data.getSize() - 3000);
    }

    vltest::patchWavHeader (valid ("silent-rate.wav"), 2, 0);
    vltest::patchWavHeader (valid ("no-channels.wav"), 0, 44100);
    folder.getChildFile ("garbage.wav").replaceWithText ("RIFF....WAVEjunk");
    folder.getChildFile ("sample.mp3").replaceWithText ("ID3");
    // A directory passes a plain existence check and has the right extension, so this case fails
    // at opening rather than at lookup.
    folder.getChildFile ("looks-like-a.wav").createDirectory();
    valid ("fine.wav");

    const juce::StringArray names { "absent.wav", "truncated.wav", "silent-rate.wav", "no-channels.wav",
                                    "garbage.wav", "sample.mp3", "looks-like-a.wav", "fine.wav" };
    juce::String body;

    for (const auto& name : names)
        body << "<sample path='" << name << "'/>";

    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>" + body + "</group></groups></Vellichordium>"));

    juce::StringArray expected;

    for (const auto& name : names)
        expected.add (name + (name == "fine.wav" ? ": OK" : ": ERROR"));

    EXPECT_EQ (loaded.takeLoadingMessages(), expected);
    EXPECT_EQ (loaded.processor->sampler.getNumSamplerSounds(), 1);
    // Eight zones less the one good file leaves seven waiting.
    EXPECT_EQ (loaded.processor->instrument.soundsWaitingToLoad.size(), names.size() - 1);
}

TEST (SampleLoading, ZoneRemovedBeforeItsTaskRunsNeverReachesTheSampler)
{
    LoadedPreset loaded;
    loaded.writeSample ("a.wav");
    loaded.writeSample ("b.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group/></groups></Vellichordium>"));

    auto& fileManager = loaded.processor->fileManager;
    auto& sampler = loaded.processor->sampler;
    auto groupNode = loaded.groupNode (0);

    // Hold the loading thread so the new zones' tasks wait behind this one.
    std::atomic<bool> release { false };
    // The task reads the flag by reference, so the test must not return before setting it.
    fileManager.loadingThread.addTask ([&] { while (! release) juce::Thread::sleep (1); });

    groupNode.addChild (juce::ValueTree::fromXml ("<sample path='a.wav'/>"), -1, nullptr);
    groupNode.addChild (juce::ValueTree::fromXml ("<sample path='b.wav'/>"), -1, nullptr);
    // These pointers keep both sounds alive, so the removed one can still be compared by address
    // after its group has dropped it.
    VLSamplerSound::Ptr removed = loaded.group (0).samplerSounds[0];
    VLSamplerSound::Ptr kept = loaded.group (0).samplerSounds[1];
    groupNode.removeChild (0, nullptr);
    release = true;

    // The wait is for the kept zone, because a zone that must stay out gives no event to wait for.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return sampler.containsSound (kept.get()); }, 10000));
    fileManager.cancelSampleLoading (5000);
    EXPECT_FALSE (sampler.containsSound (removed.get()));
    EXPECT_EQ (sampler.getNumSamplerSounds(), 1);
}

TEST (SampleLoading, PathEditedWhileTheTaskWaitsKeepsTheEditedFile)
{
    LoadedPreset loaded;
    loaded.writeSample ("old.wav");
    loaded.writeSample ("new.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 300 });
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group/></groups></Vellichordium>"));

    auto& fileManager = loaded.processor->fileManager;
    std::atomic<bool> release { false };
    fileManager.loadingThread.addTask ([&] { while (! release) juce::Thread::sleep (1); });

    auto groupNode = loaded.groupNode (0);
    groupNode.addChild (juce::ValueTree::fromXml ("<sample path='old.wav'/>"), -1, nullptr);
    // The task for old.wav is still queued at this point, so whatever it does later must not put
    // the old file back.
    loaded.sampleNode (0, 0).setProperty (VLIds::path, "new.wav", nullptr);
    release = true;

    auto& zone = loaded.zone (0, 0);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return loaded.processor->sampler.containsSound (&zone); }, 10000));
    fileManager.cancelSampleLoading (5000);
    LoadedPreset::settle();

    EXPECT_EQ (zone.getWaveFile()->path, "new.wav");
    // new.wav has 300 frames and the end is the index of the last one, 299.
    EXPECT_EQ (zone.getEnd(), 299);
}
