/*
 * Drives the Engine page of the preferences dialog with clicks and slider moves, then compares the
 * controls with the settings store and the sampler. openEnginePage() sets up the processor, shows
 * a new dialog and switches to the Engine tab; the page takes its starting values from that setup.
 * Changes stay in the page until it goes, by a tab switch or by closeDialog(), so stored values
 * are read only after one of these. plant() makes a commit visible even where the page would write
 * back the value it started with.
 */
#include "ui/browser/preferences/VLEnginePreferencesScreen.h"

#include "foundation/settings/VLSettingsFile.h"
#include "ui/browser/preferences/VLPreferencesModal.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
// The dialog pointer does not own anything: it is set by openEnginePage() and usable only until
// that dialog closes.
class VLEnginePreferencesScreenTest : public VLSettingsScreenTest
{
protected:
    /** Opens the dialog on the Engine tab, the sampler set up as given first. */
    VLEnginePreferencesScreen& openEnginePage (bool autoMode, int mode)
    {
        // Comes before the page is built, so that its controls start from these values. The first
        // two arguments are the voice limit, 100, and the oscillator voices, 32; the commit test
        // looks for exactly these numbers.
        processor.setEngineSettings (100, 32, autoMode, mode, 32768, 65536);
        editor.manager.showModal (std::make_shared<VLPreferencesModal> (processor), 650, 260, true);
        dialog = dynamic_cast<VLPreferencesModal*> (editor.manager.getShownModals().back());
        window = std::make_unique<TestWindow> (editor);
        // The dialog opens on "General", so the Engine page does not exist before this click.
        window->clickOn (*dialog->panel.getTabButton ("Engine"));

        auto* engine = dynamic_cast<VLEnginePreferencesScreen*> (dialog->panel.getPage());
        // ASSERT_NE works only in functions that return void, hence EXPECT_NE here and in the
        // other helpers that return a reference.
        EXPECT_NE (engine, nullptr);
        return *engine;
    }

    /** Writes a value behind the page's back: only a commit puts the page's own value there again. */
    void plant (const char* key, int value)
    {
        processor.settings->setValue (key, value);
        auto* file = dynamic_cast<VLSettingsFile*> (processor.settings);
        ASSERT_NE (file, nullptr);
        // Saving at once puts the planted value in the file too, not just in memory. A failed
        // ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE (file->saveChanges());
    }

    void closeDialog()
    {
        window->clickOn (dialog->closeButton);
        ASSERT_TRUE (editor.manager.getShownModals().empty());
    }

    // Declared before the window, so it is destroyed after it: the window shows this component and
    // must not outlive it.
    SettingsEditorStandIn editor { 812, 375 };
    VLPreferencesModal* dialog = nullptr;
    std::unique_ptr<TestWindow> window;
};
} // namespace

