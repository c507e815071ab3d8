/*
 * Mixes a reverb from an impulse-response file into the audio, with the slow set-up kept apart
 * from the processing. A setting change stores the mix in an atomic and loads the file; preparing
 * fixes the rate and block size. Both end in setUpConvolvers, which builds a complete new pair of
 * convolvers and publishes it through the handover. processRange picks up the current pair and
 * blends its output in place. The set-up members share setUpLock, which processRange does not
 * take, so nothing guarded by it may be read there.
 */
#include "effects/convolution/VLConvolutionProcessor.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/logging/VLLogger.h"

namespace
{
// Scales only the wet part: a mix of 1 gives no dry signal and the wet at 0.25, a mix of 0.5 gives
// 0.5 dry and 0.125 wet.
constexpr float wetGain = 0.25f;

// The check comes before the cast, because a negative int would turn into a huge size_t.
int nextPowerOfTwoOrZero (int value) noexcept
{
    return value > 0 ? (int) fftconvolver::nextPowerOf2 ((size_t) value) : 0;
}
} // namespace

VLConvolutionProcessor::VLConvolutionProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLConvolutionProcessor::~VLConvolutionProcessor() = default;

//==============================================================================
VLConvolutionProcessor::StageSizes VLConvolutionProcessor::getStageSizes (int blockSize, int responseLength) noexcept
{
    StageSizes sizes;
    // For a block of 480 and a response of 3000 samples the head is 512, the remaining 2488 round
    // up to 4096, and that is the tail. With 48000 samples the rest rounds to 65536 and the tail
    // stops at 8192; with 600 the rest gives only 128, so the tail is raised to the head's 512.
    sizes.head = juce::jmin (nextPowerOfTwoOrZero (blockSize), maxHeadBlockSize);
    const auto rest = responseLength > sizes.head ? nextPowerOfTwoOrZero (responseLength - sizes.head) : 0;
    sizes.tail = juce::jmin (maxTailBlockSize, juce::jmax (sizes.head, rest));
    return sizes;
}

void VLConvolutionProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const juce::ScopedLock sl (setUpLock);
    const auto rate = (int) newSampleRate;

    // Preparing again with the same values keeps the running convolvers and their history. The
    // rate is compared in whole hertz, so a change of only a fraction does not rebuild anything.
    if (rate == preparedSampleRate && maximumBlockSize == preparedBlockSize)
        return;

    preparedSampleRate = rate;
    preparedBlockSize = maximumBlockSize;
    idleGate.prepare (newSampleRate);

    // Blocks longer than the host promised are convolved in pieces of this size.
    wetBuffer.setSize (2, juce::jmax (1, maximumBlockSize));
    setUpConvolvers();
}

void VLConvolutionProcessor::reset()
{
    applyPendingSettingChanges();
    idleGate.reset();

    if (auto* active = convolvers.current())
    {
        active->left.clearHistory();
        active->right.clearHistory();
    }
}

void VLConvolutionProcessor::updateFromEffectSetting()
{
    // Without a setting the path stays empty, which loadImpulseResponse treats like a missing
    // file.
    juce::String path;

    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingMix.store (vlSafeClamp (s->mix, 0.0f, 1.0f), std::memory_order_relaxed);
        path = s->irFile;
    }

    // Flagged once the new mix is stored and before the file is read, so a mix change need not
    // wait for a slow load.
    markSettingChanged();
    loadImpulseResponse (path);
}

void VLConvolutionProcessor::applySettingChanges()
{
    mix = settingMix.load (std::memory_order_relaxed);
}

//==============================================================================
void VLConvolutionProcessor::loadImpulseResponse (const juce::String& path)
{
    const juce::ScopedLock sl (setUpLock);

    // The path is recorded only after a successful load, so a file that could not be read is tried
    // again on the next call, while a loaded one is not read twice.
    if (path == impulseResponsePath)
        return;

    // A relative path becomes an empty File, which never exists, so it takes the same way out as a
    // missing file.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        VLLogger::getInstance()->logInfo ("Convolution file doesn't exist: " + path);
        impulseResponsePath.clear();

        // The running convolvers play on; the next set-up convolves with silence.
        if (loadedResponse != nullptr && loadedResponse->samples.getNumSamples() > 0)
            responseCleared = true;

        loadedResponse.reset();
        return;
    }

    juce::String problem;
    auto response = VLImpulseResponseCache::getInstance().load (file, problem);

    // An unreadable file leaves the previous response, its path and the running convolvers as they
    // were.
    if (response == nullptr)
    {
        VLLogger::getInstance()->logInfo ("Unable to create a reader for Convolution file: " + path
                                          + (problem.isNotEmpty() ? " (" + problem + ")" : juce::String()));
        return;
    }

    // A response together with a problem means the file was usable after being cut or repaired.
    if (problem.isNotEmpty())
        VLLogger::getInstance()->logInfo ("Convolution file " + path + ": " + problem);

    loadedResponse = std::move (response);
    responseCleared = false;

    // Before the first prepareToPlay there is no rate to resample to; the response just waits in
    // loadedResponse, and preparing sets the convolvers up.
    if (preparedSampleRate > 0 && preparedBlockSize > 0)
        setUpConvolvers();

    impulseResponsePath = path;
}

