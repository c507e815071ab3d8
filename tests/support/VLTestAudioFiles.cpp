/*
 * Produces audio fixtures in two ways and reads them back through libsndfile. The sndfile-based
 * functions open a handle, move interleaved floats through it in one call and close it, converting
 * to or from JUCE's one-row-per-channel buffers where needed. The AIFF builder avoids libsndfile
 * and assembles big-endian chunks in memory from a fixed integer pattern, which aiffFrameValue()
 * also uses, so a test can predict each decoded sample. Header patching works on the raw bytes of
 * an existing file.
 */
#include "support/VLTestAudioFiles.h"

#include <cmath>
#include <vector>

namespace vltest
{
bool writeAudioFile (const juce::File& file, const AudioFileSpec& spec)
{
    SF_INFO info {};
    info.samplerate = spec.sampleRate;
    info.channels = spec.channels;
    info.format = spec.format;

    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (handle == nullptr)
        return false;

    // The loop has to be set before the first samples are written, because libsndfile puts it in
    // the header. A negative start leaves the file without instrument data.
    if (spec.loopStart >= 0)
    {
        SF_INSTRUMENT instrument {};
        instrument.basenote = 60;
        instrument.key_hi = 127;
        instrument.velocity_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = (unsigned int) spec.loopStart;
        instrument.loops[0].end = (unsigned int) spec.loopEnd;
        sf_command (handle, SFC_SET_INSTRUMENT, &instrument, sizeof (instrument));
    }

    std::vector<float> interleaved ((size_t) spec.frames * (size_t) spec.channels);

    // Channel 0 is a sine peaking at 0.8; channel 1 runs at twice its frequency, inverted and at
    // half the level, so swapped or merged channels show up.
    for (int frame = 0; frame < spec.frames; ++frame)
        for (int channel = 0; channel < spec.channels; ++channel)
            interleaved[(size_t) (frame * spec.channels + channel)]
                = 0.8f * std::sin ((float) frame * 0.01f * (float) (channel + 1)) * (channel % 2 == 0 ? 1.0f : -0.5f);

    // The count is in frames, not single samples, so it compares directly with spec.frames.
    // Closing completes the header, which must happen before a caller reads the file.
    const auto written = sf_writef_float (handle, interleaved.data(), spec.frames);
    sf_close (handle);
    return written == spec.frames;
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, int sampleRate)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = samples.getNumChannels();
    // Float samples keep their exact values, including those beyond -1..1, which an integer format
    // could not hold.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (handle == nullptr)
        return false;

    std::vector<float> interleaved ((size_t) samples.getNumSamples() * (size_t) info.channels);

    // Interleaves the rows: in stereo, frame 2 of channel 1 lands at index 2 * 2 + 1 = 5.
    for (int frame = 0; frame < samples.getNumSamples(); ++frame)
        for (int channel = 0; channel < info.channels; ++channel)
            interleaved[(size_t) (frame * info.channels + channel)] = samples.getSample (channel, frame);

    const auto written = sf_writef_float (handle, interleaved.data(), samples.getNumSamples());
    sf_close (handle);
    return written == samples.getNumSamples();
}

DecodedAudio decodeAudioFile (const juce::File& file)
{
    DecodedAudio decoded;
    SF_INFO info {};
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

    // A file that cannot be opened gives the default result, with zero channels and zero frames,
    // which callers can test for.
    if (handle == nullptr)
        return decoded;

    decoded.sampleRate = info.samplerate;
    decoded.channels = info.channels;
    decoded.frames = info.frames;

    SF_INSTRUMENT instrument {};

    // Only the first loop is reported. Without instrument data or loops, hasLoop stays false and
    // both loop positions stay 0.
    if (sf_command (handle, SFC_GET_INSTRUMENT, &instrument, sizeof (instrument)) == SF_TRUE
        && instrument.loop_count > 0)
    {
        decoded.hasLoop = true;
        decoded.loopStart = instrument.loops[0].start;
        decoded.loopEnd = instrument.loops[0].end;
    }

    std::vector<float> interleaved ((size_t) info.frames * (size_t) info.channels);
    sf_readf_float (handle, interleaved.data(), info.frames);
    sf_close (handle);

    decoded.samples.setSize (info.channels, (int) info.frames);

    for (int frame = 0; frame < (int) info.frames; ++frame)
        for (int channel = 0; channel < info.channels; ++channel)
            decoded.samples.setSample (channel, frame, interleaved[(size_t) (frame * info.channels + channel)]);

    return decoded;
}

