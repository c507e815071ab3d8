#pragma once

#include <juce_core/juce_core.h>

/** What vlrender is asked to do, read from its command line. */
struct VLRenderOptions
{
    juce::File presetFile, midiFile, outputFile;

    double sampleRate = 44100.0;
    int blockSize = 512;
    int outputChannels = 2;         // even, 2 (main only) to 34 (main and sixteen auxiliary pairs)
    double tailSeconds = 2.0;       // rendered after the last MIDI event
    double maxSeconds = 3600.0;     // longer renders are refused
    int bitsPerSample = 24;         // 16, 24 or 32 (float)
    bool printStats = false;

    // Engine settings, applied as the settings file would.
    int engineMode = 2;             // 1 memory, 2 disk streaming
    bool autoEngineMode = false;
    int preloadBufferSize = 44000;
    int readBufferSize = 44000;
    int maxVoices = 100;
    int maxOscillatorVoices = 32;
    bool disableGlobalEffects = false;
    bool disableVoiceLevelEffects = false;
    bool disableEffectsWhenNotInUse = false;
    bool masterLimiter = false;     // off: the engine's own levels, as the tests measure them

    // A note sequence of the preset started at the first sample, and where its notes are written.
    juce::String sequenceName;
    float sequencePlaybackRate = 1.0f;
    int sequenceLoopMode = 1;       // forward
    double bpm = 120.0;             // the tempo sequences follow
    juce::File midiDumpFile;

    /** Reads the arguments (without the program name); relative paths resolve against
        the working folder. Returns an empty text on success, else one line saying what
        is wrong. */
    static juce::String parse (const juce::StringArray& arguments, VLRenderOptions& options);

    static juce::String getUsage();
};
