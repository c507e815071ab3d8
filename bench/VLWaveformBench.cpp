// The preset editor's waveform view over a 60-minute stereo WAV (44.1 kHz, 16-bit, about
// 635 MB, written once per process): the time from handing it the file until the whole
// file is read and drawn, and the time of one paint at full zoom-out (900 x 150) once it is.

#include "ui/sampleeditor/waveform/VLWaveformComponent.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int sampleRate = 44100;
constexpr juce::int64 hourFrames = (juce::int64) sampleRate * 60 * 60;
constexpr int viewWidth = 900, viewHeight = 150;

juce::File hourFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("waveform-bench/Hour.wav");
}

/** A slow sweep in two channels, so every thumbnail sample has a range of its own. */
const juce::File& prepareHourFile()
{
    static const juce::File file = []
    {
        auto target = hourFile();
        target.getParentDirectory().createDirectory();
        target.deleteFile();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target),
                                                                              sampleRate, 2, 16, {}, 0));
        juce::AudioBuffer<float> block (2, 65536);
        double phase = 0.0;

        for (juce::int64 written = 0; writer != nullptr && written < hourFrames; written += block.getNumSamples())
        {
            const auto frames = (int) juce::jmin ((juce::int64) block.getNumSamples(), hourFrames - written);

            for (int i = 0; i < frames; ++i)
            {
                phase += 0.01 + 0.0001 * (double) ((written + i) % 10000);
                block.setSample (0, i, 0.8f * (float) std::sin (phase));
                block.setSample (1, i, 0.5f * (float) std::cos (phase * 0.5));
            }

            writer->writeFromAudioSampleBuffer (block, 0, frames);
        }

        return target;
    }();

    return file;
}

/** Hands the view the file and waits, handling messages, until the thumbnail holds all of it. */
void showWholeFile (VLWaveformComponent& waveform)
{
    waveform.setSource (new juce::FileInputSource (prepareHourFile(), false));
    waveform.setSampleRate (sampleRate);

    while (! waveform.thumbnail.isFullyLoaded())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void paintOnce (VLWaveformComponent& waveform)
{
    juce::Image image (juce::Image::ARGB, viewWidth, viewHeight, true);
    juce::Graphics g (image);
    waveform.paintEntireComponent (g, false);
    benchmark::DoNotOptimize (image.getPixelAt (viewWidth / 2, viewHeight / 2));
}

void BM_WaveformHourUntilFullyDrawn (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    prepareHourFile();

    for (auto _ : state)
    {
        // A new view each time: its thumbnail cache starts empty, so the whole file is read again.
        VLWaveformComponent waveform (formats);
        waveform.setSize (viewWidth, viewHeight);
        showWholeFile (waveform);
        paintOnce (waveform);
    }
}

void BM_WaveformHourPaintAtFullZoomOut (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    VLWaveformComponent waveform (formats);
    waveform.setSize (viewWidth, viewHeight);
    showWholeFile (waveform);

    for (auto _ : state)
        paintOnce (waveform);
}
} // namespace

BENCHMARK (BM_WaveformHourUntilFullyDrawn)->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
BENCHMARK (BM_WaveformHourPaintAtFullZoomOut)->Unit (benchmark::kMillisecond);
