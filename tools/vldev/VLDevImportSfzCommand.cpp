#include "VLDevCommand.h"
#include "foundation/ids/VLIds.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"

namespace
{
/** Sample paths of the SFZ name files relative to its own folder: relative to the
    preset's folder when the files lie below it, else by their full paths. */
void movePathsToPresetFolder (juce::ValueTree node, const juce::File& sfzFolder, const juce::File& presetFolder)
{
    if (node.hasProperty (VLIds::path))
    {
        const auto path = node.getProperty (VLIds::path).toString().replaceCharacter ('\\', '/');
        const auto sample = sfzFolder.getChildFile (path);

        if (sample.existsAsFile())
            node.setProperty (VLIds::path, sample.isAChildOf (presetFolder) ? sample.getRelativePathFrom (presetFolder)
                                                                             : sample.getFullPathName(), nullptr);
    }

    for (auto child : node)
        movePathsToPresetFolder (child, sfzFolder, presetFolder);
}
} // namespace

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
                 converter.reportMissingSamples (sfzFile.getParentDirectory(), parser.report);

                 // What the import left out, as the plug-in shows it among its loading messages.
                 for (const auto& line : parser.report.getLines())
                     err << line << "\n";

                 if (! parser.hasRegions())
                 {
                     err << "vldev import-sfz: " << sfzFile.getFullPathName() << " holds no regions\n";
                     return 1;
                 }
                 movePathsToPresetFolder (converter.preset.getChildWithName (VLIds::groups), sfzFile.getParentDirectory(),
                                          presetFile.getParentDirectory());

                 const auto xml = converter.preset.createXml();

                 if (xml == nullptr || ! xml->writeTo (presetFile))
                 {
                     err << "vldev import-sfz: unable to write " << presetFile.getFullPathName() << "\n";
                     return 1;
                 }

                 int zones = 0;

                 for (const auto& group : converter.preset.getChildWithName (VLIds::groups))
                     zones += group.getNumChildren();

                 out << "wrote " << presetFile.getFullPathName() << ": "
                     << converter.preset.getChildWithName (VLIds::groups).getNumChildren() << " groups, " << zones << " zones\n";
                 return 0;
             } };
}
