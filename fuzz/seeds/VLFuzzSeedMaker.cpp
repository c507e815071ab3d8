// Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) from the project's
// own fixtures and the writers its tests build files with, so the seeds are files the
// program reads today. Run by scripts/fuzz.sh --make-seeds; the corpus is committed.

#include "processor/state/VLHostStateBytes.h"

#include "support/VLExsFileWriter.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestAudioFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
// main() sets this from its second argument before the first seed is written; write() builds each
// seed's path from it.
juce::File outputFolder;
juce::File projectFolder;

// Puts a seed at <corpus folder>/<target>/<name>. A failed write is reported on stderr and the
// seeds after it are still tried. The name is only for people reading the corpus: a target gets
// the bytes alone and picks its own file name.
void write (const char* target, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = outputFolder.getChildFile (target).getChildFile (name);
    // The first seed of a target may find no folder yet. createDirectory() also makes missing
    // parents and succeeds if the folder is already there.
    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
}

void writeText (const char* target, const juce::String& name, const juce::String& text)
{
    // The byte count leaves out the terminating null, so the seed ends with the last character of
    // the text.
    write (target, name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// A file that does not exist gives an empty block.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Goes through a temporary file because writeAudioFile() writes to a file; the bytes are read back
// before it is deleted.
juce::MemoryBlock audioFileBytes (const vltest::AudioFileSpec& spec)
{
    const auto file = juce::File::createTempFile (".wav");
    vltest::writeAudioFile (file, spec);
    auto bytes = fileBytes (file);
    file.deleteFile();
    return bytes;
}

/** A WAV file with one more chunk after its others, the RIFF size mended. */
juce::MemoryBlock withChunk (juce::MemoryBlock wav, const char* id, const juce::String& text)
{
    // A chunk is a four-character id, a 32-bit little-endian length and the data. The id needs
    // four bytes, hence the trailing space in "clm ".
    juce::MemoryOutputStream chunk;
    chunk.write (id, 4);
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // RIFF chunks start at even offsets. The padding byte is not counted in the length: 37 bytes
    // of text store 37 but take up 38.
    if ((text.getNumBytesAsUTF8() & 1) != 0)
        chunk.writeByte (0);

    wav.append (chunk.getData(), chunk.getDataSize());
    // The RIFF size leaves out the "RIFF" id and the size field itself, 8 bytes together, and must
    // be taken after the append.
    const auto riffSize = (juce::uint32) wav.getSize() - 8;
    // Fetched after append(), which may move the block's memory.
    auto* bytes = static_cast<juce::uint8*> (wav.getData());
    // Bytes 4 to 7 hold the size, lowest byte first: a file of 1100 bytes stores 1092 (0x444) as
    // 44 04 00 00.
    for (int b = 0; b < 4; ++b)
        bytes[4 + b] = (juce::uint8) (riffSize >> (8 * b));

    return wav;
}

// Builds an archive with one small text entry per name; compression is the level given to the
// builder, 0 for stored up to 9 for the strongest deflate.
juce::MemoryBlock zipOf (const juce::StringArray& names, int compression)
{
    juce::ZipFile::Builder builder;
    juce::OwnedArray<juce::File> staged;

    for (const auto& name : names)
    {
        const auto file = juce::File::createTempFile (".txt");
        file.replaceWithText ("content of " + name);
        // The builder opens the file only in writeToStream(), so it has to stay on disk until
        // then. The third argument is the path stored in the archive, in place of the temporary
        // name.
        builder.addFile (file, compression, name);
        staged.add (new juce::File (file));
    }

    juce::MemoryOutputStream zip;
    builder.writeToStream (zip, nullptr);

    // The OwnedArray deletes only the File objects, not the files on disk, so those are removed
    // here, after the archive is written.
    for (auto* file : staged)
        file->deleteFile();

    return zip.getMemoryBlock();
}
} // namespace

// Returns 2 without writing anything unless exactly two folders are given.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <project folder> <corpus folder>\n", argv[0]);
        return 2;
    }

    // Both arguments should be absolute paths; juce::File asserts on relative ones in debug
    // builds.
    projectFolder = juce::File (juce::String::fromUTF8 (argv[1]));
    outputFolder = juce::File (juce::String::fromUTF8 (argv[2]));

    // Presets, user-interface descriptions and curve files.
    const auto fixtures = projectFolder.getChildFile ("tests/fixtures");
    write ("preset_xml", "gallery.vlpreset", fileBytes (fixtures.getChildFile ("gallery/Gallery.vlpreset")));
    write ("preset_xml", "settings-demo.vlpreset", fileBytes (fixtures.getChildFile ("settings-demo/settings-demo.vlpreset")));
    writeText ("preset_xml", "curves.vlmpecurvesettings",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MPECurveSettings timbreSensitivity=\"10\" pressureSensitivity=\"-5\""
               " timbreMin=\"0\" timbreMax=\"1\" pressureMin=\"0.1\" pressureMax=\"0.9\"/>\n");
    // Each part puts markup characters where a parser must not take them for markup: a > inside a
    // comment, tags inside CDATA, and entities in an attribute that decodes to "a&b A".
    writeText ("preset_xml", "dtd-comment-cdata.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE Vellichordium><Vellichordium><!-- a > b --><ui><label text=\"a&amp;b &#x41;\"/>"
               "<![CDATA[<not markup>]]></ui></Vellichordium>");

    // Effect chains.
    writeText ("effect_chain", "gain-delay.xml",
               "<effects><effect type=\"gain\" gain=\"0.5\"/><effect type=\"delay\" delayTime=\"13\"/><!-- x --></effects>");
    // Five effects stay under the limit in VLFuzzEffectChain, which drops an input with more than
    // eight before it builds a chain.
    writeText ("effect_chain", "filters.xml",
               "<effects><effect type=\"filter\" filterType=\"lowpass\" frequency=\"800\" q=\"0.7\"/>"
               "<effect type=\"chorus\" rate=\"0.3\" depth=\"0.2\"/><effect type=\"reverb\" roomSize=\"0.6\"/>"
               "<effect type=\"bitcrusher\" bitDepth=\"6\"/><effect type=\"phaser\"/></effects>");
    // Here the root is itself the effect, which the target checks for before it looks at the
    // children.
    writeText ("effect_chain", "one.xml", "<effect type=\"waveshaper\" drive=\"3\"/>");

    // Host state: the bytes JUCE's copyXmlToBinary writes.
    {
        juce::MemoryBlock state;
        juce::XmlElement preset ("Vellichordium");
        preset.setAttribute ("_presetName", "Piano");
        // The parent element owns the children it creates, so nothing needs deleting here.
        preset.createNewChildElement ("groups")->createNewChildElement ("group");
        // Writes a magic number and a length ahead of the XML text, so plain XML would not do as a
        // seed for this target.
        juce::AudioProcessor::copyXmlToBinary (preset, state);
        write ("host_state", "preset.state", state);
    }

    // SFZ.
    writeText ("sfz", "groups.sfz",
               "// a comment\n#define $KEY 60\n<control> default_path=samples/\n<global> volume=-3\n<group> lokey=0 hikey=127 ampeg_release=0.4\n"
               "<region> sample=C3.wav key=$KEY loop_mode=loop_continuous loop_start=10 loop_end=900\n"
               "<region> sample=D3 with space.wav lokey=61 hikey=72 pitch_keycenter=62 lovel=1 hivel=100\n/* block */\n"
               "<master> tune=10\n<group> seq_length=2 seq_position=1\n<region> sample=E3.wav\n");
    writeText ("sfz", "include.sfz", "#include \"groups.sfz\"\n<region> sample=x.wav\n");

    // EXS, both byte orders.
    write ("exs", "big-endian.exs", vltest::makeSmallExsInstrument (true));
    write ("exs", "little-endian.exs", vltest::makeSmallExsInstrument (false));

    // Scala.
    writeText ("scala_scale", "ji-12.scl", "! ji-12.scl\n5-limit just intonation\n 12\n!\n"
                                           " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n");
    // The count, 5, must match the pitch lines below it. A pitch with a decimal point is in cents,
    // so 1200.0 is the octave that ji-12.scl writes as 2/1.
    writeText ("scala_scale", "cents.scl", "pentatonic in cents\n5\n200.0\n400.0\n700.0\n900.0\n1200.0\n");
    // Twelve entries, matching the size on the first line, repeat from middle note 60; x leaves a
    // key unmapped. Note 61 has no pitch, note 62 is degree 2, and the reference note 69, nine
    // keys up, lands on the mapped degree 9.
    writeText ("scala_mapping", "white-keys.kbm", "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");
    // A map size of 0 means a linear mapping, so no entries follow the header.
    writeText ("scala_mapping", "linear.kbm", "! linear\n0\n0\n127\n60\n69\n432.0\n0\n");

    // Wavetables and snapshots.
    const auto table = audioFileBytes ({ SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 256 });
    // The 64 after <!> is the frame size, so the 256 samples make four frames.
    write ("wavetable", "clm-64.wav", withChunk (table, "clm ", "<!>64 00000000 wavetable (fuzz seed)"));
    // withChunk() worked on its own copy, so this table still has no "clm " chunk.
    write ("wavetable", "plain.wav", table);
    {
        vltest::SnapshotFileContents contents;
        // With two channels the target's loop over the channels runs more than once.
        contents.channelCount = 2;
        contents.loopEnd = 3;
        write ("snapshot", "two-channels.hsshot", vltest::makeSnapshotFileBytes (contents));
    }

    // Sample files with loops in their metadata.
    write ("audio_chunks", "smpl-loop.wav", audioFileBytes ({ SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 64, 8, 40 }));
    // Mono, float and at another rate, with the loop members left at their defaults.
    write ("audio_chunks", "float.wav", audioFileBytes ({ SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 32 }));
    {
        vltest::AiffSpec aiff;
        aiff.frames = 64;
        // Pairs of marker id and frame position, both positions inside the 64 frames.
        aiff.markers = { { 1, 8 }, { 2, 40 } };
        aiff.writeInstrument = true;
        // The loop names its markers by id, not by position: 1 and 2 give a loop from frame 8 to
        // frame 40.
        aiff.loopStartId = 1;
        aiff.loopEndId = 2;
        write ("audio_chunks", "markers.aiff", vltest::makeAiff (aiff));
    }

    // Library archives, stored (names and sizes in reach of mutations) and deflated.
    const juce::StringArray names { "Lib/Lib.vlpreset", "Lib/Samples/C3.wav", "Lib/VLLibraryInfo.xml" };
    // Three short entries stay far below the target's limits of 100 entries and 1 << 20 bytes.
    write ("archive_entries", "stored.zip", zipOf (names, 0));
    write ("archive_entries", "deflated.zip", zipOf (names, 9));

    // Settings files and library info files.
    writeText ("settings_file", "Vellichordium.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"maxVoices\" val=\"100\"/>\n"
               "  <VALUE name=\"sampleLibraryDirectory\" val=\"/home/u/Sample Libraries\"/>\n"
               "  <VALUE name=\"recentFile00Url\" val=\"file:///home/u/a.vlpreset\"/>\n</PROPERTIES>\n");
    writeText ("library_info", "VLLibraryInfo.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VellichordiumLibraryInfo name=\"Quillmere\" productId=\"12\""
               " version=\"1.2.0\" coverArt=\"Images/cover.png\"/>\n");
    return 0;
}
