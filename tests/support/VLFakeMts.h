/*
 * Loads a shared library at run time and drives it through four functions looked up by name, so a
 * test can play the tuning master. The constructor resets the library's state and the destructor
 * does so again before closing it, so that one test's settings don't reach the next. The setters
 * and getClientCount need a successful load, since the call pointers are null until then.
 */
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vltest
{
/** The master's side of the fake MTS-ESP library (VL_FAKE_MTS_LIBRARY names it).
    Loading the same file as the code under test shares its state. */
class FakeMtsMaster
{
public:
    FakeMtsMaster()
        : handle (dlopen (VL_FAKE_MTS_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
        {
            ADD_FAILURE() << "cannot load " << VL_FAKE_MTS_LIBRARY << ": " << dlerror();
            return;
        }

        setMasterCall = reinterpret_cast<void (*) (bool)> (dlsym (handle, "VLFakeMts_setMaster"));
        clientCountCall = reinterpret_cast<int (*)()> (dlsym (handle, "VLFakeMts_getClientCount"));
        setTableCall = reinterpret_cast<void (*) (const double*)> (dlsym (handle, "VLFakeMts_setTuningTable"));
        setMultiChannelTableCall = reinterpret_cast<void (*) (const double*)> (dlsym (handle, "VLFakeMts_setMultiChannelTable"));
        // Comes after the lookups, whose pointers it calls. The library may already be loaded
        // elsewhere in the process and hold earlier state.
        reset();
    }

    ~FakeMtsMaster()
    {
        if (handle != nullptr)
        {
            // Must precede dlclose, which may unload the functions reset() calls.
            reset();
            dlclose (handle);
        }
    }

    static const char* getLibraryPath() noexcept    { return VL_FAKE_MTS_LIBRARY; }

    void setMasterRunning (bool running) const      { setMasterCall (running); }
    int getClientCount() const                      { return clientCountCall(); }
    void setTuningTable (const double* table) const { setTableCall (table); }
    void setMultiChannelTable (const double* table) const { setMultiChannelTableCall (table); }

    /** Every note raised or lowered by the same number of semitones. */
    static std::array<double, 128> equalTemperamentShiftedBy (double semitones)
    {
        std::array<double, 128> table {};
        // Note 69 gives 440 Hz for 0 semitones, 880 Hz for 12 and about 452.9 Hz for 0.5.
        for (size_t note = 0; note < table.size(); ++note)
            table[note] = 440.0 * std::pow (2.0, ((double) note + semitones - 69.0) / 12.0);
        return table;
    }

private:
    void reset() const
    {
        setMasterCall (false);
        setTableCall (nullptr);
        setMultiChannelTableCall (nullptr);
    }

    void* handle = nullptr;
    void (*setMasterCall) (bool) = nullptr;
    int (*clientCountCall)() = nullptr;
    void (*setTableCall) (const double*) = nullptr;
    void (*setMultiChannelTableCall) (const double*) = nullptr;

    // A copy would reset and close the same handle a second time.
    FakeMtsMaster (const FakeMtsMaster&) = delete;
    FakeMtsMaster& operator= (const FakeMtsMaster&) = delete;
};
} // namespace vltest
