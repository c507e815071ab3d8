/*
 * Checks how the main view's inputs and key colours follow the preset's value tree, and how moved
 * inputs write back to it. Edits on the test's own thread are checked right after the call, while
 * edits from another thread and the write-back after a load arrive through the message loop. Many
 * tests therefore assert once before pumping messages and once after. The undo manager serves as a
 * witness of whether a load changed the preset.
 */
#include "VLMainViewScreenTestSupport.h"

#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"

#include <thread>

namespace
{
// A key that nothing colours has alpha zero; light blue marks the mapped keys of a preset without
// colour ranges.
const juce::Colour transparentWhite (0x00ffffff), lightBlue (0xffadd8e6);

/** The "volume" text VLInstrument::setGlobalVolume writes for a gain, from an instrument of its own. */
juce::String volumeTextWrittenFor (float gain)
{
    // Going through the real setter keeps the expected text in step with the instrument's own
    // number format.
    juce::UndoManager undo;
    VLInstrument instrument (nullptr, &undo, juce::ValueTree ("Vellichordium"));
    instrument.bindSectionTrees();
    instrument.setGlobalVolume (gain, true);
    return instrument.groupsTree[VLIds::volume].toString();
}
} // namespace

TEST_F (VLMainViewScreenTest, LoadingAPresetShowsItsVolumeAndWritesItBackOnceTheMessageLoopRuns)
{
    makeScreen();

    // volume is the preset's text, shown the slider's value in decibels, and rewritten tells
    // whether the write-back leaves something to undo.
    struct Case { const char* volume; double shown; juce::String shownText; bool rewritten; };
    const Case cases[] = {
        { "-6dB", -6.0, "-6.00 dB", false },        // written back as the same text
        { "0.5", -6.0206, "-6.02 dB", true },       // a linear gain comes back in decibels
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (loadPreset (presetXml (48, 60, juce::String (" globalTuning='2.5' volume='") + c.volume + "'")));
        auto& slider = screen->getVolumeInput().slider;

        EXPECT_NEAR (slider.getValue(), c.shown, 1e-4) << c.volume;
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.shownText);
        EXPECT_NEAR (screen->getTuneInput().slider.getValue(), 2.5, 1e-9);
        EXPECT_EQ (groups()[VLIds::volume].toString(), c.volume);     // not before the message loop

        // For the text 0.5 the slider holds 20 x log10 (0.5) = -6.0206, which converts back to a
        // gain of about 0.5; the tree must end up with the decibel text for that gain.
        const auto expected = volumeTextWrittenFor ((float) juce::Decibels::decibelsToGain (slider.getValue()));
        EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return groups()[VLIds::volume].toString() == expected; })) << c.volume;
        // Setting a property to the value it already holds records no undo step, so -6dB leaves
        // the history empty while 0.5 does not.
        EXPECT_EQ (processor.undoManager.canUndo(), c.rewritten) << c.volume;
        EXPECT_EQ ((double) groups()[VLIds::globalTuning], 2.5);    // an unchanged tuning is not written again
    }
}

TEST_F (VLMainViewScreenTest, APresetLouderThanTheInputsMaximumIsShownClampedAndLeftUnchanged)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, " volume='20dB'")));

    // 20 dB is a gain of 10, which the instrument keeps although the slider stops at 12. Writing
    // the clamped value back would cut the gain to about 3.98 merely by loading the preset.
    EXPECT_EQ (screen->getVolumeInput().slider.getValue(), 12.0);
    // Gives a posted write-back the chance to run, so the checks below would notice it.
    vltest::pumpMessagesFor (100);

    EXPECT_EQ (groups()[VLIds::volume].toString(), "20dB");
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_NEAR (processor.instrument.getMasterGain(), 10.0f, 1e-4f);
}

TEST_F (VLMainViewScreenTest, VolumeTextsOfTheTreeShowAsDecibelsWithinTheInputsRange)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));

    // A number without a unit is a linear gain: 2 shows as 20 x log10 (2) = 6.0206. A gain of
    // zero, unreadable text and values below the range end at -100, and values above it at 12.
    const std::pair<const char*, double> cases[] = {
        { "-6dB", -6.0 }, { "100dB", 12.0 }, { "0.5", -6.0206 }, { "0", -100.0 },
        { "loud", -100.0 }, { "-300dB", -100.0 }, { "2", 6.0206 },
    };

    for (const auto& [text, shown] : cases)
    {
        groups().setProperty (VLIds::volume, text, nullptr);
        EXPECT_NEAR (screen->getVolumeInput().slider.getValue(), shown, 1e-4) << text;
    }

    // Shown without notification: nothing is written back.
    vltest::pumpMessagesFor (50);
    // The last case's text is still a plain number; a write-back would have turned it into
    // decibels.
    EXPECT_EQ (groups()[VLIds::volume].toString(), "2");
}

