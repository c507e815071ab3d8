/*
 * Runs the MIDI settings page against a real processor and checks where a change ends up: in the
 * settings file, in the processor's own members, and in the sampler's MPE zone or legacy mode. The
 * fixture clears the stored MIDI keys first, so a test starts from the readers' defaults unless it
 * stores values itself. The two channel sliders receive their first values asynchronously, so
 * tests that depend on those values pump the message loop after building the screen. Clicks, drags
 * and typing go through a TestWindow around the screen, while direct calls use synchronous
 * notifications and need no pumping.
 */
#include "ui/browser/settings/VLMainMIDISettingsScreen.h"

#include "foundation/ids/VLIds.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
constexpr int pageWidth = 480, pageHeight = 278;   // the per-instrument settings dialog's page

/** A real processor with none of the MIDI keys stored, MPE off and its set-up applied. */
class VLMainMIDISettingsScreenTest : public VLSettingsScreenTest
{
protected:
    VLMainMIDISettingsScreenTest()
    {
        // Removing the keys, rather than writing defaults, makes the readers fall back on their
        // own: 15 MPE channels, input channel 0, and bend ranges of 2 and 48. The first test
        // relies on those numbers.
        for (const auto* key : midiKeys)
            processor.settings->removeValue (key);

        processor.settings->saveIfNeeded();
        processor.mpeEnabled = false;
        // Comes last because it sets the engine up from the keys and the flag prepared above;
        // called earlier, it would leave the sampler in the state of the old values.
        processor.applyMidiSettings();
    }

    // The keys this page writes. A key the page starts to store belongs here as well, or its value
    // could carry over from one test to the next. The tuning has no entry because it is kept in
    // the instrument.
    static constexpr const char* midiKeys[] = { "mpeEnabled", "numMPEChannels", "midiInputChannel", "masterPitchBendRange",
                                                "notePitchBendRange" };

    // Reads the file from disk, not the settings object in memory, so a change that has not been
    // saved does not show up here.
    juce::String settingsFileText() const   { return processor.settings->getFile().loadFileAsString(); }
};

/** Counts the change notifications a slider sends. */
struct ChangeCounter : public juce::Slider::Listener
{
    // Holds only a reference and unregisters in its destructor, so the slider has to outlive the
    // counter. Declaring the counter after the screen ensures this, since locals are destroyed in
    // reverse order.
    explicit ChangeCounter (juce::Slider& s) : slider (s)   { slider.addListener (this); }
    ~ChangeCounter() override                               { slider.removeListener (this); }
    void sliderValueChanged (juce::Slider*) override        { ++count; }

    juce::Slider& slider;
    int count = 0;
};
} // namespace

