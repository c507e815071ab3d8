/*
 * Edits the MPE timbre and pressure curves and manages named presets of them. The processor's
 * mpeCurveSettings is the single source of values: number fields write into it, the graphs
 * evaluate it, and presets are captured from it and applied to it. After a preset or the factory
 * values are applied, the fields have to be refilled from it. Questions and name entry go through
 * the hosting dialog and are answered later, so each callback checks that the page still exists.
 * The preset button's text doubles as the name of the current preset, which rename and delete work
 * on.
 */
#include "ui/browser/settings/VLAdvancedMPESettingsScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "processor/curves/VLMPECurvePresetFiles.h"
#include "ui/browser/settings/VLSettingsScreenStyle.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
using VLSettingsScreenStyle::InputSpec;
namespace PresetFiles = VLMPECurvePresetFiles;

// The limits -100 and 100 recur in toSensitivity, and 0 and 1 in toUnit, so a changed range has to
// be changed in both places.
const InputSpec timbreCurveSpec { "TIMBRE CURVE", -100.0, 100.0, 0, 0.0, 20 };
const InputSpec timbreMinSpec { "MIN", 0.0, 1.0, 2, 0.0, 16 };
const InputSpec timbreMaxSpec { "MAX", 0.0, 1.0, 2, 1.0, 16 };
const InputSpec pressureCurveSpec { "PRESSURE CURVE", -100.0, 100.0, 0, 0.0, 20 };
const InputSpec pressureMinSpec { "MIN", 0.0, 1.0, 2, 0.0, 16 };
const InputSpec pressureMaxSpec { "MAX", 0.0, 1.0, 2, 1.0, 16 };

// Shown on the preset button after the preset it named has been deleted.
const juce::String defaultPresetText ("Default");

// Clamps before anything reaches the shared settings: 140 becomes 100 and -250 becomes -100.
float toSensitivity (double value)  { return juce::jlimit (-100.0f, 100.0f, (float) value); }
float toUnit (double value)         { return juce::jlimit (0.0f, 1.0f, (float) value); }
} // namespace

VLAdvancedMPESettingsScreen::VLAdvancedMPESettingsScreen (VLAudioProcessor& processorToUse, VLModal* dialog)
    : processor (processorToUse), hostingDialog (dialog)
{
    VLSettingsScreenStyle::configureTitle (titleLabel, "MPE Settings");
    addAndMakeVisible (titleLabel);

    // Pairing each field with its spec lets one loop configure all six, so a new field needs a row
    // here as well as a branch in numericInputValueChanged.
    const std::pair<VLNumericInput*, const InputSpec*> inputs[] = {
        { &timbreCurveInput, &timbreCurveSpec }, { &timbreMinInput, &timbreMinSpec }, { &timbreMaxInput, &timbreMaxSpec },
        { &pressureCurveInput, &pressureCurveSpec }, { &pressureMinInput, &pressureMinSpec }, { &pressureMaxInput, &pressureMaxSpec },
    };

    for (const auto& [input, spec] : inputs)
    {
        VLSettingsScreenStyle::configureInput (*input, *spec);
        input->addListener (this);
        addAndMakeVisible (input);
    }

    // Runs after the fields are configured and already have their listener, which is why it sets
    // the values without notification.
    showCurrentValues();

    timbreGraph.title = "TIMBRE";
    pressureGraph.title = "PRESSURE";
    updateTimbreGraph();
    updatePressureGraph();
    addAndMakeVisible (timbreGraph);
    addAndMakeVisible (pressureGraph);

    saveAsDefaultButton.setTooltip ("Saves the current MPE settings\n"
                                    "so that they are used as default settings when the plugin is started up.");
    saveAsDefaultButton.onClick = [this] { processor.saveMpeSettings(); };
    addAndMakeVisible (saveAsDefaultButton);

    restoreFactoryButton.setTooltip ("Resets the MPE settings to their factory defaults.");
    restoreFactoryButton.onClick = [this] { restoreFactorySettings(); };
    addAndMakeVisible (restoreFactoryButton);

    presetButton.setTooltip ("Load, save, or manage MPE curve presets");
    presetButton.onClick = [this] { showPresetMenu(); };
    addAndMakeVisible (presetButton);

    refreshPresetList();
}

