/*
 * Renders one oscillator of a preset to a WAV file. The arguments are checked before the preset is
 * opened, since opening builds a whole processor. The group and oscillator are then looked up by
 * index, and the sound goes through VLDevOscillatorRender::render into a buffer that is written
 * out at the same sample rate. Wrong usage or an out-of-range value returns 2, while a preset,
 * lookup or write failure returns 1.
 */
#include "VLDevCommand.h"
#include "VLDevSupport.h"
#include "VLDevOscillatorRender.h"
#include "VLDevPreset.h"

#include "engine/voices/VLGroup.h"
#include "processor/instrument/VLInstrument.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr const char* usage = "usage: vldev render-oscillator <preset.vlpreset> <group-index> <oscillator-index> <note> <seconds> "
                              "<out.wav> [<sample-rate>]\n";

} // namespace

VLDevCommand makeRenderOscillatorCommand()
{
    return { "render-oscillator",
             "<preset.vlpreset> <group-index> <oscillator-index> <note> <seconds> <out.wav> [<sample-rate>]",
             "Renders one oscillator of a preset, held at a MIDI note, to a 32-bit float stereo WAV file "
             "(48000 Hz unless given). Indices count from 0 among \"group\" and \"oscillator\" nodes.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if ((arguments.size() != 6 && arguments.size() != 7) || ! VLDevSupport::isWholeNumber (arguments[1])
                     || ! VLDevSupport::isWholeNumber (arguments[2]) || ! VLDevSupport::isWholeNumber (arguments[3]))
                 {
                     err << usage;
                     return 2;
                 }

                 const int groupIndex = arguments[1].getIntValue();
                 const int oscillatorIndex = arguments[2].getIntValue();
                 const int note = arguments[3].getIntValue();
                 const double seconds = arguments[4].getDoubleValue();
                 const double sampleRate = arguments.size() == 7 ? arguments[6].getDoubleValue() : 48000.0;

                 // Text that is not a number reads as 0 and so fails the length or rate test. The
                 // negated form also rejects NaN, for which both comparisons are false.
                 if (note > 127 || ! (seconds > 0.0 && seconds <= 600.0) || ! (sampleRate >= 8000.0 && sampleRate <= 384000.0))
                 {
                     err << "vldev render-oscillator: the note must be 0..127, the length 0..600 s and the rate 8000..384000 Hz\n";
                     return 2;
                 }

                 juce::String error;
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev render-oscillator: " << error << "\n";
                     return 1;
                 }

                 auto* group = preset->processor.instrument.groups[groupIndex];

                 if (group == nullptr)
                 {
                     err << "vldev render-oscillator: no group " << groupIndex << " in " << preset->file.getFileName() << "\n";
                     return 1;
                 }

                 const auto sound = group->oscillatorSounds[oscillatorIndex];

                 if (sound == nullptr)
                 {
                     // The count in the message tells the user the valid range: with 3
                     // oscillators, indices 0 to 2 exist.
                     err << "vldev render-oscillator: group " << groupIndex << " has " << group->oscillatorSounds.size()
                         << " oscillators\n";
                     return 1;
                 }

                 // Rounding up gives even the shortest accepted length one sample. The longest,
                 // 600 s at 384000 Hz, is 230400000 samples and fits an int.
                 const auto numSamples = (int) std::ceil (seconds * sampleRate);
                 // File problems are only warnings, and rendering goes on. A wavetable sound whose
                 // table is not loaded, for example, comes out as a sine.
                 for (const auto& problem : sound->getFileProblems())
                     err << "vldev render-oscillator: warning: " << problem << "\n";

                 // There is no wait for the preset's background sample loading here, because the
                 // render works from the oscillator sound and not from sampler zones.
                 const auto buffer = VLDevOscillatorRender::render (*sound, note, numSamples, sampleRate);
                 const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[5]);

                 if (! VLDevSupport::writeStereoFloatWav (target, buffer, sampleRate, error))
                 {
                     err << "vldev render-oscillator: " << error << "\n";
                     return 1;
                 }

                 // The printed pitch comes from the same function that render uses, so it is the
                 // frequency the oscillator was set to.
                 out << "rendered " << numSamples << " samples at " << VLDevOscillatorRender::getNoteFrequency (*sound, note)
                     << " Hz to " << target.getFullPathName() << "\n";
                 return 0;
             } };
}
