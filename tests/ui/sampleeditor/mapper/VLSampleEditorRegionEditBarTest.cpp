// The region bar above the mapper: what it shows of the selected samples, how its fields
// bound each other, what typing writes, and changes from elsewhere and other threads.

#include "ui/sampleeditor/mapper/VLSampleEditorRegionEditBar.h"

#include "foundation/ids/VLIds.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Only the listed attributes are set, so a test can leave one out to reach the bar's default for
// it. Without an undo manager the setup never lands in the undo history.
juce::ValueTree makeSample (std::initializer_list<std::pair<juce::Identifier, int>> attributes)
{
    juce::ValueTree sample (VLIds::sample);

    for (const auto& [name, value] : attributes)
        sample.setProperty (name, value, nullptr);

    return sample;
}

// Asks the slider to format its own value, so tests compare what a user reads, such as "C3 (60)"
// for a note or "20" for a velocity.
juce::String shownText (VLNumericInput& field)
{
    return field.slider.getTextFromValue (field.slider.getValue());
}

/** Types into the field's value box and commits, as the user does with Return. */
void typeInto (VLNumericInput& field, const juce::String& text)
{
    for (auto* child : field.slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            // The synchronous notification has the slider take the text before this call returns,
            // so callers can check the sample on the next line. A label sends nothing when the
            // text equals what it already holds.
            box->setText (text, juce::sendNotificationSync);
            return;
        }

    ADD_FAILURE() << "the field has no value box";
}

/** Tells the bar of every change of a sample, as the sample pane does. */
struct ForwardingListener : public juce::ValueTree::Listener
{
    explicit ForwardingListener (VLSampleEditorRegionEditBar& b) : bar (b) {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& attribute) override
    {
        ++calls;
        bar.valueTreePropertyChanged (tree, attribute);
    }

    VLSampleEditorRegionEditBar& bar;
    int calls = 0;
};

// Members are destroyed in reverse order: the bar goes first, then the undo manager it was given a
// pointer to, then the look and feel. Moving the bar above them would break that.
class VLSampleEditorRegionEditBarTest : public ::testing::Test
{
protected:
    VLSampleEditorRegionEditBarTest()
    {
        bar = std::make_unique<VLSampleEditorRegionEditBar> (&undoManager);
        bar->setSize (620, 49);
    }

    std::vector<juce::String> shownTexts()
    {
        return { shownText (bar->rootNoteField), shownText (bar->lowNoteField), shownText (bar->highNoteField),
                 shownText (bar->lowVelocityField), shownText (bar->highVelocityField) };
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    juce::UndoManager undoManager;
    std::unique_ptr<VLSampleEditorRegionEditBar> bar;
};

using Texts = std::vector<juce::String>;
} // namespace

