/*
 * Writes two playable fixtures, each a folder of generated samples with a preset that maps them to
 * keys and velocities; the demo also gets a MIDI file. Samples are written first and the preset
 * after them, and the first failure stops the work with a message in error, leaving files already
 * written in place. The key and velocity ranges in the demo preset and the notes in writeDemoMidi
 * depend on each other, so a change to one needs a look at the other.
 */
#include "VLFixturePresets.h"
#include "VLFixtureAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace VLFixturePresets
{
namespace
{
using VLFixtureAudio::Waveform;

// Equal temperament from A4: note 69 gives 440 Hz, 57 gives 220 and 81 gives 880.
double frequencyOfNote (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** Writes a looped tone rooted at the note; a two-second loop lets every A land on a whole number of cycles. */
bool writeLoopedNote (const juce::File& file, Waveform waveform, int note, float amplitude, double seconds, juce::String& error)
{
    // The tone has to be longer than the two-second loop, or no loop is written. A three-second
    // tone plays its first second once and then loops. Note 21 at 27.5 Hz makes 55 whole cycles in
    // the loop, so its pitch needs no nudge.
    auto spec = VLFixtureAudio::loopedTone (waveform, frequencyOfNote (note), seconds, 2.0, amplitude);
    spec.midiUnityNote = note;

    if (VLFixtureAudio::writeTone (file, spec))
        return true;

    error = "cannot write " + file.getFullPathName();
    return false;
}

bool writeText (const juce::File& file, const juce::String& text, juce::String& error)
{
    file.getParentDirectory().createDirectory();

    if (file.replaceWithText (text))
        return true;

    error = "cannot write " + file.getFullPathName();
    return false;
}

// Path and extra go into the XML unchanged, so they must already be valid there; extra holds
// complete attributes, such as a velocity range. The key range is inclusive at both ends.
juce::String sampleElement (const juce::String& path, int root, int low, int high, const juce::String& extra = {})
{
    return "      <sample path=\"" + path + "\" rootNote=\"" + juce::String (root) + "\" loNote=\"" + juce::String (low)
         + "\" hiNote=\"" + juce::String (high) + "\"" + (extra.isEmpty() ? juce::String() : " " + extra) + "/>\n";
}
} // namespace

// Builds a single track holding both parts and writes it over any old file. It does not create the
// parent folder, so that must exist already; in writeDemo the earlier steps have made it.
bool writeDemoMidi (const juce::File& file)
{
    constexpr int ticksPerBeat = 480;
    juce::MidiMessageSequence track;
    // 500000 microseconds per quarter note is 120 beats per minute.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);

    const auto addNote = [&] (int note, double startBeat, double beats, int velocity)
    {
        // Beats become ticks here. The second chord starts at beat 4, tick 1920, and its 3.9 beats
        // end at tick 3792, just before the third chord at 3840.
        const auto start = startBeat * ticksPerBeat;
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), start);
        track.addEvent (juce::MidiMessage::noteOff (1, note), start + beats * ticksPerBeat);
    };

    // Pad chords, two bars each.
    const int chords[][3] = { { 45, 52, 57 }, { 41, 48, 57 }, { 43, 50, 55 }, { 40, 47, 56 } };

    // The chord notes all lie at or below 57, inside the pad's key range of 0 to 62, so they never
    // reach the lead or the release answer.
    for (int c = 0; c < 4; ++c)
        for (int note : chords[c])
            addNote (note, c * 4.0, 3.9, 70);

    // A melody whose notes overlap, so the lead glides; alternating soft and hard notes.
    const int melody[] = { 69, 72, 76, 74, 72, 71, 72, 69, 67, 69, 71, 72, 76, 74, 71, 68 };

    // Notes start one beat apart and last 1.1 beats, so each overlaps the next by 48 ticks, which
    // the legato glide relies on. Velocities 100 and 60 fall on either side of the lead's split
    // between 79 and 80.
    for (int i = 0; i < 16; ++i)
        addNote (melody[i], i * 1.0, 1.1, i % 2 == 0 ? 100 : 60);

    track.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerBeat);
    midiFile.addTrack (track);

    // Without this an existing file would be continued instead of replaced.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midiFile.writeTo (out, 1);
}

