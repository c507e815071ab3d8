#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

/** Process-wide named locks. Several plug-in instances in one host each have a store
    client, and they share one settings file and one stored login: a client holds a name
    for the whole of one such piece of work so that the others wait for it. The locks do
    not reach other processes and are not recursive. */
struct VLNamedMutexRegistry
{
    struct Entry
    {
        std::condition_variable released;
        bool locked = false;
        int waiting = 0;
    };

    std::mutex mutex;
    std::map<std::string, Entry> entries;

    /** Whether the name has an entry: held, or waited for. */
    bool hasEntry (const std::string& name);
};

/** The one registry, made on first use and destroyed at exit. */
VLNamedMutexRegistry& getNamedMutexRegistry();

/** Holds one name of the registry from construction, which waits until it is free,
    to destruction. A holder never takes the name it holds again. */
class VLScopedNamedLock
{
public:
    VLScopedNamedLock (VLNamedMutexRegistry& registry, const std::string& name);
    ~VLScopedNamedLock();

    VLScopedNamedLock (const VLScopedNamedLock&) = delete;
    VLScopedNamedLock& operator= (const VLScopedNamedLock&) = delete;

private:
    VLNamedMutexRegistry& registry;
    const std::string name;
};