// Call with setUpLock held, as both callers do: it reads and writes the members that lock guards.
void VLConvolutionProcessor::setUpConvolvers()
{
    const auto hasSamples = loadedResponse != nullptr && loadedResponse->samples.getNumSamples() > 0
                             && loadedResponse->samples.getNumChannels() > 0;

    // With nothing to convolve and nothing cleared, no pair is published. If none ever was,
    // processRange finds null and leaves the buffer fully dry, whereas a silent pair would still
    // scale the dry signal by 1 - mix.
    if (! hasSamples && ! responseCleared)
    {
        resampledResponse.reset();
        return;
    }

    // Convolvers without a response are silent: what a cleared response leaves.
    auto next = std::make_unique<Convolvers>();

    if (hasSamples && preparedSampleRate > 0)
    {
        resampledResponse = VLImpulseResponseCache::getInstance().atRate (loadedResponse, preparedSampleRate);
        const auto& samples = resampledResponse->samples;
        const auto length = (size_t) samples.getNumSamples();

        // The sizes follow the resampled length, not the file's, since that is what the convolvers
        // receive.
        next->sizes = getStageSizes (preparedBlockSize, samples.getNumSamples());
        const auto head = (size_t) next->sizes.head;
        const auto tail = (size_t) next->sizes.tail;

        // A head of 0 (no block size) is refused: those convolvers stay silent.
        next->left.init (head, tail, samples.getReadPointer (0), length);
        next->right.init (head, tail, samples.getReadPointer (samples.getNumChannels() > 1 ? 1 : 0), length);
    }
    else
    {
        resampledResponse.reset();
    }

    // Copied before the move below empties next. getCurrentStageSizes reads this copy under the
    // lock and so stays away from the pair being played.
    currentSizes = next->sizes;
    convolvers.publish (std::move (next));
}

//==============================================================================
void VLConvolutionProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || numSamples <= 0)
        return;

    auto* active = convolvers.current();

    if (active == nullptr || (isDisabledWhenNotInUse() && mix < notInUseMix))
        return;

    if (! idleGate.beginRange (buffer, startSample, numSamples))
        return;

    // Only the first two channels have a convolver; further ones pass through unchanged.
    const auto channels = juce::jmin (2, getNumChannelsToProcess (buffer));
    const auto pieceLength = wetBuffer.getNumSamples();
    const auto dryGain = 1.0f - mix;
    const auto wetLevel = wetGain * mix;

    // With a wetBuffer of 512, a range of 1200 runs as 512, 512 and 176. A published pair implies
    // that prepareToPlay has sized wetBuffer to at least 1, so the offset always advances.
    for (int offset = 0; offset < numSamples; offset += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, numSamples - offset);

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel, startSample + offset);
            auto* wet = wetBuffer.getWritePointer (channel);
            auto& convolver = channel == 0 ? active->left : active->right;

            // The wet signal goes to its own buffer because the dry samples are still needed for
            // the blend below.
            convolver.process (samples, wet, (size_t) length);

            for (int i = 0; i < length; ++i)
                samples[i] = dryGain * samples[i] + wetLevel * wet[i];
        }
    }

    idleGate.endRange (buffer, startSample, numSamples);
}

//==============================================================================
juce::String VLConvolutionProcessor::getImpulseResponsePath() const
{
    const juce::ScopedLock sl (setUpLock);
    return impulseResponsePath;
}

VLImpulseResponseCache::ResponsePtr VLConvolutionProcessor::getResampledResponse() const
{
    const juce::ScopedLock sl (setUpLock);
    return resampledResponse;
}

VLConvolutionProcessor::StageSizes VLConvolutionProcessor::getCurrentStageSizes() const
{
    const juce::ScopedLock sl (setUpLock);
    return currentSizes;
}
