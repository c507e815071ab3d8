// The program's file and folder choosers where the desktop has no chooser of its own:
// JUCE's chooser then opens as a window of its own, never clipped inside a small dialog.

#include "ui/shell/choosers/VLChooser.h"

#include "support/VLTestSupport.h"
#include "VLUITestSupport.h"

#include <gtest/gtest.h>

using namespace vltest::ui;

namespace
{
struct ShownChooser
{
    bool found = false, onDesktop = false, listShown = false, buttonsShown = false;
    juce::Rectangle<int> bounds;
};

/** Finds JUCE's chooser window while it runs modally, pictures it and closes it. */
ShownChooser inspectAndCloseTheChooser (const juce::String& screenshotName)
{
    ShownChooser shown;

    // The chooser is the modal component, wherever it went: inside its parent or on the desktop.
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
    {
        shown.found = true;
        shown.onDesktop = dialog->isOnDesktop();
        shown.bounds = dialog->getScreenBounds();

        // Every part a user needs lies inside the window: the file list and the two buttons.
        const auto area = dialog->getLocalBounds();
        std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
        {
            const auto inside = area.contains (dialog->getLocalArea (&component, component.getLocalBounds()));

            if (dynamic_cast<juce::FileListComponent*> (&component) != nullptr
                || dynamic_cast<juce::FileTreeComponent*> (&component) != nullptr)
                shown.listShown = component.isShowing() && inside && ! component.getBounds().isEmpty();

            for (auto* child : component.getChildren())
                visit (*child);
        };
        visit (*dialog);

        int buttons = 0;
        std::function<void (juce::Component&)> countButtons = [&] (juce::Component& component)
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (&component))
                if (button->isShowing() && area.contains (dialog->getLocalArea (button, button->getLocalBounds())))
                    ++buttons;

            for (auto* child : component.getChildren())
                countButtons (*child);
        };
        countButtons (*dialog);
        shown.buttonsShown = buttons >= 2;

        saveScreenshot (*dialog, "choosers", screenshotName);
        dialog->exitModalState (0);
    }

    return shown;
}
} // namespace

TEST (VLNativeChooser, WithoutADesktopChooserJucesOwnOpensAsAWindowOfItsOwnAtAUsableSize)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "this desktop has a chooser of its own (zenity or kdialog)";

    // A small dialog as the parent, as the library-location dialog passes itself.
    juce::Component smallDialog;
    smallDialog.setBounds (100, 100, 320, 240);
    smallDialog.addToDesktop (0);
    smallDialog.setVisible (true);

    struct Case { const char* name; VLChooser::Request request; };
    const Case cases[] = {
        { "open-file", { "Select an EXS or SFZ file to import...", juce::File::getSpecialLocation (juce::File::tempDirectory),
                         "*.exs;*.sfz", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         true, &smallDialog } },
        { "choose-folder", VLChooser::folderRequest ("Choose the sample library folder",
                                                     juce::File::getSpecialLocation (juce::File::tempDirectory), &smallDialog) },
    };

    for (const auto& c : cases)
    {
        ShownChooser shown;
        juce::Timer::callAfterDelay (300, [&shown, name = juce::String (c.name)] { shown = inspectAndCloseTheChooser (name); });

        const auto chosen = VLNativeChooser().choose (c.request);

        EXPECT_TRUE (chosen.isEmpty()) << c.name;
        ASSERT_TRUE (shown.found) << c.name;
        EXPECT_TRUE (shown.onDesktop) << c.name;
        EXPECT_GE (shown.bounds.getWidth(), 600) << c.name;
        EXPECT_GE (shown.bounds.getHeight(), 500) << c.name;
        EXPECT_TRUE (shown.listShown) << c.name;
        EXPECT_TRUE (shown.buttonsShown) << c.name;
    }
}
