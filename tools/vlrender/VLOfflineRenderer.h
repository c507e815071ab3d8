#pragma once

#include "VLRenderOptions.h"
#include "VLRenderSequence.h"
#include "processor/core/VLAudioProcessor.h"

#include <memory>
#include <vector>

/** Plays a preset from MIDI into an audio buffer, faster than real time and the same
    way every time: each block waits until every pending disk refill has finished, as
    a host never does, so streaming renders are as repeatable as memory ones.

    Runs on the message thread, which plays the audio thread's part too. */
class VLOfflineRenderer
{
public:
    /** A processor that ignores the user's curves and MIDI set-up: every render of the
        same files gives the same audio, on any machine. */
    VLOfflineRenderer();
    ~VLOfflineRenderer();

    /** Loads the preset and all its samples the way the plug-in opens a preset file
        (an ".sfz" file the way it imports one), and waits for the run to finish. Returns an empty text, or one line saying why
        the file could not be used. */
    juce::String loadPreset (const juce::File& presetFile);

    /** Reads a Standard MIDI File (all tracks, tempo changes applied). Returns an
        empty text, or one line saying why the file could not be used. */
    juce::String loadMidiFile (const juce::File& midiFile);

    /** Plays this sequence instead; time stamps are seconds. Meta events are skipped. */
    void setMidiSequence (const juce::MidiMessageSequence& sequence);

    /** Starts the loaded preset's note sequence of that name at the next rendered
        sample, in time with the tempo manager. Returns an empty text, or why not. */
    juce::String startSequence (const juce::String& name, float playbackRate, int loopMode);

    /** The note events the started sequence has added so far, or null when none was started. */
    const VLRenderSequence* getSequence() const noexcept  { return noteSequence.get(); }

    /** Applies the engine settings of the options, as the settings file would. Best
        before loadPreset, so the zones build their buffers once. */
    void applyEngineSettings (const VLRenderOptions& options);

    /** Prepares for the rate and the largest block; the next block continues where the
        last one ended, also at another rate. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Both of the above, with the options' rate and block size. */
    void prepare (const VLRenderOptions& options);

    /** Renders the next numSamples into the buffer (from sample 0) with the MIDI
        events that fall into them, and moves on. */
    void renderBlock (juce::AudioBuffer<float>& output, int numSamples);

    /** Renders from the start to the last event plus the tail, in blocks of the
        prepared size, into a buffer of the given channel count. */
    juce::AudioBuffer<float> renderAll (int numChannels, double tailSeconds);

    /** The whole job of vlrender: load, render, write. Returns an empty text or the error. */
    static juce::String run (const VLRenderOptions& options, juce::OutputStream& report, juce::OutputStream& warnings);

    /** What of the loaded preset will not sound, one line each: samples, wavetables and
        snapshots that could not be loaded. */
    juce::StringArray getLoadProblems() const;

    double getLastEventTime() const noexcept        { return lastEventTime; }
    double getCurrentTime() const noexcept          { return currentSample / sampleRate; }
    double getSampleRate() const noexcept           { return sampleRate; }
    VLAudioProcessor& getProcessor() noexcept       { return *processor; }

private:
    struct TimedMessage
    {
        double seconds;
        juce::MidiMessage message;
    };

    void collectMidi (int numSamples);

    /** Curves that leave velocities and MPE values as they are: the user's defaults,
        which a load applies, would make renders differ from machine to machine. */
    void applyNeutralCurves();

    std::unique_ptr<VLAudioProcessor> processor;
    std::unique_ptr<VLRenderSequence> noteSequence;
    std::vector<TimedMessage> events;
    size_t nextEvent = 0;
    double lastEventTime = 0.0;
    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    juce::int64 currentSample = 0;
    juce::MidiBuffer blockMidi;
};