//==============================================================================
void VLAdvancedMPESettingsScreen::showCurrentValues()
{
    // Each value is loaded on its own, so the six are not one joint snapshot. With notifications
    // on, every setValue would come back through numericInputValueChanged and be written to the
    // settings again.
    const auto& settings = processor.mpeCurveSettings;
    timbreCurveInput.setValue (settings.timbreSensitivity.load(), juce::dontSendNotification);
    timbreMinInput.setValue (settings.timbreMin.load(), juce::dontSendNotification);
    timbreMaxInput.setValue (settings.timbreMax.load(), juce::dontSendNotification);
    pressureCurveInput.setValue (settings.pressureSensitivity.load(), juce::dontSendNotification);
    pressureMinInput.setValue (settings.pressureMin.load(), juce::dontSendNotification);
    pressureMaxInput.setValue (settings.pressureMax.load(), juce::dontSendNotification);
}

void VLAdvancedMPESettingsScreen::updateTimbreGraph()
{
    const auto& settings = processor.mpeCurveSettings;
    // The capture refers to the processor's settings object, not to the local name, so it stays
    // valid after this method returns for as long as the processor lives. The curve is computed
    // from the values at the time of the call, not from a copy.
    timbreGraph.setCurveFunction ([&settings] (float x) { return settings.evaluateTimbreCurve (x); });
}

void VLAdvancedMPESettingsScreen::updatePressureGraph()
{
    const auto& settings = processor.mpeCurveSettings;
    pressureGraph.setCurveFunction ([&settings] (float x) { return settings.evaluatePressureCurve (x); });
}

void VLAdvancedMPESettingsScreen::numericInputValueChanged (VLNumericInput* input, double value)
{
    auto& settings = processor.mpeCurveSettings;

    // The value is stored before the graph is updated below, because the graph reads the settings
    // and not the field.
    if (input == &timbreCurveInput)         settings.timbreSensitivity = toSensitivity (value);
    else if (input == &timbreMinInput)      settings.timbreMin = toUnit (value);
    else if (input == &timbreMaxInput)      settings.timbreMax = toUnit (value);
    else if (input == &pressureCurveInput)  settings.pressureSensitivity = toSensitivity (value);
    else if (input == &pressureMinInput)    settings.pressureMin = toUnit (value);
    else if (input == &pressureMaxInput)    settings.pressureMax = toUnit (value);
    else                                    return;

    if (input == &timbreCurveInput || input == &timbreMinInput || input == &timbreMaxInput)
        updateTimbreGraph();
    else
        updatePressureGraph();
}

void VLAdvancedMPESettingsScreen::restoreFactorySettings()
{
    // The empty braces stand for a default-constructed set of values, which serves as the factory
    // state.
    PresetFiles::apply ({}, processor.mpeCurveSettings);
    showCurrentValues();
    // The graph functions already read the live settings, so a repaint is enough and no new
    // function has to be set.
    timbreGraph.repaint();
    pressureGraph.repaint();
    // Stored at once, so the factory values also become the startup defaults. Loading a preset, by
    // contrast, leaves the stored defaults alone until the save button is pressed.
    processor.saveMpeSettings();
}

//==============================================================================
juce::File VLAdvancedMPESettingsScreen::getPresetFolder() const
{
    return PresetFiles::getDefaultFolder();
}

void VLAdvancedMPESettingsScreen::refreshPresetList()
{
    const auto folder = getPresetFolder();
    // Done before listing, so the first use finds a folder. The result is not needed here:
    // savePreset creates the folder again and reports a failure.
    PresetFiles::createFolder (folder);
    presetNames = PresetFiles::listNames (folder);
}

juce::PopupMenu VLAdvancedMPESettingsScreen::createPresetMenu() const
{
    juce::PopupMenu menu;

    for (int i = 0; i < presetNames.size(); ++i)
        menu.addItem (i + 1, presetNames[i]);

    if (! presetNames.isEmpty())
        menu.addSeparator();

    menu.addItem (saveItemId, "Save as Preset...");
    menu.addItem (renameItemId, "Rename Preset...");
    menu.addItem (deleteItemId, "Delete Preset...");
    return menu;
}

