/*
 * Opens a preset through VLDevPreset and has its processor's file manager write it out as SFZ.
 * Wrong usage returns 2, a failed open or export returns 1 and success returns 0.
 */
#include "VLDevCommand.h"
#include "VLDevPreset.h"

VLDevCommand makeExportSfzCommand()
{
    return { "export-sfz", "<preset.vlpreset> <out.sfz>",
             "Opens the preset as the plug-in does and saves it as an SFZ instrument, as its "
             "\"Save as SFZ...\" command does.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 2)
                 {
                     err << "usage: vldev export-sfz <preset.vlpreset> <out.sfz>\n";
                     return 2;
                 }

                 // Both arguments are taken relative to the working directory; getChildFile uses
                 // an absolute path as it stands.
                 const auto folder = juce::File::getCurrentWorkingDirectory();
                 juce::String error;
                 // A null result is the sign of failure, and error then holds the reason printed
                 // below.
                 const auto preset = VLDevPreset::open (folder.getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev export-sfz: " << error << "\n";
                     return 1;
                 }

                 const auto target = folder.getChildFile (arguments[1]);

                 if (! preset->processor.fileManager.exportAsSfz (target))
                 {
                     err << "vldev export-sfz: unable to write " << target.getFullPathName() << "\n";
                     return 1;
                 }

                 out << "wrote " << target.getFullPathName() << "\n";
                 return 0;
             } };
}
