/*
 * Turns the bytes of an audio file into a VLWavetable, or leaves the table null with a message
 * saying why. load reads the file into memory once, then passes over that one buffer three times:
 * the walk for the "clm " chunk, the check of the audio chunks, and the decoding. The frame size
 * must be settled before the samples are judged, because both length limits compare against it.
 * The samples are then cut to the table limit, cleared of non-finite values and handed to
 * VLWavetable::build.
 */
#include "engine/oscillators/VLWavetableFile.h"
#include "foundation/files/VLAudioFileChunks.h"
#include "engine/samples/VLFiniteSamples.h"
#include "foundation/files/VLAudioFileLength.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"

#include <cstring>
#include <limits>

// Only the leading number counts: "<!>2048 10000000" gives 2048 and "+512" gives 512. Empty text,
// a letter first, or a space after the sign gives no value, since a digit must follow at once.
std::optional<int> VLWavetableFile::parseClmText (const juce::String& text)
{
    auto rest = text.startsWith ("<!>") ? text.substring (3) : text;
    rest = rest.trim();

    auto p = rest.getCharPointer();
    bool negative = false;

    if (*p == '+' || *p == '-')
    {
        negative = (*p == '-');
        ++p;
    }

    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;

    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // Capping at every digit keeps value within int range, so the next multiplication by ten
        // cannot overflow 64 bits. "99999999999" ends as 2147483647.
        value = std::min<juce::int64> (value * 10 + (*p - '0'), std::numeric_limits<int>::max());
        ++p;
    }

    if (negative || value < 1)
        return std::nullopt;

    return (int) value;
}

