#pragma once

#include <juce_core/juce_core.h>

namespace vltest
{
/** Writes a sample-library folder of the shapes the index meets: groups of plain folders
    holding library bundles (every third one a plain folder marked by its info file, with a
    name and product id of its own), presets in each library and in a sub-folder of it, loose
    presets, a library archive, a hidden folder and other files. Empty preset files suffice:
    the index reads names, never contents. */
inline void writeLibraryTree (const juce::File& root, int libraryCount, int presetsPerLibrary)
{
    constexpr int librariesPerGroup = 10;

    const auto touch = [] (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.create();
    };

    for (int i = 0; i < libraryCount; ++i)
    {
        const auto group = root.getChildFile ("Group " + juce::String (i / librariesPerGroup).paddedLeft ('0', 3));
        const auto marked = i % 3 == 2;
        const auto library = group.getChildFile ("Library " + juce::String (i).paddedLeft ('0', 4) + (marked ? "" : ".vlbundle"));

        library.createDirectory();

        if (marked)
            library.getChildFile ("VLLibraryInfo.xml")
                .replaceWithText ("<VellichordiumLibraryInfo name=\"Marked " + juce::String (i) + "\" productId=\""
                                  + juce::String (1000 + i) + "\" version=\"1.0.0\"/>");

        for (int p = 0; p < presetsPerLibrary; ++p)
        {
            const auto inSub = p % 2 == 1;
            touch (library.getChildFile ((inSub ? "Sub/" : "") + juce::String ("Preset ") + juce::String (p) + ".vlpreset"));
        }

        touch (library.getChildFile ("Samples/tone.wav"));
    }

    touch (root.getChildFile ("Loose Pad.vlpreset"));
    touch (root.getChildFile ("Group 000/Loose In Group.VLPRESET"));
    touch (root.getChildFile ("Archive One.vllibrary"));
    touch (root.getChildFile ("readme.txt"));
    touch (root.getChildFile (".hidden/Secret.vlpreset"));
    touch (root.getChildFile ("Empty Folder/.keep"));
}
} // namespace vltest
