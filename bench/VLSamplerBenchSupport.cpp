/*
 * Samples and presets are written to one temporary folder, so a preset can name its samples by
 * bare file name. A benchmark makes its samples, wraps their zones in a preset, then loads that
 * into a renderer it owns and feeds with the note-ons built here. The clock and memory readings
 * are absolute, so callers measure by subtracting two of them.
 */
#include "VLSamplerBenchSupport.h"

#include "VLFixtureAudio.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace vlbench
{
juce::File getFixtureFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench-fixtures");
    folder.createDirectory();
    return folder;
}

// The name alone decides reuse: a second call with another length, pitch or channel count gets the
// first file back, so the name must differ whenever the sound does.
juce::File getLoopedSample (const juce::String& name, double seconds, double loopSeconds, double frequency, int channels)
{
    auto file = getFixtureFolder().getChildFile (name + ".wav");

    if (! file.existsAsFile())
    {
        auto spec = VLFixtureAudio::loopedTone (VLFixtureAudio::Waveform::saw, frequency, seconds, loopSeconds, 0.3f, 48000.0);
        spec.channels = channels;
        spec.bitsPerSample = 16;

        if (loopSeconds <= 0.0)
            spec.loopStart = spec.loopEnd = -1;
        VLFixtureAudio::writeTone (file, spec);
    }

    return file;
}

// Dirty pages survive POSIX_FADV_DONTNEED, hence the fdatasync before it. A file that cannot be
// opened is skipped silently.
void evictFromPageCache (const juce::File& file)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);

    if (descriptor < 0)
        return;

    ::fdatasync (descriptor);
    ::posix_fadvise (descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close (descriptor);
}

juce::File writePreset (const juce::String& name, const juce::String& groupsXml)
{
    auto file = getFixtureFolder().getChildFile (name + ".vlpreset");
    file.replaceWithText ("<Vellichordium><groups>" + groupsXml + "</groups></Vellichordium>");
    return file;
}

std::unique_ptr<VLOfflineRenderer> loadEngine (const juce::File& preset, const EngineSettings& settings, juce::String& error)
{
    VLRenderOptions options;
    options.sampleRate = settings.sampleRate;
    options.blockSize = settings.blockSize;
    options.engineMode = settings.engineMode;
    options.autoEngineMode = false;
    options.preloadBufferSize = settings.preloadBufferSize;
    options.readBufferSize = settings.readBufferSize;
    options.maxVoices = settings.maxVoices;

    auto renderer = std::make_unique<VLOfflineRenderer>();
    auto& processor = renderer->getProcessor();
    processor.setPlayConfigDetails (0, 2, settings.sampleRate, settings.blockSize);

    // The mode decides how zones are loaded, so it is set before the preset and the
    // buffers are made again afterwards.
    renderer->prepare (options);
    error = renderer->loadPreset (preset);

    if (error.isNotEmpty())
        return nullptr;

    renderer->prepare (options);
    return renderer;
}

std::unique_ptr<VLOfflineRenderer> loadEngineOrSkip (benchmark::State& state, const juce::File& preset,
                                                     const EngineSettings& settings)
{
    juce::String error;
    auto renderer = loadEngine (preset, settings, error);

    // SkipWithError does not leave the calling function, so the benchmark must still test for null
    // and return.
    if (renderer == nullptr)
        state.SkipWithError (error.toRawUTF8());

    return renderer;
}

juce::MidiBuffer noteOns (int count, int firstNote, int velocity)
{
    juce::MidiBuffer midi;

    // Channels run from 2 to 16 and then wrap: with 20 notes, the sixteenth (i = 15) is on channel
    // 2 again. All start at sample 0 of the block.
    for (int i = 0; i < count; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (2 + i % 15, firstNote + i, (juce::uint8) velocity), 0);

    return midi;
}

double threadCpuSeconds() noexcept
{
    timespec time {};
    // Time spent sleeping or in other threads is not counted.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}

juce::int64 residentBytes()
{
    const auto statm = juce::File ("/proc/self/statm").loadFileAsString();
    // The second field of statm is the resident set in pages: 2560 pages of 4096 bytes give
    // 10485760.
    const auto pages = juce::StringArray::fromTokens (statm, " ", "")[1].getLargeIntValue();
    return pages * (juce::int64) sysconf (_SC_PAGESIZE);
}
} // namespace vlbench
