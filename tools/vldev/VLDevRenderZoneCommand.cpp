/*
 * Plays one zone of a preset through a real wave player, without an audio device, and writes the
 * result to a WAV file. After the argument checks it opens the preset, waits for the samples and
 * puts the zone and the sampler into memory or streaming mode before the player is created.
 * ZoneRenderer then pulls fixed-size blocks from the player and adds them to one long stereo
 * buffer. The note is released once the held time has passed, and rendering continues until the
 * player lets go of it or the tail limit is reached.
 */
#include "VLDevCommand.h"
#include "VLDevSupport.h"
#include "VLDevPreset.h"

#include "engine/voices/VLGroup.h"
#include "engine/samples/VLSampleLoader.h"
#include "signal/modulation/VLTempoManager.h"
#include "engine/players/VLWavePlayer.h"
#include "processor/instrument/VLInstrument.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr const char* usage = "usage: vldev render-zone <preset.vlpreset> <group-index> <zone-index> <note> <velocity> <seconds> "
                              "<memory|streaming> <out.wav> [<sample-rate>]\n";
// Used for the player's settings, the renderer's scratch buffers and the loop step, so renderBlock
// must not be asked for more samples than this.
constexpr int blockSize = 512;
constexpr int streamReadBufferSize = 16384;
// Limits the rendering of a release that does not end by itself.
constexpr double longestTailSeconds = 30.0;

/** Renders the player one block at a time, summing every destination its routes
    reach into one stereo pair. Streamed blocks wait for the background fills, so
    the file comes out the same on every run. */
class ZoneRenderer
{
public:
    explicit ZoneRenderer (VLWavePlayer& playerToRender) : player (playerToRender)
    {
        // One stereo pair for the main output and one for each auxiliary output, laid side by side
        // as channels.
        output.setSize (2 * (VLAudioProcessor::numAuxOutputs + 1), blockSize);

        for (size_t i = 0; i < buses.size(); ++i)
        {
            buses[i].setSize (2, blockSize);
            pointers[i] = &buses[i];
        }
    }

    void renderBlock (juce::AudioBuffer<float>& destination, int start, int length)
    {
        // Waits in 1 ms sleeps, at most 5000 of them, so a stalled fill delays a block by seconds
        // but cannot hang the tool. After that the block is rendered with whatever has arrived.
        for (int i = 0; i < 5000 && player.getLoader().isFillPending(); ++i)
            juce::Thread::sleep (1);

        // The scratch buffers are reused, so a route that is not written in this block would
        // otherwise repeat its previous audio.
        output.clear();

        for (auto& bus : buses)
            bus.clear();

        player.render (output, { pointers.data(), pointers.size() }, 0, length, nullptr);

        for (int channel = 0; channel < 2; ++channel)
        {
            // Even channels are left and odd ones right: for channel 1, pair 2 is read from output
            // channel 5. The sum is added to the destination, which therefore has to start out
            // cleared.
            for (int pair = 0; pair < output.getNumChannels() / 2; ++pair)
                destination.addFrom (channel, start, output, 2 * pair + channel, 0, length);

            for (const auto& bus : buses)
                destination.addFrom (channel, start, bus, channel, 0, length);
        }
    }

private:
    VLWavePlayer& player;
    juce::AudioBuffer<float> output;
    std::array<juce::AudioBuffer<float>, VLAudioProcessor::numAuxOutputs + 1> buses;
    // Holds addresses of the buses in this same object, so a renderer has to be used where it was
    // constructed and not copied.
    std::array<juce::AudioBuffer<float>*, VLAudioProcessor::numAuxOutputs + 1> pointers {};
};
} // namespace

