// A stand-in for the MTS-ESP client library, built as its own libMTS.so so that
// tests can load it the way the tuning manager loads the real one. Tests play the
// tuning master through the VLFakeMts_ functions. Built with
// VL_FAKE_MTS_WITHOUT_MASTER_QUERY it lacks "MTS_HasMaster", as an incomplete
// library would.

#include <array>
#include <atomic>
#include <cmath>

namespace
{
using Table = std::array<double, 128>;

// Readers may hold a table while a test publishes the next one, so tables are
// written into a ring and published by pointer.
constexpr int numTables = 16;
std::array<Table, numTables> tables;
std::array<Table, numTables> multiChannelTables;
std::atomic<int> nextTable { 0 };

std::atomic<const double*> tuningTable { nullptr };
std::atomic<const double*> multiChannelTable { nullptr };
std::atomic<bool> masterPresent { false };
std::atomic<int> clientCount { 0 };

const double* publish (std::array<Table, numTables>& ring, const double* frequencies)
{
    auto& table = ring[(size_t) (nextTable.fetch_add (1) % numTables)];

    for (size_t note = 0; note < table.size(); ++note)
        table[note] = frequencies != nullptr ? frequencies[note] : 440.0 * std::pow (2.0, ((double) note - 69.0) / 12.0);

    return table.data();
}

const double* currentTuningTable()
{
    if (auto* table = tuningTable.load())
        return table;

    const double* initial = nullptr;
    auto* equalTemperament = publish (tables, nullptr);
    tuningTable.compare_exchange_strong (initial, equalTemperament);
    return tuningTable.load();
}
} // namespace

extern "C"
{
__attribute__ ((visibility ("default"))) void MTS_RegisterClient()      { ++clientCount; }
__attribute__ ((visibility ("default"))) void MTS_DeregisterClient()    { --clientCount; }

#ifndef VL_FAKE_MTS_WITHOUT_MASTER_QUERY
__attribute__ ((visibility ("default"))) bool MTS_HasMaster()           { return masterPresent.load(); }
#endif

__attribute__ ((visibility ("default"))) const double* MTS_GetTuningTable()
{
    return currentTuningTable();
}

__attribute__ ((visibility ("default"))) bool MTS_UseMultiChannelTuning (char channel)
{
    return channel == 0 && multiChannelTable.load() != nullptr;
}

__attribute__ ((visibility ("default"))) const double* MTS_GetMultiChannelTuningTable (char channel)
{
    return channel == 0 ? multiChannelTable.load() : nullptr;
}

// The test's side: the master.
__attribute__ ((visibility ("default"))) void VLFakeMts_setMaster (bool present)   { masterPresent = present; }
__attribute__ ((visibility ("default"))) int VLFakeMts_getClientCount()            { return clientCount.load(); }

/** 128 frequencies in Hz; null: twelve-tone equal temperament from 440 Hz. */
__attribute__ ((visibility ("default"))) void VLFakeMts_setTuningTable (const double* frequencies)
{
    tuningTable = publish (tables, frequencies);
}

/** The table of channel 0 when multi-channel tuning is on; null switches it off. */
__attribute__ ((visibility ("default"))) void VLFakeMts_setMultiChannelTable (const double* frequencies)
{
    multiChannelTable = frequencies != nullptr ? publish (multiChannelTables, frequencies) : nullptr;
}
}
