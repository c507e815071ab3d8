// Shared main for every test executable: isolates the process from the real
// user's folders, and each test from the others', and sets up JUCE with the main thread
// as the message thread.

#include "VLPerTestFolders.h"
#include "VLProcessFolders.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    const auto root = vltest::makeProcessRoot ("vltest");
    vltest::isolateUserFolders (root);
    setenv ("VL_TEST_ROOT", root.c_str(), 1);

    // The editor's update check asks the web site; unless a test serves it, nothing answers.
    setenv ("VL_WEBSITE_BASE_ADDRESS", "http://127.0.0.1:9", 0);

    testing::InitGoogleTest (&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append (new vltest::PerTestFolders (root));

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