// Mode 1 is "RAM" and mode 2 disk streaming. The two mode toggles are enabled only with Auto off,
// and the two buffer sliders only with Auto off and mode 2.
TEST_F (VLEnginePreferencesScreenTest, TheModeAndBufferControlsOpenOnlyWhereTheyCount)
{
    struct Case
    {
        bool autoMode;
        int mode;
        // modesEnabled holds for both mode toggles, buffersEnabled for both buffer sliders.
        bool modesEnabled, buffersEnabled;
        const char* picture;
    };

    const Case cases[] = {
        { true, 1, false, false, "preferences-engine-auto" },
        { false, 1, true, false, nullptr },
        { false, 2, true, true, "preferences-engine-manual" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.autoMode ? "Auto" : "manual") + ", mode " + juce::String (c.mode));
        auto& engine = openEnginePage (c.autoMode, c.mode);

        EXPECT_EQ (engine.autoToggle.getToggleState(), c.autoMode);
        EXPECT_EQ (engine.ramToggle.getToggleState(), ! c.autoMode && c.mode == 1);
        // Auto shows disk streaming whatever mode was passed: the first case has mode 1, yet this
        // toggle is on and "RAM" is off.
        EXPECT_EQ (engine.diskStreamingToggle.getToggleState(), c.autoMode || c.mode == 2);
        EXPECT_EQ (engine.ramToggle.isEnabled(), c.modesEnabled);
        EXPECT_EQ (engine.diskStreamingToggle.isEnabled(), c.modesEnabled);
        EXPECT_EQ (engine.preloadSlider.isEnabled(), c.buffersEnabled);
        EXPECT_EQ (engine.readBufferSlider.isEnabled(), c.buffersEnabled);
        // Filling the controls must not count as a change, or merely opening the page would lead
        // to a commit.
        EXPECT_FALSE (engine.hasChanges());

        if (c.picture != nullptr)
            saveScreenshot (editor, "dialogs", c.picture);

        closeDialog();
    }

    // The controls follow the clicks: "RAM" reaches the page through its partner.
    auto& engine = openEnginePage (false, 2);
    // Goes from mode 2 to mode 1, which takes the buffer sliders out of use.
    window->clickOn (engine.ramToggle);
    EXPECT_TRUE (engine.hasChanges());
    EXPECT_FALSE (engine.preloadSlider.isEnabled());
    window->clickOn (engine.autoToggle);
    EXPECT_FALSE (engine.ramToggle.isEnabled());
    // The second click turns Auto off again; until then the disk streaming toggle is disabled and
    // would not take the next click.
    window->clickOn (engine.autoToggle);
    window->clickOn (engine.diskStreamingToggle);
    EXPECT_TRUE (engine.readBufferSlider.isEnabled());
}

// The stored oscillator voices act as the tracer. None of the actions here change that value, so 3
// means that nothing was committed since plant(), and 32 means that the page wrote its own value.
TEST_F (VLEnginePreferencesScreenTest, ThePageCommitsOnceWhenItGoesAndOnlyAfterAControlWasUsed)
{
    // Looking, hovering over the effects toggle and a press let go elsewhere commit nothing.
    {
        auto& engine = openEnginePage (false, 2);
        // Planted after the page was built, so the page still holds 32 and a commit would
        // overwrite the 3.
        plant ("maxOscillatorVoices", 3);
        // A component's bounds are relative to its parent, so the offsets of the page, the panel
        // and the dialog are added to reach the window's coordinates.
        const auto toggle = engine.disableEffectsToggle.getBounds().getCentre().toFloat() + engine.getPosition().toFloat()
                            + dialog->panel.getPosition().toFloat() + dialog->getPosition().toFloat();
        window->mouseMove (toggle);
        window->mouseDown (toggle);
        // The button is let go at (5, 5), off the toggle, and a JUCE button counts a click only
        // when the release is over it.
        window->mouseDrag ({ 5.0f, 5.0f });
        window->mouseUp ({ 5.0f, 5.0f });
        EXPECT_FALSE (engine.disableEffectsToggle.getToggleState());
        EXPECT_FALSE (engine.hasChanges());

        window->clickOn (*dialog->panel.getTabButton ("General"));
        closeDialog();
        EXPECT_EQ (storedSetting ("maxOscillatorVoices"), juce::String ("3"));
        // The setting may never have been written, which counts as off here.
        EXPECT_EQ (storedSetting ("disableEffectsWhenNotInUse").value_or ("0"), "0");
    }

    // A slider moved and moved back still commits, on the switch to "General", and
    // closing the dialog after it commits nothing more.
    {
        auto& engine = openEnginePage (false, 2);
        plant ("maxOscillatorVoices", 3);
        engine.maxVoicesSlider.setValue (200.0, juce::sendNotificationSync);
        // Back at the starting 100: what counts is that the control was used, not that its value
        // differs in the end. The synchronous notification makes the page see both moves before
        // the tab is clicked.
        engine.maxVoicesSlider.setValue (100.0, juce::sendNotificationSync);
        window->clickOn (*dialog->panel.getTabButton ("General"));
        EXPECT_EQ (storedSetting ("maxOscillatorVoices"), juce::String ("32"));
        EXPECT_EQ (storedSetting ("maxVoices"), juce::String ("100"));

        // Planted again after the commit, with "General" now showing. A second commit on closing
        // would turn this 3 into 32.
        plant ("maxOscillatorVoices", 3);
        closeDialog();
        EXPECT_EQ (storedSetting ("maxOscillatorVoices"), juce::String ("3"));
    }

    // A click on the effects toggle commits when the dialog closes.
    {
        auto& engine = openEnginePage (false, 1);
        plant ("maxOscillatorVoices", 3);
        window->clickOn (engine.disableEffectsToggle);
        EXPECT_TRUE (engine.hasChanges());
        closeDialog();
        EXPECT_EQ (storedSetting ("disableEffectsWhenNotInUse"), juce::String ("1"));
        EXPECT_EQ (storedSetting ("maxOscillatorVoices"), juce::String ("32"));
        EXPECT_EQ (storedSetting ("sampleEngineMode"), juce::String ("1"));
        // The commit reaches the running sampler as well as the stored settings.
        EXPECT_TRUE (processor.sampler.getDisableEffectsWhenNotInUse());
    }
}

