#include "ui/shell/dialogs/VLAboutBoxModal.h"
#include "ui/shell/dialogs/VLCodeViewerModal.h"
#include "ui/shell/dialogs/VLConsoleLogModal.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLValidatePresetModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"

#include "../modals/VLModalTestSupport.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
/** Each dialog shown as its caller shows it, over an editor stand-in, and pictured. */
class VLDialogScreenshotsTest : public VLModalTest
{
protected:
    EditorStandIn editor;

    // Pictures the whole editor, not just the dialog, so the dialog's bounds serve as pixel
    // positions. That holds while its parent starts at the editor's top left corner and the
    // picture has one pixel per unit.
    juce::Image showAndPicture (std::shared_ptr<VLModal> dialog, int width, int height, const juce::String& name,
                                bool stack = false)
    {
        editor.manager.showModal (dialog, width, height, stack);
        const auto image = renderComponent (editor);
        saveScreenshot (image, "dialogs", name);

        // The dialog drew itself: its centre is not the dimmed editor.
        const auto centre = dialog->getBounds().getCentre();
        // The point taken is on the centre column but 3 below the top edge, and it is compared
        // with one near the editor's corner. The largest dialog here is 20 narrower and lower than
        // the editor; centred, it leaves 10 on each side, so (3, 3) still shows the backdrop.
        EXPECT_NE (image.getPixelAt (centre.x, dialog->getY() + 3), image.getPixelAt (3, 3)) << name;
        return image;
    }
};
} // namespace

TEST_F (VLDialogScreenshotsTest, simpleDialogs)
{
    editor.manager.showMessage ("The preset could not be loaded: the file is not a Vellichordium preset.");
    saveScreenshot (editor, "dialogs", "message-320x150");

    editor.manager.showYesNo ("The library is already installed. Install it again?", "Yes", "No", [] (bool) {}, 320, 150, false);
    saveScreenshot (editor, "dialogs", "yes-no-320x150");

    showAndPicture (std::make_shared<VLSimpleTextboxModal> ("Save preset as:", "Preset name", "", [] (bool, juce::String) {}),
                    300, 110, "text-entry-300x110");
    showAndPicture (std::make_shared<VLSimpleTextboxModal> ("Save preset as:", "Preset name", "Warm Pad 2", [] (bool, juce::String) {}),
                    300, 110, "text-entry-filled-300x110");

    showAndPicture (std::make_shared<VLAboutBoxModal>(), 300, 190, "about-300x190");
}

TEST_F (VLDialogScreenshotsTest, welcomeDialog)
{
    // The factory for the follow-up dialog may return nullptr here, since the picture is taken
    // while the welcome dialog is still open.
    showAndPicture (std::make_shared<VLWelcomeModal> ([] { return nullptr; }), 320, 300, "welcome-320x300");
}

TEST_F (VLDialogScreenshotsTest, xmlViewerOverASmallPreset)
{
    const auto preset = juce::parseXML (R"(<Vellichordium name="Small Piano" minVersion="1.0.0">
  <!-- two zones -->
  <ui width="812" height="375"><tab name="main"><labeled-knob x="10" y="20" value="0.5"/></tab></ui>
  <groups volume="1.0" globalTuning="0">
    <group name="Soft" ampVelTrack="1">
      <sample path="Samples/C4.wav" rootNote="60" loNote="0" hiNote="64"/>
      <sample path="Samples/E4.wav" rootNote="64" loNote="65" hiNote="127"/>
    </group>
  </groups>
  <effects><effect type="reverb" wetLevel="0.2"/></effects>
</Vellichordium>)");
    // The element stays owned by this test and the viewer is handed a raw pointer, so a failed
    // parse must stop here.
    ASSERT_NE (preset, nullptr);

    showAndPicture (std::make_shared<VLCodeViewerModal> (preset.get()),
                    editor.getWidth() - 40, editor.getHeight() - 40, "xml-viewer");
}

TEST_F (VLDialogScreenshotsTest, libraryLocationWithBothTitles)
{
    showAndPicture (std::make_shared<VLSpecifySampleLibraryLocationModal> (3, nullptr, false), 320, 240, "library-location");
    showAndPicture (std::make_shared<VLSpecifySampleLibraryLocationModal> (2, nullptr, true), 320, 240, "library-location-welcome");
}

TEST_F (VLDialogScreenshotsTest, consoleAndValidation)
{
    vltest::ScopedTempFolder folder;
    const auto logFile = folder.getChildFile ("VLLog_01234_2026-01-02_03-04-05.log");
    juce::String text;

    for (int i = 0; i < 60; ++i)
        text << "2026-01-02 03:04:" << juce::String (i).paddedLeft ('0', 2) << ".123: loadPresetFromUrl(): line " << i
             << " of a long console that has to scroll, with enough words to wrap inside the text box at this width\r\n";

    ASSERT_TRUE (logFile.replaceWithText (text, false, false, nullptr));
    showAndPicture (std::make_shared<VLConsoleLogModal> (logFile), editor.getWidth() - 20, editor.getHeight() - 20, "console");

    // The report is filled in by hand, with no validation run. Severity 0 is listed as an error
    // and 1 as a warning.
    VLPresetValidationReport report;
    report.presetFile = "/home/user/Sample Libraries/Quillmere.vlbundle/Quillmere.vlpreset";
    report.isPresetFile = true;
    report.xmlValid = true;
    report.issues.add ({ 0, "Missing sample file: Samples/Felt C4.wav" });
    report.issues.add ({ 1, "The path \"samples/felt d4.wav\" differs in capitalisation from \"Samples/Felt D4.wav\" on disk; "
                            "it will not be found on systems whose file names are case-sensitive." });
    showAndPicture (std::make_shared<VLValidatePresetModal> (report), editor.getWidth() - 40, editor.getHeight() - 40,
                    "validation-with-issues");

    // The same report without its issues: the passed line takes the place of the numbered list.
    report.issues.clear();
    showAndPicture (std::make_shared<VLValidatePresetModal> (report), editor.getWidth() - 40, editor.getHeight() - 40,
                    "validation-passed");
}
