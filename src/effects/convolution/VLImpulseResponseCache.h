#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>
#include <mutex>

/** Impulse responses read from their files and resampled to playback rates, shared
    by every convolution effect: a preset's response plays through the chains of many
    players, and it is read and resampled once per file and rate, off the audio
    thread. An entry lives as long as some effect holds it. */
class VLImpulseResponseCache
{
public:
    struct Response
    {
        juce::AudioBuffer<float> samples;
        int sampleRate = 0;                     // truncated, as the effect works in whole hertz
        std::shared_ptr<const Response> source; // what a resampled response was made from
    };

    using ResponsePtr = std::shared_ptr<const Response>;

    static VLImpulseResponseCache& getInstance();

    /** The file's samples at the file's rate. Null when no audio format reads it, or
        when it is no regular file (a FIFO or a device). The header's length is believed
        only as far as the file can hold it (uncompressed audio: its bytes; any format:
        maxSeconds), and samples that are not finite or beyond maxSampleMagnitude become
        0: problem then says what was cut or replaced, or why nothing was read. */
    ResponsePtr load (const juce::File& file, juce::String& problem);

    /** The response at the given rate: itself when the rates match. */
    ResponsePtr atRate (const ResponsePtr& loaded, int sampleRate);

    /** A copy interpolated to the rate, every channel scaled by the rates' ratio so
        the response keeps its gain; the length is the original's times the ratio of
        the rates, rounded up. */
    static juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& samples, int fromRate, int toRate);

    /** Longer than any reverb tail, far shorter than what exhausts memory. */
    static constexpr double maxSeconds = 120.0;
    static constexpr double maxSampleRate = 768000.0;
    static constexpr unsigned int maxChannels = 64;

    /** A response sample beyond this (80 dB over full scale) is damage, not sound: one
        would drive every output sample to infinity. */
    static constexpr float maxSampleMagnitude = 1.0e4f;

private:
    VLImpulseResponseCache();

    /** The frames to read: the header's length, cut to what the file can hold (a note in
        problem), or -1 when the header is unusable. */
    static int readableLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::String& problem);

    /** Replaces every sample that is not finite or beyond maxSampleMagnitude by 0; the count. */
    static int silenceDamagedSamples (juce::AudioBuffer<float>& samples) noexcept;

    std::mutex lock;
    juce::AudioFormatManager formats;
    std::map<juce::String, std::weak_ptr<const Response>> loaded;
    std::map<std::pair<const Response*, int>, std::weak_ptr<const Response>> resampled;
};
