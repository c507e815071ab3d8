#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"

#include "VLModalTestSupport.h"

#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
using VLModalManagerTest = VLModalTest;
using Log = std::vector<juce::String>;

/** A point on the dimmed area, clear of every dialog. */
const juce::Point<float> outside (4.0f, 4.0f);
} // namespace

TEST_F (VLModalManagerTest, showingAloneDismissesTheShownDialogsTopFirstAndKeepsOnlyTheNewOne)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    auto a = spy ("a"), b = spy ("b"), c = spy ("c");

    EXPECT_FALSE (manager.isVisible());
    manager.showModal (a, 300, 200, false);
    manager.showModal (b, 200, 100, true);
    manager.showModal (c, 250, 150, false);

    // Showing c alone first clears the stack from the top, b before a, and c is reported as shown
    // only when both are gone.
    EXPECT_EQ (log, (Log { "shown a", "shown b", "dismissed b", "dismissed a", "shown c" }));
    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { c.get() }));
    EXPECT_TRUE (manager.isVisible());
    // Showing a dialog gives it a pointer to its manager, which it needs to open messages of its
    // own.
    EXPECT_EQ (c->manager, &manager);

    // Both are still alive through the test's pointers, so they must have been hidden and taken
    // out of the component tree, not merely forgotten.
    for (auto* gone : { a.get(), b.get() })
    {
        EXPECT_FALSE (gone->isVisible());
        EXPECT_EQ (gone->getParentComponent(), nullptr);
    }
}

TEST_F (VLModalManagerTest, aStackedDialogStaysVisibleBeneathTheNewOneUnderOneDimmingLayer)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    // The two opaque colours differ, so a single pixel tells which dialog is in front and whether
    // anything was dimmed.
    auto below = spy ("below", juce::Colour (0xff2e7d32));
    auto above = spy ("above", juce::Colour (0xffc62828));

    manager.showModal (below, 400, 300, false);
    manager.showModal (above, 200, 100, true);

    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { below.get(), above.get() }));
    EXPECT_TRUE (below->isVisible());
    // JUCE paints children in index order, so the higher index is in front.
    EXPECT_LT (manager.getIndexOfChildComponent (below.get()), manager.getIndexOfChildComponent (above.get()));

    const auto image = renderComponent (editor);
    saveScreenshot (image, "modals", "stacked-over-editor");

    // Inside the lower dialog but outside the upper one: its own colour, not dimmed again.
    EXPECT_EQ (image.getPixelAt (editor.getWidth() / 2, below->getY() + 10), juce::Colour (0xff2e7d32));
    // The point checked before this one lies 90 pixels above the upper dialog: its top edge is
    // (300 - 100) / 2 = 100 pixels below the lower one's, and the point only 10. The editor's
    // centre is covered by both, and the upper one must win.
    EXPECT_EQ (image.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2), juce::Colour (0xffc62828));

    // Outside every dialog the editor shows through black at half alpha, once.
    const auto dimmed = image.getPixelAt (30, 10);
    const auto expected = editor.background.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 128));
    // A dimming layer for each dialog would leave about a quarter of the editor's colour instead
    // of half, well outside the tolerance.
    EXPECT_NEAR (dimmed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (dimmed.getBlue(), expected.getBlue(), 2);
}

TEST_F (VLModalManagerTest, anOutsideClickClosesMessagesButNotAQuestionOrTheWelcomeDialog)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    TestWindow window (editor);

    // Only messages: all go, and the overlay with them.
    manager.showMessage ("First");
    manager.showMessage ("Second");
    ASSERT_EQ (shown (manager).size(), 2u);
    window.click (outside);
    EXPECT_TRUE (shown (manager).empty());
    EXPECT_FALSE (manager.isVisible());

    // A question under a message: nothing goes.
    int answers = 0;
    manager.showYesNo ("Sure?", "Yes", "No", [&answers] (bool) { ++answers; }, 320, 150, false);
    manager.showMessage ("Above the question");
    window.click (outside);
    // The click closes all or nothing: the message on top could go by itself, but stays because a
    // question lies beneath it.
    EXPECT_EQ (shown (manager).size(), 2u);
    // An outside click must not count as an answer either, so the callback has not run.
    EXPECT_EQ (answers, 0);

    // The welcome dialog must be answered too.
    manager.showModal (std::make_shared<VLWelcomeModal> ([] { return nullptr; }), 320, 300, false);
    // Shown alone, the welcome dialog has already replaced the question and the message, so
    // exactly one dialog is left to survive this click.
    window.click (outside);
    EXPECT_EQ (shown (manager).size(), 1u);

    // A click on a dialog itself is no outside click.
    manager.dismissAll();
    // Clears the welcome dialog, which the outside click could not. Its login function returns
    // null here, so no login dialog follows.
    auto a = spy ("a");
    manager.showModal (a, 300, 200, false);
    window.click (a->getBounds().getCentre().toFloat());
    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { a.get() }));
    window.click (outside);
    EXPECT_TRUE (shown (manager).empty());
}