TEST_F (VLSampleEditorRegionEditBarTest, theFieldsShowTheFirstSampleOrTheDefaultsOfMissingAttributes)
{
    // Octaves start at -2, so the octave is note / 12 - 2: 60 / 12 - 2 = 3 gives C3, and 127 gives
    // G8.
    EXPECT_EQ (VLSampleEditorRegionEditBar::getNoteText (60), "C3 (60)");
    EXPECT_EQ (VLSampleEditorRegionEditBar::getNoteText (64), "E3 (64)");
    EXPECT_EQ (VLSampleEditorRegionEditBar::getNoteText (61), "C#3 (61)");

    // A missing high note reads 0 and a missing high velocity 1, unlike the cleared bar below,
    // which shows 127 for both. With three samples only the first one's values appear.
    const struct { const char* name; juce::Array<juce::ValueTree> samples; Texts texts; } cases[] = {
        { "one", { makeSample ({ { VLIds::rootNote, 40 }, { VLIds::loNote, 36 }, { VLIds::hiNote, 48 }, { VLIds::loVel, 20 }, { VLIds::hiVel, 100 } }) },
          { "E1 (40)", "C1 (36)", "C2 (48)", "20", "100" } },
        { "no attributes", { makeSample ({}) }, { "C2 (48)", "C-2 (0)", "C-2 (0)", "1", "1" } },
        { "three", { makeSample ({ { VLIds::rootNote, 60 }, { VLIds::hiNote, 72 } }), makeSample ({ { VLIds::rootNote, 72 } }), makeSample ({ { VLIds::rootNote, 84 } }) },
          { "C3 (60)", "C-2 (0)", "C4 (72)", "1", "1" } },
    };

    for (const auto& c : cases)
    {
        // The cases reuse one bar, so bounds must not linger: after the first case the high note's
        // minimum is 36, yet the next case has to show 0.
        bar->setSamples (c.samples);
        EXPECT_EQ (shownTexts(), c.texts) << c.name;
        vltest::ui::saveScreenshot (*bar, "sample-editor-region-bar", c.name);
    }

    // Note attributes written as names read as the engine reads them.
    juce::ValueTree named (VLIds::sample);
    named.setProperty (VLIds::rootNote, "D3", nullptr);
    bar->setSamples ({ named });
    EXPECT_EQ (shownText (bar->rootNoteField), "D3 (62)");

    bar->clearSamples();
    EXPECT_TRUE (bar->getSamples().isEmpty());
    EXPECT_EQ (shownTexts(), (Texts { "C2 (48)", "C-2 (0)", "G8 (127)", "1", "127" }));
    vltest::ui::saveScreenshot (*bar, "sample-editor-region-bar", "nothing");

    // A cleared bar no longer follows the samples it showed.
    named.setProperty (VLIds::rootNote, 70, nullptr);
    EXPECT_EQ (shownText (bar->rootNoteField), "C2 (48)");
}

TEST_F (VLSampleEditorRegionEditBarTest, eachLowFieldBoundsItsHighPartnerAndTheOtherWayRound)
{
    auto sample = makeSample ({ { VLIds::loNote, 36 }, { VLIds::hiNote, 48 }, { VLIds::loVel, 1 }, { VLIds::hiVel, 127 } });
    bar->setSamples ({ sample });

    EXPECT_EQ (shownText (bar->lowNoteField), "C1 (36)");
    EXPECT_EQ (shownText (bar->highNoteField), "C2 (48)");
    EXPECT_DOUBLE_EQ (bar->highNoteField.slider.getMinimum(), 36.0);
    EXPECT_DOUBLE_EQ (bar->lowNoteField.slider.getMaximum(), 48.0);

    // The cases build on each other through the one sample, so their order matters. Typing 30 into
    // the high note stops at the low note, 36, which then caps the low note typed as 60. G3, or
    // 67, is accepted at the end only because C4 has raised the high note to 72.
    const struct { VLNumericInput* field; const char* typed; const juce::Identifier& attribute; int written; } cases[] = {
        { &bar->highNoteField, "30", VLIds::hiNote, 36 },
        { &bar->lowNoteField, "60", VLIds::loNote, 36 },   // at most Hi Note, now 36
        { &bar->highVelocityField, "130", VLIds::hiVel, 127 },
        { &bar->lowVelocityField, "0", VLIds::loVel, 1 },
        { &bar->highNoteField, "C4", VLIds::hiNote, 72 },
        { &bar->lowNoteField, "G3", VLIds::loNote, 67 },
    };

    for (const auto& c : cases)
    {
        typeInto (*c.field, c.typed);
        EXPECT_EQ ((int) sample[c.attribute], c.written) << c.typed;
    }

    EXPECT_DOUBLE_EQ (bar->highNoteField.slider.getMinimum(), 67.0);
    EXPECT_DOUBLE_EQ (bar->lowNoteField.slider.getMaximum(), 72.0);
}

