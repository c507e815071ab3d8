#pragma once

#include <juce_core/juce_core.h>

/** The MTS-ESP client library ("libMTS.so"), through which a tuning master running
    anywhere on the machine retunes every client. It is loaded at run time and is
    optional: a missing library, or a missing entry point that the lookups need,
    means that no master is running.

    Its tables hold one frequency in Hz per MIDI note 0..127. The lookups only call
    into the library; they allocate nothing and take no lock of ours, so the audio
    thread may use them. */
class VLMtsEspLibrary
{
public:
    /** Loads the library from a path (or a bare name, searched on the system library
        path). A file that does not load leaves every entry point missing. */
    explicit VLMtsEspLibrary (const juce::String& pathOrName);
    ~VLMtsEspLibrary();

    /** Where the process looks for the library, in order: the file named by the
        environment variable VL_MTS_ESP_LIBRARY alone when it is set, otherwise
        /usr/local/lib/libMTS.so, then libMTS.so on the system library path. */
    static juce::StringArray getSearchPaths();

    /** The process's one library, loaded from the first of getSearchPaths() that
        loads, on first use; it stays loaded until the process ends. */
    static VLMtsEspLibrary& getProcessLibrary();

    /** True when the library loaded and offers both the master query and the tuning
        table, the two entry points a retuning needs. */
    bool canRetune() const noexcept;

    /** Tells the library that one more (one fewer) client is listening. */
    void registerClient() const noexcept;
    void deregisterClient() const noexcept;

    /** Whether a tuning master is running; false without the library. */
    bool hasMaster() const noexcept;

    /** The master's retuning of a MIDI note (0..127) in semitones, relative to twelve-tone
        equal temperament with A4 = 440 Hz; 0 where the master gives no usable frequency. */
    double getRetuningInSemitones (int midiNote) const noexcept;

    const juce::String& getLoadedPath() const noexcept     { return loadedPath; }

private:
    using ClientCall = void (*)();
    using Query = bool (*)();
    using TableQuery = const double* (*)();
    using ChannelQuery = bool (*) (char);
    using ChannelTableQuery = const double* (*) (char);

    template <typename Function>
    Function resolve (const char* name) const noexcept;

    void* handle = nullptr;
    juce::String loadedPath;

    ClientCall registerClientCall = nullptr;
    ClientCall deregisterClientCall = nullptr;
    Query hasMasterCall = nullptr;
    TableQuery tuningTableCall = nullptr;
    ChannelQuery useMultiChannelTuningCall = nullptr;
    ChannelTableQuery multiChannelTuningTableCall = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VLMtsEspLibrary)
};
