#pragma once

#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace vltest
{
/** A stand-in "xdg-open" first on PATH, with a display set, for as long as the object
    lives: each start appends its arguments after the program's name (each ended by a NUL
    byte) and one newline to a log, so no real file browser opens and tests see exactly what it was given. */
class FakeFileBrowser
{
public:
    FakeFileBrowser()
    {
        const auto bin = folder.getChildFile ("bin");
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        // Starts run side by side: the lock keeps one start's several writes together.
        const auto log = getLog().getFullPathName();
        script.replaceWithText ("#!/bin/sh\n"
                                "exec 9>>\"" + log + ".lock\"\n"
                                "flock 9\n"
                                "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf '\\n'; } >> \"" + log + "\"\n",
                                false, false, "\n");       // a "\r" would end up in the interpreter's name
        script.setExecutePermission (true);

        const auto path = bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
        pathVariable = std::make_unique<ScopedEnvironmentVariable> ("PATH", path.toRawUTF8());
    }

    juce::File getLog() const   { return folder.getChildFile ("xdg-open.log"); }

    /** The argument lists of every start so far, in the order they were logged (starts
        made one right after another may log in either order). */
    juce::Array<juce::StringArray> getStarts() const
    {
        juce::MemoryBlock block;
        getLog().loadFileAsData (block);
        juce::Array<juce::StringArray> starts;
        juce::StringArray current;
        std::string argument;

        for (size_t i = 0; i < block.getSize(); ++i)
        {
            const auto c = static_cast<char> (block[i]);

            if (c == 0)
            {
                current.add (juce::String::fromUTF8 (argument.data(), (int) argument.size()));
                argument.clear();
            }
            else if (c == '\n' && argument.empty())
            {
                starts.add (current);
                current.clear();
            }
            else
            {
                argument += c;
            }
        }

        return starts;
    }

    /** Waits until at least count starts have been logged (generously: starting a
        process is slow on a loaded machine). */
    bool waitForStarts (int count, int timeoutMs = 30000) const
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (getStarts().size() < count)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

private:
    ScopedTempFolder folder;
    ScopedEnvironmentVariable display { "DISPLAY", ":1234" };
    ScopedEnvironmentVariable wayland { "WAYLAND_DISPLAY", nullptr };
    std::unique_ptr<ScopedEnvironmentVariable> pathVariable;
};
} // namespace vltest