// Overwrites the file in place. Only the channel count and sample rate change; the byte rate,
// block size and sample data keep their old values, so the header may contradict them.
void patchWavHeader (const juce::File& file, int channels, int sampleRate)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    // A RIFF header of 12 bytes, then "fmt " with its size: format, channels, rate.
    jassert (juce::String::fromUTF8 ((const char*) bytes + 12, 4) == "fmt ");
    // With "fmt " at byte 12, its fields start at 20, putting the channels at 22 and the rate at
    // 24. WAV is little-endian: 44100 is stored as 44 AC 00 00.
    bytes[22] = (juce::uint8) (channels & 0xff);
    bytes[23] = (juce::uint8) ((channels >> 8) & 0xff);

    for (int i = 0; i < 4; ++i)
        bytes[24 + i] = (juce::uint8) ((sampleRate >> (8 * i)) & 0xff);

    file.replaceWithData (data.getData(), data.getSize());
}

namespace
{
// Stays within -10000..9999 for non-negative arguments, which fits 16 bits, and 24 bits after
// scaling by 256. Channel 1, frame 10 gives 1370 - 10000 = -8630.
int aiffIntegerValue (int channel, int frame)
{
    return (frame * 37 + channel * 1000) % 20000 - 10000;
}

// Fields up to eight bytes wide (the sound chunk's offset and block size are written as one).
void appendBigEndian (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void appendChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    out.write (type, 4);
    appendBigEndian (out, (juce::uint32) body.getSize(), 4);
    out << body;

    // Chunks must start at even offsets. The pad byte is not counted in the chunk's own size
    // field, but it does count towards the enclosing FORM size.
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
}
} // namespace

float aiffFrameValue (const AiffSpec&, int channel, int frame)
{
    // 24-bit files hold the same values shifted up by 8 bits: the same level.
    return (float) aiffIntegerValue (channel, frame) / 32768.0f;
}

// Each chunk body is built in its own stream first, because its size has to be written ahead of
// it.
juce::MemoryBlock makeAiff (const AiffSpec& spec)
{
    const int bytesPerSample = spec.bitsPerSample / 8;

    juce::MemoryOutputStream comm;
    appendBigEndian (comm, (juce::uint32) spec.channels, 2);
    appendBigEndian (comm, (juce::uint32) spec.frames, 4);
    appendBigEndian (comm, (juce::uint32) spec.bitsPerSample, 2);
    // AiffSpec has no rate field, so every file carries these same ten bytes.
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    comm.write (rate44100, 10);

    juce::MemoryOutputStream mark;
    appendBigEndian (mark, (juce::uint32) spec.markers.size(), 2);

    for (const auto& marker : spec.markers)
    {
        appendBigEndian (mark, (juce::uint32) marker.id, 2);
        appendBigEndian (mark, marker.offset, 4);
        appendBigEndian (mark, 0, 2);   // an empty name, padded to an even length
    }

    juce::MemoryOutputStream inst;
    for (const int value : { 60, 0, 0, 127, 1, 127 })   // base note, detune, keys, velocities
        appendBigEndian (inst, (juce::uint32) value, 1);
    appendBigEndian (inst, 0, 2);   // gain
    appendBigEndian (inst, (juce::uint32) spec.loopType, 2);
    // The loop names its ends by marker id, not by frame. The ids are not checked against
    // spec.markers, so a test can refer to a missing marker.
    appendBigEndian (inst, (juce::uint32) spec.loopStartId, 2);
    appendBigEndian (inst, (juce::uint32) spec.loopEndId, 2);
    appendBigEndian (inst, 0, 6);   // no release loop

    juce::MemoryOutputStream ssnd;
    appendBigEndian (ssnd, 0, 8);   // offset and block size

    for (int frame = 0; frame < spec.frames; ++frame)
        for (int channel = 0; channel < spec.channels; ++channel)
        {
            const auto value = aiffIntegerValue (channel, frame) * (spec.bitsPerSample == 24 ? 256 : 1);
            // The cast keeps the two's complement bits and only the low bytes are written: -8630
            // in 16 bits becomes DE 4A.
            appendBigEndian (ssnd, (juce::uint32) value, bytesPerSample);
        }

    juce::MemoryOutputStream chunks;
    chunks.write ("AIFF", 4);
    appendChunk (chunks, "COMM", comm.getMemoryBlock());

    if (! spec.markers.empty())
        appendChunk (chunks, "MARK", mark.getMemoryBlock());

    if (spec.writeInstrument)
        appendChunk (chunks, "INST", inst.getMemoryBlock());

    appendChunk (chunks, "SSND", ssnd.getMemoryBlock());

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    // Counts the "AIFF" tag and all chunks with their headers and padding, but not these first 8
    // bytes. The default spec gives 4 + 26 (COMM) + 2016 (SSND) = 2046.
    appendBigEndian (file, (juce::uint32) chunks.getDataSize(), 4);
    file << chunks.getMemoryBlock();
    return file.getMemoryBlock();
}
} // namespace vltest
