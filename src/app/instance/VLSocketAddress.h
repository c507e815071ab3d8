#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

struct VLSocketAddress
{
    /** The local-socket address of file; false (and why in error) when its path does
        not fit the address. */
    static bool make (const juce::File& file, sockaddr_un& address, juce::String& error)
    {
        const auto path = file.getFullPathName();
        const auto bytes = path.getNumBytesAsUTF8();

        address = {};
        address.sun_family = AF_UNIX;

        if (bytes == 0 || bytes >= sizeof (address.sun_path))
        {
            error = "socket path too long for a local socket: " + path;
            return false;
        }

        std::memcpy (address.sun_path, path.toRawUTF8(), bytes);
        return true;
    }
};
