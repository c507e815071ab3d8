/*
 * Drives the MPE settings page as a user would and checks each step in the places it may leave a
 * mark: the button text and inputs, the processor's live curve values, the stored settings and the
 * preset folder. Most tests write preset files, build a HostedPage, feed menu item ids to
 * handlePresetMenuResult and answer the dialogs that open, then compare. Presets must be on disk
 * before the page is built, or refreshPresetList called after, for a test to rely on the list. The
 * last test renders the page and compares pixels with the points the graphs report.
 */
#include "processor/curves/VLMPECurvePresetFiles.h"
#include "ui/browser/settings/VLAdvancedMPESettingsScreen.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;
using Values = VLMPECurvePresetFiles::Values;

namespace
{
using VLAdvancedMPESettingsScreenTest = VLSettingsScreenTest;

/** The page inside a settings dialog shown over an editor, as the program shows it. */
struct HostedPage
{
    // The editor is 40 pixels larger than the dialog each way, so the default 560 x 330 page sits
    // in a 600 x 370 editor.
    explicit HostedPage (VLAudioProcessor& processor, int width = 560, int height = 330)
        : editor (width + 40, height + 40)
    {
        // The dialog is on show before the page exists, because the page receives the raw dialog
        // pointer and opens its own dialogs through it.
        editor.manager.showModal (dialog, width, height, false);
        auto created = std::make_unique<VLAdvancedMPESettingsScreen> (processor, dialog.get());
        // The pointer has to be taken before the move on the next line, which leaves the
        // unique_ptr null.
        page = created.get();
        dialog->setPage (std::move (created));
    }

    VLModalManager& manager()   { return editor.manager; }

    /** Closes the page under whatever dialogs are open above it. */
    void destroyPage()
    {
        dialog->setPage (nullptr);
        // The dialog owned the page, so the pointer would dangle from here on. After this call a
        // test may use manager() but not page.
        page = nullptr;
    }

    // Declared before the dialog, so it is destroyed after this struct has let go of its share of
    // the dialog.
    SettingsEditorStandIn editor;
    std::shared_ptr<SettingsDialogStandIn> dialog = std::make_shared<SettingsDialogStandIn>();
    // Does not own the page. It is null until the constructor body has run and again after
    // destroyPage.
    VLAdvancedMPESettingsScreen* page = nullptr;
};

struct MenuEntry
{
    int id;             // 0 for a separator
    juce::String text;

    // Lets whole vectors of entries be compared in one EXPECT_EQ, which checks order, ids, texts
    // and the place of separators together.
    bool operator== (const MenuEntry& other) const { return id == other.id && text == other.text; }
};

// GoogleTest finds this through the namespace of MenuEntry and uses it to print both lists when a
// comparison fails.
std::ostream& operator<< (std::ostream& out, const MenuEntry& e) { return out << e.id << " " << e.text; }

// Flattens the top level of a menu into comparable entries. As a side effect it fails the running
// test if an item is ticked, so each menu comparison also checks that the menu marks no current
// preset.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are reduced to id 0 and an empty text whatever the item holds, so expected
        // lists can write them as { 0, {} }.
        entries.push_back (item.isSeparator ? MenuEntry { 0, {} } : MenuEntry { item.itemID, item.text });
        EXPECT_FALSE (item.isTicked) << item.text;
    }

    return entries;
}

// These ids start far above the preset items, which count up from 1. The tests below also try 999
// and 1003, the ids on either side of this block.
const std::vector<MenuEntry> actionEntries { { 1000, "Save as Preset..." }, { 1001, "Rename Preset..." }, { 1002, "Delete Preset..." } };

// Only builds the path. The folder and the file need not exist, so tests also use it to check that
// a file is absent.
juce::File presetFile (const juce::String& name)
{
    return VLSettingsScreenTest::presetFolder().getChildFile (name + ".vlmpecurvesettings");
}

// A failed ASSERT in here returns from this helper only. The calling test is marked as failed but
// still runs on.
void writePreset (const juce::String& name, const Values& values)
{
    ASSERT_TRUE (VLMPECurvePresetFiles::createFolder (VLSettingsScreenTest::presetFolder()));
    ASSERT_TRUE (VLMPECurvePresetFiles::write (values, presetFile (name)));
}

// The order is timbre curve, pressure curve, timbre min and max, pressure min and max. The two
// sets differ in each of the six fields, so a field that is skipped or swapped on the way through
// a file, the processor or the inputs makes the comparison fail.
const Values soft { -40.0f, 20.0f, 0.25f, 0.75f, 0.1f, 0.9f };
const Values hard { 60.0f, -10.0f, 0.0f, 0.5f, 0.2f, 1.0f };

