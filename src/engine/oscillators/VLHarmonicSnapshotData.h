#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/** A time-varying 64-partial spectrum read from a harmonic snapshot file (".hsshot").

    The file is little-endian: the magic "SSHOT001", a 56-byte header and then the frames,
    frame by frame, each holding 64 float amplitudes per channel (channel 1 first).
    One instance is loaded per oscillator sound and shared by every note that plays it.
*/
class VLHarmonicSnapshotData
{
public:
    static constexpr int numPartials = 64;
    static constexpr int headerSize = 64;
    static constexpr int maxChannels = 2;

    using Frame = std::array<float, numPartials>;

    /** Reads a snapshot file into this object. On failure returns false, leaves the object as
        it was and, when an error string is given, writes the reason into it. */
    bool loadFromFile (const juce::File& file, juce::String* errorMessage = nullptr);

    /** Writes the spectrum at the given time (seconds) into out[0..63], interpolated linearly
        between the two neighbouring frames. Times past the last frame give the last frame;
        a missing channel or unusable timing gives silence. */
    void getInterpolatedFrame (double timeSeconds, int channel, float* out) const noexcept;

    /** The duration of one frame in seconds, or 0 when the timing is unusable. */
    double getFrameDuration() const noexcept;

    float sampleRate = 44100.0f;
    int hopSize = 441;
    int frameCount = 0;
    int loopStart = 0;
    int loopEnd = 0;
    int releaseStart = 0;
    float baseFrequency = 440.0f;
    int numChannels = 1;
    std::array<std::vector<Frame>, maxChannels> channels;
};
