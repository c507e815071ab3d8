/*
 * Builds the command that runs the file manager's validation on one preset and prints an issue per
 * line, or a single line when there are none. Issues go to out, since they are the result asked
 * for; err gets just the usage text.
 */
#include "VLDevCommand.h"
#include "VLDevPreset.h"

VLDevCommand makeValidateCommand()
{
    return { "validate", "<preset.vlpreset>",
             "Checks a preset file as the \"Validate preset\" command does: that it parses, and that "
             "every file it refers to exists with the capitalisation it is written with. Exits with "
             "1 when there is any issue.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 1)
                 {
                     err << "usage: vldev validate <preset.vlpreset>\n";
                     return 2;
                 }

                 // Checked as the current preset; a file that does not load is checked all the same.
                 VLAudioProcessor processor;
                 auto& fileManager = processor.fileManager;
                 // validatePreset() takes no path, so the file has to be made the current preset
                 // first. VLDevPreset::open is not used, as a preset that fails to open would then
                 // give no report.
                 fileManager.libraryUrl = juce::URL (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]));
                 const auto report = fileManager.validatePreset();

                 for (const auto& issue : report.issues)
                     out << issue.message << "\n";

                 if (report.issues.isEmpty())
                     out << "no issues: " << report.presetFile << "\n";

                 return report.issues.isEmpty() ? 0 : 1;
             } };
}
