/*
 * Renders an audio file offline through an effects chain read from XML and writes the result as a
 * WAV file. renderEffectsChain runs the whole job: it reads the chain and the input, builds and
 * prepares the chain, adds room for the tail, processes block by block in place and writes the
 * output. Failures come back as a message, and an empty string means success. The output file is
 * touched only in the last step, so an earlier failure leaves an existing one as it was.
 */
#include "VLFxRenderer.h"

#include "effects/framework/VLEffectsChain.h"
#include "signal/modulation/VLTempoManager.h"
#include "foundation/files/VLAudioFileChunks.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
// Accepts either a single effect element as the root or a parent holding effect children. Children
// keep their document order, other elements are skipped, and a parent without effects gives an
// empty list.
juce::Array<std::shared_ptr<VLEffectSetting>> readSettings (const juce::ValueTree& chainTree, VLFileManager& fileManager)
{
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;

    if (chainTree.hasType (VLIds::effect))
    {
        settings.add (std::make_shared<VLEffectSetting> (fileManager, chainTree));
        return settings;
    }

    for (const auto& node : chainTree)
        if (node.hasType (VLIds::effect))
            settings.add (std::make_shared<VLEffectSetting> (fileManager, node));

    return settings;
}

// Fills buffer and sampleRate only on success; every failed check returns before touching them.
bool readAudio (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    juce::String error;

    if (! VLGuardedFileReader::isRegularFile (file, error))
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = VLAudioFileChunks::createReader (formats, file);

    // Buffers count their frames in int, so a longer file cannot be held and the cast below relies
    // on this check.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    // An uncompressed header may claim more frames than the file holds; refuse it
    // rather than allocate and process frames that are not there.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8;
    // The size comparison holds only for uncompressed data; a compressed file rightly holds more
    // frames than its bytes suggest. For 16-bit stereo a frame takes 4 bytes, so a claim of
    // 1000000 frames needs a file of at least 4000000 bytes.
    const auto uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";

    if (uncompressed && reader->lengthInSamples * bytesPerFrame > file.getSize())
        return false;

    const auto numSamples = (int) reader->lengthInSamples;
    const auto numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> source (juce::jmax (1, numChannels), numSamples);

    if (! reader->read (&source, 0, numSamples, 0, true, true))
        return false;

    // The chain always runs two channels: mono input is doubled, channels past two are dropped.
    buffer.setSize (2, numSamples);
    buffer.copyFrom (0, 0, source, 0, 0, numSamples);
    buffer.copyFrom (1, 0, source, source.getNumChannels() > 1 ? 1 : 0, 0, numSamples);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    // The output stream would otherwise continue at the end of an existing file.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) buffer.getNumChannels(),
                                                                          bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

juce::String renderEffectsChain (const VLFxRenderOptions& options)
{
    if (options.blockSize <= 0)
        return "The block size must be above 0.";

    juce::String chainError;
    const auto xml = VLGuardedFileReader::readXml (options.chainFile, chainError);

    if (xml == nullptr)
        return "Cannot read the chain XML " + options.chainFile.getFullPathName() + ": " + chainError;

    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;

    if (! readAudio (options.inputFile, input, sampleRate) || sampleRate <= 0.0)
        return "Cannot read the audio file " + options.inputFile.getFullPathName();

    // Provides the file manager that the effect settings are built with. The preset folder is set
    // to the chain file's own folder before any setting is made.
    VLAudioProcessor processor;
    processor.fileManager.presetFolder = options.chainFile.getParentDirectory();

    // The chain is given a pointer to this object, so it is declared first and therefore destroyed
    // after the chain.
    VLTempoManager tempoManager;
    tempoManager.setSampleRate (sampleRate);
    tempoManager.setBpm (options.bpm);

    const auto settings = readSettings (juce::ValueTree::fromXml (*xml), processor.fileManager);
    VLEffectsChain chain (&tempoManager);
    chain.rebuild (settings);
    // Prepared for two channels and the full block size; the loop below never passes a larger
    // block.
    chain.prepare (sampleRate, options.blockSize, 2, true);

    // Checked before anything is allocated, in floating point so no size overflows.
    const auto outputSeconds = input.getNumSamples() / sampleRate + options.tailSeconds;

    // The comparisons are negated so that a value that is not a number fails them too. Ten seconds
    // of input with a two-second tail is checked as 12 seconds against the limit.
    if (! (options.tailSeconds >= 0.0) || ! (outputSeconds <= options.maxSeconds))
        return "The output would last " + juce::String (outputSeconds, 1) + " s, more than the limit of "
             + juce::String (options.maxSeconds) + " s (--max-seconds raises it).";

    // Rounds up so that a fraction of a frame is not lost: 0.0001 s at 44100 Hz is 4.41 frames and
    // becomes 5.
    const auto tailSamples = (int) std::ceil (options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> output (2, input.getNumSamples() + tailSamples);
    output.clear();
    // The input is copied to the front and the cleared rest stays silent, which gives delays and
    // reverbs time to ring out. Both channels exist because readAudio always delivers two.
    output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());

    juce::MidiBuffer midi;

    // The last block may be shorter: 1000 frames in blocks of 512 run as 512 and then 488.
    for (int start = 0; start < output.getNumSamples(); start += options.blockSize)
    {
        // This buffer refers to the output's own memory rather than copying it, so the chain's
        // result lands directly in the output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (options.blockSize, output.getNumSamples() - start));
        chain.process (block, midi, nullptr);
    }

    if (! writeAudio (options.outputFile, output, sampleRate, options.bitsPerSample))
        return "Cannot write the audio file " + options.outputFile.getFullPathName();

    return {};
}