TEST_F (VLMainMIDISettingsScreenTest, controlsCarryTheirRangesTextBoxesAndStartingValues)
{
    // Set before the screen is built, so that it is the slider's starting value. -3.25 is exact in
    // binary, so it survives the step from float to double and can be compared exactly.
    processor.instrument.setGlobalTuning (-3.25f, true);
    VLMainMIDISettingsScreen screen (processor);

    EXPECT_EQ (screen.titleLabel.getText(), "MIDI Settings");
    EXPECT_EQ (screen.titleLabel.getName(), "MIDI Settings");
    EXPECT_EQ (screen.tuningCaption.getName(), "Global Tuning");
    EXPECT_EQ (screen.pitchBendCaption.getName(), "Global Pitch Bend Range");
    EXPECT_EQ (screen.notePitchBendCaption.getName(), "Note-level Pitch Bend Range");
    EXPECT_EQ (screen.mpeToggle.getButtonText(), "Enabled");
    EXPECT_FALSE (screen.mpeToggle.getToggleState());

    // An interval of 0 leaves the tuning continuous, while the other sliders move in whole steps.
    // The channel count ends at 15 because one of the 16 MIDI channels is the zone's master
    // channel.
    const struct { juce::Slider* slider; const char* name; double low, high, interval; bool editable; double value; } cases[] = {
        { &screen.tuningSlider, "tuning", -36, 36, 0, true, -3.25 },
        { &screen.mpeChannelsSlider, "MPE channels", 1, 15, 1, false, 15 },
        { &screen.inputChannelSlider, "input channel", 0, 16, 1, false, 0 },
        { &screen.pitchBendSlider, "pitch bend", 0, 48, 1, true, 2 },        // the instrument's range
        { &screen.notePitchBendSlider, "note pitch bend", 0, 48, 1, true, 48 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.slider->getSliderStyle(), juce::Slider::LinearHorizontal) << c.name;
        EXPECT_EQ (c.slider->getTextBoxPosition(), juce::Slider::TextBoxLeft) << c.name;
        EXPECT_EQ (c.slider->getTextBoxWidth(), 90) << c.name;
        EXPECT_EQ (c.slider->getTextBoxHeight(), 20) << c.name;
        EXPECT_EQ (c.slider->isTextBoxEditable(), c.editable) << c.name;
        EXPECT_DOUBLE_EQ (c.slider->getMinimum(), c.low) << c.name;
        EXPECT_DOUBLE_EQ (c.slider->getMaximum(), c.high) << c.name;
        EXPECT_DOUBLE_EQ (c.slider->getInterval(), c.interval) << c.name;
        EXPECT_EQ (c.slider->findColour (juce::Slider::thumbColourId), juce::Colours::white) << c.name;
    }

    vltest::pumpMessagesFor (50);   // the channel sliders' asynchronous first values

    // A second loop, because the ranges and styles above are fixed at construction but the values
    // are complete only after the pumping.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.slider->getValue(), c.value) << c.name;

    // Tuning: two decimals, whole semitones while dragging, 0 on a double-click.
    EXPECT_EQ (screen.tuningSlider.getTextFromValue (1.5), "1.50");
    // Snapping is separate from the slider's interval: a drag lands on whole semitones, yet a
    // typed 1.5 stays 1.5 because the interval is 0.
    EXPECT_EQ (screen.tuningSlider.snapMode, VLSlider::snapWholeNumbers);
    EXPECT_TRUE (screen.tuningSlider.defeatSnapWithShift);
    EXPECT_TRUE (screen.tuningSlider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (screen.tuningSlider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (screen.pitchBendSlider.getTextFromValue (12), "12");
}

TEST_F (VLMainMIDISettingsScreenTest, channelTextsNameTheSpanAndTheInputChannel)
{
    VLMainMIDISettingsScreen screen (processor);

    // The span starts at channel 2, after the master channel, so a count of n ends at channel n +
    // 1: 15 gives "2 - 16" and 1 gives "2 - 2". The count 0 lies below the slider's minimum and
    // reaches the formatter only through this direct call, where it gives the empty span "2 - 1".
    const struct { juce::Slider* slider; double value; const char* text; } cases[] = {
        { &screen.mpeChannelsSlider, 15, "Channels: 2 - 16" },
        { &screen.mpeChannelsSlider, 1, "Channels: 2 - 2" },
        { &screen.mpeChannelsSlider, 0, "Channels: 2 - 1" },
        { &screen.inputChannelSlider, 0, "All Channels" },
        { &screen.inputChannelSlider, 1, "Channel 1" },
        { &screen.inputChannelSlider, 10, "Channel 10" },
        { &screen.inputChannelSlider, 16, "Channel 16" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.slider->getTextFromValue (c.value), c.text) << c.value;

    // What the value boxes show.
    screen.mpeChannelsSlider.setValue (1, juce::dontSendNotification);
    screen.inputChannelSlider.setValue (10, juce::dontSendNotification);
    EXPECT_EQ (screen.mpeChannelsSlider.getTextFromValue (screen.mpeChannelsSlider.getValue()), "Channels: 2 - 2");
    EXPECT_EQ (screen.inputChannelSlider.getTextFromValue (screen.inputChannelSlider.getValue()), "Channel 10");
}

TEST_F (VLMainMIDISettingsScreenTest, theChannelSlidersShowTheirTextInAPopUpInsideTheScreenWhileDragged)
{
    VLMainMIDISettingsScreen screen (processor);
    screen.setSize (pageWidth, pageHeight);
    TestWindow window (screen);
    vltest::pumpMessagesFor (50);

    // The input channel comes first because it is the slider shown while MPE is off, the fixture's
    // starting state. For the second slider the click below turns MPE on, which swaps the two.
    for (auto* slider : { &screen.inputChannelSlider, &screen.mpeChannelsSlider })
    {
        if (! slider->isVisible())
            window.clickOn (screen.mpeToggle);

        ASSERT_TRUE (slider->isVisible());
        // Leaves out the 90 pixel text box, where a press would not drag the thumb. With the
        // slider at x = 215 and 265 wide, the track runs from 305 to 480, the press lands at 315
        // and the drag ends at 392.5.
        const auto track = slider->getBounds().withTrimmedLeft (90).toFloat();
        const auto y = track.getCentreY();

        window.mouseMove ({ track.getCentreX(), y });
        // Gives a hover pop-up time to appear, so that its absence means something.
        vltest::pumpMessagesFor (50);
        EXPECT_EQ (slider->getCurrentPopupDisplay(), nullptr) << "not on hover";

        window.mouseDown ({ track.getX() + 10.0f, y });
        window.mouseDrag ({ track.getCentreX(), y });
        vltest::pumpMessagesFor (20);

        // Fetched while the button is still down, since the pop-up belongs to the drag.
        auto* popup = slider->getCurrentPopupDisplay();
        ASSERT_NE (popup, nullptr);
        // As a child of the screen, and not a desktop window of its own, the pop-up is also part
        // of the screenshot taken next.
        EXPECT_EQ (popup->getParentComponent(), &screen);
        saveScreenshot (screen, "midi-settings", slider == &screen.inputChannelSlider ? "input-channel-drag" : "mpe-channels-drag");
        // Ends the drag, so that the next slider starts with no button held.
        window.mouseUp ({ track.getCentreX(), y });
    }
}

TEST_F (VLMainMIDISettingsScreenTest, togglingMpeSwapsTheRowsAndTheCaptionAtThePageSize)
{
    VLMainMIDISettingsScreen screen (processor);
    screen.setSize (pageWidth, pageHeight);
    TestWindow window (screen);

    struct Case
    {
        bool mpe;
        const char* pitchBendCaption;
        std::vector<juce::Component*> rows;       // controls shown, top to bottom
        std::vector<juce::Component*> hidden;
    };

    // The order matters: MPE starts off, so the first click turns it on and the second turns it
    // off again. The MPE channel count and the input channel share row 2, and the note-level range
    // has a row only while MPE is on.
    const Case cases[] = {
        { true, "Global Pitch Bend Range:",
          { &screen.tuningSlider, &screen.mpeToggle, &screen.mpeChannelsSlider, &screen.pitchBendSlider, &screen.notePitchBendSlider },
          { &screen.inputChannelSlider, &screen.inputChannelCaption } },
        { false, "Pitch Bend Range:",
          { &screen.tuningSlider, &screen.mpeToggle, &screen.inputChannelSlider, &screen.pitchBendSlider },
          { &screen.mpeChannelsSlider, &screen.mpeChannelsCaption, &screen.notePitchBendSlider, &screen.notePitchBendCaption } },
    };

    EXPECT_EQ (screen.titleLabel.getBounds(), juce::Rectangle<int> (0, 5, pageWidth, 25));

    for (const auto& c : cases)
    {
        window.clickOn (screen.mpeToggle);
        ASSERT_EQ (screen.mpeToggle.getToggleState(), c.mpe);

        EXPECT_EQ (screen.pitchBendCaption.getText(), c.pitchBendCaption);

        for (size_t i = 0; i < c.rows.size(); ++i)
        {
            // Rows are 30 high and start at 45, so the fifth one, present only with MPE on, sits
            // at 165 and ends at 195, well inside the page height of 278. Controls begin at x =
            // 215, which leaves 5 pixels beside the 210 wide captions.
            const auto y = 45 + 30 * (int) i;
            EXPECT_TRUE (c.rows[i]->isVisible()) << c.mpe << " row " << i;
            EXPECT_EQ (c.rows[i]->getBounds(), juce::Rectangle<int> (215, y, pageWidth - 215, 30)) << c.mpe << " row " << i;
        }

        for (auto* component : c.hidden)
            EXPECT_FALSE (component->isVisible()) << c.mpe << " " << component->getName();

        // Captions: 210 wide, right-aligned beside their controls.
        EXPECT_EQ (screen.tuningCaption.getBounds(), juce::Rectangle<int> (0, 45, 210, 30));
        // Row 3 in both states, because one channel row takes the place of the other above it;
        // only the caption's text changes.
        EXPECT_EQ (screen.pitchBendCaption.getBounds(), juce::Rectangle<int> (0, 45 + 30 * 3, 210, 30));
        EXPECT_EQ (screen.pitchBendCaption.getJustificationType(), juce::Justification::centredRight);

        saveScreenshot (screen, "midi-settings", c.mpe ? "mpe-on" : "mpe-off");
    }
}

TEST_F (VLMainMIDISettingsScreenTest, eachMidiControlIsStoredAppliedAndSavedAtOnce)
{
    VLMainMIDISettingsScreen screen (processor);
    screen.setSize (pageWidth, pageHeight);
    TestWindow window (screen);
    // Lets the sliders' own first values arrive before the steps below, so that they cannot mix
    // with the changes under test.
    vltest::pumpMessagesFor (50);

    const auto& sampler = processor.sampler;

    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* key;
        const char* stored;
        // Asks the sampler itself, so a value that is stored but never passed on to the engine
        // fails here.
        std::function<bool()> applied;
    };

    // The steps build on each other and cannot be reordered freely. The zone checks need MPE on,
    // and "MPE off" expects a legacy bend range of 12 because the master range was set to 12 just
    // before. Channel ranges exclude their end: (10, 11) is channel 10 alone and (1, 17) is all
    // sixteen channels.
    const Case cases[] = {
        { "MPE on", [&] { window.clickOn (screen.mpeToggle); }, "mpeEnabled", "1",
          [&] { return ! sampler.isLegacyModeEnabled() && sampler.getZoneLayout().getLowerZone().numMemberChannels == 15; } },
        { "MPE channels", [&] { screen.mpeChannelsSlider.setValue (7, juce::sendNotificationSync); }, "numMPEChannels", "7",
          [&] { return sampler.getZoneLayout().getLowerZone().numMemberChannels == 7; } },
        { "note pitch bend", [&] { screen.notePitchBendSlider.setValue (24, juce::sendNotificationSync); }, "notePitchBendRange", "24",
          [&] { return sampler.getZoneLayout().getLowerZone().perNotePitchbendRange == 24; } },
        { "master pitch bend", [&] { screen.pitchBendSlider.setValue (12, juce::sendNotificationSync); }, "masterPitchBendRange", "12",
          [&] { return sampler.getZoneLayout().getLowerZone().masterPitchbendRange == 12; } },
        { "MPE off", [&] { window.clickOn (screen.mpeToggle); }, "mpeEnabled", "0",
          [&] { return sampler.isLegacyModeEnabled() && sampler.getLegacyModePitchbendRange() == 12; } },
        { "input channel", [&] { screen.inputChannelSlider.setValue (10, juce::sendNotificationSync); }, "midiInputChannel", "10",
          [&] { return sampler.getLegacyModeChannelRange() == juce::Range<int> (10, 11); } },
        { "all channels", [&] { screen.inputChannelSlider.setValue (0, juce::sendNotificationSync); }, "midiInputChannel", "0",
          [&] { return sampler.getLegacyModeChannelRange() == juce::Range<int> (1, 17); } },
    };

    for (const auto& c : cases)
    {
        c.act();
        // Checked after each step with no save button involved, so a value written late or only in
        // memory does not pass.
        EXPECT_EQ (storedSetting (c.key), juce::String (c.stored)) << c.name;
        EXPECT_TRUE (c.applied()) << c.name;
    }

    EXPECT_FALSE (processor.mpeEnabled.load());
    EXPECT_FALSE (storedSetting ("globalTuning").has_value());
}

TEST_F (VLMainMIDISettingsScreenTest, typedValuesAreClampedAndTheTuningGoesIntoTheInstrumentOnly)
{
    VLMainMIDISettingsScreen screen (processor);
    screen.setSize (pageWidth, pageHeight);
    TestWindow window (screen);
    window.clickOn (screen.mpeToggle);   // all rows shown
    vltest::pumpMessagesFor (50);

    // Taken after the MPE click and the pumping, both of which may write to the file; from here on
    // only the tuning changes until the text is compared again.
    const auto fileBefore = settingsFileText();
    // Without this, a file that cannot be read would give empty text both times and the comparison
    // below would prove nothing.
    ASSERT_TRUE (fileBefore.isNotEmpty());

    // Reads the property afresh at each call, to show that the tuning reaches the instrument's own
    // tree and not just the getter's result.
    const auto groupsTuning = [this] { return (double) processor.instrument.getGroupsSection().getProperty (VLIds::globalTuning); };

    // The first two lie inside the range and keep their fractions; 50 and -40 are held to the
    // ends, 36 and -36.
    const struct { const char* typed; float tuning; } tunings[] = {
        { "1.5", 1.5f }, { "-12.25", -12.25f }, { "50", 36.0f }, { "-40", -36.0f },
    };

    for (const auto& t : tunings)
    {
        typeInto (window, screen.tuningSlider, t.typed);
        EXPECT_FLOAT_EQ (processor.instrument.getGlobalTuning(), t.tuning) << t.typed;
        EXPECT_DOUBLE_EQ (groupsTuning(), (double) t.tuning) << t.typed;
        EXPECT_DOUBLE_EQ (screen.tuningSlider.getValue(), (double) t.tuning) << t.typed;
    }

    // Comparing the whole text catches a write under any key, not just one named after the tuning.
    EXPECT_EQ (settingsFileText(), fileBefore) << "the tuning never reaches the settings file";

    // What is stored is the clamped number, not the typed one: 100 becomes 48, and -5 becomes 0.
    const struct { juce::Slider* slider; const char* typed; const char* key; const char* stored; } ranges[] = {
        { &screen.pitchBendSlider, "100", "masterPitchBendRange", "48" },
        { &screen.pitchBendSlider, "-5", "masterPitchBendRange", "0" },
        { &screen.notePitchBendSlider, "7", "notePitchBendRange", "7" },
        { &screen.notePitchBendSlider, "60", "notePitchBendRange", "48" },
    };

    for (const auto& r : ranges)
    {
        typeInto (window, *r.slider, r.typed);
        EXPECT_EQ (storedSetting (r.key), juce::String (r.stored)) << r.key << " typed " << r.typed;
    }
}

TEST_F (VLMainMIDISettingsScreenTest, aStoredChannelValueIsWrittenBackAndReappliedOnceAsTheScreenOpens)
{
    struct Case
    {
        int channels, inputChannel;
        // A slider sends a change only when its value differs from the one it has, and a new one
        // rests at its range's start. A stored count of 7 therefore sends one change and a stored
        // input channel of 0 none; in the second case, 1 and 3, it is the other way round.
        int channelWrites, inputWrites;   // the range's start (1 and 0) sends nothing
        juce::Range<int> inputChannels;
    };

    const Case cases[] = { { 7, 0, 1, 0, { 1, 17 } }, { 1, 3, 0, 1, { 3, 4 } } };

    for (const auto& c : cases)
    {
        processor.settings->setValue ("numMPEChannels", c.channels);
        processor.settings->setValue ("midiInputChannel", c.inputChannel);
        ASSERT_TRUE (processor.settings->saveIfNeeded());

        VLMainMIDISettingsScreen screen (processor);
        // Attached after construction but still in time, because the first values arrive only when
        // the loop is pumped.
        ChangeCounter channelChanges (screen.mpeChannelsSlider), inputChanges (screen.inputChannelSlider);

        // Something else set the engine up meanwhile: the write-back applies the settings again.
        processor.configureMidiInput ({ false, 15, 48, 2, 9 });
        // Confirms that the engine really is on channel 9 before the pumping, so the later range
        // check can pass only if the settings were applied again.
        ASSERT_EQ (processor.sampler.getLegacyModeChannelRange(), juce::Range<int> (9, 10));

        vltest::pumpMessagesFor (100);
        EXPECT_EQ (channelChanges.count, c.channelWrites) << c.channels;
        EXPECT_EQ (inputChanges.count, c.inputWrites) << c.inputChannel;
        EXPECT_DOUBLE_EQ (screen.mpeChannelsSlider.getValue(), c.channels);
        EXPECT_DOUBLE_EQ (screen.inputChannelSlider.getValue(), c.inputChannel);
        // Either slider's write applies all the settings: in the first case only the channel count
        // is written, yet the input goes back from channel 9 to all channels.
        EXPECT_EQ (processor.sampler.getLegacyModeChannelRange(), c.inputChannels) << c.channels << " " << c.inputChannel;

        // The same values, in memory and in the file.
        EXPECT_EQ (processor.getNumMpeChannels(), c.channels);
        EXPECT_EQ (processor.getMidiInputChannel(), c.inputChannel);
        EXPECT_EQ (storedSetting ("numMPEChannels"), juce::String (c.channels));
        EXPECT_EQ (storedSetting ("midiInputChannel"), juce::String (c.inputChannel));
    }
}

TEST_F (VLMainMIDISettingsScreenTest, storedValuesThatAreNoNumbersOrOutOfRangeAreHeldToTheSliders)
{
    struct Case
    {
        const char* name;
        const char *channels, *inputChannel, *masterRange, *noteRange;
        double shownChannels, shownInput, shownMaster, shownNote;
    };

    // Words count as 0, not as a missing key, so they do not bring back the defaults 15, 2 and 48.
    // That 0 is then held to the slider's range: 1 for the channel count and 0 for the rest.
    const Case cases[] = {
        { "no numbers", "many", "any", "wide", "none", 1, 0, 0, 0 },
        { "too large", "40", "99", "90", "200", 15, 16, 48, 48 },
        { "negative", "-3", "-1", "-12", "-2", 1, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        processor.settings->setValue ("numMPEChannels", c.channels);
        processor.settings->setValue ("midiInputChannel", c.inputChannel);
        processor.settings->setValue ("masterPitchBendRange", c.masterRange);
        processor.settings->setValue ("notePitchBendRange", c.noteRange);

        VLMainMIDISettingsScreen screen (processor);
        vltest::pumpMessagesFor (50);

        EXPECT_DOUBLE_EQ (screen.mpeChannelsSlider.getValue(), c.shownChannels) << c.name;
        EXPECT_DOUBLE_EQ (screen.inputChannelSlider.getValue(), c.shownInput) << c.name;
        EXPECT_DOUBLE_EQ (screen.pitchBendSlider.getValue(), c.shownMaster) << c.name;
        EXPECT_DOUBLE_EQ (screen.notePitchBendSlider.getValue(), c.shownNote) << c.name;
        // The text follows the held value, so a stored 40 reads "Channels: 2 - 16" and not "2 -
        // 41".
        EXPECT_EQ (screen.mpeChannelsSlider.getTextFromValue (screen.mpeChannelsSlider.getValue()),
                   "Channels: 2 - " + juce::String ((int) c.shownChannels + 1)) << c.name;
    }
}

TEST_F (VLMainMIDISettingsScreenTest, aProcessorWithoutSettingsShowsTheReadersDefaults)
{
    // The 7, 4 and 30 differ from the defaults on purpose: if one of them appears below, the
    // screen has read the instrument or the detached settings instead of falling back.
    processor.instrument.setPitchBendRange (7);
    processor.settings->setValue ("numMPEChannels", 4);
    processor.settings->setValue ("masterPitchBendRange", 30);

    auto* const settings = processor.settings;
    processor.settings = nullptr;

    {
        // Lives in its own block, so that it is built, used and destroyed while the processor has
        // no settings.
        VLMainMIDISettingsScreen screen (processor);
        vltest::pumpMessagesFor (50);

        EXPECT_DOUBLE_EQ (screen.mpeChannelsSlider.getValue(), 15.0);
        EXPECT_DOUBLE_EQ (screen.inputChannelSlider.getValue(), 0.0);
        EXPECT_DOUBLE_EQ (screen.pitchBendSlider.getValue(), 2.0);
        EXPECT_DOUBLE_EQ (screen.notePitchBendSlider.getValue(), 48.0);

        // Changes still apply to the engine; there is nothing to store them in.
        screen.mpeToggle.setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (processor.mpeEnabled.load());
    }

    // Puts the same object back once the screen is gone. The checks above are EXPECTs for this
    // reason too: a failed ASSERT would leave the test at once and skip this line.
    processor.settings = settings;
}
