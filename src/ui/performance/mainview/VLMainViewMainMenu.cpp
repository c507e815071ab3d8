// The main menu behind FILE...: built ahead of time with every item's action recorded
// under its ID, and the actions performed when the menu returns an ID.

#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "processor/tuning/VLTuningError.h"
#include "ui/store/account/VLLoginModal.h"
#include "ui/store/account/VLMyAccountModal.h"
#include "ui/browser/preferences/VLPreferencesModal.h"
#include "ui/browser/settings/VLPerInstrumentUserSettingsModal.h"
#include "ui/shell/dialogs/VLAboutBoxModal.h"
#include "ui/shell/dialogs/VLConsoleLogModal.h"
#include "ui/shell/dialogs/VLLoginDialogSize.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/dialogs/VLValidatePresetModal.h"
#include "ui/shell/modals/VLModalManager.h"

#include <algorithm>
#include <vector>

namespace
{
// One shape for favourite libraries and favourite presets, so that both can be sorted into a
// single list by name.
struct FavouriteEntry
{
    juce::String name;
    juce::URL url;
    juce::MemoryBlock bookmark;
    bool isPreset = false;
};

// Tests the disk at the moment of the call. A URL that is not local is turned down before it is
// converted to a file, and a folder counts as well as a file.
bool namesExistingFileOrFolder (const juce::URL& url)
{
    return url.isLocalFile() && url.getLocalFile().exists();
}

} // namespace

//==============================================================================
void VLMainViewScreen::addMenuItem (juce::PopupMenu& menu, const juce::String& text, int kind, int code, const juce::URL& url,
                                    const juce::MemoryBlock& bookmark, const juce::String& shortcut, bool ticked)
{
    // The counter moves on with every item, so no two items of one build share an ID, even across
    // submenus. It starts at 1 because a JUCE menu returns 0 when it is dismissed without a
    // choice.
    const auto itemId = nextMenuItemId++;

    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    item.isTicked = ticked;
    item.shortcutKeyDescription = shortcut;
    menu.addItem (std::move (item));

    // Recorded under the same ID the item carries; this entry is the only link from a chosen item
    // back to what it does.
    menuActions.set (itemId, { kind, code, url, bookmark });
}

// Turns a menu result back into its recorded action. The result 0 of a dismissed menu is never
// recorded, so it yields no action, as does an ID beyond those of the last build.
std::optional<VLMainMenuAction> VLMainViewScreen::findMenuAction (int itemId) const
{
    // Asked first, so that an ID without an entry is told apart from an action whose fields hold
    // their defaults.
    if (! menuActions.contains (itemId))
        return std::nullopt;

    return menuActions[itemId];
}

// Builds the whole menu anew from the current state. Ticks, the login item, the recent files and
// the MIDI bindings are read here and not when the menu opens, so a change to one of them shows
// only after another call.
void VLMainViewScreen::rebuildMainMenu()
{
    // Menu, table and counter are reset together: an ID left over from the previous build would
    // otherwise lead to another item's action.
    mainMenu.clear();
    menuActions.clear();
    nextMenuItemId = 1;

    // IDs are handed out in this order, submenus first, so it is part of the menu's meaning.
    auto recentFiles = buildRecentFilesMenu();
    // With three recent files, the submenu before this one takes IDs 1 to 3 for the files and 4
    // for "Clear Menu", so the first favourite gets 5. The separator uses up no ID.
    auto favorites = buildFavoritesMenu();
    auto midiLearn = buildMidiLearnMenu();
    auto developerTools = buildDeveloperMenu();

    using Action = VLMainMenuAction;
    // The first top-level item gets its ID after those of the four submenus built above, although
    // it stands at the top of the menu.
    addMenuItem (mainMenu, "Load...", Action::command, Action::load);
    addMenuItem (mainMenu, "Open .vlbundle Folder...", Action::openBundleFolder);
    mainMenu.addSubMenu ("Load Recent", recentFiles);
    mainMenu.addSubMenu ("Favorites", favorites);
    addMenuItem (mainMenu, "Reload", Action::command, Action::reload, {}, {}, "F5");
    addMenuItem (mainMenu, "Browse Presets...", Action::browsePresets);
    addMenuItem (mainMenu, "Show Samples Folder...", Action::showSamplesFolder);
    mainMenu.addSeparator();

    // The login state picks the items at build time: account and logout when logged in, login
    // alone otherwise.
    if (processor.onlineManager.isLoggedIn())
    {
        addMenuItem (mainMenu, "My Account...", Action::showMyAccount);
        addMenuItem (mainMenu, "Logout...", Action::command, Action::logout);
    }
    else
    {
        addMenuItem (mainMenu, "Login...", Action::command, Action::login);
    }

    mainMenu.addSeparator();
    mainMenu.addSubMenu ("MIDI Learn", midiLearn);
    addMenuItem (mainMenu, "MIDI Input Settings...", Action::showMidiInputSettings);
    // Built in place, unlike the other submenus, so its IDs come after that of "MIDI Input
    // Settings..." and before that of "Preferences...".
    mainMenu.addSubMenu ("Tuning Settings", buildTuningMenu());
    addMenuItem (mainMenu, "Preferences...", Action::command, Action::preferences);
    addMenuItem (mainMenu, "About...", Action::showAbout);
    mainMenu.addSeparator();
    mainMenu.addSubMenu ("Developer Tools", developerTools);
}

