// vlfixtures: writes the generated samples, presets and MIDI files of the demo and the tests.

#include "VLFixturePresets.h"

#include <cstdio>

// Returns 2 with the usage text for a wrong argument count or kind, 1 when writing fails and 0 on
// success.
int main (int argc, char* argv[])
{
    const juce::String kind = argc > 1 ? argv[1] : "";

    if (argc != 3 || (kind != "demo" && kind != "multi"))
    {
        std::fprintf (stderr, "Usage: vlfixtures demo|multi FOLDER\n"
                              "  demo   demo.vlpreset, demo.mid and its samples\n"
                              "  multi  multi.vlpreset: looped zones at every A, two velocity layers\n");
        return 2;
    }

    // An absolute folder is used as given, a relative one is taken from the working directory. The
    // subfolders are created while the samples are written.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
    juce::String error;
    const auto written = kind == "demo" ? VLFixturePresets::writeDemo (folder, error)
                                        : VLFixturePresets::writeMultiSample (folder, error);

    if (! written)
    {
        std::fprintf (stderr, "vlfixtures: %s\n", error.toRawUTF8());
        return 1;
    }

    return 0;
}