// The walk stops at the first "clm " chunk, whether or not its text is usable, so a later one is
// not looked at. Each round moves on by at least the eight header bytes, so chunks of size 0
// cannot hold it in place.
VLWavetableFile::ClmResult VLWavetableFile::readClmFrameSize (juce::InputStream& stream)
{
    ClmResult result;

    if (! stream.setPosition (0))
        return result;

    const auto totalLength = stream.getTotalLength();
    char identifier[4] = {};

    if (stream.read (identifier, 4) < 4 || std::memcmp (identifier, "RIFF", 4) != 0)
        return result;

    result.isRiff = true;
    stream.readInt(); // RIFF size: not trusted, the chunk walk checks every size itself
    stream.readInt(); // form type

    while (stream.getPosition() < totalLength)
    {
        if (stream.read (identifier, 4) < 4)
            return result;

        // Going through uint32 keeps sizes of 2 GB and more positive. FF FF FF FF becomes
        // 4294967295 instead of -1, which would move the walk backwards.
        const auto chunkSize = (juce::int64) (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();
        const auto bytesLeft = juce::jmax ((juce::int64) 0, totalLength - bodyStart);

        if (std::memcmp (identifier, "clm ", 4) == 0)
        {
            result.foundChunk = true;

            if (chunkSize > bytesLeft)
                result.problem << "\"clm \" chunk claims " << chunkSize << " bytes but only "
                               << bytesLeft << " are left in the file; reading what is there";

            // A claim of 10000 bytes with plenty left reads 4096, and a claim of 4294967295 with
            // 20 left reads 20. The result is at most maxClmTextBytes, so the narrowing to int
            // loses nothing.
            const auto bytesToRead = (int) juce::jmin (chunkSize, bytesLeft, (juce::int64) maxClmTextBytes);
            // The extra zeroed byte keeps the text terminated even when every requested byte
            // arrives, and makes a chunk of size 0 a valid one-byte block.
            juce::MemoryBlock text ((size_t) bytesToRead + 1, true);
            const int bytesRead = stream.read (text.getData(), bytesToRead);
            const auto clmText = VLUtf8Text::decode (static_cast<const char*> (text.getData()), (size_t) juce::jmax (0, bytesRead));

            result.frameSize = parseClmText (clmText);

            if (! result.frameSize.has_value())
            {
                if (result.problem.isNotEmpty())
                    result.problem << "; ";

                result.problem << "\"clm \" chunk holds no frame size of at least 1";
            }

            return result;
        }

        // RIFF pads odd-sized chunks to an even length without counting the pad byte, so a body of
        // 5 bytes is skipped as 6.
        const auto skip = chunkSize + (chunkSize & 1);

        if (bodyStart + skip >= totalLength || ! stream.setPosition (bodyStart + skip))
            return result;
    }

    return result;
}

VLWavetableFile::ClmResult VLWavetableFile::readClmFrameSize (const juce::File& file)
{
    if (juce::String notRegular; ! VLGuardedFileReader::isRegularFile (file, notRegular))
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    return readClmFrameSize (stream);
}

// Each refusal returns with a null table, which tells the caller to keep the one it has. Messages
// also record workarounds, so a result may hold both a table and messages.
VLWavetableFile::LoadResult VLWavetableFile::load (const juce::File& file, int fallbackFrameSize)
{
    LoadResult result;
    const auto path = file.getFullPathName();

    if (! file.existsAsFile())
    {
        result.messages.add ("no wavetable file at " + path.quoted() + "; the previous table stays");
        return result;
    }

    // Read once, whole and bounded; the chunk walk and the audio reader both work from memory.
    juce::MemoryBlock contents;
    juce::String readError;

    if (! VLGuardedFileReader::readBinary (file, contents, readError, maxFileBytes))
    {
        result.messages.add (readError + "; the previous table stays");
        return result;
    }

    // The stream refers to contents without copying it, so contents must stay alive and unchanged
    // while the stream is read.
    juce::MemoryInputStream clmStream (contents, false);
    const auto clm = readClmFrameSize (clmStream);

    if (clm.problem.isNotEmpty())
        result.messages.add (clm.problem + " in " + path.quoted());

    int frameSize = clm.frameSize.value_or (fallbackFrameSize);

    // A RIFF file that simply has no "clm " chunk falls back without a message. Only a file of
    // another kind, or a chunk without a usable number, is reported.
    if (! clm.frameSize.has_value())
    {
        if (! clm.isRiff)
            result.messages.add (path.quoted() + " is not a RIFF file, so it has no \"clm \" chunk; frame size "
                                 + juce::String (frameSize) + " from \"wavetableFrameSize\"");
        else if (clm.foundChunk)
            result.messages.add ("frame size " + juce::String (frameSize) + " from \"wavetableFrameSize\" for " + path.quoted());
    }

    // Only the fallback can fail here, because parseClmText never returns a value below 1.
    if (frameSize < 1)
    {
        result.messages.add ("frame size " + juce::String (frameSize) + " is below 1 for " + path.quoted()
                             + "; the previous table stays");
        return result;
    }

    juce::MemoryInputStream chunkStream (contents, false);
    const auto chunks = VLAudioFileChunks::check (chunkStream);

    if (! chunks.wellFormed)
    {
        result.messages.add (path.quoted() + " is not a readable audio file; the previous table stays");
        return result;
    }

    // The patches go into the copy in memory, not the file on disk. They must be in place before
    // the reader is created, since the reader parses the header at that moment.
    VLAudioFileChunks::applyPatches (contents, chunks.patches);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (contents, false)));

    if (reader == nullptr)
    {
        result.messages.add (path.quoted() + " is not a readable audio file; the previous table stays");
        return result;
    }

    // A header may claim more frames than the file's bytes hold; only those are read.
    const auto fileLength = VLAudioFileLength::believableLength (*reader, (juce::int64) contents.getSize());

    if (fileLength < reader->lengthInSamples)
        result.messages.add (path.quoted() + "'s header claims " + juce::String (reader->lengthInSamples)
                             + " samples but the file holds at most " + juce::String (fileLength));

    // This test and the next one together guarantee build at least one whole frame: numSamples is
    // the smaller of fileLength and maxTotalSamples, and frameSize exceeds neither.
    if (fileLength < frameSize)
    {
        result.messages.add (path.quoted() + " holds " + juce::String (fileLength) + " samples, fewer than one frame of "
                             + juce::String (frameSize) + "; the previous table stays");
        return result;
    }

    if (frameSize > VLWavetable::maxTotalSamples)
    {
        result.messages.add ("frame size " + juce::String (frameSize) + " of " + path.quoted() + " is above the largest table of "
                             + juce::String (VLWavetable::maxTotalSamples) + " samples; the previous table stays");
        return result;
    }

    // The limit need not fall on a frame boundary. With frames of 3000 samples, 16777216 samples
    // hold 5592 frames, and build drops the remaining 1216 samples.
    auto numSamples = (int) juce::jmin (fileLength, (juce::int64) VLWavetable::maxTotalSamples);

    if (numSamples < fileLength)
        result.messages.add (path.quoted() + " holds " + juce::String (fileLength) + " samples; only the frames within the first "
                             + juce::String (numSamples) + " are used");

    juce::AudioBuffer<float> samples (1, numSamples);
    samples.clear();

    // Only the left channel is read, so a stereo file contributes its first channel and no mix of
    // the two.
    if (! reader->read (&samples, 0, numSamples, 0, true, false))
    {
        result.messages.add (path.quoted() + " could not be read; the previous table stays");
        return result;
    }

    // This has to come before build: a single NaN would spread through the transform to the whole
    // frame it sits in.
    VLFiniteSamples::replaceNonFinite (samples, 0, numSamples);

    if (! juce::isPowerOfTwo (frameSize))
        result.messages.add ("frame size " + juce::String (frameSize) + " of " + path.quoted()
                             + " is not a power of two; its levels are resampled with band limiting");

    result.table = VLWavetable::build (samples.getReadPointer (0), numSamples, frameSize);
    return result;
}
