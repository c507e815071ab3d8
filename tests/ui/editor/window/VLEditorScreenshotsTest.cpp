// Pictures of the editor's screens at the smallest and at twice that size.

#include "VLEditorTestFixture.h"

#include "ui/browser/library/VLLibraryBrowser.h"

TEST_F (VLEditorTest, TheBrowserAndPresetEditorScreensArePicturedAtBothSizes)
{
    auto& editor = openEditor();
    vltest::ui::TestWindow window (editor);

    struct Shot { int screen; const char* name; };

    for (const auto& shot : { Shot { libraryBrowserScreen, "browser" }, Shot { presetEditorScreen, "preset-editor" } })
    {
        for (const auto size : { juce::Point<int> (812, 375), juce::Point<int> (1624, 750) })
        {
            SCOPED_TRACE (juce::String (shot.name) + " " + size.toString());
            editor.showScreen (shot.screen, false);
            editor.setSize (size.x, size.y);

            const auto picture = vltest::ui::renderComponent (editor);
            EXPECT_EQ (picture.getBounds().getBottomRight(), size);

            // The screen covers the whole editor: its own drawing, not the background picture, at the far corner
            // (the browser's white fill; the preset editor's sample details pane, as the screen alone draws it).
            const auto corner = picture.getPixelAt (size.x - 2, size.y - 2);
            const auto expected = shot.screen == libraryBrowserScreen
                                      ? juce::Colours::white
                                      : vltest::ui::renderComponent (editor.getPresetEditor()).getPixelAt (size.x - 2, size.y - 2);
            EXPECT_EQ (corner.getARGB(), expected.getARGB());
            EXPECT_TRUE (editor.getPresetEditor().isVisible() == (shot.screen == presetEditorScreen));

            const auto file = vltest::ui::saveScreenshot (picture, "editor", juce::String (shot.name) + "-" + juce::String (size.x) + "x" + juce::String (size.y));
            EXPECT_TRUE (file.existsAsFile());
        }

        editor.showScreen (mainViewScreen, false);
    }
}

TEST_F (VLEditorTest, TheBackgroundPictureFillsTheWholeEditor)
{
    auto& editor = openEditor();
    editor.getMainView().setVisible (false);

    for (const auto size : { juce::Point<int> (812, 375), juce::Point<int> (1624, 750) })
    {
        editor.setSize (size.x, size.y);
        const auto picture = vltest::ui::renderComponent (editor, juce::Colours::magenta);

        EXPECT_EQ (vltest::ui::countPixels (picture, picture.getBounds(), [] (juce::Colour c) { return c == juce::Colours::magenta; }), 0);
        vltest::ui::saveScreenshot (picture, "editor", "background-" + juce::String (size.x) + "x" + juce::String (size.y));
    }
}