/** The page's inputs, in the order of Values. */
Values shownValues (const VLAdvancedMPESettingsScreen& page)
{
    // Sliders hold doubles. A float such as 0.1f survives the trip to double and back unchanged,
    // so the result can be compared exactly with Values.
    return { (float) page.timbreCurveInput.slider.getValue(), (float) page.pressureCurveInput.slider.getValue(),
             (float) page.timbreMinInput.slider.getValue(), (float) page.timbreMaxInput.slider.getValue(),
             (float) page.pressureMinInput.slider.getValue(), (float) page.pressureMaxInput.slider.getValue() };
}

// Lists folders and files of any extension as well as presets, so a stray temporary or wrongly
// named file fails a comparison too. The sort is case-sensitive and makes the result independent
// of the order in which the file system reports entries.
juce::StringArray filesInPresetFolder()
{
    juce::StringArray names;

    for (const auto& file : VLSettingsScreenTest::presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}
} // namespace

TEST_F (VLAdvancedMPESettingsScreenTest, aFirstStartCreatesTheFolderAndTheMenuHoldsOnlyTheThreeActions)
{
    // The folder must be missing at this point, or its existence below would not show that
    // building the page creates it.
    ASSERT_FALSE (presetFolder().exists());

    HostedPage hosted (processor);
    auto& page = *hosted.page;

    EXPECT_TRUE (presetFolder().isDirectory());
    EXPECT_EQ (page.getPresetFolder(), presetFolder());
    EXPECT_TRUE (page.presetNames.isEmpty());
    // With no presets the menu has no separator either; it appears only between presets and
    // actions, as the next test shows.
    EXPECT_EQ (entriesOf (page.createPresetMenu()), actionEntries);

    EXPECT_EQ (page.presetButton.getButtonText(), "Default");
    EXPECT_EQ (page.presetButton.getTooltip(), "Load, save, or manage MPE curve presets");
    // The label's component name and its visible text are two different strings, and both are
    // checked.
    EXPECT_EQ (page.titleLabel.getName(), "MPE Sensitivity Settings");
    EXPECT_EQ (page.titleLabel.getText(), "MPE Settings");
    EXPECT_EQ (page.timbreGraph.title, "TIMBRE");
    EXPECT_EQ (page.pressureGraph.title, "PRESSURE");
}

TEST_F (VLAdvancedMPESettingsScreenTest, presetsAreListedByCharacterCodeAndChosenByTheirItem)
{
    // Written out of order on purpose. By character code 'A' is 65, 'a' is 97 and 'b' is 98, which
    // gives A, a, b. The test needs a file system that tells A and a apart.
    writePreset ("b", soft);
    writePreset ("A", hard);
    writePreset ("a", soft);
    // Three entries that must stay out of the list: a folder carrying the preset extension, a
    // preset file whose name starts with a dot, and a file with another extension.
    ASSERT_TRUE (presetFile ("folder").createDirectory().wasOk());
    presetFolder().getChildFile (".hidden.vlmpecurvesettings").replaceWithText ("<x/>");
    presetFolder().getChildFile ("notes.txt").replaceWithText ("<x/>");

    HostedPage hosted (processor);
    auto& page = *hosted.page;

    EXPECT_EQ (page.presetNames, juce::StringArray ("A", "a", "b"));

    // Preset ids are the list index plus one, because id 0 is what a dismissed menu returns. Index
    // 0, "A", therefore has id 1, and with three presets id 4 is the first that stands for
    // nothing.
    auto expected = std::vector<MenuEntry> { { 1, "A" }, { 2, "a" }, { 3, "b" }, { 0, {} } };
    expected.insert (expected.end(), actionEntries.begin(), actionEntries.end());
    EXPECT_EQ (entriesOf (page.createPresetMenu()), expected);

    // Id 1 picks "A", which holds the hard values. The button, the processor and the inputs must
    // all follow from this one call.
    page.handlePresetMenuResult (1);
    EXPECT_EQ (page.presetButton.getButtonText(), "A");
    EXPECT_EQ (VLMPECurvePresetFiles::capture (processor.mpeCurveSettings), hard);
    EXPECT_EQ (shownValues (page), hard);

    // Dismissing the menu (0) and ids of nothing change nothing.
    for (const int id : { 0, 4, 999, 1003, -1 })
        page.handlePresetMenuResult (id);

    EXPECT_EQ (page.presetButton.getButtonText(), "A");
    // The one modal is the settings dialog itself, so none of the ids above opened another.
    EXPECT_EQ (hosted.manager().getShownModals().size(), 1u);
}

