// The file manager's route to the open editor, with and without one, and editors of two
// processors side by side.

#include "VLEditorTestFixture.h"

#include "database/rows/VLLibraryRecords.h"
#include "ui/browser/choosers/VLChooseLibraryPresetModal.h"
#include "ui/browser/choosers/VLChooseProductLibraryModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/editor/window/VLFileManagerPluginDelegate.h"

#include <optional>

namespace
{
// A modal with nothing of its own, told apart from others by its address.
struct MarkerModal : public VLModal {};
} // namespace

TEST_F (VLEditorTest, ProcessorsMadeByAPluginClientRouteTheFileManagerToTheirEditorAndOthersStayHeadless)
{
    EXPECT_EQ (&processor->fileManager.getDelegate(), processor->pluginDelegate.get());

    VLAudioProcessor offline;
    // Built without an editor factory, this processor has a delegate that reports no editor.
    EXPECT_FALSE (offline.fileManager.getDelegate().hasEditor());
}

TEST_F (VLEditorTest, WithoutAnEditorEveryRequestIsDroppedAndAQuestionIsAnsweredNo)
{
    auto& delegate = processor->fileManager.getDelegate();
    // An optional, so that a question never answered can be told from one answered no.
    std::optional<bool> answer;

    delegate.showMessage ("Hello");
    // The callback has to run before askYesNoQuestion returns: no messages are pumped before the
    // answer is checked.
    delegate.askYesNoQuestion ("Install?", "Yes", "No", [&] (bool yes) { answer = yes; }, 300, 120, false);
    // The answer callback may be null, also when the delegate answers by itself.
    delegate.askYesNoQuestion ("Nobody listens?", "Yes", "No", nullptr, 300, 120, false);
    delegate.showChooseLibraryPresetDialog ({ juce::URL ("file:///lib/A.vlpreset") }, "file:///lib");
    delegate.showVersionCheckModal (std::make_shared<MarkerModal>(), 350, 160, true);
    delegate.showMissingLibraryModal (std::make_shared<MarkerModal>(), 320, 250, true);
    delegate.setSampleLoadingModalVisible (true);
    delegate.showChooseProductLibraryDialog ({ VLSampleLibraryRecord() });
    delegate.presetLoaded();
    delegate.loadingStarted ("Piano");
    delegate.loadingFinished();
    delegate.setEditorSize (500, 300);

    ASSERT_TRUE (answer.has_value());
    EXPECT_FALSE (*answer);
    EXPECT_EQ (delegate.getEditorBounds(), juce::Rectangle<int>());
    EXPECT_TRUE (delegate.createEditorSnapshot ({ 0, 0, 10, 10 }).isNull());
    // hasEditor is true for a plug-in delegate although none is open here, so it cannot be used to
    // ask whether an editor is open now.
    EXPECT_TRUE (delegate.hasEditor());
    EXPECT_FALSE (delegate.isEditorBusy());

    // Nothing was kept for an editor that opens later.
    auto& editor = openEditor();
    EXPECT_TRUE (editor.getModalManager().getShownModals().empty());
}

