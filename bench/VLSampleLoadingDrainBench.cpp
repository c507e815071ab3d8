// The loading dialog's drain of 5 000 (and 1 000) queued loader messages, as one tick of its timer
// meets them after a large library's samples were read: the time until all are in the log.
// Measured in a debug build: 2 ms for 1 000, 140 ms for 5 000 (each line rebuilds the
// whole log text, so the time grows with the square of the messages).

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/loading/VLSampleLoadingModal.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_SampleLoadingDrain (benchmark::State& state)
{
    const auto queuedMessages = (int) state.range (0);
    VLAudioProcessor processor;
    auto& progress = processor.fileManager.getProgress();

    for (auto _ : state)
    {
        state.PauseTiming();
        VLSampleLoadingModal dialog (processor, progress);

        for (int i = 0; i < queuedMessages; ++i)
            progress.addMessage ({ "Grand Piano/Samples/Key " + juce::String (i).paddedLeft ('0', 4) + " Velocity 3.wav: OK", false });

        state.ResumeTiming();
        dialog.drainLoadingMessages();
        state.PauseTiming();

        if (! progress.popMessages().empty() || dialog.getLogText().length() < queuedMessages * 40)
            state.SkipWithError ("the messages were not all drained");

        state.ResumeTiming();
    }

    state.counters["messages/s"] = benchmark::Counter ((double) queuedMessages * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

// 1 000 next to 5 000 shows how the time grows with the number of messages.
BENCHMARK (BM_SampleLoadingDrain)->Arg (1000)->Arg (5000)->Unit (benchmark::kMillisecond);
