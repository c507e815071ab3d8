/*
 * Drives the preset name box with a real database and file manager behind it, through its layout,
 * its star and its clicks. The fixture stores one preset row and points the file manager at it.
 * The box picks up the file manager's values while messages are pumped, so a changed value is
 * followed by a wait. The star can be clicked only where the last paint placed it, so a render has
 * to come before a star click.
 */
#include "ui/performance/presetname/VLFilenameBox.h"

#include "database/access/VLDatabase.h"
#include "processor/core/VLAudioProcessor.h"

#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
// Records the names of clicked buttons in order, so a test can tell which button fired and that no
// other did.
struct ClickLog : public juce::Button::Listener
{
    void buttonClicked (juce::Button* button) override { names.add (button->getName()); }
    juce::StringArray names;
};

class VLFilenameBoxTest : public VLPerformanceTest
{
protected:
    VLFilenameBoxTest()
    {
        // The database is declared before the processor and so outlives the file manager that
        // keeps this pointer.
        fileManager.database = &database;
        presetId = database.addOrUpdatePreset ("Glass Pad", juce::URL (temp.getChildFile ("Glass Pad.vlpreset")), -1, {}, {});
        fileManager.currentPresetId = presetId;
        fileManager.presetName = "Glass Pad";

        // The slot positions checked in the tests are worked out for this size.
        box.setSize (400, 50);
        box.addButtonListener (&clicks);
        vltest::pumpMessagesUntil ([this] { return button().getButtonText() == "Glass Pad"; });
    }

    // The click log is declared after the box and so destroyed before it; without this the box
    // would keep a pointer to a dead listener.
    ~VLFilenameBoxTest() override { box.removeButtonListener (&clicks); }

    /** The file manager's values as a loaded preset with a database row sets them. */
    void showLoadedPreset (bool favourite)
    {
        // This value enables the name button, while presetReady below brings up the star. Both
        // reach the button through messages, so the wait covers them together with the favourite
        // state.
        fileManager.hasLibraryPresets = true;
        fileManager.currentPresetIsFavorite = favourite;
        fileManager.progress.presetReady = true;
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return button().isFavouriteIconShown() && button().isEnabled()
                                                             && button().isFavourite() == favourite; }));
        renderComponent (box);     // paints the star, which places its click target
    }

    VLFilenameBoxTextButton& button() { return box.getNameButton(); }

    // The icon's bounds are relative to the name button; adding the button's position turns them
    // into the box's coordinates.
    juce::Point<float> starCentre() { return button().getIconBounds().getCentre() + button().getPosition().toFloat(); }

    vltest::ScopedTempFolder temp;
    VLDatabase database { {}, temp.getChildFile ("SampleLibrary.db") };
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
    int presetId = -1;
    VLFilenameBox box { fileManager };
    ClickLog clicks;
};
} // namespace

TEST_F (VLFilenameBoxTest, ArrowsSitInFixedSlotsAndAHiddenArrowKeepsItsSlot)
{
    EXPECT_EQ (button().getName(), "VLFileNameBox.FileNameButton");
    EXPECT_EQ (box.getLeftArrowButton().getName(), "VLFileNameBox.LeftArrowButton");
    EXPECT_EQ (box.getRightArrowButton().getName(), "VLFileNameBox.RightArrowButton");
    EXPECT_EQ (button().getButtonText(), "Glass Pad");
    EXPECT_FALSE (button().isEnabled());
    saveScreenshot (box, "filename-box", "no-arrows-no-star");

    box.setLeftArrowVisible (true);
    box.setRightArrowVisible (true);
    // Each arrow is 20 wide and stands 10 from the edge: the right one starts at 400 - 10 - 20 =
    // 370, and the name keeps 400 - 2 x 30 = 340. Vertically (50 - 15) / 2 gives 17 in whole
    // pixels.
    EXPECT_EQ (box.getLeftArrowButton().getBounds(), juce::Rectangle<int> (10, 17, 20, 15));
    EXPECT_EQ (box.getRightArrowButton().getBounds(), juce::Rectangle<int> (370, 17, 20, 15));
    EXPECT_EQ (button().getBounds(), juce::Rectangle<int> (30, 0, 340, 50));
    saveScreenshot (box, "filename-box", "arrows-no-star");

    box.setLeftArrowVisible (false);
    EXPECT_FALSE (box.getLeftArrowButton().isVisible());
    EXPECT_EQ (button().getBounds(), juce::Rectangle<int> (30, 0, 340, 50));
    EXPECT_TRUE (box.getRightArrowButton().isVisible());

    box.setRightArrowVisible (false);
    EXPECT_EQ (button().getBounds(), juce::Rectangle<int> (30, 0, 340, 50));
}

