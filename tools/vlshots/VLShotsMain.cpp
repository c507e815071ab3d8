// vlshots: writes a PNG picture of every shell widget in each of its states.
//
//   vlshots OUTPUT_FOLDER [--only TEXT]
//   vlshots --list
//
// Each picture is OUTPUT_FOLDER/<name>.png; "gallery.png" holds them all on one sheet.
// --only writes the pictures whose names contain TEXT.

#include "VLWidgetGallery.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include <iostream>

namespace
{
void printUsage()
{
    std::cerr << "usage: vlshots OUTPUT_FOLDER [--only TEXT]\n"
                 "       vlshots --list\n";
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

// Returns the exit code: 0 on success, 1 when a folder or picture fails or nothing matches, 2 for
// wrong arguments.
int run (const juce::StringArray& args)
{
    // This only collects names and render functions, so --list works before a look and feel is
    // installed.
    const auto gallery = makeWidgetGallery();

    if (args.size() == 1 && args[0] == "--list")
    {
        for (const auto& shot : gallery)
            std::cout << shot.name << "\n";
        return 0;
    }

    // One argument or three are accepted, and the first may not start with "--", so "--only TEXT"
    // without a folder ends here.
    if (args.isEmpty() || args[0].startsWith ("--") || (args.size() != 1 && ! (args.size() == 3 && args[1] == "--only")))
    {
        printUsage();
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const auto filter = args.size() == 3 ? args[2] : juce::String();

    if (const auto created = folder.createDirectory(); created.failed())
    {
        std::cerr << "vlshots: cannot create " << folder.getFullPathName() << ": " << created.getErrorMessage() << "\n";
        return 1;
    }

    // The default is held as a plain pointer to this local object, so each return below resets it
    // to null first.
    VLLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    std::vector<std::pair<juce::String, juce::Image>> pictures;
    int failures = 0;

    for (const auto& shot : gallery)
    {
        if (filter.isNotEmpty() && ! shot.name.contains (filter))
            continue;

        const auto image = shot.render();
        const auto file = folder.getChildFile (shot.name + ".png");

        if (writePng (image, file))
        {
            std::cout << file.getFullPathName() << "\n";
        }
        else
        {
            std::cerr << "vlshots: cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }

        // Kept even when its own file could not be written, so the sheet still shows it.
        pictures.emplace_back (shot.name, image);
    }

    // Without a filter every shot is added, so only an unmatched filter leads here.
    if (pictures.empty())
    {
        std::cerr << "vlshots: no picture is named like \"" << filter << "\"\n";
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return 1;
    }

    const auto sheet = folder.getChildFile ("gallery.png");

    if (writePng (makeContactSheet (pictures), sheet))
    {
        std::cout << sheet.getFullPathName() << "\n";
    }
    else
    {
        std::cerr << "vlshots: cannot write " << sheet.getFullPathName() << "\n";
        ++failures;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // JUCE's GUI must be running before any component or font is made, and stays up until run has
    // returned.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (args);
}