TEST_F (VLEditorTest, WithAnEditorRequestsReachItsOverlayItsScreensAndItsMainView)
{
    auto& editor = openEditor();
    auto& delegate = processor->fileManager.getDelegate();
    auto& overlay = editor.getModalManager();

    delegate.showMessage ("Hello");
    EXPECT_EQ (vltest::shownMessages (overlay), juce::StringArray { "Hello" });

    std::optional<bool> answer;
    delegate.askYesNoQuestion ("Install?", "Yes", "No", [&] (bool yes) { answer = yes; }, 300, 120, false);
    // With an editor open the question waits for a button, so the callback has not run yet.
    EXPECT_FALSE (answer.has_value());
    ASSERT_EQ (overlay.getShownModals().size(), 1u);            // not stacked: the message went first
    EXPECT_NE (dynamic_cast<VLYesNoModal*> (overlay.getShownModals()[0]), nullptr);

    // Kept as a shared_ptr here, so the address compared below stays valid whatever the overlay
    // lets go of.
    auto marker = std::make_shared<MarkerModal>();
    delegate.showVersionCheckModal (marker, 350, 160, true);
    // A null modal is ignored: the marker stays on top.
    delegate.showVersionCheckModal (nullptr, 350, 160, true);
    EXPECT_EQ (overlay.getShownModals().back(), marker.get());
    EXPECT_EQ (marker->getWidth(), 350);

    auto missing = std::make_shared<MarkerModal>();
    // With false as the last argument the dialog replaces what is shown, so the question and the
    // marker are both gone.
    delegate.showMissingLibraryModal (missing, 320, 250, false);
    EXPECT_EQ (overlay.getShownModals(), std::vector<VLModal*> { missing.get() });

    delegate.showChooseLibraryPresetDialog ({ juce::URL ("file:///lib/b.vlpreset"), juce::URL ("file:///lib/A.vlpreset") }, "file:///lib");
    auto* presets = vltest::findShown<VLChooseLibraryPresetModal> (overlay);
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (overlay.getShownModals().size(), 1u);
    EXPECT_EQ (presets->getBounds().getWidth(), 320);
    EXPECT_EQ (presets->getBounds().getHeight(), 300);

    VLSampleLibraryRecord strings;
    strings.name = "Strings";
    delegate.showChooseProductLibraryDialog ({ strings });
    EXPECT_NE (vltest::findShown<VLChooseProductLibraryModal> (overlay), nullptr);
    EXPECT_EQ (overlay.getShownModals().size(), 1u);

    EXPECT_EQ (delegate.getEditorBounds(), juce::Rectangle<int> (0, 0, 812, 375));
    const auto snapshot = delegate.createEditorSnapshot ({ 0, 0, 100, 50 });
    EXPECT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 100, 50));

    // The size goes to the main view; the window keeps its own.
    delegate.setEditorSize (400, 200);
    EXPECT_EQ (editor.getMainView().getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (812, 375));

    // A preset loaded while the browser shows refreshes the editor under the browser's size rules.
    editor.showScreen (libraryBrowserScreen, false);
    // Read just before presetLoaded, because earlier steps may have refreshed it. The difference
    // shows exactly one refresh, even though the preset editor is not on screen.
    const int refreshes = editor.getPresetEditor().getNumRefreshes();
    delegate.presetLoaded();
    EXPECT_EQ (editor.getPresetEditor().getNumRefreshes(), refreshes + 1);
    EXPECT_EQ (editor.getHeight(), 627);
}

TEST (VLEditorsOfTwoProcessors, EachOpensAndClosingOneLeavesTheOtherDrawnWithTheSharedLookAndFeel)
{
    // The processors are declared before the editors, so the editors are destroyed first on every
    // way out; an editor must not outlive its processor.
    auto first = vltest::makePluginProcessor();
    auto second = vltest::makePluginProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first->createEditorIfNeeded());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second->createEditorIfNeeded());

    // A cast to a reference throws on another type, which fails the test instead of leaving a null
    // pointer to be used.
    auto& a = dynamic_cast<VLAudioProcessorEditor&> (*firstEditor);
    auto& b = dynamic_cast<VLAudioProcessorEditor&> (*secondEditor);
    EXPECT_EQ (a.getSharedLookAndFeel(), b.getSharedLookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), b.getSharedLookAndFeel().get());

    // Each delegate reaches its own processor's editor.
    first->fileManager.getDelegate().showMessage ("first");
    EXPECT_EQ (vltest::shownMessages (a.getModalManager()), juce::StringArray { "first" });
    EXPECT_TRUE (b.getModalManager().getShownModals().empty());

    // Only a weak pointer: a shared one held here would keep the look and feel alive, and the
    // expiry check at the end would fail.
    const std::weak_ptr<VLAudioProcessorEditor::DefaultLookAndFeel> shared = b.getSharedLookAndFeel();
    firstEditor.reset();

    // The second editor still holds the look and feel, so it must stay alive and stay the default
    // one.
    EXPECT_FALSE (shared.expired());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.lock().get());
    const auto picture = vltest::ui::renderComponent (b);
    EXPECT_EQ (picture.getWidth(), 812);
    vltest::ui::saveScreenshot (picture, "editor", "second-editor-after-first-closed");

    secondEditor.reset();
    EXPECT_TRUE (shared.expired());
    // With the last editor gone, JUCE's default must be some other look and feel; the cast gives
    // null for a type that is not the editors' own.
    EXPECT_EQ (dynamic_cast<VLAudioProcessorEditor::DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