TEST_F (VLAdvancedMPESettingsScreenTest, inputsEditTheLiveCurvesClampedAndRedrawTheirGraph)
{
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    auto& settings = processor.mpeCurveSettings;

    // Each row ties an input to its caption, range, displayed decimals, double-click value and
    // font height, and to the live atomic it must write. The double-click values are the factory
    // ones: 0 for curves and minimums, 1 for maximums.
    const struct { VLNumericInput* input; const char* caption; double low, high; int decimals; double reset; int fontHeight; std::atomic<float>* field; VLGenericGraph* graph; } cases[] = {
        { &page.timbreCurveInput, "TIMBRE CURVE", -100, 100, 0, 0, 20, &settings.timbreSensitivity, &page.timbreGraph },
        { &page.timbreMinInput, "MIN", 0, 1, 2, 0, 16, &settings.timbreMin, &page.timbreGraph },
        { &page.timbreMaxInput, "MAX", 0, 1, 2, 1, 16, &settings.timbreMax, &page.timbreGraph },
        { &page.pressureCurveInput, "PRESSURE CURVE", -100, 100, 0, 0, 20, &settings.pressureSensitivity, &page.pressureGraph },
        { &page.pressureMinInput, "MIN", 0, 1, 2, 0, 16, &settings.pressureMin, &page.pressureGraph },
        { &page.pressureMaxInput, "MAX", 0, 1, 2, 1, 16, &settings.pressureMax, &page.pressureGraph },
    };

    for (const auto& c : cases)
    {
        auto& slider = c.input->slider;
        EXPECT_EQ (c.input->caption.getText(), c.caption);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), c.low) << c.caption;
        EXPECT_DOUBLE_EQ (slider.getMaximum(), c.high) << c.caption;
        // An interval of 0 means the slider does not snap, so the decimals checked next affect
        // only the display and not the value stored.
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.0) << c.caption;
        EXPECT_EQ (slider.getNumDecimalPlacesToDisplay(), c.decimals) << c.caption;
        EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), c.reset) << c.caption;
        EXPECT_FLOAT_EQ (c.input->caption.getFixedFontHeight(), (float) c.fontHeight) << c.caption;

        // Beyond the range, the slider holds the value at its end.
        const auto value = c.high * 0.4;
        // For a curve this sets 40, for a minimum or maximum 0.4. The synchronous notification
        // runs the listeners before setValue returns, so the atomic can be read on the next line
        // without pumping messages.
        c.input->setValue (value, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (c.field->load(), (float) value) << c.caption;
        // Three times the upper end, 300 or 3, must arrive in the processor as 100 or 1.
        c.input->setValue (c.high * 3, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (c.field->load(), (float) c.high) << c.caption;
    }

    // Each graph plots its own curve as it is now: sensitivity 100 gives the exponent 20.
    EXPECT_FLOAT_EQ (page.timbreGraph.curveFunction (0.5f), settings.evaluateTimbreCurve (0.5f));
    EXPECT_FLOAT_EQ (page.pressureGraph.curveFunction (0.5f), settings.evaluatePressureCurve (0.5f));
    // The loop left each minimum and maximum at 1, which makes both curves flat at 1 whatever
    // their exponent. Bringing the minimums back to 0 gives the curves height again, so the
    // sensitivity can be seen in the checks below.
    for (auto* input : { &page.timbreMinInput, &page.pressureMinInput })
        input->setValue (0.0, juce::sendNotificationSync);

    // Only timbre moves to -100 while pressure stays at 100. The graphs must then differ at 0.25,
    // which would not be so if both plotted the same curve or kept an earlier one.
    page.timbreCurveInput.setValue (-100.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (page.timbreGraph.curveFunction (0.25f), settings.evaluateTimbreCurve (0.25f));
    EXPECT_NE (page.timbreGraph.curveFunction (0.25f), page.pressureGraph.curveFunction (0.25f));

    // Nothing is saved.
    for (const auto* key : curveKeys)
        EXPECT_FALSE (processor.settings->containsKey (key)) << key;
}

TEST_F (VLAdvancedMPESettingsScreenTest, saveAsUserDefaultAndRestoreFactorySettingsStoreTheValuesAndKeepThePreset)
{
    writePreset ("Soft", soft);
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    page.loadPreset ("Soft");
    ASSERT_EQ (page.presetButton.getButtonText(), "Soft");
    // Checked before the first click, because the save button below writes this very key.
    EXPECT_FALSE (storedSetting ("mpeTimbreSensitivity").has_value()) << "loading a preset changes no default";

    page.saveAsDefaultButton.triggerClick();
    // triggerClick only posts the click to the message queue. Without running the message loop the
    // handler would not have been called by the time of the checks.
    vltest::pumpMessagesFor (20);
    // A missing key would read as 0 through value_or, so the expected -40 also proves that the key
    // was written.
    EXPECT_DOUBLE_EQ (storedSetting ("mpeTimbreSensitivity").value_or ("").getDoubleValue(), -40.0);
    // The expected value is 0.9f widened to double, about 0.89999998 and not 0.9. The stored text
    // must keep enough digits to give that number back.
    EXPECT_DOUBLE_EQ (storedSetting ("mpePressureMax").value_or ("").getDoubleValue(), 0.9f);

    page.restoreFactoryButton.triggerClick();
    vltest::pumpMessagesFor (20);

    // The button keeps the preset's name although the values shown are no longer those in its
    // file.
    EXPECT_EQ (page.presetButton.getButtonText(), "Soft");
    // A default-constructed Values holds the factory settings, so comparing with it covers all six
    // fields at once.
    EXPECT_EQ (VLMPECurvePresetFiles::capture (processor.mpeCurveSettings), Values {});
    EXPECT_EQ (shownValues (page), Values {});
    EXPECT_DOUBLE_EQ (storedSetting ("mpeTimbreSensitivity").value_or ("").getDoubleValue(), 0.0);
    EXPECT_DOUBLE_EQ (storedSetting ("mpeTimbreMax").value_or ("").getDoubleValue(), 1.0);
    EXPECT_DOUBLE_EQ (storedSetting ("mpePressureMax").value_or ("").getDoubleValue(), 1.0);
}

TEST_F (VLAdvancedMPESettingsScreenTest, savingThroughTheMenuWritesThePresetAndReplacesOneOfTheSameNameWithoutAsking)
{
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    // Written straight to the processor, past the inputs. The saved file must hold these values,
    // so saving has to read the live settings.
    VLMPECurvePresetFiles::apply (soft, processor.mpeCurveSettings);

    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::saveItemId);
    const auto boxes = shownDialogs<VLSimpleTextboxModal> (hosted.manager());
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0]->titleLabel.getText(), "Save MPE Preset:");
    EXPECT_EQ (boxes[0]->textField.getTextToShowWhenEmpty(), "Preset name");
    EXPECT_TRUE (boxes[0]->textField.getText().isEmpty());
    EXPECT_EQ (boxes[0]->getBounds().getWidth(), 300);
    EXPECT_EQ (boxes[0]->getBounds().getHeight(), 110);
    // The front of the list is the bottom of the stack, so the text box came on top and the
    // settings dialog stayed open.
    EXPECT_EQ (hosted.manager().getShownModals().front(), hosted.dialog.get()) << "stacked over the settings dialog";

    ASSERT_TRUE (answerTextBox (hosted.manager(), "Pads"));
    EXPECT_EQ (page.presetButton.getButtonText(), "Pads");
    // Saving refreshes the list by itself; the test makes no call to refreshPresetList.
    EXPECT_EQ (page.presetNames, juce::StringArray ("Pads"));
    // read returns an optional. Comparing with a filled one makes an unreadable file fail here as
    // well as a wrong value.
    EXPECT_EQ (VLMPECurvePresetFiles::read (presetFile ("Pads")), std::optional<Values> (soft));

    // The same name again: replaced at once, no question.
    VLMPECurvePresetFiles::apply (hard, processor.mpeCurveSettings);
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::saveItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Pads"));
    EXPECT_TRUE (shownDialogs<VLYesNoModal> (hosted.manager()).empty());
    EXPECT_EQ (VLMPECurvePresetFiles::read (presetFile ("Pads")), std::optional<Values> (hard));
    // Still one file: the second save went into the same name and left nothing else behind in the
    // folder.
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Pads.vlmpecurvesettings"));

    // Cancel writes nothing.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::saveItemId);
    // The false stands for Cancel. The typed name is valid, so it is only the cancelling that
    // keeps the file from being written.
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Other", false));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Pads.vlmpecurvesettings"));
    EXPECT_TRUE (shownMessages (hosted.manager()).isEmpty());
}