TEST_F (VLMainViewScreenTest, MovingTheInputsWritesTheInstrumentsVolumeAndTuning)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));

    // The synchronous notification runs the listeners inside the call, so the results can be read
    // without pumping. At -100 dB the gain is exactly 0 rather than 0.00001, hence the exact
    // comparison.
    screen->getVolumeInput().setValue (-100.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.instrument.getMasterGain(), 0.0f);
    EXPECT_EQ (groups()[VLIds::volume].toString(), volumeTextWrittenFor (0.0f));

    screen->getVolumeInput().setValue (-12.0, juce::sendNotificationSync);
    // 10 to the power of -12 / 20 is 0.2512.
    EXPECT_NEAR (processor.instrument.getMasterGain(), 0.2512f, 1e-4f);

    screen->getTuneInput().setValue (-7.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.instrument.getGlobalTuning(), -7.0f);
    EXPECT_EQ ((double) groups()[VLIds::globalTuning], -7.0);
}

TEST_F (VLMainViewScreenTest, TheKeyboardStartsSoThatAMappedRangeSitsInTheMiddle)
{
    makeScreen();
    layOutAt (811, 375);    // no strips: the keyboard's width stays put

    // The keyboard shows 48 semitones. The range 48..60 spans 12, which leaves (48 - 12) / 2 = 18
    // on its left, so the view starts at 48 - 18 = 30. For 10..22 the same sum gives -8, which is
    // held at 0. The range 24..84 spans 60, where centring would cut off its lowest keys.
    struct Case { int lo, hi, lowestVisible; };
    const Case cases[] = {
        { 48, 60, 30 },     // one octave on four: 18 keys to its left
        { 10, 22, 0 },      // never below the first key
        { 24, 84, 24 },     // five octaves, more than the keyboard shows: it starts at the lowest
    };

    for (const auto& c : cases)
    {
        auto& keyboard = screen->getKeyboard();
        keyboard.setKeyWidth ((float) keyboard.getWidth() / 28.0f);     // 28 white keys: four octaves
        // Moves the view away first, so no case can pass just by keeping the position of the one
        // before.
        keyboard.setLowestVisibleKey (100);
        ASSERT_TRUE (loadPreset (presetXml (c.lo, c.hi)));

        EXPECT_EQ (keyboard.getLowestVisibleKey(), c.lowestVisible) << c.lo << ".." << c.hi;
    }

    // A single mapped note leaves the keyboard where it was.
    screen->getKeyboard().setLowestVisibleKey (40);
    ASSERT_TRUE (loadPreset (presetXml (60, 60)));
    EXPECT_EQ (screen->getKeyboard().getLowestVisibleKey(), 40);
}

TEST_F (VLMainViewScreenTest, KeyColoursComeFromTheFirstEnabledRangeOrMarkTheMappedKeys)
{
    makeScreen();

    struct Case
    {
        const char* name;
        juce::String keyboardNode;
        std::vector<std::pair<int, juce::Colour>> expected;
    };

    // In the first case note 9 lies in all three ranges: the disabled red one is skipped and green
    // comes before blue. Disabled ranges still count as ranges, so in the second case the mapped
    // note 50 is not marked light blue; only an empty keyboard node falls back to the zones. In
    // the last case the range from zz to -5 colours nothing, -40..2 covers 0..2 and 100..900
    // covers 100..127.
    const Case cases[] = {
        { "first enabled range wins",
          "<keyboard><color loNote='0' hiNote='10' color='#FF0000' enabled='0'/><color loNote='5' hiNote='20' color='#00FF00'/>"
          "<color loNote='8' hiNote='30' color='#0000FF'/></keyboard>",
          { { 3, transparentWhite }, { 9, juce::Colour (0xff00ff00) }, { 25, juce::Colour (0xff0000ff) }, { 50, transparentWhite } } },
        { "only disabled ranges",
          "<keyboard><color loNote='0' hiNote='127' color='#FF0000' enabled='0'/></keyboard>",
          { { 0, transparentWhite }, { 50, transparentWhite }, { 127, transparentWhite } } },
        { "no ranges",
          "<keyboard/>",
          { { 47, transparentWhite }, { 48, lightBlue }, { 60, lightBlue }, { 61, transparentWhite } } },
        { "notes outside the keyboard or unreadable",
          "<keyboard><color loNote='zz' hiNote='-5' color='#FF0000'/><color loNote='-40' hiNote='2' color='#00FF00'/>"
          "<color loNote='100' hiNote='900' color='#0000FF'/></keyboard>",
          { { 0, juce::Colour (0xff00ff00) }, { 2, juce::Colour (0xff00ff00) }, { 3, transparentWhite },
            { 100, juce::Colour (0xff0000ff) }, { 127, juce::Colour (0xff0000ff) } } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, " width='812' height='375'", c.keyboardNode)));
        const auto& colours = screen->getKeyboard().keyColours;
        // The loop below indexes by note number up to 127, so a wrong size has to stop the test
        // here.
        ASSERT_EQ (colours.size(), 128u) << c.name;

        for (const auto& [note, colour] : c.expected)
            EXPECT_EQ (colours[(size_t) note], colour) << c.name << ", note " << note;
    }
}

