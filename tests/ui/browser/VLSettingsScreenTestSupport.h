#pragma once

#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

/** Stands in for the settings dialog: a dialog that hosts one page. */
struct SettingsDialogStandIn : public VLModal
{
    void resized() override
    {
        if (page != nullptr)
            page->setBounds (getLocalBounds());
    }

    void setPage (std::unique_ptr<juce::Component> newPage)
    {
        page = std::move (newPage);
        addAndMakeVisible (page.get());
        resized();
    }

    std::unique_ptr<juce::Component> page;
};

/** Stands in for the editor: the overlay the settings dialog and its questions appear on. */
struct SettingsEditorStandIn : public juce::Component
{
    SettingsEditorStandIn (int width, int height)
    {
        addChildComponent (manager);
        setSize (width, height);
    }

    void resized() override { manager.setBounds (getLocalBounds()); }

    VLModalManager manager;
};

/** Settings screen tests: the program's look and feel, a real processor, and a clean
    preset folder and curve settings, so tests run alone or in one process alike. */
class VLSettingsScreenTest : public ::testing::Test
{
protected:
    VLSettingsScreenTest()
    {
        presetFolder().getParentDirectory().deleteRecursively();

        for (const auto* key : curveKeys)
            processor.settings->removeValue (key);

        processor.settings->saveIfNeeded();
        processor.velocityPreprocessor.outLow = 0;
        processor.velocityPreprocessor.outHigh = 127;
        processor.velocityPreprocessor.drive = 0.0f;
        processor.velocityPreprocessor.compression = 0.0f;
        processor.velocityPreprocessor.random = 0;
        processor.mpeCurveSettings.timbreSensitivity = 0.0f;
        processor.mpeCurveSettings.pressureSensitivity = 0.0f;
        processor.mpeCurveSettings.timbreMin = 0.0f;
        processor.mpeCurveSettings.timbreMax = 1.0f;
        processor.mpeCurveSettings.pressureMin = 0.0f;
        processor.mpeCurveSettings.pressureMax = 1.0f;
    }

protected:
    static constexpr const char* curveKeys[] = {
        "velocityPreprocessorOutLow", "velocityPreprocessorOutHigh", "velocityPreprocessorDrive",
        "velocityPreprocessorCompression", "velocityPreprocessorRandom",
        "mpeTimbreSensitivity", "mpeTimbreMin", "mpeTimbreMax", "mpePressureSensitivity", "mpePressureMin", "mpePressureMax",
    };

public:
    static juce::File presetFolder()
    {
        return getUserDataFolder().getChildFile ("Settings").getChildFile ("MPECurveSettings");
    }

    /** A value as the settings file on disk holds it; nothing when the key is absent. */
    std::optional<juce::String> storedSetting (const juce::String& key) const
    {
        const auto xml = juce::parseXML (processor.settings->getFile());

        if (xml != nullptr)
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");

        return std::nullopt;
    }

    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    VLAudioProcessor processor;
};

/** The dialogs shown over a manager, of one kind, bottom first. */
template <typename DialogType>
std::vector<DialogType*> shownDialogs (const VLModalManager& manager)
{
    std::vector<DialogType*> found;

    for (auto* modal : manager.getShownModals())
        if (auto* dialog = dynamic_cast<DialogType*> (modal))
            found.push_back (dialog);

    return found;
}

/** The texts of the messages shown over a manager. */
inline juce::StringArray shownMessages (const VLModalManager& manager)
{
    juce::StringArray texts;

    for (auto* message : shownDialogs<VLSimpleMessageModal> (manager))
        texts.add (message->messageLabel.getText());

    return texts;
}

/** Types into the text box on top and presses OK (or Cancel); false when none is shown. */
inline bool answerTextBox (const VLModalManager& manager, const juce::String& text, bool ok = true)
{
    const auto boxes = shownDialogs<VLSimpleTextboxModal> (manager);

    if (boxes.empty())
        return false;

    auto* box = boxes.back();
    box->textField.setText (text, false);
    (ok ? box->okButton : box->cancelButton).triggerClick();
    return vltest::pumpMessagesUntil ([&manager] { return shownDialogs<VLSimpleTextboxModal> (manager).empty(); });
}

/** Presses "Yes" or "No" on the question on top; false when none is shown. */
inline bool answerQuestion (const VLModalManager& manager, bool yes)
{
    const auto questions = shownDialogs<VLYesNoModal> (manager);

    if (questions.empty())
        return false;

    (yes ? questions.back()->firstButton : questions.back()->secondButton).triggerClick();
    return vltest::pumpMessagesUntil ([&manager] { return shownDialogs<VLYesNoModal> (manager).empty(); });
}

/** Types text into a slider's value box and presses Return, as the player does. */
inline void typeInto (vltest::ui::TestWindow& window, juce::Slider& slider, const juce::String& text)
{
    slider.showTextBox();
    auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (editor, nullptr) << "no value box took the focus";
    editor->selectAll();
    window.typeText (text);
    window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    vltest::pumpMessagesFor (20);
}

/** Whether a pixel is the graphs' yellow, or mostly so where a line's edge blends it
    with the dark background (the axes are white and the grid grey: neither passes). */
inline bool isCurveYellow (juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    return r > 90 && g > 90 && std::abs (r - g) < 40 && b * 5 < r * 2;
}
