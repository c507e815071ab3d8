// The dialog for a preset that asks for a newer program version: which versions bring it
// up, and what its buttons and a click outside leave the file manager to do.

#include "ui/browser/verify/VLMinVersionModal.h"

#include "foundation/files/VLWebPageOpener.h"

#include "VLVerifyDialogTestSupport.h"

namespace
{
using VLMinVersionModalTest = vltest::VerifyDialogTest;

const juce::String productPage ("/product/vellichordium-plugin/");
} // namespace

TEST_F (VLMinVersionModalTest, OnlyAVersionAboveTheRunningOneAsksForTheDialog)
{
    // The running version is 1.23.5; each piece is read as strtol reads it, missing ones are 0.
    const std::pair<const char*, bool> cases[] =
    {
        { "1.24", true }, { "2", true }, { " 1.24", true }, { "+2", true },
        { "1.999999999999999999999999999999", true },      // the long piece saturates
        { "1.23", false }, { "1.23.5", false }, { "1.23.5.9", false }, { "v2", false },
        { "-1", false }, { "1..3", false },
    };

    for (const auto& [version, newer] : cases)
    {
        // A new dialog for each case keeps label text from an earlier version out of the check
        // that a refused version leaves the labels empty.
        VLMinVersionModal dialog (processor);
        EXPECT_EQ (dialog.setRequiredVersion (version), newer) << version;

        // The version is shown as it was written, not as it was parsed: " 1.24" keeps its leading
        // space and so gives two spaces in the line.
        const auto expectedLine2 = newer ? "Vellichordium version " + juce::String (version) + " or later." : juce::String();
        EXPECT_EQ (dialog.line2Label.getText(), expectedLine2) << version;
        EXPECT_EQ (dialog.line1Label.getText().isNotEmpty(), newer) << version;
    }

    auto dialog = std::make_shared<VLMinVersionModal> (processor);
    ASSERT_TRUE (dialog->setRequiredVersion ("1.24"));
    EXPECT_EQ (dialog->line1Label.getText(), "This sample library was designed to work with");
    EXPECT_EQ (dialog->line3Label.getText(), "Do you want to download it?");
    EXPECT_EQ (dialog->line2Label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    overlay.showModal (dialog, 350, 160, true);
    // Read after showModal has given the dialog its size: 350 wide less 20 at either side leaves
    // 310.
    EXPECT_EQ (dialog->line1Label.getBounds(), juce::Rectangle<int> (20, 20, 310, 25));
    EXPECT_EQ (dialog->downloadButton.getBounds().getY(), 105);
    vltest::ui::saveScreenshot (*dialog, "verify", "min-version-1.24");
}

TEST_F (VLMinVersionModalTest, AnEmptyVersionIsLoggedAtTheDebugLevelAndAsksForNothing)
{
    // The answer is false at both thresholds; only the log differs, with the message caught at
    // debugLevel and absent at detailLevel.
    for (const int threshold : { VLLogger::debugLevel, VLLogger::detailLevel })
    {
        vltest::LogCapture log (threshold);
        VLMinVersionModal dialog (processor);
        EXPECT_FALSE (dialog.setRequiredVersion (""));
        EXPECT_EQ (log.count ("Unable to parse minimum version."), threshold == VLLogger::debugLevel ? 1 : 0);
        EXPECT_TRUE (dialog.line2Label.getText().isEmpty());
    }
}

// Both buttons hand over to the file manager, which goes on with its missing-sample check. Which
// dialog that brings up depends on how the preset was loaded: by the user with the library
// present, or by a restore with the library missing.
TEST_F (VLMinVersionModalTest, IgnoreAndDownloadEachCloseItAndRunTheMissingSampleCheckOnce)
{
    struct Case { bool download; int origin; bool libraryMissing; const char* dialogShown; };
    const Case cases[] =
    {
        { false, VLLoadingProgress::originUser, false, "[Sample Loading] Modal shown" },
        { false, VLLoadingProgress::originRestore, true, "[Missing Library] Modal displayed" },
        { true, VLLoadingProgress::originUser, false, "[Sample Loading] Modal shown" },
        { true, VLLoadingProgress::originRestore, true, "[Missing Library] Modal displayed" },
    };

    for (const auto& c : cases)
    {
        loadWithMissingSample (c.origin, c.libraryMissing, "minVersion='1.24'");

        juce::StringArray opened;
        const ScopedWebPageRecorder recorder ([&] (const juce::String& address) { opened.add (address); });
        // Starts after the load, so the counts below cover what the button causes and not dialogs
        // logged while loading.
        vltest::LogCapture log;

        auto dialog = std::make_shared<VLMinVersionModal> (processor);
        ASSERT_TRUE (dialog->setRequiredVersion ("1.24"));
        overlay.showModal (dialog, 350, 160, true);

        vltest::ui::TestWindow window (editor);
        auto& button = c.download ? dialog->downloadButton : dialog->ignoreButton;
        window.clickOn (button);

        EXPECT_TRUE (dialog->dismissed);
        EXPECT_TRUE (overlay.getShownModals().empty());
        EXPECT_EQ (log.count (c.dialogShown), 1) << c.dialogShown;
        EXPECT_EQ (countMissingSampleDialogs (log), 1);
        // The loaded preset still asks for 1.24, so the check has to resume past the version step;
        // starting over would bring this dialog up again.
        EXPECT_EQ (log.count ("[Version Check] Modal displayed"), 0);

        const auto page = makeWebPageAddress (processor.onlineManager.makeWebSiteUrl (productPage));
        EXPECT_TRUE (page.endsWith (productPage)) << page;
        EXPECT_EQ (opened, c.download ? juce::StringArray { page } : juce::StringArray());

        // A click that arrives after the dialog went does nothing more.
        button.onClick();
        EXPECT_EQ (countMissingSampleDialogs (log), 1);
        EXPECT_EQ (opened.size(), c.download ? 1 : 0);
    }
}

// Dismissing without a button differs from Ignore: the missing-sample check does not run at all,
// even though the loaded preset has a sample missing.
TEST_F (VLMinVersionModalTest, AClickOutsideClosesItAndSkipsTheRestOfTheChecks)
{
    loadWithMissingSample (VLLoadingProgress::originUser, false, "minVersion='2'");
    juce::StringArray opened;
    const ScopedWebPageRecorder recorder ([&] (const juce::String& address) { opened.add (address); });
    vltest::LogCapture log;

    auto dialog = std::make_shared<VLMinVersionModal> (processor);
    ASSERT_TRUE (dialog->setRequiredVersion ("2"));
    overlay.showModal (dialog, 350, 160, true);

    vltest::ui::TestWindow window (editor);
    // A point near the window's corner, which the dialog does not cover.
    window.click ({ 5.0f, 5.0f });

    EXPECT_TRUE (overlay.getShownModals().empty());
    EXPECT_EQ (countMissingSampleDialogs (log), 0);

    // Its buttons, reached after it went, answer nothing.
    dialog->ignoreButton.onClick();
    dialog->downloadButton.onClick();
    EXPECT_EQ (countMissingSampleDialogs (log), 0);
    EXPECT_TRUE (opened.isEmpty());
}
