/*
 * Builds the command that loads one harmonic snapshot file and prints its header values as "name:
 * value" lines. The description is made only after a successful load. The exit code is 2 for a
 * wrong argument count and 1 when the loader refuses the file.
 */
#include "VLDevCommand.h"
#include "VLDevSettingsPrinter.h"

#include "engine/oscillators/VLHarmonicSnapshotData.h"

namespace
{
juce::String describeSnapshot (const VLHarmonicSnapshotData& data)
{
    using VLDevSettingsPrinter::formatNumber;

    juce::String text;
    // The magic text is written out as a constant, and binCount is a constant of the data class;
    // the remaining lines come from the loaded object.
    text << "magic: SSHOT001\n"
         << "sampleRate: " << formatNumber (data.sampleRate) << "\n"
         << "hopSize: " << data.hopSize << "\n"
         << "frameCount: " << data.frameCount << "\n"
         << "binCount: " << VLHarmonicSnapshotData::numPartials << "\n"
         << "loopStart: " << data.loopStart << "\n"
         << "loopEnd: " << data.loopEnd << "\n"
         << "releaseStart: " << data.releaseStart << "\n"
         << "baseFrequency: " << formatNumber (data.baseFrequency) << "\n"
         << "channels: " << data.numChannels << "\n"
         << "frameDuration: " << formatNumber (data.getFrameDuration()) << " s\n";
    return text;
}
} // namespace

VLDevCommand makeSnapshotCommand()
{
    return { "snapshot", "<file.hsshot>",
             "Prints the header of a harmonic snapshot file, or the loader's exact error text when it refuses the file.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 1)
                 {
                     err << "usage: vldev snapshot <file.hsshot>\n";
                     return 2;
                 }

                 VLHarmonicSnapshotData data;
                 juce::String error;

                 // The loader fills in the error text, which goes out without the usual "vldev"
                 // prefix so that it stays exactly as the loader worded it.
                 if (! data.loadFromFile (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), &error))
                 {
                     err << error << "\n";
                     return 1;
                 }

                 out << describeSnapshot (data);
                 return 0;
             } };
}