TEST_F (VLEnginePreferencesScreenTest, WithAutoTheSamplersOwnModeAndBuffersAreStoredNotTheSliders)
{
    auto& engine = openEnginePage (false, 1);
    window->clickOn (engine.autoToggle);
    // Both buffer sliders are disabled with Auto on, but setValue() still moves them, which gives
    // the page values it must not store.
    engine.preloadSlider.setValue (131072.0, juce::sendNotificationSync);
    engine.readBufferSlider.setValue (8192.0, juce::sendNotificationSync);
    engine.maxVoicesSlider.setValue (250.0, juce::sendNotificationSync);
    closeDialog();

    EXPECT_EQ (storedSetting ("sampleEngineAutoMode"), juce::String ("1"));
    // The page opened with mode 1 and buffers of 32768 and 65536, and the sliders were moved to
    // 131072 and 8192. The stored mode 2 and 16384 match none of these, so they come from the
    // sampler under Auto. Only the voice limit follows its slider.
    EXPECT_EQ (storedSetting ("sampleEngineMode"), juce::String ("2"));
    EXPECT_EQ (storedSetting ("diskStreamingReadBufferSize"), juce::String ("16384"));
    EXPECT_EQ (storedSetting ("diskStreamingPreloadBufferSize"), juce::String ("16384"));
    EXPECT_EQ (storedSetting ("maxVoices"), juce::String ("250"));

    // The next page shows what the sampler holds now.
    auto& next = openEnginePage (true, 1);
    // Opening passed mode 1, 32768 and 65536 once more, but with Auto on the page shows the values
    // the sampler settled on.
    EXPECT_EQ (next.preloadSlider.getValue(), 16384.0);
    EXPECT_EQ (next.readBufferSlider.getValue(), 16384.0);
    EXPECT_TRUE (next.diskStreamingToggle.getToggleState());
}

TEST_F (VLEnginePreferencesScreenTest, TheRamFieldHoldsTheEstimateWithTwoDecimalsAndHasNoPlace)
{
    // Short fractions are padded to two places, longer ones rounded (10.006 gives 10.01), and
    // thousands get no separator.
    const struct { float megabytes; const char* text; } texts[] = {
        { 10.0f, "10.00 MB" }, { 12.5f, "12.50 MB" }, { 1234.0f, "1234.00 MB" }, { 10.006f, "10.01 MB" },
    };

    for (const auto& t : texts)
        EXPECT_EQ (VLEnginePreferencesScreen::memoryUsageText (t.megabytes), t.text);

    for (const auto mode : { 1, 2 })
    {
        SCOPED_TRACE ("mode " + juce::String (mode));
        auto& engine = openEnginePage (false, mode);
        EXPECT_EQ (engine.ramUsageField.getText(), VLEnginePreferencesScreen::memoryUsageText (processor.getEstimatedMemoryUsageMB()));
        EXPECT_TRUE (engine.ramUsageField.isReadOnly());
        // Empty bounds keep the field and its label off the page although the text is filled in.
        EXPECT_TRUE (engine.ramUsageField.getBounds().isEmpty());
        EXPECT_TRUE (engine.ramUsageLabel.getBounds().isEmpty());
        closeDialog();
    }
}
