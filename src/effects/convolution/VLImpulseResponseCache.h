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

    /** The file's samples at the file's rate. Null when no audio format reads it. */
    ResponsePtr load (const juce::File& file);

    /** The response at the given rate: itself when the rates match. */
    ResponsePtr atRate (const ResponsePtr& loaded, int sampleRate);

    /** A copy interpolated to the rate, every channel scaled by the rates' ratio so
        the response keeps its gain; the length is the original's times the ratio of
        the rates, rounded up. */
    static juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& samples, int fromRate, int toRate);

private:
    VLImpulseResponseCache();

    std::mutex lock;
    juce::AudioFormatManager formats;
    std::map<juce::String, std::weak_ptr<const Response>> loaded;
    std::map<std::pair<const Response*, int>, std::weak_ptr<const Response>> resampled;
};
