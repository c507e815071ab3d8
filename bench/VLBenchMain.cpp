// Main of the benchmark executable: a private HOME and TMPDIR (presets and fixture
// samples are written there) and JUCE with the main thread as the message thread.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string makeProcessRoot()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/vlbench-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    return pattern;
}

void isolateUserFolders (const std::string& root)
{
    const auto home = root + "/home";
    const auto tmp = root + "/tmp";

    for (const auto* dir : { &home, &tmp })
        std::filesystem::create_directories (*dir);

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv ("TMPDIR", tmp.c_str(), 1);
}
} // namespace

int main (int argc, char** argv)
{
    const auto root = makeProcessRoot();
    isolateUserFolders (root);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    std::error_code ignored;
    std::filesystem::remove_all (root, ignored);
    return 0;
}
