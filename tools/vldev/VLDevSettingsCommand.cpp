/*
 * Builds the command that opens one preset and writes its settings listing to out, while the text
 * itself comes from VLDevSettingsPrinter. The exit code is 2 for a wrong argument count, 1 when
 * the preset cannot be opened and 0 after printing.
 */
#include "VLDevCommand.h"
#include "VLDevSettingsPrinter.h"

VLDevCommand makeSettingsCommand()
{
    return { "settings", "<preset.vlpreset>",
             "Prints every effect setting, tag, bus setting and binding of the preset in node order, with all fields.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 1)
                 {
                     err << "usage: vldev settings <preset.vlpreset>\n";
                     return 2;
                 }

                 juce::String error;
                 // A relative path is taken from the working directory; an absolute one is used as
                 // it stands.
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev settings: " << error << "\n";
                     return 1;
                 }

                 out << VLDevSettingsPrinter::printPresetSettings (*preset);
                 return 0;
             } };
}
