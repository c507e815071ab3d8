/*
 * Converts a preset into a bundle folder by opening it with VLDevPreset::open and handing the
 * target to saveAsBundle on that preset's own file manager. Both paths are resolved against the
 * working folder. A wrong argument count returns 2, and a failure to open or write returns 1.
 */
#include "VLDevCommand.h"
#include "VLDevPreset.h"

VLDevCommand makeSaveBundleCommand()
{
    return { "save-bundle", "<preset.vlpreset> <out.vlbundle>",
             "Opens the preset as the plug-in does and saves it as a bundle folder with copies of "
             "its samples, impulse responses and images, as its \"Save as bundle...\" command does.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 2)
                 {
                     err << "usage: vldev save-bundle <preset.vlpreset> <out.vlbundle>\n";
                     return 2;
                 }

                 const auto folder = juce::File::getCurrentWorkingDirectory();
                 juce::String error;
                 const auto preset = VLDevPreset::open (folder.getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev save-bundle: " << error << "\n";
                     return 1;
                 }

                 const auto bundle = folder.getChildFile (arguments[1]);

                 if (! preset->processor.fileManager.saveAsBundle (bundle))
                 {
                     err << "vldev save-bundle: unable to write " << bundle.getFullPathName() << "\n";
                     return 1;
                 }

                 // The preset inside is named after the folder without its extension: for
                 // Keys.vlbundle the printed path ends in Keys.vlbundle/Keys.vlpreset, with the
                 // platform's own separator.
                 out << "wrote " << bundle.getChildFile (bundle.getFileNameWithoutExtension() + ".vlpreset").getFullPathName() << "\n";
                 return 0;
             } };
}
