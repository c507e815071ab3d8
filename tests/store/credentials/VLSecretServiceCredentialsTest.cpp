#include "store/credentials/VLCredentialStore.h"
#include "store/credentials/VLSecretServiceCredentials.h"

#include "support/VLCommandRunner.h"
#include "support/VLLogCapture.h"
#include "support/VLScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>

/*  The secret service is tried on a session bus of the test's own, never the user's:
    the test runs itself again under dbus-run-session, with a keyring daemon unlocked
    for a keyring in the test's own home folder, and only that second run touches the
    bus. Where no private bus or keyring can be started the test is skipped. */

namespace
{
constexpr const char* childVariable = "VL_SECRET_SERVICE_CHILD";
const juce::String loginCollection { "/org/freedesktop/secrets/collection/login" };

juce::File findProgram (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", ""))
        if (const auto candidate = juce::File (folder).getChildFile (name); candidate.existsAsFile())
            return candidate;

    return {};
}

juce::File unavailableMarker()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VL_SECRET_SERVICE_MARKER", "/nonexistent")).getChildFile ("unavailable");
}

/** The script that starts the keyring on the private bus, runs the test's second run and ends the keyring again. */
juce::String makeWrapperScript()
{
    // Keyrings of its own, so a keyring left by an earlier run is never the one unlocked.
    return R"(keyrings=$(mktemp -d)
export XDG_DATA_HOME="$keyrings"
trap 'kill -9 $daemon 2>/dev/null; rm -rf "$keyrings"' EXIT
printf '%s' vltest | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
for i in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
done
env -u VL_CREDENTIAL_STORE "$@"
status=$?
kill $daemon 2>/dev/null
wait $daemon
rm -rf "$keyrings"
trap - EXIT
exit $status
)";
}

/** The second run, on the private bus. */
void checkTheSecretServiceStore()
{
    const vltest::ScopedEnvironmentVariable noChoice (VLCredentialStore::backendVariable, nullptr);

    if (! VLSecretServiceCredentials::isAvailable())
    {
        unavailableMarker().create();
        GTEST_SKIP() << "no secret service answers on the private bus";
    }

    // Chosen by itself, since a secret service answers.
    auto store = VLCredentialStore::open ({});
    EXPECT_EQ (store->describe(), "the desktop's secret service");
    EXPECT_TRUE (store->read().isEmpty());

    store->write ("tok-secret-1");
    store->write ("tok-secret-2");      // one item, replaced
    EXPECT_EQ (store->read(), "tok-secret-2");
    EXPECT_EQ (VLCredentialStore::open ({})->read(), "tok-secret-2");
    EXPECT_FALSE (VLCredentialStore::getDefaultFile().exists());

    store->remove();
    EXPECT_TRUE (store->read().isEmpty());
    store->remove();                    // nothing stored: no failure

    // A locked keyring gives no token, and one that cannot take the token leaves it in memory.
    store->write ("tok-secret-3");
    const auto locked = vltest::runCommand ({ findProgram ("dbus-send").getFullPathName(), "--session", "--print-reply",
                                              "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                                              "org.freedesktop.Secret.Service.Lock", "array:objpath:" + loginCollection });
    ASSERT_EQ (locked.exitCode, 0) << locked.output;

    VLSecretServiceCredentials lockedService;
    const auto read = lockedService.read();
    EXPECT_FALSE (read.token.has_value() && *read.token == "tok-secret-3");

    const vltest::LogCapture log (400);
    auto lockedStore = VLCredentialStore::open ("secret-service");
    juce::String problem;

    if (! lockedService.write ("tok-secret-4", problem))
    {
        lockedStore->write ("tok-secret-4");
        EXPECT_EQ (lockedStore->read(), "tok-secret-4");
        EXPECT_EQ (log.getNewMessages().size(), 1) << log.getNewMessages().joinIntoString ("\n");
    }

    for (const auto& line : log.getNewMessages())
        EXPECT_FALSE (line.contains ("tok-secret")) << line;
}
} // namespace

TEST (SecretServiceCredentials, storesReadsAndRemovesTheTokenOnAPrivateSessionBus)
{
    if (std::getenv (childVariable) != nullptr)
    {
        checkTheSecretServiceStore();
        return;
    }

    const auto dbusRunSession = findProgram ("dbus-run-session");

    if (dbusRunSession == juce::File() || findProgram ("gnome-keyring-daemon") == juce::File() || findProgram ("dbus-send") == juce::File())
        GTEST_SKIP() << "dbus-run-session, dbus-send or gnome-keyring-daemon is not installed";

    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("VL_TEST_ROOT", "/tmp"));
    const auto script = folder.getChildFile ("secret-service-run.sh");
    ASSERT_TRUE (script.replaceWithText (makeWrapperScript(), false, false, "\n"));

    const vltest::ScopedEnvironmentVariable child (childVariable, "1");
    const vltest::ScopedEnvironmentVariable marker ("VL_SECRET_SERVICE_MARKER", folder.getFullPathName().toRawUTF8());
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The private bus starts the keyring's password prompter with the bus's own environment:
    // without a display it gives up at once instead of waiting on a window nobody answers.
    const auto outcome = vltest::runCommand ({ "/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                               dbusRunSession.getFullPathName(), "--", "/bin/sh", script.getFullPathName(),
                                               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                               juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name() },
                                             vltest::CapturedStreams::outputAndError, 120000);

    if (unavailableMarker().exists())
        GTEST_SKIP() << "no secret service could be started on a private bus:\n" << outcome.output;

    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE (outcome.output.contains ("[  PASSED  ] 1 test")) << outcome.output;
}

TEST (SecretServiceCredentials, withoutASessionBusTheFileIsChosen)
{
    const vltest::ScopedEnvironmentVariable noChoice ("VL_CREDENTIAL_STORE", "");
    const vltest::ScopedEnvironmentVariable noBus ("DBUS_SESSION_BUS_ADDRESS", "");
    const vltest::ScopedEnvironmentVariable noRuntime ("XDG_RUNTIME_DIR", "/nonexistent");

    EXPECT_FALSE (VLSecretServiceCredentials::isAvailable());
    EXPECT_EQ (VLCredentialStore::open ({})->describe(), "the file " + VLCredentialStore::getDefaultFile().getFullPathName());
    EXPECT_EQ (VLCredentialStore::open ("memory")->describe(), "memory for this run");

    // The environment's choice goes before the setting's.
    const vltest::ScopedEnvironmentVariable choice ("VL_CREDENTIAL_STORE", "memory");
    EXPECT_EQ (VLCredentialStore::open ("file")->describe(), "memory for this run");
}