// Runs nine names through both the save box and the rename box, eighteen rounds on one page. Each
// round must end with one message, no question, the same single file and the same button text.
TEST_F (VLAdvancedMPESettingsScreenTest, refusedNamesAreAnsweredWithAMessageAndTouchNoFile)
{
    writePreset ("Keep", soft);
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    page.loadPreset ("Keep");

    // The first two names are blank and get their own message. The others hold a path separator,
    // start with a dot, contain a control character (the \t in "tab\there" is a tab) or are 256
    // characters long.
    const struct { juce::String name; const char* message; } cases[] = {
        { "", "Preset name cannot be empty." },
        { "   ", "Preset name cannot be empty." },
        { "../../escape", "Invalid preset name." },
        { "sub/name", "Invalid preset name." },
        { "back\\slash", "Invalid preset name." },
        { "..", "Invalid preset name." },
        { ".hidden", "Invalid preset name." },
        { juce::String ("tab\there"), "Invalid preset name." },
        { juce::String::repeatedString ("n", 256), "Invalid preset name." },
    };

    for (const auto& c : cases)
    {
        for (const auto item : { VLAdvancedMPESettingsScreen::saveItemId, VLAdvancedMPESettingsScreen::renameItemId })
        {
            page.handlePresetMenuResult (item);
            ASSERT_TRUE (answerTextBox (hosted.manager(), c.name)) << c.name;
            EXPECT_EQ (shownMessages (hosted.manager()), juce::StringArray (c.message)) << c.name << " item " << item;
            EXPECT_TRUE (shownDialogs<VLYesNoModal> (hosted.manager()).empty());
            // The message has to go before the next round, since shownMessages lists all that are
            // open and would return two texts then.
            hosted.manager().dismissModal (shownDialogs<VLSimpleMessageModal> (hosted.manager()).front());

            EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Keep.vlmpecurvesettings")) << c.name;
            EXPECT_EQ (page.presetButton.getButtonText(), "Keep") << c.name;
        }
    }

    EXPECT_FALSE (presetFolder().getParentDirectory().getChildFile ("escape.vlmpecurvesettings").exists());
}