void VLAdvancedMPESettingsScreen::showPresetMenu()
{
    juce::Component::SafePointer<VLAdvancedMPESettingsScreen> page (this);

    // The menu returns its result after this method has ended, and the page may have been closed
    // by then.
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetButton),
                                      [page] (int itemId)
                                      {
                                          if (page != nullptr)
                                              page->handlePresetMenuResult (itemId);
                                      });
}

void VLAdvancedMPESettingsScreen::handlePresetMenuResult (int itemId)
{
    // Names are tested first, so the ids of the three actions have to lie above the number of
    // presets. A result of 0 matches no branch and does nothing.
    if (itemId >= 1 && itemId <= presetNames.size())
        loadPreset (presetNames[itemId - 1]);
    else if (itemId == saveItemId)
        askForNewPresetName();
    else if (itemId == renameItemId)
        askForRenamedPresetName();
    else if (itemId == deleteItemId)
        askToDeletePreset();
}

//==============================================================================
void VLAdvancedMPESettingsScreen::askForNewPresetName()
{
    juce::Component::SafePointer<VLAdvancedMPESettingsScreen> page (this);

    showDialog (std::make_shared<VLSimpleTextboxModal> ("Save MPE Preset:", "Preset name", juce::String(),
                                                        [page] (bool confirmed, juce::String name)
                                                        {
                                                            if (page != nullptr)
                                                                page->saveTypedPreset (confirmed, name);
                                                        }));
}

void VLAdvancedMPESettingsScreen::askForRenamedPresetName()
{
    juce::Component::SafePointer<VLAdvancedMPESettingsScreen> page (this);
    // Taken when the box opens and carried in the callback, so the rename applies to the preset
    // the user saw even if the button text changes before the answer.
    const auto oldName = presetButton.getButtonText();

    showDialog (std::make_shared<VLSimpleTextboxModal> ("Rename Preset:", "Preset name", oldName,
                                                        [page, oldName] (bool confirmed, juce::String newName)
                                                        {
                                                            if (page != nullptr)
                                                                page->renamePreset (confirmed, newName, oldName);
                                                        }));
}

void VLAdvancedMPESettingsScreen::askToDeletePreset()
{
    const auto name = presetButton.getButtonText();

    askYesNo ("Are you sure you want to delete\n this preset?", [name] (VLAdvancedMPESettingsScreen& page)
    {
        page.deletePreset (name);
        // deletePreset refreshes the list only when it succeeds. This second refresh also drops a
        // name whose file had already disappeared.
        page.refreshPresetList();
    });
}

void VLAdvancedMPESettingsScreen::saveTypedPreset (bool confirmed, const juce::String& name)
{
    if (confirmed)
        savePreset (name);
}

//==============================================================================
void VLAdvancedMPESettingsScreen::loadPreset (const juce::String& name)
{
    const auto file = PresetFiles::fileForName (getPresetFolder(), name);

    // An empty File means the name gave no usable path. This and the unreadable case below return
    // before anything is changed, so the current curves and the button text stay as they were.
    if (file == juce::File() || ! file.exists())
        return;

    const auto values = PresetFiles::read (file);

    if (! values.has_value())
        return;

    // The settings have to change first, since the fields and graphs are then filled from them.
    // The button is renamed last, so it names a preset only once that preset has been applied.
    PresetFiles::apply (*values, processor.mpeCurveSettings);
    showCurrentValues();
    updateTimbreGraph();
    updatePressureGraph();
    presetButton.setButtonText (name);
}