// Lists the recent files in the order the file manager holds them, followed by "Clear Menu", which
// is there even when the list is empty.
juce::PopupMenu VLMainViewScreen::buildRecentFilesMenu()
{
    juce::PopupMenu menu;

    for (const auto& entry : processor.fileManager.recentFiles.getEntries())
        addMenuItem (menu, entry.friendlyName, VLMainMenuAction::openFile, 0, entry.url, entry.bookmark);

    // Added as an item: addSeparator leaves out a separator that would open the menu.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    menu.addItem (std::move (separator));
    addMenuItem (menu, "Clear Menu", VLMainMenuAction::command, VLMainMenuAction::clearRecentFiles);
    return menu;
}

// Collects the favourites of the database, sorts them by name and offers those still on disk. It
// also refills the file manager's list of favourite entries, so calling it has an effect beyond
// the returned menu.
juce::PopupMenu VLMainViewScreen::buildFavoritesMenu()
{
    std::vector<FavouriteEntry> entries;

    for (const auto& library : processor.database.getFavoriteSampleLibraries())
        entries.push_back ({ library.name, library.fileUrl, library.appleBookmark, false });

    // A preset without a URL is dropped here and so does not count as a favourite below. Libraries
    // are taken as they come and are only sifted by the test for an existing file.
    for (const auto& preset : processor.database.getFavoritePresets())
        if (! preset.fileUrl.isEmpty())
            entries.push_back ({ preset.name, preset.fileUrl, preset.appleBookmark, true });

    auto& fileManager = processor.fileManager;
    // Cleared before the early return below, so that the file manager keeps no old entries when
    // the last favourite has been removed.
    fileManager.clearFavoriteEntries();
    juce::PopupMenu menu;

    // Decided by what the database lists, not by what is on disk: favourites whose files are gone
    // still keep the hint from appearing.
    if (entries.empty())
    {
        // The hint is spread over three disabled lines. They bypass addMenuItem, so they take no
        // ID from the counter and have no action.
        for (const auto* line : { "There are no favorites yet. Press BROWSE,", "then go to the FILE BROWSER tab. From",
                                  "there you can mark some libraries as favorites." })
        {
            juce::PopupMenu::Item item (line);
            item.isEnabled = false;
            menu.addItem (std::move (item));
        }

        return menu;
    }

    // The comparison is case-sensitive, so "Zither" comes before "alto". Being stable, the sort
    // keeps entries of equal name in the order they were collected, which puts a library before a
    // preset of the same name.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const FavouriteEntry& a, const FavouriteEntry& b) { return a.name.compare (b.name) < 0; });

    // A favourite whose file has gone stays one in the database; it is only not offered.
    for (const auto& entry : entries)
    {
        if (! namesExistingFileOrFolder (entry.url))
            continue;

        // Menu and file manager get the same entries in the same order, because both are filled
        // only after the test above.
        addMenuItem (menu, entry.name, VLMainMenuAction::openFile, 0, entry.url, entry.bookmark);
        fileManager.addFavoriteEntry ({ entry.name, entry.url, entry.bookmark });
    }

    return menu;
}

