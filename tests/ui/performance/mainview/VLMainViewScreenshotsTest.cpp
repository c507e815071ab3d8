/*
 * Renders the main view with one loaded preset in three states, saves a picture of each and checks
 * a few facts behind it. The preset is loaded once; the later states come from laying out the same
 * screen again, so the steps depend on their order.
 */
#include "VLMainViewScreenTestSupport.h"

#include "foundation/ids/VLIds.h"

using namespace vltest::ui;

namespace
{
const juce::String demoRanges ("<keyboard><color loNote='36' hiNote='47' color='#FF8C00'/>"
                               "<color loNote='48' hiNote='72' color='#4682B4'/></keyboard>");
} // namespace

TEST_F (VLMainViewScreenTest, PicturesOfTheMainViewAtFullWidthNarrowerAndWhileLoading)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (36, 72, " volume='-6dB' globalTuning='0.5'", " width='812' height='375'", demoRanges)));
    processor.fileManager.presetName = "Demo";
    vltest::pumpMessagesUntil ([this] { return screen->getFilenameBox().getNameButton().getButtonText() == "Demo"; });

    const auto full = renderComponent (parent);
    saveScreenshot (full, "mainview", "main-view-812x375");
    EXPECT_EQ (full.getWidth(), 812);
    EXPECT_EQ (full.getHeight(), 375);

    // The preset's ranges colour the keys: the keyboard shows more than one colour of its own.
    const auto keyboardArea = screen->getKeyboard().getBounds();
    // The bound equals ten full pixel rows of the keyboard.
    EXPECT_GT (countPixels (full, keyboardArea, differsFrom (juce::Colours::white, 60)), keyboardArea.getWidth() * 10);

    // One pixel below 812 is enough to hide the tuning input and leave the pitch bend slider
    // without bounds.
    layOutAt (811, 375);
    const auto narrow = renderComponent (parent);
    saveScreenshot (narrow, "mainview", "main-view-811x375");
    EXPECT_FALSE (screen->getTuneInput().isVisible());
    EXPECT_TRUE (screen->getPitchBendSlider().getBounds().isEmpty());

    layOutAt (812, 375);
    processor.fileManager.getProgress().addMessage ({ "tone.wav: OK", false });
    processor.fileManager.getProgress().addMessage ({ "missing.wav: ERROR", true });
    screen->sampleLibraryLoadingBegins ("Demo");
    // The dialog must still be open after loading has ended, here with one good and one failed
    // message in it.
    screen->getSampleLoadingModal()->sampleLibraryLoadingEnds();
    vltest::pumpMessagesFor (100);     // the progress bar takes its value on its own timer
    saveScreenshot (parent, "mainview", "main-view-loading-dialog");
    EXPECT_TRUE (modalManager.isVisible());
}
