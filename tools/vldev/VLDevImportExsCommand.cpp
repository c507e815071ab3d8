/*
 * Reads an EXS instrument into zones, converts them into a preset tree, relinks the samples and
 * writes the tree as XML. The converter's tree is the state that the later steps share: the
 * relinker edits it before it is turned into XML and counted. Messages from the steps end up on
 * err, so out carries just the closing summary.
 */
#include "VLDevCommand.h"
#include "foundation/ids/VLIds.h"
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSampleRelinker.h"
#include "processor/import/VLSfzExsConverter.h"

#include <sstream>

VLDevCommand makeImportExsCommand()
{
    return { "import-exs", "<instrument.exs> <out.vlpreset>",
             "Converts an EXS24 instrument into a preset as the plug-in's import does: its samples are looked "
             "for beside it, crossfades turned into frames and paths written relative to the preset's folder.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 2)
                 {
                     err << "usage: vldev import-exs <instrument.exs> <out.vlpreset>\n";
                     return 2;
                 }

                 const auto folder = juce::File::getCurrentWorkingDirectory();
                 const auto exsFile = folder.getChildFile (arguments[0]);
                 const auto presetFile = folder.getChildFile (arguments[1]);

                 VLExsImporter reader;
                 const bool readWhole = reader.read (exsFile);

                 // The zones, not the result of the read, decide whether to go on: a file that
                 // breaks off after some zones is still converted, with a warning, and the command
                 // can still return 0.
                 if (reader.zones.isEmpty())
                 {
                     err << "vldev import-exs: " << (readWhole ? exsFile.getFullPathName() + " holds no zones" : reader.getError()) << "\n";
                     return 1;
                 }

                 if (! readWhole)
                     err << "vldev import-exs: read only up to a damaged part: " << reader.getError() << "\n";

                 VLSfzExsConverter converter;
                 std::ostringstream converterOut, relinkOut, relinkErr;
                 // What is printed to std::cout during the conversion is caught here and passed to
                 // err further down. The old buffer has to go back before converterOut goes out of
                 // scope, or std::cout would keep a pointer to a destroyed buffer.
                 auto* previous = std::cout.rdbuf (converterOut.rdbuf());
                 converter.convertExs (reader);
                 std::cout.rdbuf (previous);

                 VLSampleRelinker relinker (converter.preset, converter.formatManager, relinkOut, relinkErr);
                 // Samples are looked for beside the EXS file, while the paths are written for the
                 // preset's folder, which may be a different one.
                 relinker.relinkSamples (exsFile.getParentDirectory(), exsFile.getFileNameWithoutExtension());
                 relinker.convertLoopCrossfades();
                 relinker.makeSamplePathsRelative (presetFile.getParentDirectory());
                 err << juce::String (converterOut.str()) << juce::String (relinkErr.str());

                 const auto xml = converter.preset.createXml();

                 if (xml == nullptr || ! xml->writeTo (presetFile))
                 {
                     err << "vldev import-exs: unable to write " << presetFile.getFullPathName() << "\n";
                     return 1;
                 }

                 // Without a groups child this is an invalid tree, which has no children, so both
                 // counts come out as 0.
                 const auto groups = converter.preset.getChildWithName (VLIds::groups);
                 int zones = 0;

                 for (const auto& group : groups)
                     zones += group.getNumChildren();

                 out << "wrote " << presetFile.getFullPathName() << ": " << groups.getNumChildren() << " groups, "
                     << zones << " zones, " << reader.sequences.size() << " round robins\n";
                 return 0;
             } };
}
