// The host parameters as the processor binds them to a loaded preset: names and ranges
// from the first tab's controls, host changes written into the preset (at once on the
// message thread, coalesced from other threads) and preset changes shown to the host.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLAllocationCounter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class HostParameterBindings : public ::testing::Test
{
protected:
    /** Applies a preset as the file manager does and waits for its (sample-free) load. */
    void load (const juce::String& presetXml)
    {
        const juce::URL url ("file:///presets/test.vlpreset");
        ASSERT_TRUE (processor.fileManager.loadStateFromXML (juce::parseXML (presetXml), url, url, {}, "test", {}, 3));
        ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return ! processor.fileManager.getProgress().loading; }));

        // The load's own bookkeeping (the sample folder) is not what these tests look at.
        vltest::pumpMessagesFor (20);
        processor.undoManager.clearUndoHistory();
    }

    /** A preset whose first tab holds the given elements. */
    static juce::String presetWithTab (const juce::String& tabContent, const juce::String& groupsAttributes = {})
    {
        return "<Vellichordium><groups " + groupsAttributes + "/><ui><tab>" + tabContent + "</tab></ui></Vellichordium>";
    }

    VLAudioParameterFloat& parameter (int index)    { return *processor.hostParameters[index]; }
    juce::String nameOf (int index)                 { return parameter (index).getName (100); }
    juce::ValueTree tab()                           { return processor.instrument.uiTree.getChildWithName (VLIds::tab); }

    /** Sets a parameter from another thread, as a host's automation does. */
    void automateFromAnotherThread (int index, float realValue)
    {
        auto& p = parameter (index);
        std::thread ([&p, realValue] { p.setValueNotifyingHost (p.convertTo0to1 (realValue)); }).join();
    }

    VLAudioProcessor processor;
};

TEST_F (HostParameterBindings, FortyKnobsBindTheFirstThirtyTwoAndAutomationWritesTheirValues)
{
    juce::String knobs;

    for (int i = 1; i <= 40; ++i)
        knobs << "<labeled-knob label='Knob " << i << "' value='0.25'/>";

    load (presetWithTab (knobs));

    EXPECT_EQ (nameOf (0), "Main Volume");
    EXPECT_EQ (nameOf (1), "Main Tuning");

    for (int index = 2; index < 34; ++index)
        EXPECT_EQ (nameOf (index), "Knob " + juce::String (index - 1));

    ASSERT_EQ (processor.hostParameterBindings->getControls()->size(), 34u);

    // On the message thread the write is immediate and undoable.
    parameter (33).setValueNotifyingHost (0.75f);
    EXPECT_EQ ((double) tab().getChild (31)[VLIds::value], 0.75);
    EXPECT_EQ ((double) tab().getChild (32)[VLIds::value], 0.25);     // knob 33 has no parameter
    EXPECT_TRUE (processor.undoManager.canUndo());

    // From another thread, only the latest value arrives, written by the timer.
    automateFromAnotherThread (33, 0.5f);
    automateFromAnotherThread (33, 0.625f);
    EXPECT_EQ ((double) tab().getChild (31)[VLIds::value], 0.75);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return (double) tab().getChild (31)[VLIds::value] == 0.625; }));
}

TEST_F (HostParameterBindings, ControlsAreNamedByLabelThenParameterNameThenPosition)
{
    load (presetWithTab ("<xyPad/>"
                         "<labeled-knob label='Cutoff' parameterName='filterCutoff'/>"
                         "<labeledKnob parameterName='resonance'/>"
                         "<control/>"
                         "<xyPad label='Space'/>"
                         "<button label='Not bound'/>"
                         "<group><labeled-knob label='Nested'/></group>"));

    const juce::StringArray expected { "Parameter 1 X", "Parameter 1 Y", "Cutoff", "resonance", "Parameter 7", "Space X", "Space Y" };

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (nameOf (2 + i), expected[i]) << "parameter " << 2 + i;

    for (int index = 2 + expected.size(); index < 34; ++index)
    {
        EXPECT_EQ (nameOf (index), "");
        EXPECT_EQ (parameter (index).get(), 0.0f);
    }
}

