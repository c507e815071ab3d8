#pragma once

#include <atomic>

/** What the processor shows of its real-time state. For now: the sampler's engine
    counters, written by the audio thread and read by status displays. */
struct VLScopeBuffer
{
    std::atomic<int> activeVoices { 0 };          // MPE voices sounding
    std::atomic<int> activeExtraVoices { 0 };     // controller-triggered voices sounding
    std::atomic<int> continuousVoiceActive { 0 }; // 1 while the continuous voice sounds
    std::atomic<int> busyWavePlayers { 0 };       // wave players bound to a note
    std::atomic<int> busyOscillatorPlayers { 0 }; // oscillator players bound to a note
};