bool VLAdvancedMPESettingsScreen::savePreset (const juce::String& name)
{
    if (! acceptName (name))
        return false;

    const auto folder = getPresetFolder();
    const auto file = PresetFiles::fileForName (folder, name);

    // The order matters: writing is tried only when the folder is there, and either failure gives
    // the same message. The values come from the live settings, which already hold every edit made
    // in the fields.
    if (! PresetFiles::createFolder (folder) || ! PresetFiles::write (PresetFiles::capture (processor.mpeCurveSettings), file))
    {
        showMessage ("Failed to save preset.");
        return false;
    }

    // Reached only after a successful write, so the list is read again with the new file in it and
    // the button names a preset that exists.
    refreshPresetList();
    presetButton.setButtonText (name);
    return true;
}

void VLAdvancedMPESettingsScreen::renamePreset (bool confirmed, const juce::String& newName, const juce::String& oldName)
{
    // A cancelled box ends silently, before the name is checked. The check comes before any path
    // is built from the typed text.
    if (! confirmed || ! acceptName (newName))
        return;

    const auto folder = getPresetFolder();
    const auto oldFile = PresetFiles::fileForName (folder, oldName);
    const auto newFile = PresetFiles::fileForName (folder, newName);

    if (newFile.exists())
    {
        askYesNo ("A preset with that name already exists.\nDo you want to overwrite it?",
                  [oldFile, newFile, newName] (VLAdvancedMPESettingsScreen& page) { page.finishRename (oldFile, newFile, newName); });
        return;
    }

    finishRename (oldFile, newFile, newName);
}

void VLAdvancedMPESettingsScreen::finishRename (const juce::File& oldFile, const juce::File& newFile, const juce::String& newName)
{
    // An old name without a file ("Default") has nothing to move.
    if (oldFile == juce::File() || ! oldFile.existsAsFile() || ! PresetFiles::move (oldFile, newFile))
    {
        showMessage ("Failed to rename preset.");
        return;
    }

    // Only a completed move gets this far, so after a failure the list and the button still show
    // the old name.
    refreshPresetList();
    presetButton.setButtonText (newName);
}

void VLAdvancedMPESettingsScreen::deletePreset (const juce::String& name)
{
    const auto file = PresetFiles::fileForName (getPresetFolder(), name);

    // A folder that carries a preset's name is no preset, and is never removed from here.
    if (file == juce::File() || ! file.existsAsFile())
        return;

    if (! file.deleteFile())
    {
        showMessage ("Failed to delete preset.");
        return;
    }

    refreshPresetList();

    // The button is reset only if it still shows the deleted preset. If another one was loaded
    // while the question was open, its name stays.
    if (presetButton.getButtonText() == name)
        presetButton.setButtonText (defaultPresetText);
}

//==============================================================================
bool VLAdvancedMPESettingsScreen::acceptName (const juce::String& name)
{
    // The gate for typed names in both save and rename: a refused name shows the reason to the
    // user and the caller stops before touching a file.
    const auto check = PresetFiles::checkName (name);

    if (check == PresetFiles::NameCheck::valid)
        return true;

    showMessage (PresetFiles::messageForName (check));
    return false;
}

void VLAdvancedMPESettingsScreen::showMessage (const juce::String& text)
{
    if (hostingDialog != nullptr)
        hostingDialog->showMessage (text);
}

void VLAdvancedMPESettingsScreen::showDialog (std::shared_ptr<VLModal> dialog)
{
    // Without a dialog or its manager the box is dropped and its callback is never called, so
    // callers must not depend on getting an answer.
    if (hostingDialog != nullptr && hostingDialog->manager != nullptr)
        hostingDialog->manager->showModal (std::move (dialog), dialogWidth, dialogHeight, true);
}

void VLAdvancedMPESettingsScreen::askYesNo (const juce::String& question, std::function<void (VLAdvancedMPESettingsScreen&)> onYes)
{
    if (hostingDialog == nullptr || hostingDialog->manager == nullptr)
        return;

    // The page is handed to onYes as a reference only after it is known to exist. Callers can
    // therefore capture just their values and need no pointer check of their own.
    juce::Component::SafePointer<VLAdvancedMPESettingsScreen> page (this);

    hostingDialog->manager->showYesNo (question, "Yes", "No", [page, onYes = std::move (onYes)] (bool yes)
    {
        // "No" and a closed page are treated alike: onYes is not run.
        if (yes && page != nullptr)
            onYes (*page);
    }, dialogWidth, dialogHeight, true);
}