TEST_F (VLModalManagerTest, showingAloneOverTheWelcomeDialogLeavesItsLoginDialogAndThenTheNewOne)
{
    // The login dialog is 150 high in an editor less than 180 high, else 180.
    for (const auto& [editorHeight, loginHeight] : { std::pair { 170, 150 }, { 179, 150 }, { 180, 180 }, { 500, 180 } })
    {
        EditorStandIn editor (812, editorHeight);
        auto& manager = editor.manager;
        // The log belongs to the fixture and would otherwise still hold the entries of the
        // previous height.
        log.clear();
        auto login = spy ("login");
        auto welcome = std::make_shared<VLWelcomeModal> ([login] { return login; });

        manager.showModal (welcome, 320, 300, false);
        auto next = spy ("next");
        manager.showModal (next, 300, 120, false);

        // Dismissing the welcome dialog opens the login dialog while the manager is still making
        // room for the new one. The login dialog must not be swept away with it, so it ends up
        // beneath the new dialog.
        EXPECT_EQ (shown (manager), (std::vector<VLModal*> { login.get(), next.get() })) << "height " << editorHeight;
        // No "dismissed login" appears between the two, so it was not closed and opened again.
        EXPECT_EQ (log, (Log { "shown login", "shown next" }));
        EXPECT_EQ (login->getWidth(), 400);
        EXPECT_EQ (login->getHeight(), loginHeight) << "height " << editorHeight;
        EXPECT_TRUE (manager.isVisible());
        EXPECT_TRUE (login->isVisible());
    }
}

TEST_F (VLModalManagerTest, aResizeCentresEveryDialogAtItsOwnSize)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    auto a = spy ("a"), b = spy ("b");
    manager.showModal (a, 300, 200, false);
    // The odd size makes the rounding visible.
    manager.showModal (b, 101, 51, true);

    // Centred as JUCE centres: the half size rounds down before it is taken from the centre.
    editor.setSize (1000, 700);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (350, 250, 300, 200));
    // Half of 101 and 51 round down to 50 and 25, so the corner is 500 - 50 = 450 and 350 - 25 =
    // 325.
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (450, 325, 101, 51));

    // An editor smaller than the dialog neither shrinks nor shifts it: 100 - 150 and 50 - 100 both
    // give -50, so it hangs over equally on opposite sides.
    editor.setSize (200, 100);
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (-50, -50, 300, 200));
}

TEST_F (VLModalManagerTest, theReadyMadeMessageIs320By150AndItsOKClosesOnlyItself)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    auto below = spy ("below");
    manager.showModal (below, 400, 300, false);

    manager.showMessage ("Something happened.");
    // The last entry is the topmost dialog. The list holds base class pointers, so the cast also
    // proves its type, and the assertion after it protects the accesses that follow.
    auto* message = dynamic_cast<VLSimpleMessageModal*> (shown (manager).back());
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getBounds().getWidth(), 320);
    EXPECT_EQ (message->getBounds().getHeight(), 150);
    EXPECT_EQ (message->button.getButtonText(), "OK");
    EXPECT_EQ (message->messageLabel.getText(), "Something happened.");

    TestWindow window (editor);
    window.clickOn (message->button);
    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { below.get() }));
}

TEST_F (VLModalManagerTest, aDialogsOwnShowMessageGoesThroughItsManagerOrNowhere)
{
    EditorStandIn editor;
    auto lonely = spy ("lonely");
    // This dialog was never shown and has no manager to pass the message to, so the call must do
    // nothing.
    lonely->showMessage ("Nobody hears this");
    EXPECT_FALSE (editor.manager.isActive());

    auto a = spy ("a");
    editor.manager.showModal (a, 300, 200, false);
    a->showMessage ("Above a");
    // The message is stacked, so the dialog that asked for it stays open.
    ASSERT_EQ (shown (editor.manager).size(), 2u);
    EXPECT_NE (dynamic_cast<VLSimpleMessageModal*> (shown (editor.manager).back()), nullptr);
}