TEST_F (VLAdvancedMPESettingsScreenTest, renamingAsksBeforeReplacingAndNoKeepsBothFiles)
{
    writePreset ("Old", soft);
    writePreset ("Taken", hard);
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    page.loadPreset ("Old");

    // The box starts with the preset's name.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::renameItemId);
    // The box opens with the text of the button, which is also the preset that will be renamed.
    auto boxes = shownDialogs<VLSimpleTextboxModal> (hosted.manager());
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0]->titleLabel.getText(), "Rename Preset:");
    EXPECT_EQ (boxes[0]->textField.getText(), "Old");
    // "Taken" exists, so this answer only leads to the question. No file may move until that is
    // answered.
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Taken"));

    auto questions = shownDialogs<VLYesNoModal> (hosted.manager());
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0]->questionLabel.getText(), "A preset with that name already exists.\nDo you want to overwrite it?");
    EXPECT_EQ (questions[0]->getWidth(), 300);
    // After No both files stay, Taken keeps the hard values and the button still names the preset
    // that was to be renamed.
    ASSERT_TRUE (answerQuestion (hosted.manager(), false));

    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Old.vlmpecurvesettings", "Taken.vlmpecurvesettings"));
    EXPECT_EQ (VLMPECurvePresetFiles::read (presetFile ("Taken")), std::optional<Values> (hard));
    EXPECT_EQ (page.presetButton.getButtonText(), "Old");

    // Yes replaces it.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::renameItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Taken"));
    ASSERT_TRUE (answerQuestion (hosted.manager(), true));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Taken.vlmpecurvesettings"));
    // Taken now reads as soft, the contents of Old. This shows that the file was moved over the
    // other one, not just that one of the two was removed.
    EXPECT_EQ (VLMPECurvePresetFiles::read (presetFile ("Taken")), std::optional<Values> (soft));
    EXPECT_EQ (page.presetButton.getButtonText(), "Taken");
    // The list is rebuilt after the rename, so neither the old name nor a second "Taken" remains
    // in it.
    EXPECT_EQ (page.presetNames, juce::StringArray ("Taken"));

    // A free name needs no question.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::renameItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Fresh"));
    EXPECT_TRUE (shownDialogs<VLYesNoModal> (hosted.manager()).empty());
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Fresh.vlmpecurvesettings"));
    EXPECT_EQ (page.presetButton.getButtonText(), "Fresh");
    EXPECT_TRUE (shownMessages (hosted.manager()).isEmpty());
}

