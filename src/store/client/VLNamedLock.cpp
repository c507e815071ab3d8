/*
 * Blocks threads on a name until its holder lets go, with one mutex guarding the map and its
 * entries.
 */
#include "store/client/VLNamedLock.h"

bool VLNamedMutexRegistry::hasEntry (const std::string& name)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return entries.find (name) != entries.end();
}

VLNamedMutexRegistry& getNamedMutexRegistry()
{
    static VLNamedMutexRegistry registry;
    return registry;
}

VLScopedNamedLock::VLScopedNamedLock (VLNamedMutexRegistry& registryToUse, const std::string& nameToTake)
    : registry (registryToUse), name (nameToTake)
{
    std::unique_lock<std::mutex> lock (registry.mutex);
    auto& entry = registry.entries[name];

    // Counted before the wait, which gives up the mutex: a holder leaving meanwhile sees the count
    // and keeps the entry that this reference points to.
    ++entry.waiting;
    entry.released.wait (lock, [&entry] { return ! entry.locked; });
    entry.locked = true;
    --entry.waiting;
}

VLScopedNamedLock::~VLScopedNamedLock()
{
    const std::lock_guard<std::mutex> lock (registry.mutex);
    const auto found = registry.entries.find (name);

    if (found == registry.entries.end())
        return;

    // Cleared before the wake-up, since the waiter's condition tests this flag.
    found->second.locked = false;

    // The entry stays while somebody waits on it; the last holder removes it.
    if (found->second.waiting > 0)
        found->second.released.notify_one();
    else
        registry.entries.erase (found);
}