// -5 is a number and is raised to 0, while C10 is (10 + 2) * 12 = 144 and 1e9 is larger still, so
// both end at 127. H3 and Bx name no note and leave the 60 in place.
TEST_F (VLSampleEditorRegionEditBarTest, typedTextThatIsNoNoteOrNumberIsIgnoredAndTheRestClamped)
{
    // Root Note of a sample at 60, whose range is 0 to 127.
    const struct { const char* typed; int written; } cases[] = {
        { "H3", 60 }, { "", 60 }, { "  ", 60 }, { "-5", 0 }, { "C10", 127 }, { "1e9", 127 },
        { "D#4", 75 }, { "c3", 60 }, { "64", 64 }, { "Bx", 60 },
    };

    for (const auto& c : cases)
    {
        // A fresh sample at 60 for each case keeps one result from passing for the next, and makes
        // ignored text show up as an unchanged 60.
        auto sample = makeSample ({ { VLIds::rootNote, 60 } });
        bar->setSamples ({ sample });
        typeInto (bar->rootNoteField, c.typed);
        EXPECT_EQ ((int) sample[VLIds::rootNote], c.written) << "\"" << c.typed << "\"";
        EXPECT_EQ (shownText (bar->rootNoteField), VLSampleEditorRegionEditBar::getNoteText (c.written)) << c.typed;
    }

    // The velocity fields read numbers only.
    auto sample = makeSample ({ { VLIds::loVel, 1 }, { VLIds::hiVel, 90 } });
    bar->setSamples ({ sample });

    for (const auto* typed : { "C3", "", "x" })
    {
        // These run against one sample without a reset, so 90 has to survive all three. C3 would
        // be 60 in a note field but counts as no number here.
        typeInto (bar->highVelocityField, typed);
        EXPECT_EQ ((int) sample[VLIds::hiVel], 90) << typed;
    }

    typeInto (bar->highVelocityField, "1e9");
    EXPECT_EQ ((int) sample[VLIds::hiVel], 127);
}

TEST_F (VLSampleEditorRegionEditBarTest, anEditWritesEverySelectedSampleInOneUndoStepWithoutLooping)
{
    auto first = makeSample ({ { VLIds::rootNote, 60 } });
    auto second = makeSample ({ { VLIds::rootNote, 72 } });
    bar->setSamples ({ first, second });
    EXPECT_EQ (shownText (bar->rootNoteField), "C3 (60)");

    // The sample pane tells the bar of every change, its own writes included.
    ForwardingListener pane (*bar);
    first.addListener (&pane);
    second.addListener (&pane);

    // Starts a fresh transaction so that the two actions counted below come from this edit alone
    // and one undo() reverts both.
    undoManager.beginNewTransaction();
    typeInto (bar->rootNoteField, "62");

    EXPECT_EQ ((int) first[VLIds::rootNote], 62);
    EXPECT_EQ ((int) second[VLIds::rootNote], 62);
    // One call per sample: a bar that answered the forwarded changes by writing new values would
    // push this above 2.
    EXPECT_EQ (pane.calls, 2);
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 2);
    EXPECT_EQ (shownText (bar->rootNoteField), "D3 (62)");

    undoManager.undo();
    EXPECT_EQ ((int) first[VLIds::rootNote], 60);
    EXPECT_EQ ((int) second[VLIds::rootNote], 72);
    EXPECT_EQ (shownText (bar->rootNoteField), "C3 (60)");

    first.removeListener (&pane);
    second.removeListener (&pane);

    // The same samples again change nothing: the field keeps what it shows.
    bar->rootNoteField.setValue (10, juce::dontSendNotification);
    // The sample still holds 60, since the 10 was set without notification. Passing the same list
    // must skip the refresh and leave 10 showing; the swapped list counts as a new selection, so
    // its first sample's 72 appears.
    bar->setSamples ({ first, second });
    EXPECT_EQ (shownText (bar->rootNoteField), VLSampleEditorRegionEditBar::getNoteText (10));
    bar->setSamples ({ second, first });
    EXPECT_EQ (shownText (bar->rootNoteField), "C4 (72)");
}