TEST_F (VLFilenameBoxTest, TheValuesSetTheNameTheButtonAndTheStar)
{
    fileManager.presetName = "Felt Piano";
    // Library presets alone enable the button; the star stays hidden until the preset is ready as
    // well.
    fileManager.hasLibraryPresets = true;
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return button().getButtonText() == "Felt Piano" && button().isEnabled(); }));
    EXPECT_FALSE (button().isFavouriteIconShown());

    showLoadedPreset (true);
    box.setLeftArrowVisible (true);
    box.setRightArrowVisible (true);
    const auto image = renderComponent (box, screenshotBackdrop);
    saveScreenshot (image, "filename-box", "star-filled-and-arrows");

    // The star is drawn where its click target is: white pixels inside it.
    const auto star = button().getIconBounds().translated ((float) button().getX(), 0).toNearestInt();
    EXPECT_GT (countPixels (image, star, [] (juce::Colour c) { return c.getBrightness() > 0.9f; }), 40);

    fileManager.currentPresetIsFavorite = false;
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! button().isFavourite(); }));
    const auto outlined = renderComponent (box, screenshotBackdrop);
    saveScreenshot (outlined, "filename-box", "star-outlined");
    // Both pictures are counted over the same area, which works because the name, and with it the
    // star's place, has not changed. The outline leaves the star's inside dark.
    EXPECT_LT (countPixels (outlined, star, [] (juce::Colour c) { return c.getBrightness() > 0.9f; }),
               countPixels (image, star, [] (juce::Colour c) { return c.getBrightness() > 0.9f; }));

    fileManager.progress.presetReady = false;
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! button().isFavouriteIconShown(); }));
    // Painting updates the icon's bounds, so they are read only after another render.
    renderComponent (box);
    EXPECT_TRUE (button().getIconBounds().isEmpty());
}

TEST_F (VLFilenameBoxTest, TheStarSitsInTheGapLeftOfTheName)
{
    // The star is 15 wide and is centred in the space before the text, but never starts left of 5.
    // A text at 105 gives (105 - 15) / 2 = 45 and one at 26 gives 5.5; 25 is the last start that
    // gives exactly 5 without the limit.
    const struct { float textX, iconX; } cases[] = {
        { 10.0f, 5.0f }, { 105.0f, 45.0f }, { 25.0f, 5.0f }, { 26.0f, 5.5f }, { 0.0f, 5.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (VLFilenameBoxTextButton::iconXForTextStart (c.textX), c.iconX) << c.textX;

    // Drawn: the star's target follows the name's first glyph and is vertically centred.
    showLoadedPreset (false);
    const auto image = renderComponent (button(), juce::Colours::black);
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    // The star is cut off the picture first, since its own white pixels would otherwise pass for
    // the start of the text. The cut width is added back to return to the button's coordinates.
    const auto afterStar = (int) std::ceil (button().getIconBounds().getRight()) + 1;
    const auto textLeft = boundsOfPixels (image.getClippedImage (image.getBounds().withTrimmedLeft (afterStar)), white).getX() + afterStar;
    // The tolerance allows for the difference between the text's layout position and its first
    // bright pixel.
    EXPECT_NEAR (button().getIconBounds().getX(), VLFilenameBoxTextButton::iconXForTextStart ((float) textLeft), 2.0f);
    // (50 - 15) / 2 = 17.5, not rounded to whole pixels here.
    EXPECT_FLOAT_EQ (button().getIconBounds().getY(), 17.5f);
    EXPECT_FLOAT_EQ (button().getIconBounds().getWidth(), 15.0f);
}

TEST_F (VLFilenameBoxTest, AStarClickFlipsTheFavouriteInTheDatabaseAndFiresNoNameClick)
{
    showLoadedPreset (false);
    TestWindow window (box);

    for (const auto expected : { true, false })
    {
        window.click (starCentre());
        // The row has changed by the time the click returns, while the button catches up through
        // the message loop.
        EXPECT_EQ (database.getPreset (presetId).isFavorite, expected);
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return button().isFavourite() == expected; }));
        // The next click aims at the star's bounds, which are set by painting.
        renderComponent (box);
    }

    EXPECT_TRUE (clicks.names.isEmpty());
    EXPECT_FALSE (button().isDown());

    // Beside the star the name button clicks as usual.
    window.clickOn (button());
    // The list holds this one name only, so the two star clicks before it added nothing.
    EXPECT_EQ (clicks.names, juce::StringArray ("VLFileNameBox.FileNameButton"));
}

TEST_F (VLFilenameBoxTest, APressOnTheStarThatDragsIsANormalClick)
{
    showLoadedPreset (false);
    TestWindow window (box);

    const auto start = starCentre();
    window.mouseDown (start);

    // The first step goes 20 pixels from the centre of a star 15 wide and so leaves it; the second
    // returns to 1 pixel from the start. The release is over the star again, yet the press has
    // become a drag and counts for the name.
    for (const auto x : { 20.0f, 1.0f })
    {
        moveRealPointer (box, start.translated (x, 0.0f));
        window.mouseDrag (start.translated (x, 0.0f));
    }

    window.mouseUp (start.translated (1.0f, 0.0f));

    EXPECT_EQ (clicks.names, juce::StringArray ("VLFileNameBox.FileNameButton"));
    EXPECT_FALSE (database.getPreset (presetId).isFavorite);
}

TEST_F (VLFilenameBoxTest, StarClicksWithoutARowChangeNothing)
{
    showLoadedPreset (false);
    TestWindow window (box);

    // None of these ids has a row: the database holds a single preset, and the last id lies 50
    // beyond it.
    for (const auto id : { 0, -1, presetId + 50 })
    {
        fileManager.currentPresetId = id;
        window.click (starCentre());
        vltest::pumpMessagesFor (20);
        EXPECT_FALSE (button().isFavourite()) << id;
        // The row of the preset loaded before must not be flipped in place of the missing one.
        EXPECT_FALSE (database.getPreset (presetId).isFavorite) << id;
    }

    EXPECT_TRUE (clicks.names.isEmpty());
}
