#include "processor/core/VLProcessWideServices.h"

#include "foundation/logging/VLLogger.h"

#include <mutex>

namespace VLProcessWideServices
{
namespace
{
std::mutex usersLock;
int users = 0;
} // namespace

User::User()
{
    const std::scoped_lock lock (usersLock);
    ++users;
}

User::~User()
{
    const std::scoped_lock lock (usersLock);

    // The last one out ends the log file; the next processor's first line opens a new one.
    if (--users == 0)
        VLLogger::deleteInstance();
}

int getUserCount()
{
    const std::scoped_lock lock (usersLock);
    return users;
}
} // namespace VLProcessWideServices
