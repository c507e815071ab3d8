/*
 * Parses an SFZ file, converts it into a preset tree and writes that as XML with its sample paths
 * rewritten. The parser's report travels through the conversion and the missing-sample check and
 * is printed after both, so notes from either step reach err together. Those notes do not change
 * the exit code: 1 comes from a failed parse, a file without regions or a failed write.
 */
#include "VLDevCommand.h"
#include "foundation/files/VLPresetPaths.h"
#include "foundation/ids/VLIds.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"
#include "processor/paths/VLPresetPathRewriter.h"

VLDevCommand makeImportSfzCommand()
{
    return { "import-sfz", "<instrument.sfz> <out.vlpreset>",
             "Converts an SFZ instrument into a preset as the plug-in's import does, with the default "
             "effects and panel; sample paths are rewritten to be found from the preset's folder. "
             "What the import leaves out is listed on standard error.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 2)
                 {
                     err << "usage: vldev import-sfz <instrument.sfz> <out.vlpreset>\n";
                     return 2;
                 }

                 const auto folder = juce::File::getCurrentWorkingDirectory();
                 const auto sfzFile = folder.getChildFile (arguments[0]);
                 const auto presetFile = folder.getChildFile (arguments[1]);

                 VLSfzParser parser;
                 juce::String error;

                 if (! parser.parse (sfzFile, error))
                 {
                     err << "vldev import-sfz: " << error << "\n";
                     return 1;
                 }

                 VLSfzExsConverter converter;
                 converter.convertSfz (parser.root, &parser.report);
                 // Checked against the SFZ's folder while the tree still holds the paths as
                 // converted; they are rewritten later, and then just in the XML.
                 converter.reportMissingSamples (sfzFile.getParentDirectory(), parser.report);

                 // What the import left out, as the plug-in shows it among its loading messages.
                 for (const auto& line : parser.report.getLines())
                     err << line << "\n";

                 // Tested after the report is printed, so that a file without regions still shows
                 // what was left out of it.
                 if (! parser.hasRegions())
                 {
                     err << "vldev import-sfz: " << sfzFile.getFullPathName() << " holds no regions\n";
                     return 1;
                 }

                 // The XML is a copy, so the rewriting below leaves converter.preset as it was.
                 // With the SFZ in /a and the preset in /b, a sample named s.wav is looked up from
                 // /a and its path then written for /b.
                 const auto xml = converter.preset.createXml();

                 // The SFZ names its samples relative to its own folder.
                 if (xml != nullptr)
                     VLPresetPathRewriter::rewrite (*xml, [sfzFolder = sfzFile.getParentDirectory()] (const juce::String& path)
                                                    { return resolvePresetRelativePath (sfzFolder, path); },
                                                    presetFile.getParentDirectory());

                 // createXml gives null for an invalid tree, which is reported here like a failed
                 // write.
                 if (xml == nullptr || ! xml->writeTo (presetFile))
                 {
                     err << "vldev import-sfz: unable to write " << presetFile.getFullPathName() << "\n";
                     return 1;
                 }

                 // A zone is a direct child of a group: two groups with 3 and 5 children give 8
                 // zones.
                 int zones = 0;

                 for (const auto& group : converter.preset.getChildWithName (VLIds::groups))
                     zones += group.getNumChildren();

                 out << "wrote " << presetFile.getFullPathName() << ": "
                     << converter.preset.getChildWithName (VLIds::groups).getNumChildren() << " groups, " << zones << " zones\n";
                 return 0;
             } };
}
