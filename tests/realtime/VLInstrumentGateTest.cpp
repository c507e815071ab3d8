// Real-time gate over what the audio callback reads of the instrument for every
// note and block: the swallow test over the note mappings and the master gain,
// read on an audio thread while the message thread rebuilds the midi section's
// tables and changes the volume. After the warm-up the audio thread must neither
// allocate nor take a lock that a worker thread takes.

#include "VLAudioThreadRun.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
const char* const presetXml = R"(
<Vellichordium>
  <midi>
    <note note="60-64" swallowNotes="1"><binding level="instrument" parameter="AMP_VOLUME"/></note>
    <note note="36" swallowNotes="1" eventType="note_off"/>
    <note note="70-72" swallowNotes="1" enabled="0"/>
    <cc number="1"><binding level="instrument" parameter="AMP_VOLUME"/></cc>
  </midi>
</Vellichordium>)";

TEST (VLRealtimeGate, SwallowTestAndMasterGainReadWithoutAllocatingWhileTheTablesAreRebuilt)
{
    VLAudioProcessor processor;
    auto& instrument = processor.instrument;
    instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (presetXml));

    std::atomic<int> wrongAnswers { 0 };
    std::atomic<float> gainSum { 0.0f };

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int)
    {
        for (int note = 0; note < 128; ++note)
            if (instrument.shouldSwallowNote (note) != (note >= 60 && note <= 64))
                ++wrongAnswers;

        gainSum = gainSum + instrument.getMasterGain();
    };
    run.edit = [&] (int index)
    {
        // Removing a controller's binding rebuilds every table of the midi section.
        auto controller = instrument.midiTree.getChildWithName (VLIds::cc);
        controller.appendChild (juce::ValueTree (VLIds::binding), nullptr);
        controller.removeChild (controller.getNumChildren() - 1, nullptr);
        instrument.setGlobalVolume (index % 2 == 0 ? 0.5f : 1.0f, true);
    };
    run.warmUpBlocks = 50;
    run.watchedBlocks = 2000;
    run.minimumEdits = 100;

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);
    EXPECT_EQ (wrongAnswers.load(), 0);
    EXPECT_GT (gainSum.load(), 0.0f);
}
} // namespace