TEST_F (VLMainViewScreenTest, AMissingKeyboardNodeIsAddedUndoably)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, " width='812' height='375'", {})));

    // The preset comes without a keyboard node and the load adds one through the undo manager, so
    // a single undo takes it away again.
    ASSERT_TRUE (ui().getChildWithName (VLIds::keyboard).isValid());
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_FALSE (ui().getChildWithName (VLIds::keyboard).isValid());
}

TEST_F (VLMainViewScreenTest, EditsOfRangesAndZonesRecolourTheKeys)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, {}, " width='812' height='375'",
                                        "<keyboard><color loNote='0' hiNote='20' color='#FF0000'/></keyboard>")));
    // A reference, so each check below reads the keyboard's current colours without fetching them
    // again.
    const auto& colours = screen->getKeyboard().keyColours;
    auto range = ui().getChildWithName (VLIds::keyboard).getChild (0);

    range.setProperty (VLIds::color, "#0000FF", nullptr);
    EXPECT_EQ (colours[5], juce::Colour (0xff0000ff));

    // Note 25 lay above the range's old end of 20 and comes in with the new end of 30.
    range.setProperty (VLIds::hiNote, 30, nullptr);
    EXPECT_EQ (colours[25], juce::Colour (0xff0000ff));

    range.setProperty (VLIds::enabled, false, nullptr);
    EXPECT_EQ (colours[5], transparentWhite);

    // Without ranges the keys follow the zones.
    ui().getChildWithName (VLIds::keyboard).removeAllChildren (nullptr);
    EXPECT_EQ (colours[50], lightBlue);

    // Moving the zone's upper note from 60 to 72 maps note 70, which must recolour the keys
    // although the keyboard node itself did not change.
    groups().getChild (0).getChild (0).setProperty (VLIds::hiNote, 72, nullptr);
    EXPECT_EQ (colours[70], lightBlue);
}

TEST_F (VLMainViewScreenTest, AChangeMadeOnAnotherThreadReachesTheInputsOnlyThroughTheMessageLoop)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60, " volume='1' globalTuning='0'")));
    // Lets the load's own deferred work finish, so the later changes can only come from the
    // thread.
    vltest::pumpMessagesFor (50);

    std::thread loader ([this]
                        {
                            groups().setProperty (VLIds::volume, "-12dB", nullptr);
                            groups().setProperty (VLIds::globalTuning, 3.0, nullptr);
                        });
    // Joining before the checks means the tree already holds the new values and is not touched by
    // two threads at once.
    loader.join();

    // The preset's volume of 1 is 0 dB. The inputs still show the old values here, because no
    // message has run since the thread's edits.
    EXPECT_EQ (screen->getVolumeInput().slider.getValue(), 0.0);
    EXPECT_EQ (screen->getTuneInput().slider.getValue(), 0.0);

    EXPECT_TRUE (vltest::pumpMessagesUntil ([this] { return screen->getVolumeInput().slider.getValue() == -12.0
                                                            && screen->getTuneInput().slider.getValue() == 3.0; }));
}

TEST_F (VLMainViewScreenTest, AChangePostedForAScreenThatIsGoneDoesNothing)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));

    std::thread loader ([this]
                        {
                            // Covers both kinds of change, a property set and a child added.
                            groups().setProperty (VLIds::volume, "-12dB", nullptr);
                            groups().getChild (0).appendChild (juce::ValueTree (VLIds::sample), nullptr);
                        });
    loader.join();
    // The screen goes while the thread's changes still wait in the message queue; pumping
    // afterwards runs them with no screen to update.
    destroyScreen();

    vltest::pumpMessagesFor (50);
    EXPECT_EQ (groups()[VLIds::volume].toString(), "-12dB");
}