TEST_F (HostParameterBindings, RangesFollowTheControlsValueType)
{
    struct Case
    {
        const char* attributes;
        float start, end, interval;
    };

    const Case cases[] = {
        { "valueType='integer' minValue='1' maxValue='8' value='9'", 1.0f, 8.0f, 1.0f },
        { "valueType='musical_time' minValue='3' maxValue='5'", 0.0f, 24.0f, 1.0f },
        { "valueType='multi_state'", 0.0f, 1000.0f, 1.0f },
        { "type='integer' maxValue='4'", 0.0f, 4.0f, 1.0f },
        { "valueType='float' minValue='-12' maxValue='12'", -12.0f, 12.0f, 0.0f },
        { "valueType='anything'", 0.0f, 1.0f, 0.0f },
        { "minValue='5' maxValue='5'", 5.0f, 6.0f, 0.0f },        // no width: still a valid range
        { "minValue='10' maxValue='2'", 10.0f, 11.0f, 0.0f },
        { "minValue='low' maxValue='high'", 0.0f, 1.0f, 0.0f },   // text that is no number reads as 0
    };

    juce::String knobs;

    for (const auto& c : cases)
        knobs << "<labeled-knob " << c.attributes << "/>";

    load (presetWithTab (knobs));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto range = parameter (2 + i).getControlRange();
        SCOPED_TRACE (cases[i].attributes);
        EXPECT_EQ (range.start, cases[i].start);
        EXPECT_EQ (range.end, cases[i].end);
        EXPECT_EQ (range.interval, cases[i].interval);
        EXPECT_EQ (range.skew, 1.0f);
    }

    // A value beyond the range is shown at its end, and the preset keeps its own.
    tab().getChild (0).setProperty (VLIds::value, 9, nullptr);
    EXPECT_EQ (parameter (2).get(), 8.0f);
    EXPECT_EQ ((int) tab().getChild (0)[VLIds::value], 9);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (HostParameterBindings, PresetChangesReachTheHost)
{
    load (presetWithTab ("<labeled-knob label='A' minValue='0' maxValue='10'/><xyPad label='Pad'/>",
                         "volume='-6.0206dB' globalTuning='-3'"));

    EXPECT_NEAR (parameter (0).get(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (parameter (1).get(), -3.0f, 1.0e-5f);

    auto knob = tab().getChild (0);
    knob.setProperty (VLIds::value, 7.5, nullptr);
    EXPECT_EQ (parameter (2).get(), 7.5f);

    auto pad = tab().getChild (1);
    pad.setProperty (VLIds::yValue, 0.4, nullptr);
    EXPECT_NEAR (parameter (4).get(), 0.4f, 1.0e-6f);

    // A new range arrives with the value type; the bounds alone wait for it.
    knob.setProperty (VLIds::maxValue, 100.0, nullptr);
    EXPECT_EQ (parameter (2).getControlRange().end, 10.0f);
    knob.setProperty (VLIds::valueType, "integer", nullptr);
    EXPECT_EQ (parameter (2).getControlRange().end, 100.0f);
    EXPECT_EQ (parameter (2).getControlRange().interval, 1.0f);

    processor.instrument.groupsTree.setProperty (VLIds::volume, "0dB", nullptr);
    EXPECT_NEAR (parameter (0).get(), 1.0f, 1.0e-6f);

    // Values given to the host are not written back.
    EXPECT_EQ (knob[VLIds::value].toString(), "7.5");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// A host converting values on its own thread while a new preset gives the same parameter
// another range: every conversion works on one whole range, never the start of one and
// the end of the other.
TEST_F (HostParameterBindings, AutomationWhileANewPresetChangesTheRangeSeesOneWholeRangeAtATime)
{
    load (presetWithTab ({}));

    const auto tabWithKnob = [] (const char* attributes)
    {
        return juce::ValueTree::fromXml (juce::String ("<ui><tab><labeled-knob valueType='integer' ") + attributes + "/></tab></ui>");
    };

    const auto narrow = tabWithKnob ("minValue='0' maxValue='10' value='5'");
    const auto wide = tabWithKnob ("minValue='100' maxValue='200' value='150'");
    auto& bindings = *processor.hostParameterBindings;
    auto& knob = parameter (2);
    bindings.refresh (narrow, processor.instrument.groupsTree, 1.0f);

    std::atomic<bool> done { false };
    std::atomic<int> conversions { 0 }, mixed { 0 };

    std::thread host ([&]
    {
        while (! done.load())
        {
            knob.setValueNotifyingHost (0.5f);
            const auto value = knob.get();
            const auto text = knob.getText (0.5f, 100);
            const auto fromText = knob.getValueForText ("150");

            if ((value != 5.0f && value != 150.0f) || (text != "5.00" && text != "150.00")
                 || (fromText != 1.0f && fromText != 0.5f))
                ++mixed;

            ++conversions;
        }
    });

    for (int i = 0; i < 200 || conversions.load() < 1000; ++i)
        bindings.refresh (i % 2 == 0 ? wide : narrow, processor.instrument.groupsTree, 1.0f);

    done = true;
    host.join();
    EXPECT_EQ (mixed.load(), 0);
}

TEST_F (HostParameterBindings, AHostChangeOfMainTuningAndVolumeIsUndoable)
{
    load (presetWithTab ("", "volume='0dB'"));

    parameter (1).setValueNotifyingHost (parameter (1).convertTo0to1 (2.0f));
    EXPECT_NEAR ((double) processor.instrument.groupsTree[VLIds::globalTuning], 2.0, 1.0e-5);
    EXPECT_NEAR (processor.instrument.getGlobalTuning(), 2.0f, 1.0e-5f);

    processor.undoManager.undo();
    EXPECT_FALSE (processor.instrument.groupsTree.hasProperty (VLIds::globalTuning));
    EXPECT_EQ (parameter (1).get(), 0.0f);
    EXPECT_EQ (processor.instrument.getGlobalTuning(), 0.0f);

    // The volume is compared as a gain, so the gain the preset has leaves its text alone.
    parameter (0).setValueNotifyingHost (static_cast<juce::AudioProcessorParameter&> (parameter (0)).getValue());
    EXPECT_EQ (processor.instrument.groupsTree[VLIds::volume].toString(), "0dB");

    parameter (0).setValueNotifyingHost (parameter (0).convertTo0to1 (2.0f));
    EXPECT_NEAR ((double) processor.instrument.groupsTree[VLIds::volume], 2.0, 1.0e-6);
    EXPECT_NEAR (processor.instrument.getMasterGain(), 2.0f, 1.0e-6f);
}

TEST_F (HostParameterBindings, TheHostIsToldWhenTheParameterInformationChanges)
{
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            infoChanges += details.parameterInfoChanged ? 1 : 0;
        }
        int infoChanges = 0;
    };

    Recorder recorder;
    processor.addListener (&recorder);
    load (presetWithTab ("<labeled-knob label='Drive'/>"));
    EXPECT_EQ (recorder.infoChanges, 1);
    EXPECT_EQ (nameOf (2), "Drive");

    load (presetWithTab ("<xyPad/>"));
    EXPECT_EQ (recorder.infoChanges, 2);
    EXPECT_EQ (nameOf (2), "Parameter 1 X");
    EXPECT_EQ (nameOf (3), "Parameter 1 Y");
    EXPECT_EQ (nameOf (4), "");
    processor.removeListener (&recorder);
}

// Automation that arrives while the preset is being unloaded, or that was still on
// its way when it began, reaches neither the old preset nor the next one.
TEST_F (HostParameterBindings, AutomationDuringAnUnloadDoesNothing)
{
    load (presetWithTab ("<labeled-knob value='0.1'/>"));
    auto oldKnob = tab().getChild (0);

    automateFromAnotherThread (2, 0.9f);
    processor.clearParameterControlList();

    parameter (2).setValueNotifyingHost (0.8f);
    processor.hostParameterBindings->applyPendingChanges();
    EXPECT_EQ ((double) oldKnob[VLIds::value], 0.1);

    // Arriving between the unload and the next binding.
    automateFromAnotherThread (2, 0.7f);
    load (presetWithTab ("<labeled-knob value='0.2'/>"));
    processor.hostParameterBindings->applyPendingChanges();
    EXPECT_EQ ((double) tab().getChild (0)[VLIds::value], 0.2);
}

TEST_F (HostParameterBindings, AutomationAfterTheHostGateClosedDoesNothing)
{
    load (presetWithTab ("<labeled-knob value='0.1'/>"));

    processor.hostCalls.close();
    parameter (2).setValueNotifyingHost (0.8f);
    automateFromAnotherThread (2, 0.9f);
    processor.hostParameterBindings->applyPendingChanges();
    EXPECT_EQ ((double) tab().getChild (0)[VLIds::value], 0.1);
}

TEST_F (HostParameterBindings, AutomationOffTheMessageThreadNeitherAllocatesNorPosts)
{
    load (presetWithTab ("<labeled-knob/><labeled-knob/>"));

    auto& first = parameter (2);
    auto& second = parameter (3);
    std::uint64_t allocations = 1;

    std::thread ([&]
    {
        vltest::ScopedAllocationCounter counter;

        for (int i = 0; i < 1000; ++i)
        {
            first.setValueNotifyingHost ((float) i / 1000.0f);
            second.setValueNotifyingHost (1.0f - (float) i / 1000.0f);
        }

        allocations = counter.getAllocations();
    }).join();

    EXPECT_EQ (allocations, 0u);

    processor.hostParameterBindings->applyPendingChanges();
    EXPECT_EQ ((double) tab().getChild (0)[VLIds::value], (double) first.get());
    EXPECT_EQ ((double) tab().getChild (1)[VLIds::value], (double) second.get());
    EXPECT_NEAR (first.get(), 0.999f, 1.0e-6f);
    EXPECT_NEAR (second.get(), 0.001f, 1.0e-6f);
}
} // namespace