//==============================================================================
void VLAdvancedMPESettingsScreen::resized()
{
    using juce::FlexBox;
    using juce::FlexItem;
    using Margin = FlexItem::Margin;

    // A FlexItem made from a FlexBox keeps a pointer to it, not a copy. The boxes of a block
    // therefore live together in this struct and must stay in place until performLayout has run.
    struct CurveBlock
    {
        FlexBox limits, inputs, block;
    };

    const auto layOutBlock = [&] (CurveBlock& b, VLGenericGraph& graph, VLNumericInput& curve, VLNumericInput& minimum, VLNumericInput& maximum)
    {
        b.limits = makeBox (FlexBox::Direction::row);
        // Margins are given as top, right, bottom, left. The 2.5 to the right of MIN and the 2.5
        // to the left of MAX make a 5-pixel gap while both fields keep equal widths, and the two
        // rows below are spaced in the same way.
        b.limits.items.add (FlexItem (minimum).withFlex (1.0f).withMargin (Margin (0, 2.5f, 0, 0)));
        b.limits.items.add (FlexItem (maximum).withFlex (1.0f).withMargin (Margin (0, 0, 0, 2.5f)));

        b.inputs = makeBox (FlexBox::Direction::column);
        b.inputs.items.add (FlexItem (curve).withFlex (1.0f).withMargin (Margin (0, 0, 2.5f, 0)));
        b.inputs.items.add (FlexItem (b.limits).withFlex (1.0f).withMargin (Margin (2.5f, 0, 0, 0)));

        b.block = makeBox (FlexBox::Direction::row);
        // The graph is a fixed 120-pixel square and the fields share what is left of the width.
        b.block.items.add (FlexItem (graph).withWidth (120.0f).withHeight (120.0f).withMargin (Margin (0, 5, 0, 0)));
        b.block.items.add (FlexItem (b.inputs).withFlex (1.0f).withHeight (120.0f));
    };

    // Declared here and filled by reference, so that they outlive the lambda that sets them up.
    CurveBlock timbre, pressure;
    layOutBlock (timbre, timbreGraph, timbreCurveInput, timbreMinInput, timbreMaxInput);
    layOutBlock (pressure, pressureGraph, pressureCurveInput, pressureMinInput, pressureMaxInput);

    auto curves = makeBox (FlexBox::Direction::row);
    // On a page 400 wide, the left margin leaves 390. The 10-pixel gap makes each block 190, and
    // the graph with its margin takes 125 of that, leaving 65 for the fields and 30 each for MIN
    // and MAX.
    curves.items.add (FlexItem (timbre.block).withFlex (1.0f).withMargin (Margin (0, 5, 0, 0)));
    curves.items.add (FlexItem (pressure.block).withFlex (1.0f).withMargin (Margin (0, 0, 0, 5)));

    auto buttons = makeBox (FlexBox::Direction::row);
    buttons.items.add (FlexItem (saveAsDefaultButton).withFlex (1.0f));
    buttons.items.add (FlexItem (restoreFactoryButton).withFlex (1.0f).withMargin (Margin (0, 0, 0, 5)));

    auto outer = makeBox (FlexBox::Direction::column);
    outer.items.add (titleItem (titleLabel, 5.0f));
    outer.items.add (FlexItem (presetButton).withHeight (35.0f).withMargin (Margin (0, 0, 5, 10)));
    outer.items.add (FlexItem (curves).withHeight (120.0f).withMargin (Margin (0, 0, 10, 10)));
    // An empty item that takes up all spare height and so pushes the two buttons to the bottom.
    // Besides the title, the fixed rows and margins need 225 pixels: 40, 130, 5 and 50.
    outer.items.add (FlexItem().withFlex (1.0f).withMargin (Margin (0, 0, 5, 0)));
    outer.items.add (FlexItem (buttons).withHeight (40.0f).withMargin (Margin (0, 0, 10, 10)));
    // One call on the outermost box also lays out the boxes nested in it, so the inner ones are
    // never laid out on their own.
    outer.performLayout (getLocalBounds());
}
