// The main view's backdrop: one stack blur of radius 100 over a background image of
// 1334 x 750 ARGB pixels, the size a phone-class panel design uses, run once per image.

#include "ui/performance/background/VLImageBlur.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image makeBackground()
{
    juce::Image image (juce::Image::ARGB, 1334, 750, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkslateblue, 0.0f, 0.0f,
                                             juce::Colours::orange.withAlpha (0.6f), 1334.0f, 750.0f, false));
    g.fillAll();
    return image;
}

void BM_ImageBlurArgb1334x750 (benchmark::State& state)
{
    const auto source = makeBackground();

    for (auto _ : state)
    {
        state.PauseTiming();
        auto image = source.createCopy();
        state.ResumeTiming();

        VLImageBlur::blur (image);
        benchmark::DoNotOptimize (image.getPixelAt (667, 375));
    }

    state.counters["Mpixel/s"] = benchmark::Counter (1334.0 * 750.0 / 1.0e6 * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_ImageBlurArgb1334x750)->Unit (benchmark::kMillisecond);
