#pragma once

/** The services all processors of one process share, such as the logger's current
    file. A host may run several instances of the plug-in in one process, so these are
    let go when the last processor goes, not with each one: closing one instance never
    pulls a service out from under another. */
namespace VLProcessWideServices
{
/** Held by each processor for its lifetime. */
class User
{
public:
    User();
    ~User();

    User (const User&) = delete;
    User& operator= (const User&) = delete;
};

/** How many processors hold the services now. */
int getUserCount();
} // namespace VLProcessWideServices