// The ticks in this submenu are taken from the current state of the overlay, the view and the
// processor, which is why performMenuAction rebuilds the menu after each of these toggles.
juce::PopupMenu VLMainViewScreen::buildDeveloperMenu()
{
    using Action = VLMainMenuAction;
    juce::PopupMenu menu;

    addMenuItem (menu, "Save Preset...", Action::command, Action::savePreset);
    addMenuItem (menu, "Save as .vlbundle...", Action::saveAsBundle);
    addMenuItem (menu, "Save as SFZ...", Action::saveAsSfz);
    addMenuItem (menu, "Import EXS or SFZ File...", Action::importInstrument);
    menu.addSeparator();
    addMenuItem (menu, "Preset Editor (beta)...", Action::showPresetEditor, 0, {}, {}, "F12");
    addMenuItem (menu, "Show Preset XML...", Action::showPresetXml, 0, {}, {}, "F11");
    addMenuItem (menu, "Validate Preset...", Action::validatePreset);
    menu.addSeparator();
    addMenuItem (menu, "Show Voice Count", Action::toggleVoiceCount, 0, {}, {}, {}, voiceCountOverlay.isVisible());
    addMenuItem (menu, "Show Bounding Boxes", Action::toggleBoundingBoxes, 0, {}, {}, {}, performanceView.isShowingBoundingBoxes());
    // Ticked means the effects are off: the item and the processor's flag both speak of disabling.
    // The voice-level item works the same way.
    addMenuItem (menu, "Disable Global Effects", Action::toggleGlobalEffects, 0, {}, {}, {}, processor.getDisableGlobalEffects());
    addMenuItem (menu, "Disable Voice-Level Effects", Action::toggleVoiceLevelEffects, 0, {}, {}, {},
                 processor.getDisableVoiceLevelEffects());
    addMenuItem (menu, "Save Screenshot...", Action::saveScreenshot);
    addMenuItem (menu, "Save Screenshot without BG...", Action::saveScreenshotWithoutBackground);
    addMenuItem (menu, "Log Console...", Action::command, Action::logConsole);
    addMenuItem (menu, "Random Notes Test...", Action::command, Action::randomNotesTest);
    return menu;
}

// Both ticked items show state that performMenuAction flips and then has rebuilt. The other items
// ask for a file or a frequency, or reset the tuning, and carry no tick.
juce::PopupMenu VLMainViewScreen::buildTuningMenu()
{
    using Action = VLMainMenuAction;
    juce::PopupMenu menu;

    addMenuItem (menu, "Revert to Default Tuning", Action::revertToDefaultTuning);
    addMenuItem (menu, "Remap A4 (Midi Note 69) to frequency...", Action::remapA4);
    addMenuItem (menu, "Load .kbm Keyboard Mapping...", Action::loadKeyboardMapping);
    addMenuItem (menu, "Load .scl Scale...", Action::loadScale);
    addMenuItem (menu, "Select samples based on scale tuning", Action::toggleSelectSamplesByTuning, 0, {}, {}, {},
                 processor.getSelectSamplesBasedOnAdjustedTuning());
    menu.addSeparator();
    addMenuItem (menu, "Act as MTS-ESP Client", Action::toggleMtsClient, 0, {}, {}, {}, processor.tuningManager.isMtsClientEnabled());
    return menu;
}

//==============================================================================
void VLMainViewScreen::handleMainMenuResult (int itemId)
{
    // A copy: several actions rebuild the menu, and with it the table.
    if (const auto action = findMenuAction (itemId))
        performMenuAction (*action);
}