TEST_F (VLAdvancedMPESettingsScreenTest, aRenameThatCannotMoveSaysSoAndKeepsTheButtonsText)
{
    writePreset ("Taken", hard);
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    // "Default" is the button's text while no preset is loaded, and rename takes it as the name of
    // the file to move.
    ASSERT_EQ (page.presetButton.getButtonText(), "Default");

    // "Default" has no file: nothing to move, with or without the overwrite question.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::renameItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Fresh"));
    EXPECT_EQ (shownMessages (hosted.manager()), juce::StringArray ("Failed to rename preset."));
    // Closed so that the second attempt is judged by its own message alone.
    hosted.manager().dismissModal (shownDialogs<VLSimpleMessageModal> (hosted.manager()).front());

    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::renameItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Taken"));
    // Agreeing to overwrite must not cost the user the existing file: the move fails for want of a
    // source, and Taken is still there at the end.
    ASSERT_TRUE (answerQuestion (hosted.manager(), true));
    EXPECT_EQ (shownMessages (hosted.manager()), juce::StringArray ("Failed to rename preset."));
    EXPECT_EQ (page.presetButton.getButtonText(), "Default");
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Taken.vlmpecurvesettings"));
}

TEST_F (VLAdvancedMPESettingsScreenTest, deletingThePresetShownResetsTheButtonAndOthersKeepIt)
{
    writePreset ("Shown", soft);
    writePreset ("Other", hard);
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    page.loadPreset ("Shown");

    // "No" keeps it.
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::deleteItemId);
    // The menu's delete item acts on the preset named by the button and asks first. deletePreset,
    // called directly further down, takes a name and asks nothing.
    auto questions = shownDialogs<VLYesNoModal> (hosted.manager());
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0]->questionLabel.getText(), "Are you sure you want to delete\n this preset?");
    ASSERT_TRUE (answerQuestion (hosted.manager(), false));
    EXPECT_TRUE (presetFile ("Shown").existsAsFile());

    // Another preset goes without touching the button.
    page.deletePreset ("Other");
    EXPECT_FALSE (presetFile ("Other").exists());
    // The button is reset only when the deleted name is the one it shows, whereas the list is
    // refreshed in both cases.
    EXPECT_EQ (page.presetButton.getButtonText(), "Shown");
    EXPECT_EQ (page.presetNames, juce::StringArray ("Shown"));

    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::deleteItemId);
    ASSERT_TRUE (answerQuestion (hosted.manager(), true));
    EXPECT_FALSE (presetFile ("Shown").exists());
    // With its file gone the name falls back to "Default", the same text as on a page that has
    // loaded nothing.
    EXPECT_EQ (page.presetButton.getButtonText(), "Default");
    EXPECT_TRUE (page.presetNames.isEmpty());

    // "Default" has no file: nothing happens, and a folder with a preset's name is left alone.
    ASSERT_TRUE (presetFile ("Default").createDirectory().wasOk());
    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::deleteItemId);
    ASSERT_TRUE (answerQuestion (hosted.manager(), true));
    // Deletion is limited to regular files. Without that limit, a confirmed delete while the
    // button reads "Default" would remove this folder.
    EXPECT_TRUE (presetFile ("Default").isDirectory());
    EXPECT_EQ (page.presetButton.getButtonText(), "Default");
    EXPECT_TRUE (shownMessages (hosted.manager()).isEmpty());
}

