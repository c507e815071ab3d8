// Importing a Standard MIDI File of 50 000 notes as a note sequence: reading the file,
// pairing its notes and building the sequence through an undo manager, as the sequence
// manager does, into a sequences node nobody listens to; each iteration also frees what
// it built.

#include "foundation/ids/VLIds.h"
#include "ui/browser/sequences/VLMidiSequenceImport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numNotes = 50000;

/** Sixteenths at 480 ticks per quarter over four octaves; written once per process. */
juce::File longMidiFile()
{
    static const juce::File file = []
    {
        const auto written = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("midi-import-bench/long.mid");
        written.getParentDirectory().createDirectory();

        juce::MidiMessageSequence track;

        for (int i = 0; i < numNotes; ++i)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 48, (juce::uint8) 100), i * 120.0);
            track.addEvent (juce::MidiMessage::noteOff (1, 36 + i % 48), i * 120.0 + 60.0);
        }

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);

        written.deleteFile();
        juce::FileOutputStream out (written);
        midi.writeTo (out);
        return written;
    }();

    return file;
}
} // namespace

static void BM_MidiSequenceImportFiftyThousandNotes (benchmark::State& state)
{
    const auto file = longMidiFile();

    for (auto _ : state)
    {
        juce::ValueTree sequences (VLIds::noteSequences);
        juce::UndoManager undoManager;

        if (const auto refusal = VLMidiSequenceImport::importFile (file, 4, sequences, &undoManager); refusal.isNotEmpty())
        {
            state.SkipWithError (refusal.toRawUTF8());
            break;
        }

        benchmark::DoNotOptimize (sequences.getChild (0).getNumChildren());
    }
}

BENCHMARK (BM_MidiSequenceImportFiftyThousandNotes)->Unit (benchmark::kMillisecond);
