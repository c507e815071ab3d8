#include "app/application/VLNoAudioDeviceNotice.h"
#include "support/ui/VLUITestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A window like the standalone one, with JUCE's title bar and a content below it, inside a
    holder that the test window shows and clicks into. */
struct StandaloneLikeWindow
{
    StandaloneLikeWindow()
    {
        content.setSize (812, 375);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (30);
        window.setContentNonOwned (&content, true);
        holder.addAndMakeVisible (window);
        holder.setSize (window.getWidth(), window.getHeight());
    }

    juce::Component holder, content;
    juce::DocumentWindow window { "Vellichordium", juce::Colour (0xff2b2f36),
                                  juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false };
};

TEST (NoAudioDeviceNotice, WithoutADeviceItSitsInTheTitleBarAndOpensTheAudioSettingsWhenClicked)
{
    StandaloneLikeWindow shown;
    juce::AudioDeviceManager noDevice; // never initialised: no device is open
    int settingsOpened = 0;

    VLNoAudioDeviceNotice notice (shown.window, noDevice, [&] { ++settingsOpened; });
    vltest::ui::TestWindow testWindow (shown.holder);

    ASSERT_TRUE (notice.isVisible());
    const auto titleBar = shown.window.getTitleBarArea();
    EXPECT_TRUE (titleBar.contains (notice.getBounds())) << notice.getBounds().toString();
    EXPECT_FALSE (notice.getBounds().intersects (shown.content.getBounds()));

    // Short of the centred title.
    EXPECT_LT (notice.getRight(), titleBar.getCentreX() - 40);

    // Narrower windows keep it left of the middle too.
    shown.window.setSize (500, 300);
    EXPECT_LE (notice.getRight(), shown.window.getTitleBarArea().getCentreX());

    shown.window.setSize (812, 405);
    vltest::ui::saveScreenshot (shown.holder, "standalone", "no-audio-device-notice");

    testWindow.clickOn (notice);
    EXPECT_EQ (settingsOpened, 1);
}

TEST (NoAudioDeviceNotice, WithTheDesktopsTitleBarItSitsAtTheTopOfTheContent)
{
    StandaloneLikeWindow shown;
    shown.window.setTitleBarHeight (0);
    juce::AudioDeviceManager noDevice;

    VLNoAudioDeviceNotice notice (shown.window, noDevice, {});

    ASSERT_TRUE (notice.isVisible());
    EXPECT_TRUE (shown.content.getBounds().contains (notice.getBounds())) << notice.getBounds().toString();
}
} // namespace