// Carries out one recorded action. Items with a sub-code are passed on to performCommand or
// performMidiLearnAction; the rest are handled here or handed to the editor. The toggles invert
// the state they read now, not the tick the menu showed, and then rebuild the menu so that the
// tick follows.
void VLMainViewScreen::performMenuAction (const VLMainMenuAction& action)
{
    using Action = VLMainMenuAction;

    switch (action.kind)
    {
        case Action::openFile:
            // An entry recorded without a URL has nothing to open and is passed over.
            if (! action.url.isEmpty())
                processor.fileManager.openFile (action.url, false, false, VLLoadingProgress::originUser);
            break;

        case Action::command:                      performCommand (action.code); break;

        // These three share one handler because the meaning of the code depends on the kind: a
        // learn target for the first, an index into the stored bindings for the last.
        case Action::beginMidiLearn:
        case Action::cancelMidiLearn:
        case Action::removeMidiBinding:            performMidiLearnAction (action); break;

        case Action::showPresetEditor:             editorActions->showPresetEditor(); break;
        case Action::showMidiInputSettings:
            showDialog (std::make_shared<VLPerInstrumentUserSettingsModal> (processor), 570, 278);
            break;
        case Action::importInstrument:             importInstrument(); break;
        case Action::showAbout:                    showDialog (std::make_shared<VLAboutBoxModal>(), 300, 190); break;
        case Action::showSamplesFolder:            processor.fileManager.openCurrentPresetFolder(); break;

        case Action::toggleSelectSamplesByTuning:
            processor.setSelectSamplesBasedOnAdjustedTuning (! processor.getSelectSamplesBasedOnAdjustedTuning());
            // The tick was fixed when the menu was built, so it stays on the old state until this
            // rebuild.
            rebuildMainMenu();
            break;

        case Action::revertToDefaultTuning:        processor.tuningManager.resetToDefaultTuning(); break;

        case Action::remapA4:
        {
            // The dialog calls back after this method has returned, by which time the screen may
            // be gone. The weak reference turns the callback into a no-op in that case; a plain
            // this would dangle.
            juce::WeakReference<VLMainViewScreen> screen (this);
            showDialog (std::make_shared<VLSimpleTextboxModal> ("Frequency for A 69", "Frequency for A", "440.0",
                                                                [screen] (bool ok, juce::String text)
                                                                {
                                                                    if (screen != nullptr)
                                                                        screen->applyA4Frequency (ok, text);
                                                                }),
                        300, 110);
            break;
        }

        case Action::loadKeyboardMapping:          loadTuningFile (false); break;
        case Action::loadScale:                    loadTuningFile (true); break;
        case Action::browsePresets:                editorActions->showLibraryBrowser(); break;

        case Action::toggleBoundingBoxes:
            performanceView.setShowBoundingBoxes (! performanceView.isShowingBoundingBoxes());
            rebuildMainMenu();
            break;

        case Action::showMyAccount:
            showDialog (std::make_shared<VLMyAccountModal> (processor.onlineManager), 400, 210);
            break;

        case Action::saveScreenshot:               saveScreenshot (true); break;
        case Action::saveScreenshotWithoutBackground: saveScreenshot (false); break;
        case Action::saveAsSfz:                    editorActions->saveAsSfz(); break;
        case Action::showPresetXml:                editorActions->showPresetXml(); break;
        case Action::saveAsBundle:                 editorActions->saveAsBundle(); break;

        case Action::toggleMtsClient:
            // Set through the processor although the state is read from its tuning manager.
            processor.setMtsClientEnabled (! processor.tuningManager.isMtsClientEnabled());
            rebuildMainMenu();
            break;

        case Action::validatePreset:
            // The preset is validated before the dialog opens, and the dialog receives the
            // finished result. Its size leaves 40 pixels of the screen in each direction, so a
            // screen 800 wide gives a dialog 760 wide.
            showDialog (std::make_shared<VLValidatePresetModal> (processor.fileManager.validatePreset()), getWidth() - 40,
                        getHeight() - 40);
            break;

        case Action::openBundleFolder:             editorActions->openBundleFolder(); break;

        case Action::toggleVoiceCount:
            voiceCountOverlay.setVisible (! voiceCountOverlay.isVisible());
            rebuildMainMenu();
            break;

        case Action::toggleGlobalEffects:
            processor.setDisableGlobalEffects (! processor.getDisableGlobalEffects());
            rebuildMainMenu();
            break;

        case Action::toggleVoiceLevelEffects:
            processor.setDisableVoiceLevelEffects (! processor.getDisableVoiceLevelEffects());
            rebuildMainMenu();
            break;

        // A kind without a case does nothing, which includes the 0 of a default-constructed
        // action.
        default:
            break;
    }
}

