/*
 * Reads a harmonic snapshot file into memory and answers which 64 partial amplitudes apply at a
 * given time. Loading first reads the whole file into a memory block, then checks the header, then
 * the body size, then every amplitude, and copies the results into the members only after the last
 * check has passed. Playback turns seconds into a frame position through hopSize and sampleRate
 * and blends two neighbouring frames without changing the object. Nothing here locks, so a load
 * has to be finished before other threads read the same instance.
 */
#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "foundation/files/VLGuardedFileReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* snapshotMagic = "SSHOT001";
// The magic takes 8 bytes and the nine 4-byte fields take 36, so skipping these 20 puts the stream
// at byte 64, which is headerSize. A new header field has to take its bytes from here, or the
// frames would be read from the wrong place.
constexpr int reservedHeaderBytes = 20;
// 64 partials of 4 bytes each make 256 bytes for one channel of one frame.
constexpr int bytesPerChannelFrame = VLHarmonicSnapshotData::numPartials * (int) sizeof (float);

// Sane ranges: anything outside them is a damaged file, not a sound.
constexpr juce::int64 maxFileBytes = 512 * 1024 * 1024;
constexpr float minSampleRate = 1000.0f, maxSampleRate = 1000000.0f;
constexpr int maxHopSize = 1 << 20;
constexpr float maxBaseFrequency = 100000.0f;
constexpr float maxAmplitude = 1000.0f;

// Returns false whether or not the caller wants the text, so each check can leave loadFromFile
// with a single return statement.
bool fail (juce::String* errorMessage, const juce::String& text)
{
    if (errorMessage != nullptr)
        *errorMessage = text;

    return false;
}

// Loop and release positions are places on the frame timeline, so the end of the last frame
// (index == frameCount) is as valid as the start of the first.
bool isFramePosition (int index, int frameCount) noexcept
{
    // With 100 frames, positions 0 to 100 pass and 101 is refused.
    return index >= 0 && index <= frameCount;
}

juce::String describeOutsideFrames (const char* what, int index, int frameCount)
{
    return juce::String (what) + " " + juce::String (index) + " is outside the frames (0 to "
         + juce::String (frameCount) + ")";
}
} // namespace