TEST_F (VLAdvancedMPESettingsScreenTest, presetFilesThatCannotBeReadLoadNothingAndShowNothing)
{
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    // Sets values that differ from the factory ones in all six fields, so a failed load that reset
    // or partly wrote the settings would be noticed.
    VLMPECurvePresetFiles::apply (soft, processor.mpeCurveSettings);

    // The XML breaks off inside an attribute, so it does not parse, although a value is already
    // visible in it.
    presetFile ("Broken").replaceWithText ("<MPECurveSettings timbreSensitivity=\"1");
    presetFile ("Empty").replaceWithText ("");
    ASSERT_TRUE (presetFile ("Folder").createDirectory().wasOk());
    // These files were made after the page was built, so the list has to be read again.
    page.refreshPresetList();
    // The list goes by name and file type, not by contents: both unreadable files appear, the
    // folder does not.
    EXPECT_EQ (page.presetNames, juce::StringArray ("Broken", "Empty"));

    // Two files with bad contents, a folder, a name without a file, and a name that would lead out
    // of the preset folder. Each must leave the button and the settings as they were, without a
    // message.
    for (const auto* name : { "Broken", "Empty", "Folder", "Missing", "../Settings" })
    {
        page.loadPreset (name);
        EXPECT_EQ (page.presetButton.getButtonText(), "Default") << name;
        EXPECT_EQ (VLMPECurvePresetFiles::capture (processor.mpeCurveSettings), soft) << name;
    }

    EXPECT_EQ (hosted.manager().getShownModals().size(), 1u);

    // Read values are clamped before they reach the inputs and the processor.
    presetFile ("Wild").replaceWithText ("<Other timbreSensitivity=\"250\" pressureMin=\"nan\"/>");
    // The root tag is not MPECurveSettings and most attributes are absent, yet the file loads. 250
    // is clamped to 100, "nan" becomes 0, and the missing timbreMax takes its factory value of 1.
    page.loadPreset ("Wild");
    EXPECT_EQ (page.presetButton.getButtonText(), "Wild");
    EXPECT_FLOAT_EQ (processor.mpeCurveSettings.timbreSensitivity.load(), 100.0f);
    EXPECT_FLOAT_EQ (processor.mpeCurveSettings.timbreMax.load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.mpeCurveSettings.pressureMin.load(), 0.0f);
    EXPECT_DOUBLE_EQ (page.timbreCurveInput.slider.getValue(), 100.0);
}

TEST_F (VLAdvancedMPESettingsScreenTest, aPresetFolderThatCannotBeWrittenGivesAMessageAndNoFile)
{
    // A file where the folder should be: it can be neither created nor written into.
    ASSERT_TRUE (presetFolder().getParentDirectory().createDirectory().wasOk());
    // The parent folder has to exist for this write, which is why it is created first.
    ASSERT_TRUE (presetFolder().replaceWithText ("in the way"));

    // Building the page tries to create the folder and fails here. The page must still come up,
    // with an empty list.
    HostedPage hosted (processor);
    auto& page = *hosted.page;
    EXPECT_TRUE (page.presetNames.isEmpty());

    page.handlePresetMenuResult (VLAdvancedMPESettingsScreen::saveItemId);
    ASSERT_TRUE (answerTextBox (hosted.manager(), "Lost"));
    EXPECT_EQ (shownMessages (hosted.manager()), juce::StringArray ("Failed to save preset."));
    EXPECT_EQ (page.presetButton.getButtonText(), "Default");
    // The file in the way keeps its contents, so the failed save neither replaced nor removed it.
    EXPECT_EQ (presetFolder().loadFileAsString(), "in the way");
}

TEST_F (VLAdvancedMPESettingsScreenTest, answersThatArriveAfterThePageIsGoneDoNothing)
{
    writePreset ("Keep", soft);

    // Pairs each menu item with the answer to the dialog it opens. The answers take the manager
    // and not the page, since the page no longer exists when they run.
    const struct { const char* name; int item; std::function<bool (VLModalManager&)> answer; } cases[] = {
        { "save box", VLAdvancedMPESettingsScreen::saveItemId, [] (VLModalManager& m) { return answerTextBox (m, "Late"); } },
        { "rename box", VLAdvancedMPESettingsScreen::renameItemId, [] (VLModalManager& m) { return answerTextBox (m, "Late"); } },
        { "delete question", VLAdvancedMPESettingsScreen::deleteItemId, [] (VLModalManager& m) { return answerQuestion (m, true); } },
    };

    for (const auto& c : cases)
    {
        // A fresh host for each round, because destroyPage leaves the previous one without a page.
        HostedPage hosted (processor);
        hosted.page->loadPreset ("Keep");
        hosted.page->handlePresetMenuResult (c.item);
        // The page goes while its dialog is still open. The dialog's callback must notice this
        // before it touches the page.
        hosted.destroyPage();

        ASSERT_TRUE (c.answer (hosted.manager())) << c.name;
        // No "Late" file and "Keep" still present: this one check covers the save, the rename and
        // the delete.
        EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Keep.vlmpecurvesettings")) << c.name;
        EXPECT_TRUE (shownMessages (hosted.manager()).isEmpty()) << c.name;
    }

    // The overwrite question, answered after the page is gone.
    writePreset ("Taken", hard);
    HostedPage hosted (processor);
    hosted.page->loadPreset ("Keep");
    // Called directly, past the text box, to reach the overwrite question at once: "Taken" exists.
    hosted.page->renamePreset (true, "Taken", "Keep");
    ASSERT_EQ (shownDialogs<VLYesNoModal> (hosted.manager()).size(), 1u);
    hosted.destroyPage();
    ASSERT_TRUE (answerQuestion (hosted.manager(), true));
    EXPECT_EQ (filesInPresetFolder(), juce::StringArray ("Keep.vlmpecurvesettings", "Taken.vlmpecurvesettings"));

    // And a page without a dialog to ask through asks nothing.
    VLAdvancedMPESettingsScreen alone (processor, nullptr);
    // A page built with a null dialog has nothing to open a question or message in. Both calls
    // must return without using the pointer and without acting as if the answer were yes.
    alone.handlePresetMenuResult (VLAdvancedMPESettingsScreen::deleteItemId);
    alone.renamePreset (true, "", "Keep");
    EXPECT_TRUE (presetFile ("Keep").existsAsFile());
}

