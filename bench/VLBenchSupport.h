#pragma once

#include <benchmark/benchmark.h>

namespace vlbench
{
constexpr double sampleRate = 48000.0;

/** Adds the audio counters of a benchmark whose every iteration renders
    samplesPerIteration samples of audio at the given rate:
    "load%", the CPU time as a share of the audio's duration (100 = one core
    exactly keeps up), and "xRealtime", how many times faster than real time. */
inline void setRealtimeCounters (benchmark::State& state, double samplesPerIteration, double rate = sampleRate)
{
    const auto audioSeconds = static_cast<double> (state.iterations()) * samplesPerIteration / rate;
    state.counters["xRealtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["load%"] = benchmark::Counter (audioSeconds / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace vlbench
