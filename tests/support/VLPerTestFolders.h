#pragma once

#include "VLProcessFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vltest
{
/** Gives every test user folders of its own: HOME, the XDG folders, TMPDIR and the test
    root (the scratch folders' parent) point into a fresh folder while the test runs (so its
    settings files, sample-library folder, library database, log files and scratch paths are
    its own) and back to the process's when it ends. Tests of one process then see nothing
    another left behind, in any order. The folders stay until the process's root goes:
    the process-wide logger keeps writing its current file, wherever it was opened, until
    the last processor ends it, as in a host. */
class PerTestFolders : public testing::EmptyTestEventListener
{
public:
    explicit PerTestFolders (std::string processRoot) : root (std::move (processRoot)) {}

    void OnTestStart (const testing::TestInfo&) override
    {
        for (const auto* name : variables)
            saved.push_back (readVariable (name));

        testFolder = root + "/tests/" + std::to_string (++testsStarted);
        isolateUserFolders (testFolder);
        setenv ("VL_TEST_ROOT", testFolder.c_str(), 1);
    }

    void OnTestEnd (const testing::TestInfo&) override
    {
        for (size_t i = 0; i < std::size (variables); ++i)
        {
            if (saved[i])
                setenv (variables[i], saved[i]->c_str(), 1);
            else
                unsetenv (variables[i]);
        }

        saved.clear();
    }

private:
    static constexpr const char* variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR",
                                                 "VL_TEST_ROOT" };

    static std::optional<std::string> readVariable (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return std::string (value);

        return std::nullopt;
    }

    std::string root, testFolder;
    std::vector<std::optional<std::string>> saved;
    int testsStarted = 0;
};
} // namespace vltest