TEST_F (VLAdvancedMPESettingsScreenTest, pageWithBothGraphsAndThePresetMenuOpen)
{
    writePreset ("Expressive", soft);
    writePreset ("Gentle", hard);

    HostedPage hosted (processor, 560, 330);
    auto& page = *hosted.page;
    page.loadPreset ("Expressive");
    // Changes the pressure curve after loading, so the picture shows it as edited through the
    // inputs and not as stored in the file.
    page.pressureCurveInput.setValue (50.0, juce::sendNotificationSync);
    page.pressureMaxInput.setValue (0.8, juce::sendNotificationSync);

    // Known points of both curves: the timbre curve's ends at its minimum and maximum.
    const auto image = renderComponent (page, juce::Colours::black);
    // Returns a sample's pixel in page coordinates. getCurvePoint works in the graph's own
    // coordinates, so the graph's position within the page is added.
    const auto curvePixel = [&] (const VLGenericGraph& graph, int i)
    {
        juce::Point<int> point;
        EXPECT_TRUE (graph.getCurvePoint (i, graph.getWidth(), graph.getHeight(), point));
        return point + graph.getPosition();
    };

    EXPECT_EQ (page.timbreGraph.getBounds().getWidth(), 120);
    for (const auto* graph : { &page.timbreGraph, &page.pressureGraph })
    {
        // The first, a middle and the last of the 128 samples.
        for (const int i : { 0, 64, 127 })
        {
            const auto pixel = curvePixel (*graph, i);
            // Looks at the 3 x 3 pixels around the point and asks for two, because smoothing
            // spreads the line over neighbouring pixels.
            EXPECT_GE (countPixels (image, { pixel.x - 1, pixel.y - 1, 3, 3 }, isCurveYellow), 2) << graph->title << " " << i;
        }
    }

    // Timbre: 0.25 + 0.5 x^e at the ends lands on rows 0.25 and 0.75 of the plot (100 pixels high).
    juce::Point<int> start, end;
    // A 120 x 120 graph has a 10 pixel margin, so the plot runs from 10 to 110. The value 0.25
    // lies at 110 - 25 = 85 and 0.75 at 110 - 75 = 35. The exponent has no influence, since 0 and
    // 1 keep their value under any positive power.
    ASSERT_TRUE (page.timbreGraph.getCurvePoint (0, 120, 120, start));
    ASSERT_TRUE (page.timbreGraph.getCurvePoint (127, 120, 120, end));
    EXPECT_EQ (start, juce::Point<int> (10, 85));
    EXPECT_EQ (end, juce::Point<int> (110, 35));

    saveScreenshot (image, "mpe-settings", "graphs");

    // The menu opens beside the button, in a window of its own: the picture shows both.
    TestWindow window (hosted.editor);
    page.showPresetMenu();
    // The menu window does not have to be there when showPresetMenu returns, hence the wait. The
    // null check must stop the test, as the pointer is used right after.
    auto* menuWindow = waitForMenuWindow (hosted.editor);
    ASSERT_NE (menuWindow, nullptr);

    const auto menuArea = menuWindow->getScreenBounds();
    // The menu may open below or above the button, depending on the room on the screen. One pixel
    // of overlap is allowed either way.
    EXPECT_TRUE (menuArea.getY() >= page.presetButton.getScreenBounds().getBottom() - 1
                 || menuArea.getBottom() <= page.presetButton.getScreenY() + 1) << "anchored to the button";

    saveScreenshot (pictureWithMenu (hosted.editor, *menuWindow), "mpe-settings", "preset-menu", {});

    // The menu is closed and the messages are run while the page and the window still exist, so
    // that nothing from the menu arrives after they are destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    vltest::pumpMessagesFor (50);
}
