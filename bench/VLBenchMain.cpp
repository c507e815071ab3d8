// Main of the benchmark executable: a private HOME and TMPDIR (presets and fixture
// samples are written there) and JUCE with the main thread as the message thread.

#include "support/VLProcessFolders.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    const auto root = vltest::makeProcessRoot ("vlbench");
    vltest::isolateUserFolders (root);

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