// Performs the items whose kind is command, told apart by their negative codes. A code without a
// case, such as the default 0, is ignored.
void VLMainViewScreen::performCommand (int code)
{
    using Action = VLMainMenuAction;

    switch (code)
    {
        case Action::load:              editorActions->openFileWithDialog(); break;
        case Action::savePreset:        editorActions->savePresetAs(); break;
        case Action::reload:            processor.fileManager.reloadCurrentPreset(); break;
        case Action::randomNotesTest:   processor.toggleRandomNotesTest(); break;
        case Action::preferences:       showDialog (std::make_shared<VLPreferencesModal> (processor), 650, 260); break;

        case Action::login:
            // The height is worked out from the modal manager's current height, while the width is
            // fixed.
            showDialog (std::make_shared<VLLoginModal> (processor, processor.onlineManager, false), VLLoginDialogSize::width,
                        VLLoginDialogSize::heightFor (modalManager.getHeight()));
            break;

        case Action::logout:            processor.onlineManager.logout(); break;
        case Action::clearRecentFiles:  processor.fileManager.recentFiles.clear(); break;

        case Action::logConsole:
            // The dialog is given the log file of the running logger and is sized 20 pixels
            // smaller than the screen in each direction.
            showDialog (std::make_shared<VLConsoleLogModal> (VLLogger::getInstance()->getLogFile()), getWidth() - 20,
                        getHeight() - 20);
            break;

        default:
            break;
    }
}

// The one way this file's actions open a dialog. The caller's share of the dialog is moved into
// the modal manager, so nothing here keeps it alive afterwards.
void VLMainViewScreen::showDialog (std::shared_ptr<VLModal> dialog, int width, int height)
{
    modalManager.showModal (std::move (dialog), width, height, true);
}

//==============================================================================
std::optional<float> VLMainViewScreen::parseA4Frequency (const juce::String& text)
{
    // Read as JUCE reads a number: text that starts with none reads as 0, out of range.
    const auto frequency = (float) parseNumber (text);

    // The range is tested after the conversion to float, so the value that passes is exactly the
    // one returned. Text such as "abc" reads as 0 and ends here.
    if (! VLTuningManager::isA69FrequencyInRange (frequency))
        return std::nullopt;

    return frequency;
}

// Receives the answer of the A4 dialog: a cancelled dialog changes nothing, a value out of range
// is reported, and only a value in range reaches the tuning manager.
void VLMainViewScreen::applyA4Frequency (bool ok, const juce::String& text)
{
    if (! ok)
        return;

    const auto frequency = parseA4Frequency (text);

    // Refused aloud: a value the tuning cannot honour would leave the old A4 sounding.
    if (! frequency.has_value())
    {
        // The limits come from the same class that tests the range, so the message follows if they
        // change. The casts drop any fraction for display.
        modalManager.showMessage ("The frequency for A4 must be a number from "
                                  + juce::String ((int) VLTuningManager::lowestA69Frequency) + " to "
                                  + juce::String ((int) VLTuningManager::highestA69Frequency) + " Hz.");
        return;
    }

    // A value in range can still be refused by the tuning code. The error is caught here and
    // shown, so that it does not escape into the dialog's callback.
    try
    {
        processor.tuningManager.setA69Frequency (*frequency);
    }
    catch (const Tunings::TuningError& error)
    {
        modalManager.showMessage ("Keyboard Mapping error: " + juce::String (error.what()));
    }
}