bool VLHarmonicSnapshotData::loadFromFile (const juce::File& file, juce::String* errorMessage)
{
    juce::MemoryBlock contents;
    juce::String readError;

    if (! VLGuardedFileReader::readBinary (file, contents, readError, maxFileBytes))
        return fail (errorMessage, file.exists() ? readError : "Cannot open: " + file.getFullPathName());

    // The stream refers to the bytes in contents instead of copying them, so contents must live as
    // long as the stream does.
    juce::MemoryInputStream stream (contents, false);

    char magic[8] = {};

    // The comparison covers exactly 8 bytes, leaving out the terminating zero of the literal. The
    // length is checked first, so a shorter file is refused here.
    if (stream.read (magic, (int) sizeof (magic)) != (int) sizeof (magic)
        || std::memcmp (magic, snapshotMagic, sizeof (magic)) != 0)
        return fail (errorMessage, "Not a valid .hsshot file (bad magic bytes)");

    // Header fields are read into locals so that a rejected file leaves this object untouched.
    const auto newSampleRate = stream.readFloat();
    // The reads follow the byte order of the file, so they can't be rearranged. A field past the
    // end of the data reads as zero, and the checks below then refuse the file.
    const auto newHopSize = stream.readInt();
    const auto newFrameCount = stream.readInt();
    const auto binCount = stream.readInt();
    const auto newLoopStart = stream.readInt();
    const auto newLoopEnd = stream.readInt();
    const auto newReleaseStart = stream.readInt();
    const auto newBaseFrequency = stream.readFloat();
    const auto channelCount = stream.readInt();
    stream.skipNextBytes (reservedHeaderBytes);

    if (binCount != numPartials)
        return fail (errorMessage, "Unsupported bin count: " + juce::String (binCount) + " (expected 64)");

    if (newFrameCount <= 0)
        return fail (errorMessage, "Snapshot file contains zero frames");

    // A count of 0 or less passes this check and is read as one channel further down.
    if (channelCount > maxChannels)
        return fail (errorMessage, "Unsupported channel count: " + juce::String (channelCount) + " (expected 1 or 2)");

    // The header is not trusted beyond this point: a bad rate, hop or index would make the
    // oscillator's timing meaningless, and a frame count larger than the body would make us
    // allocate for data that is not there.
    if (newHopSize <= 0)
        return fail (errorMessage, "Unsupported hop size: " + juce::String (newHopSize) + " (expected above 0)");

    // Written as a negated comparison so that NaN is refused too, since every comparison with NaN
    // is false. Infinity is above zero and needs the separate test.
    if (! (newSampleRate > 0.0f) || ! std::isfinite (newSampleRate))
        return fail (errorMessage, "Unsupported sample rate: " + juce::String (newSampleRate) + " (expected above 0)");

    if (newSampleRate < minSampleRate || newSampleRate > maxSampleRate)
        return fail (errorMessage, "Unsupported sample rate: " + juce::String (newSampleRate) + " (expected "
                                       + juce::String ((int) minSampleRate) + " to " + juce::String ((int) maxSampleRate) + ")");

    if (newHopSize > maxHopSize)
        return fail (errorMessage, "Unsupported hop size: " + juce::String (newHopSize) + " (expected at most "
                                       + juce::String (maxHopSize) + ")");

    if (! (newBaseFrequency > 0.0f && newBaseFrequency <= maxBaseFrequency))
        return fail (errorMessage, "Unsupported base frequency: " + juce::String (newBaseFrequency) + " (expected above 0 and at most "
                                       + juce::String ((int) maxBaseFrequency) + ")");

    if (! isFramePosition (newLoopStart, newFrameCount))
        return fail (errorMessage, describeOutsideFrames ("Loop start", newLoopStart, newFrameCount));

    if (! isFramePosition (newLoopEnd, newFrameCount))
        return fail (errorMessage, describeOutsideFrames ("Loop end", newLoopEnd, newFrameCount));

    if (! isFramePosition (newReleaseStart, newFrameCount))
        return fail (errorMessage, describeOutsideFrames ("Release start", newReleaseStart, newFrameCount));

    const auto newNumChannels = juce::jmax (1, channelCount);
    // The cast comes first so that the whole product is computed in 64 bits; a large frame count
    // would overflow an int. For 100 stereo frames it is 100 * 2 * 256 = 51200 bytes.
    const auto bodyBytesNeeded = (juce::int64) newFrameCount * newNumChannels * bytesPerChannelFrame;
    // A file that ends inside the header would give a negative size, which counts as no body at
    // all. Bytes beyond the needed size are accepted and not read.
    const auto bodyBytesPresent = juce::jmax ((juce::int64) 0, stream.getTotalLength() - (juce::int64) headerSize);

    if (bodyBytesPresent < bodyBytesNeeded)
        return fail (errorMessage, "Snapshot file is truncated: " + juce::String (newFrameCount) + " frames need "
                                       + juce::String (bodyBytesNeeded) + " bytes after the header, but it holds "
                                       + juce::String (bodyBytesPresent));

    std::array<std::vector<Frame>, maxChannels> newChannels;

    // Frames start out as zeros, so an amplitude skipped below stays silent. The memory is claimed
    // only now that the body is known to be large enough.
    for (int ch = 0; ch < newNumChannels; ++ch)
        newChannels[(size_t) ch].assign ((size_t) newFrameCount, Frame {});

    char block[bytesPerChannelFrame];

    for (int frame = 0; frame < newFrameCount; ++frame)
    {
        // Channels are interleaved by frame in the file but stored as one vector per channel, so
        // the frame loop has to stay outside the channel loop.
        for (int ch = 0; ch < newNumChannels; ++ch)
        {
            if (stream.read (block, bytesPerChannelFrame) != bytesPerChannelFrame)
                return fail (errorMessage, "Snapshot file is truncated: frame " + juce::String (frame) + " is incomplete");

            auto& amplitudes = newChannels[(size_t) ch][(size_t) frame];

            for (int k = 0; k < numPartials; ++k)
            {
                // The bytes are assembled as a little-endian integer and then reinterpreted as a
                // float, which gives the same value on any host byte order.
                const auto amplitude = std::bit_cast<float> (juce::ByteOrder::littleEndianInt (block + k * (int) sizeof (float)));

                // A lost value is silence; a huge one is a damaged file.
                if (! std::isfinite (amplitude))
                    continue;

                if (std::abs (amplitude) > maxAmplitude)
                    return fail (errorMessage, "Partial amplitude " + juce::String (amplitude) + " in frame " + juce::String (frame)
                                                   + " is outside -" + juce::String ((int) maxAmplitude) + " to " + juce::String ((int) maxAmplitude));

                amplitudes[(size_t) k] = amplitude;
            }
        }
    }

    // From here on nothing is refused, so the members change together and always describe the same
    // file.
    sampleRate = newSampleRate;
    hopSize = newHopSize;
    frameCount = newFrameCount;
    loopStart = newLoopStart;
    loopEnd = newLoopEnd;
    releaseStart = newReleaseStart;
    baseFrequency = newBaseFrequency;
    numChannels = newNumChannels;
    channels = std::move (newChannels);
    return true;
}

double VLHarmonicSnapshotData::getFrameDuration() const noexcept
{
    if (! (sampleRate > 0.0f))
        return 0.0;

    // A hop of 441 samples at 44100 Hz gives 0.01 seconds per frame.
    return (double) hopSize / (double) sampleRate;
}

void VLHarmonicSnapshotData::getInterpolatedFrame (double timeSeconds, int channel, float* out) const noexcept
{
    const auto frameDuration = getFrameDuration();

    if (channels[0].empty() || frameCount <= 0 || ! (frameDuration > 0.0))
    {
        std::fill (out, out + numPartials, 0.0f);
        return;
    }

    // An out-of-range channel is clamped to the nearest one, so asking for channel 1 of a mono
    // snapshot gives channel 0.
    const auto& frames = channels[(size_t) juce::jlimit (0, numChannels - 1, channel)];
    // The members are public, so the frame count is checked against what the vector holds, and the
    // smaller one sets the last readable index.
    const auto lastFrame = juce::jmin (frameCount, (int) frames.size()) - 1;

    if (lastFrame < 0)
    {
        std::fill (out, out + numPartials, 0.0f);
        return;
    }

    const auto position = juce::jmax (0.0, timeSeconds / frameDuration);

    // Catches times at or past the last frame, infinite ones included, and also a snapshot with a
    // single frame. Below this point index + 1 is therefore a valid frame.
    if (! (position < (double) lastFrame))
    {
        std::copy (frames[(size_t) lastFrame].begin(), frames[(size_t) lastFrame].end(), out);
        return;
    }

    // With 0.01 second frames, a time of 0.025 seconds is position 2.5: frames 2 and 3 are blended
    // with a weight of 0.5.
    const auto index = (int) position;
    const auto& a = frames[(size_t) index];
    const auto& b = frames[(size_t) index + 1];
    const auto weight = (float) (position - index);

    for (size_t k = 0; k < (size_t) numPartials; ++k)
        out[k] = a[k] + (b[k] - a[k]) * weight;
}
