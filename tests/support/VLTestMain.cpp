// Shared main for every test executable: isolates the process from the real
// user's folders and sets up JUCE with the main thread as the message thread.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
std::string makeProcessRoot()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/vltest-XXXXXX";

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
    const auto config = home + "/.config";
    const auto tmp = root + "/tmp";

    for (const auto* dir : { &home, &config, &tmp })
        std::filesystem::create_directories (*dir);

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv ("TMPDIR", tmp.c_str(), 1);
    setenv ("VL_TEST_ROOT", root.c_str(), 1);
}
} // namespace

int main (int argc, char** argv)
{
    const auto root = makeProcessRoot();
    isolateUserFolders (root);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("VL_KEEP_TEST_ROOT") == nullptr)
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    return result;
}