VLDevCommand makeRenderZoneCommand()
{
    return { "render-zone",
             "<preset.vlpreset> <group-index> <zone-index> <note> <velocity> <seconds> <memory|streaming> <out.wav> [<sample-rate>]",
             "Plays one zone of a preset on a wave player: the note is held for the given seconds at a MIDI velocity "
             "(0..127), read from memory or streamed from disk, then released; the note and its release tail go to a "
             "32-bit float stereo WAV file (48000 Hz unless given) with every output route mixed in. "
             "Indices count from 0 among \"group\" and \"sample\" nodes.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if ((arguments.size() != 8 && arguments.size() != 9) || ! VLDevSupport::isWholeNumber (arguments[1])
                     || ! VLDevSupport::isWholeNumber (arguments[2]) || ! VLDevSupport::isWholeNumber (arguments[3]) || ! VLDevSupport::isWholeNumber (arguments[4])
                     || (arguments[6] != "memory" && arguments[6] != "streaming"))
                 {
                     err << usage;
                     return 2;
                 }

                 const int groupIndex = arguments[1].getIntValue();
                 const int zoneIndex = arguments[2].getIntValue();
                 const int note = arguments[3].getIntValue();
                 const int velocity = arguments[4].getIntValue();
                 const double seconds = arguments[5].getDoubleValue();
                 const bool fromMemory = arguments[6] == "memory";
                 const double sampleRate = arguments.size() == 9 ? arguments[8].getDoubleValue() : 48000.0;

                 if (note > 127 || velocity > 127 || ! (seconds > 0.0 && seconds <= 600.0)
                     || ! (sampleRate >= 8000.0 && sampleRate <= 384000.0))
                 {
                     err << "vldev render-zone: the note and velocity must be 0..127, the length 0..600 s and the rate 8000..384000 Hz\n";
                     return 2;
                 }

                 juce::String error;
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev render-zone: " << error << "\n";
                     return 1;
                 }

                 auto& processor = preset->processor;

                 // The zone's file is examined below, so loading has to be finished first.
                 if (! VLDevSupport::loadSamples (processor))
                 {
                     err << "vldev render-zone: the samples did not finish loading within " << VLDevSupport::loadingTimeoutMs / 1000 << " s\n";
                     return 1;
                 }

                 const auto& groups = processor.instrument.groups;

                 // The group index is tested first, so the group is only accessed when it exists.
                 if (groupIndex >= groups.size() || zoneIndex >= groups[groupIndex]->samplerSounds.size())
                 {
                     err << "vldev render-zone: the preset has no zone " << zoneIndex << " in group " << groupIndex << "\n";
                     return 1;
                 }

                 // The counted reference keeps the zone alive while the player uses it.
                 VLSamplerSound::Ptr zone (groups[groupIndex]->samplerSounds[zoneIndex]);
                 const auto file = zone->getWaveFile();

                 if (file == nullptr || ! file->isOpen)
                 {
                     err << "vldev render-zone: the zone's sample \"" << zone->getFileName() << "\" did not open\n";
                     return 1;
                 }

                 zone->setPlaybackMode (fromMemory ? VLWavePlayer::memoryMode : 0);
                 processor.sampler.setEngineMode (fromMemory ? VLWavePlayer::memoryMode : VLWavePlayer::streamingMode);

                 // Memory playback reads from this buffer, so it is filled before the note starts,
                 // unless it is already loaded.
                 if (fromMemory && ! file->preloadLoaded)
                     file->loadPreloadBuffer();

                 // Declared before the player, which receives its address, so that it is destroyed
                 // after the player.
                 VLTempoManager tempo;
                 tempo.setSampleRate (sampleRate);
                 VLWavePlayer::Ptr player (new VLWavePlayer (&processor.sampler, nullptr, &tempo, VLSampleLoader::createWavePlayerPool(), 1));
                 player->setPlaybackSettings (sampleRate, blockSize);
                 player->getLoader().setReadBufferSize (fromMemory ? 0 : streamReadBufferSize);

                 for (auto* group : groups)
                     player->updateGroupEffects (*group);

                 const auto heldSamples = (int) std::ceil (seconds * sampleRate);
                 // Two seconds at 48000 Hz gives 96000 held samples plus 1440000 for the tail,
                 // 1536000 in all. The largest accepted input gives 241920000, which still fits an
                 // int.
                 const auto longest = heldSamples + (int) std::ceil (longestTailSeconds * sampleRate);
                 juce::AudioBuffer<float> rendered (2, longest);
                 rendered.clear();
                 ZoneRenderer renderer (*player);

                 player->startNote (note, (float) velocity / 127.0f, zone.get(), 0.0f, 1, 0.0f);

                 int done = 0;

                 // A zone that runs out before the held time ends the loop early.
                 for (; done < longest && player->isBoundToNote(); done += blockSize)
                 {
                     // The release falls on the first block that starts at or after the held
                     // length, and the second test makes it happen once. One second at 48000 Hz is
                     // 93.75 blocks, so the note stops at sample 48128, 128 samples late.
                     if (done >= heldSamples && done - blockSize < heldSamples)
                         player->stopNote (true, 0.0f);

                     renderer.renderBlock (rendered, done, juce::jmin (blockSize, longest - done));
                 }

                 player->reset();
                 // done moves in whole blocks and can pass the end of the buffer, hence the
                 // minimum. The last argument keeps the audio while the buffer is shortened.
                 rendered.setSize (2, juce::jmin (done, longest), true);

                 if (! VLDevSupport::writeStereoFloatWav (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[7]), rendered, sampleRate, error))
                 {
                     err << "vldev render-zone: " << error << "\n";
                     return 1;
                 }

                 out << "rendered " << rendered.getNumSamples() << " frames (" << rendered.getNumSamples() / sampleRate
                     << " s) of " << zone->getFileName() << " at note " << note << ", velocity " << velocity << ", "
                     << (fromMemory ? "from memory" : "streamed") << ", peak " << rendered.getMagnitude (0, rendered.getNumSamples())
                     << "\n";
                 return 0;
             } };
}
