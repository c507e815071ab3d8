#pragma once

/** The editor's screens, kept in the processor so a reopened editor shows the same one. */
enum VLEditorScreen
{
    mainViewScreen = 1,
    libraryBrowserScreen = 2,
    presetEditorScreen = 3
};