bool writeDemo (const juce::File& folder, juce::String& error)
{
    const auto samples = folder.getChildFile ("samples");

    for (int note : { 45, 57, 69 })
        if (! writeLoopedNote (samples.getChildFile ("pad-" + juce::String (note) + ".wav"), Waveform::sine, note, 0.5f, 3.0, error))
            return false;

    for (int note : { 69, 81 })
    {
        if (! writeLoopedNote (samples.getChildFile ("lead-soft-" + juce::String (note) + ".wav"), Waveform::saw, note, 0.25f, 3.0, error)
            || ! writeLoopedNote (samples.getChildFile ("lead-hard-" + juce::String (note) + ".wav"), Waveform::saw, note, 0.5f, 3.0, error))
            return false;
    }

    // The release answer: one second of a sine, no loop, that fades with its envelope.
    VLFixtureAudio::ToneSpec answer;
    // The other fields keep their defaults: 44100 frames at 44100 Hz make the one second, and the
    // unset loop points leave the tone unlooped.
    answer.frequency = 880.0;
    answer.amplitude = 0.2f;
    answer.midiUnityNote = 81;

    if (! VLFixtureAudio::writeTone (samples.getChildFile ("answer-81.wav"), answer))
    {
        error = "cannot write the release sample";
        return false;
    }

    juce::String preset;
    // The pad zones meet without gaps at 50/51 and 56/57 and stop at 62, one key below the lead,
    // so no key sounds both. The pad group goes to BUS_1, the bus with the lowpass defined at the
    // end of the preset.
    preset << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<!-- Written by vlfixtures: the samples beside it are generated, not recorded. -->\n"
           << "<Vellichordium>\n"
           << "  <groups volume=\"0.8\">\n"
           << "    <group attack=\"0.4\" release=\"1.2\" output1Target=\"BUS_1\" volume=\"0.6\">\n"
           << sampleElement ("samples/pad-45.wav", 45, 0, 50)
           << sampleElement ("samples/pad-57.wav", 57, 51, 56)
           << sampleElement ("samples/pad-69.wav", 69, 57, 62)
           << "    </group>\n"
           << "    <group attack=\"0.01\" release=\"0.3\" glideMode=\"legato\" glideTime=\"0.08\" pan=\"-20\">\n";

    // The three arrays are read by the same index: root 69 covers keys 63 to 75 and root 81 covers
    // 76 to 127.
    const int leadRoots[] = { 69, 81 };
    const int leadLows[] = { 63, 76 };
    const int leadHighs[] = { 75, 127 };

    for (int i = 0; i < 2; ++i)
    {
        const auto root = juce::String (leadRoots[i]);
        preset << sampleElement ("samples/lead-soft-" + root + ".wav", leadRoots[i], leadLows[i], leadHighs[i], "loVel=\"0\" hiVel=\"79\"")
               << sampleElement ("samples/lead-hard-" + root + ".wav", leadRoots[i], leadLows[i], leadHighs[i], "loVel=\"80\" hiVel=\"127\"");
    }

    // The answer zone covers the same keys as the lead, 63 to 127, so releasing a pad key does not
    // trigger it. With a sustain of 0 it dies away over its decay.
    preset << "    </group>\n"
           << "    <group trigger=\"release\" attack=\"0.005\" decay=\"0.3\" sustain=\"0\" release=\"0.1\" pan=\"30\">\n"
           << sampleElement ("samples/answer-81.wav", 81, 63, 127)
           << "    </group>\n"
           << "  </groups>\n"
           << "  <buses>\n"
           << "    <bus busVolume=\"1\" output1Target=\"MAIN_OUTPUT\">\n"
           << "      <effects>\n"
           << "        <effect type=\"lowpass\" frequency=\"1800\" resonance=\"0.7\"/>\n"
           << "      </effects>\n"
           << "    </bus>\n"
           << "  </buses>\n"
           << "</Vellichordium>\n";

    if (! writeText (folder.getChildFile ("demo.vlpreset"), preset, error))
        return false;

    if (! writeDemoMidi (folder.getChildFile ("demo.mid")))
    {
        error = "cannot write " + folder.getChildFile ("demo.mid").getFullPathName();
        return false;
    }

    return true;
}

// Writes a soft and a hard sample for each of eight octaves, collecting the zone elements on the
// way, and writes the preset only once every sample is on disk.
bool writeMultiSample (const juce::File& folder, juce::String& error)
{
    const auto samples = folder.getChildFile ("samples");
    juce::String zones;

    for (int octave = 0; octave < 8; ++octave)
    {
        const auto root = 21 + 12 * octave;
        // Each zone runs from six keys below its root to five above, so neighbours meet without
        // overlap: root 33 covers 27 to 38 and root 45 starts at 39. The outermost zones stretch
        // to 0 and 127 so that all keys sound.
        const auto low = octave == 0 ? 0 : root - 6;
        const auto high = octave == 7 ? 127 : root + 5;
        // The relative path serves twice, to place the file under the folder and as the path in
        // the preset, which keeps the two in step.
        const auto soft = "samples/soft-" + juce::String (root) + ".wav";
        const auto hard = "samples/hard-" + juce::String (root) + ".wav";

        // Short files keep the fixture small; the loop sustains every note.
        if (! writeLoopedNote (folder.getChildFile (soft), Waveform::sine, root, 0.3f, 2.5, error)
            || ! writeLoopedNote (folder.getChildFile (hard), Waveform::saw, root, 0.3f, 2.5, error))
            return false;

        zones << sampleElement (soft, root, low, high, "loVel=\"0\" hiVel=\"89\"")
              << sampleElement (hard, root, low, high, "loVel=\"90\" hiVel=\"127\"");
    }

    juce::String preset;
    preset << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<!-- Written by vlfixtures: one looped zone per A and velocity layer. -->\n"
           << "<Vellichordium>\n"
           << "  <groups volume=\"0.5\">\n"
           << "    <group attack=\"0.005\" release=\"0.25\">\n"
           << zones
           << "    </group>\n"
           << "  </groups>\n"
           << "</Vellichordium>\n";

    return writeText (folder.getChildFile ("multi.vlpreset"), preset, error);
}
} // namespace VLFixturePresets
