// Real-time gate over host automation arriving on the audio thread: every block sets a
// bound parameter, as a host's automation does, while the message thread writes the
// coalesced changes into the preset, changes another control and rebinds the
// parameters. After the warm-up the audio thread must neither allocate nor take a
// lock that a worker thread takes.

#include "VLAudioThreadRun.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const char* const presetXml = R"(
<Vellichordium>
  <groups/>
  <ui><tab><labeled-knob label="Automated"/><labeled-knob label="Edited"/></tab></ui>
</Vellichordium>)";

TEST (VLRealtimeGate, HostAutomationOnTheAudioThreadNeitherAllocatesNorWaits)
{
    VLAudioProcessor processor;
    const juce::URL url ("file:///presets/gate.vlpreset");
    ASSERT_TRUE (processor.fileManager.loadStateFromXML (juce::parseXML (presetXml), url, url, {}, "gate", {}, 3));

    auto& automated = *processor.hostParameters[2];
    auto tab = processor.instrument.uiTree.getChildWithName (VLIds::tab);
    ASSERT_EQ (automated.getName (100), "Automated");

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block)
    {
        automated.setValueNotifyingHost ((float) (block % 100) / 100.0f);
    };
    run.edit = [&] (int index)
    {
        processor.hostParameterBindings->applyPendingChanges();
        tab.getChild (1).setProperty (VLIds::value, (double) (index % 10) / 10.0, nullptr);

        if (index % 20 == 0)
            processor.refreshHostParameters();
    };
    run.warmUpBlocks = 50;
    run.watchedBlocks = 2000;
    run.minimumEdits = 100;

    const auto findings = run.run();
    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);

    // Automation still reaches the preset afterwards.
    std::thread ([&] { automated.setValueNotifyingHost (0.375f); }).join();
    processor.hostParameterBindings->applyPendingChanges();
    EXPECT_EQ ((float) (double) tab.getChild (0)[VLIds::value], automated.get());
}
} // namespace
