/*
 * Loads an optional shared library at run time and keeps its functions as pointers, null where a
 * name was not found. Each call into it is guarded by a null check, so an object without a library
 * still answers: no master, and a retuning of 0. One instance, taken from the first search path
 * that loads, serves the process.
 */
#include "processor/tuning/VLMtsEspLibrary.h"

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
constexpr const char* pathVariable = "VL_MTS_ESP_LIBRARY";
}

VLMtsEspLibrary::VLMtsEspLibrary (const juce::String& pathOrName)
{
    // An object without a library is valid, and getProcessLibrary makes one when no path loads.
    if (pathOrName.isEmpty())
        return;

    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load and not a
    // later call from the audio thread. RTLD_LOCAL keeps its symbols from being used to link
    // libraries loaded later.
    handle = dlopen (pathOrName.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return;

    loadedPath = pathOrName;
    registerClientCall = resolve<ClientCall> ("MTS_RegisterClient");
    deregisterClientCall = resolve<ClientCall> ("MTS_DeregisterClient");
    hasMasterCall = resolve<Query> ("MTS_HasMaster");
    tuningTableCall = resolve<TableQuery> ("MTS_GetTuningTable");
    useMultiChannelTuningCall = resolve<ChannelQuery> ("MTS_UseMultiChannelTuning");
    multiChannelTuningTableCall = resolve<ChannelTableQuery> ("MTS_GetMultiChannelTuningTable");
}

VLMtsEspLibrary::~VLMtsEspLibrary()
{
    if (handle != nullptr)
        dlclose (handle);
}

template <typename Function>
Function VLMtsEspLibrary::resolve (const char* name) const noexcept
{
    return reinterpret_cast<Function> (dlsym (handle, name));
}

juce::StringArray VLMtsEspLibrary::getSearchPaths()
{
    // A variable that is set but empty counts as not set.
    if (const char* override = std::getenv (pathVariable); override != nullptr && *override != 0)
        return { juce::String::fromUTF8 (override) };

    return { "/usr/local/lib/libMTS.so", "libMTS.so" };
}

VLMtsEspLibrary& VLMtsEspLibrary::getProcessLibrary()
{
    // Kept until the process ends: an audio thread may still be asking it while
    // static objects are destroyed.
    static VLMtsEspLibrary* const library = []
    {
        const auto paths = getSearchPaths();

        for (const auto& path : paths)
        {
            auto candidate = std::make_unique<VLMtsEspLibrary> (path);

            // The static pointer takes over the candidate that loaded; one that did not is
            // destroyed at the end of its pass.
            if (candidate->handle != nullptr)
                return candidate.release();
        }

        return new VLMtsEspLibrary (juce::String());
    }();

    return *library;
}

bool VLMtsEspLibrary::canRetune() const noexcept
{
    return hasMasterCall != nullptr && tuningTableCall != nullptr;
}

void VLMtsEspLibrary::registerClient() const noexcept
{
    if (registerClientCall != nullptr)
        registerClientCall();
}

void VLMtsEspLibrary::deregisterClient() const noexcept
{
    if (deregisterClientCall != nullptr)
        deregisterClientCall();
}

bool VLMtsEspLibrary::hasMaster() const noexcept
{
    return canRetune() && hasMasterCall();
}

double VLMtsEspLibrary::getRetuningInSemitones (int midiNote) const noexcept
{
    if (! canRetune())
        return 0.0;

    // The mask keeps the index inside the 128 entries: 128 reads entry 0 and -1 reads entry 127.
    const auto note = midiNote & 127;
    // The per-channel table needs both of its entry points and the library's yes for channel 0;
    // otherwise the common table is used.
    const bool multiChannel = useMultiChannelTuningCall != nullptr && multiChannelTuningTableCall != nullptr
                              && useMultiChannelTuningCall (0);
    const double* table = multiChannel ? multiChannelTuningTableCall (0) : tuningTableCall();

    if (table == nullptr)
        return 0.0;

    // The master is another program: a frequency that is no positive number would
    // put NaN into the voices' pitch.
    const auto frequency = table[note];

    if (! (std::isfinite (frequency) && frequency > 0.0))
        return 0.0;

    // The frequency as a fractional note number, less the note itself: 432 Hz on note 69 gives
    // about -0.318, and 440 Hz gives 0.
    return 12.0 * std::log2 (frequency / 440.0) + 69.0 - note;
}
