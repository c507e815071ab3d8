#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vltest
{
/** A fresh folder of this process's own below TMPDIR (or /tmp), named prefix-XXXXXX. */
inline std::string makeProcessRoot (const char* prefix)
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    return pattern;
}

/** Points HOME, the XDG folders and TMPDIR below root, so that settings, presets,
    stored logins and temporary files of tests and benchmarks never touch the real user's. */
inline void isolateUserFolders (const std::string& root)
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

    // The store token goes to a file in these folders, never into the user's keyring.
    setenv ("VL_CREDENTIAL_STORE", "file", 0);
}
} // namespace vltest
