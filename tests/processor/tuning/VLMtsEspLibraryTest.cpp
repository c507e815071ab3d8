/*
 * Checks the wrapper that loads an MTS-ESP library at run time and asks it for a note's retuning
 * in semitones. A fake master stands in for the real one: the tests set its running state and
 * tables, then ask the wrapper, which must give the new answer without being loaded again. Clients
 * register with the library when constructed and leave when destroyed, so a library has to outlive
 * its clients.
 */
#include "processor/tuning/VLMtsEspClient.h"
#include "support/VLFakeMts.h"
#include "support/VLScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <limits>

TEST (MtsEspLibrary, MissingLibraryOrMasterQueryMeansNoMaster)
{
    vltest::FakeMtsMaster master;
    // The master runs throughout, so the "no master" answers below come from the library that was
    // asked for and not from an idle master.
    master.setMasterRunning (true);

    for (const auto* path : { "/nonexistent/libMTS.so", "", VL_FAKE_MTS_INCOMPLETE_LIBRARY })
    {
        VLMtsEspLibrary library (path);
        EXPECT_FALSE (library.canRetune()) << path;
        EXPECT_FALSE (library.hasMaster()) << path;
        EXPECT_EQ (library.getRetuningInSemitones (60), 0.0) << path;

        const VLMtsEspClient client (library);     // registering with nothing does nothing
    }
}

TEST (MtsEspLibrary, ClientsRegisterForTheirLifetime)
{
    vltest::FakeMtsMaster master;
    VLMtsEspLibrary library (vltest::FakeMtsMaster::getLibraryPath());
    // Counts are compared with this starting value, so the test does not depend on the count being
    // zero.
    const auto before = master.getClientCount();

    {
        const VLMtsEspClient first (library), second (library);
        EXPECT_EQ (master.getClientCount(), before + 2);
    }

    EXPECT_EQ (master.getClientCount(), before);
}

TEST (MtsEspLibrary, RetuningFollowsTheMastersTableInSemitones)
{
    vltest::FakeMtsMaster master;
    VLMtsEspLibrary library (vltest::FakeMtsMaster::getLibraryPath());
    // Being able to retune and having a master are separate answers: this library has loaded, yet
    // no master runs.
    ASSERT_TRUE (library.canRetune());
    EXPECT_FALSE (library.hasMaster());

    master.setMasterRunning (true);
    EXPECT_TRUE (library.hasMaster());
    EXPECT_NEAR (library.getRetuningInSemitones (69), 0.0, 1e-12);

    // The table holds one frequency in Hz per note. Entry 60 set to 440 Hz puts note 60 on the
    // pitch of note 69, a retuning of 69 - 60 = 9 semitones.
    auto table = vltest::FakeMtsMaster::equalTemperamentShiftedBy (0.25);
    table[60] = 440.0;                                          // C4 sounds as A4
    table[61] = 0.0;                                            // nonsense from the master
    table[62] = std::numeric_limits<double>::quiet_NaN();
    master.setTuningTable (table.data());

    EXPECT_NEAR (library.getRetuningInSemitones (69), 0.25, 1e-12);
    EXPECT_NEAR (library.getRetuningInSemitones (60), 9.0, 1e-12);
    // A frequency of zero or NaN has no usable logarithm, so the note keeps its own pitch, with a
    // retuning of exactly 0.
    EXPECT_EQ (library.getRetuningInSemitones (61), 0.0);
    EXPECT_EQ (library.getRetuningInSemitones (62), 0.0);
    EXPECT_NEAR (library.getRetuningInSemitones (69 + 128), 0.25, 1e-12);     // the note's low seven bits

    // A master that tunes channels apart: channel 0's table counts.
    const auto channelTable = vltest::FakeMtsMaster::equalTemperamentShiftedBy (-1.5);
    // The single table raised by 0.25 is still set, so -1.5 shows that the channel table takes
    // precedence.
    master.setMultiChannelTable (channelTable.data());
    EXPECT_NEAR (library.getRetuningInSemitones (69), -1.5, 1e-12);
}

TEST (MtsEspLibrary, ProcessLooksInTheOverrideAloneOrInUsrLocalLibThenTheSystemPath)
{
    {
        vltest::ScopedEnvironmentVariable override ("VL_MTS_ESP_LIBRARY", "/opt/test/libMTS.so");
        EXPECT_EQ (VLMtsEspLibrary::getSearchPaths(), juce::StringArray { "/opt/test/libMTS.so" });
    }

    // An empty variable counts as unset. The cast gives both list entries the same type, without
    // which the list's type could not be deduced.
    for (const auto* unset : { (const char*) nullptr, "" })
    {
        vltest::ScopedEnvironmentVariable override ("VL_MTS_ESP_LIBRARY", unset);
        EXPECT_EQ (VLMtsEspLibrary::getSearchPaths(), (juce::StringArray { "/usr/local/lib/libMTS.so", "libMTS.so" }));
    }
}
