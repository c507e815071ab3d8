#pragma once

#include <juce_graphics/juce_graphics.h>

/** The file browser's pictures (rows and control buttons), compiled into the program and decoded once through
    JUCE's image cache (keyed by their address): 100 x 100, black on transparent. */
namespace VLFileBrowserImages
{
/** A solid black star: the row is a favourite. */
juce::Image favoriteStar();
/** A white star with a black outline: the row is not a favourite. */
juce::Image notFavoriteStar();
/** A black horizontal ellipsis: the row's menu button. */
juce::Image rowMenu();
/** A black folder with a plus sign: the new-folder button. */
juce::Image newFolder();
/** Three black horizontal bars: the browser's menu button. */
juce::Image menuBars();
} // namespace VLFileBrowserImages
