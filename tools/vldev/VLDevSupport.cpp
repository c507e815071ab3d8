/*
 * Holds the argument check, the wait for sample loading and the WAV output that commands share.
 * loadSamples runs the message loop itself, so it belongs on the message thread.
 */
#include "VLDevSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace VLDevSupport
{
bool isWholeNumber (const juce::String& text)
{
    // The empty test is needed because containsOnly is true for empty text.
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

bool loadSamples (VLAudioProcessor& processor, int timeoutMs)
{
    auto& fileManager = processor.fileManager;
    auto& progress = fileManager.getProgress();

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! fileManager.isLoadSettled() || progress.status != VLLoadingProgress::statusComplete)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // The zones finish their set-up (and get their preloads) in messages posted before this one.
    bool settled = false;
    // Messages run in the order posted, so once this one has run, the earlier ones have too. It
    // writes to a local variable, so the function must not return before then.
    juce::MessageManager::callAsync ([&settled] { settled = true; });

    while (! settled)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return true;
}

bool writeStereoFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                          juce::String& error)
{
    // An output stream on an existing file would append to it, so the old file goes first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot make a WAV writer for " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace VLDevSupport
