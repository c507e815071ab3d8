// The preset and library chooser dialogs: their order, and what a click opens.

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/choosers/VLChooseLibraryPresetModal.h"
#include "ui/browser/choosers/VLChooseProductLibraryModal.h"
#include "ui/browser/choosers/VLChooserListStyle.h"
#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char* const presetText = "<Vellichordium><groups/></Vellichordium>";

class VLChooserModalsTest : public ::testing::Test
{
protected:
    VLChooserModalsTest()
    {
        overlay.setSize (812, 375);
    }

    // All presets go into the same "Lib" folder, which is created on first use, so that folder can
    // also serve as a library.
    juce::URL writePreset (const juce::String& name)
    {
        const auto file = temp.getChildFile ("Lib/" + name + ".vlpreset");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (presetText);
        return juce::URL (file);
    }

    /** Clicks the row of a dialog shown in a window of its own. */
    static void clickRow (VLModal& modal, juce::ListBox& list, int row)
    {
        vltest::ui::TestWindow window (modal);
        // The row's position is relative to the list box, and the click below needs a point
        // relative to the modal, hence the conversion.
        const auto rowArea = list.getRowPosition (row, true);
        window.click (modal.getLocalPoint (&list, rowArea.getCentre()).toFloat());
    }

    // The order matters, as members are destroyed in reverse: the overlay goes first, while the
    // processor its dialogs were given still exists, and the default look and feel is released
    // before the object it refers to.
    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    VLModalManager overlay;
};
} // namespace

TEST_F (VLChooserModalsTest, PresetsAreListedWithoutRegardToCaseAndAClickLoadsOneWithThatOrderAndCloses)
{
    const auto b = writePreset ("b"), a = writePreset ("A"), c = writePreset ("c");
    // The presets are handed over as b, A, c, and the dialog has to put them in order itself.
    auto chooser = std::make_shared<VLChooseLibraryPresetModal> (processor, juce::Array<juce::URL> { b, a, c }, juce::URL());
    overlay.showModal (chooser, 320, 300, false);

    EXPECT_EQ (chooser->getPresetPaths(), (juce::StringArray { a.getLocalFile().getFullPathName(), b.getLocalFile().getFullPathName(),
                                                               c.getLocalFile().getFullPathName() }));
    EXPECT_EQ (chooser->titleLabel.getText(), "CHOOSE PRESET");

    // Row 1 is "b" in the sorted list but would be "A" in the order given, so the URL checked
    // below also shows which order the click used.
    clickRow (*chooser, chooser->listBox, 1);

    auto& fileManager = processor.fileManager;
    EXPECT_EQ (fileManager.getCurrentPresetUrl().getLocalFile(), b.getLocalFile());
    // Fatal, because the checks below index into this list. The file manager must hold the sorted
    // order, not the one passed to the dialog.
    ASSERT_EQ (fileManager.libraryPresetUrls.size(), 3);
    EXPECT_EQ (fileManager.libraryPresetUrls[0].getLocalFile(), a.getLocalFile());
    EXPECT_EQ (fileManager.libraryPresetUrls[2].getLocalFile(), c.getLocalFile());
    EXPECT_EQ (fileManager.libraryCanonicalUrl.getLocalFile(), b.getLocalFile());   // no library given: the preset itself
    EXPECT_TRUE (chooser->dismissed);
    EXPECT_TRUE (overlay.getShownModals().empty());
}

TEST_F (VLChooserModalsTest, ALibraryClickOpensItsFileAndTheDialogStays)
{
    writePreset ("Only");
    VLSampleLibraryRecord strings;
    strings.name = "Strings";
    // The library's URL is a folder, not a preset; the click is expected to open the one preset
    // inside it.
    strings.fileUrl = juce::URL (temp.getChildFile ("Lib"));
    VLSampleLibraryRecord brass;
    // This record has no file and is never clicked; it only gives the list a second row.
    brass.name = "Brass";

    auto chooser = std::make_shared<VLChooseProductLibraryModal> (processor, juce::Array<VLSampleLibraryRecord> { strings, brass });
    overlay.showModal (chooser, 320, 300, false);
    EXPECT_EQ (chooser->titleLabel.getText(), "CHOOSE SAMPLE LIBRARY");
    EXPECT_EQ (chooser->listBox.getModel()->getNumRows(), 2);

    clickRow (*chooser, chooser->listBox, 0);

    EXPECT_EQ (processor.fileManager.getCurrentPresetUrl().getLocalFile(), temp.getChildFile ("Lib/Only.vlpreset"));
    // Unlike the preset chooser, which dismisses itself on a click, this dialog has to remain on
    // the overlay.
    EXPECT_FALSE (chooser->dismissed);
    EXPECT_EQ (overlay.getShownModals().size(), 1u);

    const auto picture = vltest::ui::renderComponent (*chooser);
    vltest::ui::saveScreenshot (picture, "choosers", "product-libraries");
}

TEST (VLChooserListStyle, RowsAreWrittenInTheEmbeddedRegularFace)
{
    for (const auto selected : { false, true })
    {
        // Collects the fonts that the drawing code uses, so the test does not have to judge
        // pixels.
        const auto used = vltest::ui::fontsUsedBy (300, 24, [selected] (juce::Graphics& g)
        {
            VLChooserListStyle::paintRow (g, "Grand Piano", 300, 24, selected);
        });

        // Without this check the loop below would pass when no font was recorded at all.
        ASSERT_FALSE (used.isEmpty());
        for (const auto& font : used)
            EXPECT_EQ (font.getTypefacePtr(), VLFontLibrary::getInstance()->regularTypeface) << selected;
    }
}