TEST_F (VLModalManagerTest, dismissingAnUnknownOrNeverShownDialogChangesNothing)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    auto stranger = spy ("stranger");

    manager.dismissModal (stranger.get());
    // Null is accepted like an unknown dialog.
    manager.dismissModal (nullptr);
    EXPECT_FALSE (manager.isActive());
    EXPECT_FALSE (manager.isVisible());

    auto a = spy ("a");
    manager.showModal (a, 300, 200, false);
    manager.dismissModal (stranger.get());
    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { a.get() }));
    EXPECT_TRUE (manager.isVisible());

    // Dismissed once, a dialog is not dismissed again.
    manager.dismissModal (a.get());
    // The test's own pointer keeps the dialog alive, so the address is still valid; the manager
    // must notice that it no longer shows it. The log proves that the callback ran once.
    manager.dismissModal (a.get());
    EXPECT_EQ (log, (Log { "shown a", "dismissed a" }));
    EXPECT_TRUE (a->dismissed);

    // An overlay left without dialogs is hidden, even when it is asked for an unknown one.
    manager.setVisible (true);
    manager.dismissModal (stranger.get());
    EXPECT_FALSE (manager.isVisible());
}

TEST_F (VLModalManagerTest, dismissalsStartedFromAModalDismissedNeitherCrashNorRepeat)
{
    EditorStandIn editor;
    auto& manager = editor.manager;

    // a dismisses b and then everything, while a walk over all three is under way.
    auto a = spy ("a"), b = spy ("b"), c = spy ("c");
    a->onDismissed = [&manager, b] { manager.dismissModal (b.get()); manager.dismissAll(); };
    // Captures the plain pointer: a shared one stored in the dialog's own callback would make the
    // dialog own itself, and it would never be freed.
    c->onDismissed = [&manager, self = c.get()] { manager.dismissModal (self); };

    manager.showModal (b, 100, 100, false);
    manager.showModal (a, 100, 100, true);
    manager.showModal (c, 100, 100, true);
    log.clear();

    // The walk takes c, whose request to dismiss itself again is ignored, then a. The hook of a
    // removes b and starts a second dismissAll inside the first, so the outer walk comes back to
    // find b already gone and must skip it.
    manager.dismissAll();

    // b follows a although it goes during a's dismissal, because a's entry is written before its
    // hook runs.
    EXPECT_EQ (log, (Log { "dismissed c", "dismissed a", "dismissed b" }));
    EXPECT_TRUE (shown (manager).empty());
    EXPECT_FALSE (manager.isVisible());

    // The same through dismissModal, the walk's own dialog asked for again.
    manager.showModal (a, 100, 100, false);
    manager.showModal (b, 100, 100, true);
    a->onDismissed = [&manager, self = a.get()] { manager.dismissModal (self); manager.dismissAll(); };
    log.clear();

    manager.dismissModal (a.get());
    // a asks for its own dismissal again in vain, then its nested dismissAll takes b, although
    // only a was asked for.
    EXPECT_EQ (log, (Log { "dismissed a", "dismissed b" }));
    EXPECT_TRUE (shown (manager).empty());
}

TEST_F (VLModalManagerTest, dismissAllKeepsAndShowsADialogOpenedDuringItsWalk)
{
    EditorStandIn editor;
    auto& manager = editor.manager;
    auto follower = spy ("follower");
    auto a = spy ("a");
    a->onDismissed = [&manager, follower] { manager.showModal (follower, 200, 100, true); };

    manager.showModal (a, 300, 200, false);
    manager.dismissAll();

    // dismissAll covers the dialogs that were up when it started. One that arrives during the walk
    // stays, and the overlay has to stay visible for it.
    EXPECT_EQ (shown (manager), (std::vector<VLModal*> { follower.get() }));
    EXPECT_TRUE (manager.isVisible());
    EXPECT_TRUE (follower->isVisible());
}

TEST_F (VLModalManagerTest, aDialogThatOutlivesItsManagerNoLongerReachesIt)
{
    // Declared outside the block, so the dialog is still alive when the editor and its manager are
    // destroyed.
    auto kept = std::make_shared<VLSimpleMessageModal> ("Kept", "Close", [] {});
    std::shared_ptr<VLYesNoModal> question;

    {
        EditorStandIn editor;
        editor.manager.showModal (kept, 320, 150, false);
        editor.manager.showYesNo ("Q", "Yes", "No", [] (bool) {}, 320, 150, true);
        question = editor.manager.getCurrentQuestion();
        EXPECT_EQ (kept->manager, &editor.manager);
    }

    // The manager must clear this pointer on its way out, even for dialogs still showing;
    // otherwise the calls below would reach a destroyed object.
    EXPECT_EQ (kept->manager, nullptr);
    EXPECT_EQ (question->manager, nullptr);
    kept->showMessage ("Nobody hears this");
    question->firstButton.triggerClick();
    // triggerClick() only posts a message, so the click is handled here. Without this the test
    // would end before the button's action had run.
    vltest::pumpMessagesFor (20);
}
