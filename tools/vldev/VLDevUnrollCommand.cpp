/*
 * Builds the command that renders one zone of a preset to a WAV file and reports what was written.
 * Control passes from the argument checks to opening the preset, loading its samples, finding the
 * zone, unrolling it by one of two routes and writing the file; each step relies on the one
 * before. Both routes return the same kind of result, so the error check and the writing are
 * shared. Exit code 2 stands for bad arguments and 1 for a failure after them.
 */
#include "VLDevCommand.h"
#include "VLDevSupport.h"
#include "VLDevPreset.h"
#include "VLDevZoneUnroll.h"

#include "engine/voices/VLGroup.h"
#include "processor/instrument/VLInstrument.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr const char* usage = "usage: vldev unroll <preset.vlpreset> <group-index> <zone-index> <frames> <memory|streaming> <out.wav>\n";
// Far below the largest int, 2147483647, so an accepted frame count survives the casts to int
// below.
constexpr int maxFrames = 100000000;

} // namespace

VLDevCommand makeUnrollCommand()
{
    return { "unroll", "<preset.vlpreset> <group-index> <zone-index> <frames> <memory|streaming> <out.wav>",
             "Loads the preset and its samples and writes one zone's frames from its start, with the loop unrolled "
             "and crossfaded, to a 32-bit float stereo WAV file at the sample's rate: read from the decoded whole file "
             "(memory) or through the zone's preload and a streaming loader (streaming). Indices count from 0 among "
             "\"group\" and \"sample\" nodes.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 // These checks come before the preset is opened, so a mistyped argument costs no
                 // loading time. Digits alone leave no room for a minus sign, so the indices are
                 // not written as negative numbers.
                 if (arguments.size() != 6 || ! VLDevSupport::isWholeNumber (arguments[1]) || ! VLDevSupport::isWholeNumber (arguments[2])
                     || ! VLDevSupport::isWholeNumber (arguments[3]) || (arguments[4] != "memory" && arguments[4] != "streaming"))
                 {
                     err << usage;
                     return 2;
                 }

                 // Read as 64 bits so that 3000000000 keeps its value and is refused by the range
                 // check, where a 32-bit read could not hold it.
                 const auto numFrames = arguments[3].getLargeIntValue();

                 if (numFrames < 1 || numFrames > maxFrames)
                 {
                     err << "vldev unroll: the frame count must be 1.." << maxFrames << "\n";
                     return 2;
                 }

                 juce::String error;
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev unroll: " << error << "\n";
                     return 1;
                 }

                 auto& processor = preset->processor;

                 // Opening the preset is not enough: the unrolling needs open sample files and,
                 // for streaming, finished preloads. This waits for both and pumps messages
                 // meanwhile.
                 if (! VLDevSupport::loadSamples (processor))
                 {
                     err << "vldev unroll: the samples did not finish loading within " << VLDevSupport::loadingTimeoutMs / 1000 << " s\n";
                     return 1;
                 }

                 // An index past the end gives a null pointer instead of failing, so a missing
                 // group and a missing zone lead to the same message below.
                 auto* group = processor.instrument.groups[arguments[1].getIntValue()];
                 const auto zone = group != nullptr ? group->samplerSounds[arguments[2].getIntValue()] : nullptr;

                 if (zone == nullptr)
                 {
                     err << "vldev unroll: no zone " << arguments[2] << " in group " << arguments[1] << " of "
                         << preset->file.getFileName() << "\n";
                     return 1;
                 }

                 const auto streaming = arguments[4] == "streaming";
                 // The streaming route gets the sampler's own read buffer size, so its fills have
                 // the size that the processor is set to use.
                 const auto result = streaming
                                         ? VLDevZoneUnroll::streaming (*zone, (int) numFrames, processor.sampler.getReadBufferSize())
                                         : VLDevZoneUnroll::fromMemory (*zone, (int) numFrames);

                 if (result.error.isNotEmpty())
                 {
                     err << "vldev unroll: " << zone->getFileName() << ": " << result.error << "\n";
                     return 1;
                 }

                 const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[5]);

                 // The file takes the sample's own rate, because the frames were not resampled.
                 // The error string from opening the preset is used again here.
                 if (! VLDevSupport::writeStereoFloatWav (target, result.frames, zone->getWaveFile()->getSampleRate(), error))
                 {
                     err << "vldev unroll: " << error << "\n";
                     return 1;
                 }

                 // Read again just for the report: a looped zone shows its loop and crossfade, any
                 // other shows its end frame.
                 const auto settings = zone->getReadSettings();
                 out << "wrote " << numFrames << " frames of " << zone->getFileName() << " from frame " << settings.start;

                 if (settings.loopEnabled)
                     out << ", loop " << settings.loopStart << ".." << settings.loopEnd << " crossfade " << settings.loopCrossfade
                         << (settings.isEqualPower() ? " equal_power" : " linear");
                 else
                     out << ", end " << settings.end;

                 out << ", " << arguments[4];

                 // The fill count and the directly read frames are filled in by the streaming
                 // route, so they are printed for it alone. The preload was found ready there,
                 // which is why it can be used here without a null test.
                 if (streaming)
                     out << " (preload " << zone->getPreload()->getLengthInUse() << " frames, read buffers "
                         << processor.sampler.getReadBufferSize() << " frames, " << result.fills << " fills, "
                         << result.framesReadHere << " frames read directly)";

                 out << ", to " << target.getFullPathName() << "\n";
                 return 0;
             } };
}
