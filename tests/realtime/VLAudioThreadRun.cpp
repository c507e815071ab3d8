/*
 * Runs a render callback on a thread of its own while the calling thread makes edits and delivers
 * messages, then reports what a RealtimeWatch saw. Two atomics tie the threads together: the edit
 * count keeps rendering going until enough edits were made, and audioDone ends the editing. The
 * findings can then be checked by expectCleanAudioThreadRun.
 */
#include "VLAudioThreadRun.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <thread>

namespace vltest
{
juce::String AudioThreadFindings::summarise() const
{
    return juce::String (watchedBlocks) + " blocks watched during " + juce::String (edits) + " edits: "
         + juce::String ((juce::int64) allocations) + " allocations (" + juce::String ((juce::int64) toleratedAllocations)
         + " tolerated), " + juce::String ((juce::int64) lockAcquisitions) + " lock acquisitions ("
         + juce::String ((juce::int64) waits) + " waited, " + juce::String ((juce::int64) workerSharedAcquisitions)
         + " of locks workers take), " + juce::String ((juce::int64) fileReads) + " reads";
}

AudioThreadFindings AudioThreadRun::run() const
{
    AudioThreadFindings findings;
    std::atomic<int> edits { 0 };
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        int block = 0;

        for (; block < warmUpBlocks; ++block)
            renderBlock (block);

        // Created on the audio thread once warm-up is over, so first-use allocations in the
        // earlier blocks are not counted.
        auto watch = std::make_shared<RealtimeWatch> (toleratedAllocatingFunctions);
        int watched = 0;

        for (; watched < watchedBlocks || edits.load() < minimumEdits; ++watched)
        {
            // Past its blocks the run only waits for the edits (slow on a loaded machine):
            // it keeps rendering beside them, at a pace that leaves the watch's allocation
            // traces room to tell tolerated allocations from others.
            if (watched >= watchedBlocks)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            renderBlock (block++);
        }

        watch->stop();

        findings.allocations = watch->getAllocations();
        findings.toleratedAllocations = watch->getToleratedAllocations();
        findings.lockAcquisitions = watch->getLockAcquisitions();
        findings.waits = watch->getWaits();
        findings.workerSharedAcquisitions = watch->getWorkerSharedAcquisitions();
        findings.fileReads = watch->getFileReads();
        findings.watchedBlocks = watched;
        findings.watch = watch;
        // Set last, once the findings are filled in; the join then makes them visible to the
        // calling thread.
        audioDone = true;
    });

    while (! audioDone.load())
    {
        if (edit)
            edit (edits.load());

        // Counted after the edit has returned, and even when no edit function is set, so
        // minimumEdits cannot keep the audio thread rendering forever.
        edits.fetch_add (1);
        vltest::pumpMessagesFor (1);
    }

    audio.join();
    findings.edits = edits.load();
    return findings;
}

void expectCleanAudioThreadRun (const AudioThreadFindings& findings, int minimumEdits, AllocationsUnderSanitizer underSanitizer)
{
    std::printf ("%s\n", findings.summarise().toRawUTF8());
    EXPECT_GE (findings.edits, minimumEdits);

    // With notChecked and a watch that cannot see everything, both expectations are skipped, the
    // lock one included; only the edit count is checked.
    if (RealtimeWatch::canSeeEverything() || underSanitizer == AllocationsUnderSanitizer::mustBeNone)
    {
        EXPECT_EQ (findings.allocations, 0u) << findings.report();
        EXPECT_EQ (findings.workerSharedAcquisitions, 0u) << findings.report();
    }
}
} // namespace vltest
