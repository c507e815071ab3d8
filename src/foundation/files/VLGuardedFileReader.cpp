#include "foundation/files/VLGuardedFileReader.h"

#include "foundation/files/VLUtf8Text.h"
#include "foundation/files/VLXmlShapeCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeSize (juce::int64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? juce::String (bytes / (1024 * 1024)) + " MB" : juce::String (bytes) + " bytes";
}

/** Closes the descriptor on every way out. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fdToOwn) : fd (fdToOwn) {}
    ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
    const int fd;
};
} // namespace

bool VLGuardedFileReader::isRegularFile (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
    {
        error = "cannot read " + path + ": no such file";
        return false;
    }

    if (S_ISDIR (info.st_mode))
    {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }

    if (! S_ISREG (info.st_mode))
    {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }

    return true;
}

bool VLGuardedFileReader::readBinary (const juce::File& file, juce::MemoryBlock& data, juce::String& error, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();
    data.reset();

    // Opened without blocking, then checked on the open descriptor: a FIFO without a
    // writer neither blocks here nor slips in between a check and the open.
    const ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));

    if (descriptor.fd < 0)
    {
        error = "cannot read " + path + ": " + (errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno)));
        return false;
    }

    struct stat info {};

    if (::fstat (descriptor.fd, &info) != 0)
    {
        error = "cannot read " + path + ": " + juce::String (std::strerror (errno));
        return false;
    }

    if (S_ISDIR (info.st_mode))
    {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }

    if (! S_ISREG (info.st_mode))
    {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }

    if ((juce::int64) info.st_size > maxBytes)
    {
        error = "cannot read " + path + ": larger than " + describeSize (maxBytes);
        return false;
    }

    // Read no more than the cap, even from a file that grows meanwhile.
    data.setSize ((size_t) info.st_size);
    size_t filled = 0;

    while (filled < data.getSize())
    {
        const auto got = ::read (descriptor.fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            error = "cannot read " + path + ": " + juce::String (std::strerror (errno));
            data.reset();
            return false;
        }

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    data.setSize (filled);
    return true;
}

bool VLGuardedFileReader::readText (const juce::File& file, juce::String& text, juce::String& error, juce::int64 maxBytes)
{
    juce::MemoryBlock data;

    if (! readBinary (file, data, error, maxBytes))
        return false;

    text = VLUtf8Text::decodeFileText (data.getData(), data.getSize());
    return true;
}

int VLGuardedFileReader::measureXmlDepth (const juce::String& text)
{
    return VLXmlShapeCheck::scan (text, std::numeric_limits<int>::max()).depth;
}

juce::String VLGuardedFileReader::checkXml (const juce::String& text, int depthLimit)
{
    return VLXmlShapeCheck::scan (text, depthLimit).problem;
}

std::unique_ptr<juce::XmlElement> VLGuardedFileReader::parseXml (const juce::String& text, const juce::String& sourceName,
                                                                 juce::String& error)
{
    if (const auto problem = checkXml (text); problem.isNotEmpty())
    {
        error = sourceName + " is " + problem;
        return nullptr;
    }

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        error = sourceName + " is not valid XML: "
              + (document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("no element found"));

    return xml;
}

std::unique_ptr<juce::XmlElement> VLGuardedFileReader::readXml (const juce::File& file, juce::String& error)
{
    juce::String text;

    if (! readText (file, text, error))
        return nullptr;

    return parseXml (text, file.getFullPathName(), error);
}