TEST_F (VLSampleEditorRegionEditBarTest, aChangeMadeElsewhereUpdatesTheFieldAndItsPartnersBound)
{
    auto sample = makeSample ({ { VLIds::loVel, 10 }, { VLIds::hiVel, 127 } });
    bar->setSamples ({ sample });
    EXPECT_DOUBLE_EQ (bar->lowVelocityField.slider.getMaximum(), 127.0);

    sample.setProperty (VLIds::hiVel, 90, nullptr);
    // No messages are pumped here: a change made on the message thread has to reach the field
    // before setProperty returns.
    EXPECT_EQ (shownText (bar->highVelocityField), "90");
    EXPECT_DOUBLE_EQ (bar->lowVelocityField.slider.getMaximum(), 90.0);

    // Attributes outside the five are ignored.
    sample.setProperty (VLIds::volume, "0.5", nullptr);
    EXPECT_EQ (shownTexts(), (Texts { "C2 (48)", "C-2 (0)", "C-2 (0)", "10", "90" }));
}

TEST_F (VLSampleEditorRegionEditBarTest, aChangeOnAnotherThreadReachesTheFieldsThroughTheMessageThread)
{
    auto sample = makeSample ({ { VLIds::loVel, 10 }, { VLIds::hiVel, 127 } });
    bar->setSamples ({ sample });

    // The message thread waits in join: the worker's change can only be posted.
    std::thread ([sample]() mutable { sample.setProperty (VLIds::hiVel, 80, nullptr); }).join();
    // The worker's copy of the tree shares its data with the original, so the sample already holds
    // 80 here while the field still shows 127.
    EXPECT_EQ (shownText (bar->highVelocityField), "127");

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return shownText (bar->highVelocityField) == "80"; }));
    EXPECT_DOUBLE_EQ (bar->lowVelocityField.slider.getMaximum(), 80.0);

    // One posted just before the bar goes is dropped.
    std::thread ([sample]() mutable { sample.setProperty (VLIds::hiVel, 70, nullptr); }).join();
    // The update for 70 is still waiting when the bar is destroyed. Pumping afterwards gives it
    // the chance to run, which must not touch the dead bar.
    bar.reset();
    vltest::pumpMessagesFor (50);
    EXPECT_EQ ((int) sample[VLIds::hiVel], 70);
}

TEST_F (VLSampleEditorRegionEditBarTest, theFiveFieldsShareOneRowWithTheirCaptions)
{
    const char* captions[] = { "Root Note", "Low Note", "Hi Note", "Low Vel", "Hi Vel" };
    VLNumericInput* fields[] = { &bar->rootNoteField, &bar->lowNoteField, &bar->highNoteField, &bar->lowVelocityField, &bar->highVelocityField };

    for (int i = 0; i < 5; ++i)
    {
        auto& field = *fields[i];
        EXPECT_EQ (field.caption.getText(), captions[i]);
        EXPECT_EQ (field.getLayout(), (int) VLNumericInput::row);
        EXPECT_EQ (field.getBackgroundColour(), juce::Colours::black.withAlpha (0.75f));
        EXPECT_EQ (field.getY(), 1) << captions[i];
        EXPECT_GE (field.getHeight(), 30) << captions[i];
        EXPECT_LE (field.getHeight(), 49) << captions[i];
        EXPECT_GE (field.getWidth(), 100) << captions[i];

        if (i > 0)
        {
            EXPECT_EQ (field.getX(), fields[i - 1]->getRight() + 1) << captions[i];
            // Widths may differ by one pixel because whole pixels don't always divide evenly: 620
            // less the four gaps is 616, or 123.2 for each field.
            EXPECT_NEAR (field.getWidth(), fields[0]->getWidth(), 1) << captions[i];
        }
    }
}
