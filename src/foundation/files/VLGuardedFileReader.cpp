/*
 * Reads files within a size cap and parses XML and JSON only after a scan of the text has passed.
 * readBinary does the disk work, readText decodes its bytes, and readXml passes that text to
 * parseXml, where checkXml must find no problem before JUCE's parser runs. parseJson does the same
 * with measureJsonShape and also shortens overlong exponents. Success leaves error as it was, so
 * callers must go by the return value, not by whether error is empty.
 */
#include "foundation/files/VLGuardedFileReader.h"

#include "foundation/files/VLUtf8Text.h"
#include "foundation/files/VLXmlShapeCheck.h"
#include "foundation/parsing/VLNumberParser.h"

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
    // Whole megabytes are shortened, other sizes stay exact: 67108864 gives "64 MB", 1500000 gives
    // "1500000 bytes".
    return bytes % (1024 * 1024) == 0 ? juce::String (bytes / (1024 * 1024)) + " MB" : juce::String (bytes) + " bytes";
}

/** Closes the descriptor on every way out. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fdToOwn) : fd (fdToOwn) {}
    // A failed open yields -1, which owns nothing and must not be closed.
    ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
    const int fd;
};
} // namespace

bool VLGuardedFileReader::isRegularFile (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    // stat follows links, so a link to a regular file passes and a link to a folder is reported as
    // a folder.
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
    // Emptied before anything can fail, so a refusal leaves no bytes of an earlier read with the
    // caller.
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

    // Tested before the buffer is sized, so the cap bounds the memory as well as the reading. A
    // file of exactly maxBytes passes.
    if ((juce::int64) info.st_size > maxBytes)
    {
        error = "cannot read " + path + ": larger than " + describeSize (maxBytes);
        return false;
    }

    // Read no more than the cap, even from a file that grows meanwhile.
    data.setSize ((size_t) info.st_size);
    size_t filled = 0;

    // One read may deliver less than asked for. With 10000 bytes to get and 4096 delivered, the
    // next call asks for 5904 and writes them at offset 4096.
    while (filled < data.getSize())
    {
        const auto got = ::read (descriptor.fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);

        // A signal interrupted the call before any byte arrived, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            error = "cannot read " + path + ": " + juce::String (std::strerror (errno));
            data.reset();
            return false;
        }

        // The file ended before the size fstat gave, as when it shrinks meanwhile; without this
        // exit the loop would never finish.
        if (got == 0)
            break;

        filled += (size_t) got;
    }

    // Cuts off the part of the buffer that was never filled, so the size matches the bytes really
    // read.
    data.setSize (filled);
    return true;
}

bool VLGuardedFileReader::readText (const juce::File& file, juce::String& text, juce::String& error, juce::int64 maxBytes)
{
    juce::MemoryBlock data;

    if (! readBinary (file, data, error, maxBytes))
        return false;

    // Reached only after a complete read, so text keeps its former value on failure.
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

    // The parser can return null without a message of its own; "no element found" then fills the
    // gap.
    if (xml == nullptr)
        error = sourceName + " is not valid XML: "
              + (document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("no element found"));

    return xml;
}

namespace
{
/** Where the first top-level object or array of JSON text ends, and how deep it nests. */
struct JsonShape
{
    int deepest = 0;
    bool complete = false;          // the first value's closing bracket was found
    bool trailingContent = false;   // anything but white space follows it
};

// A single loop without recursion, so deep nesting costs no stack here. Both kinds of bracket
// share one counter, and a mismatch such as "{]" is left to the parser. For {"a":[1,2]} the depth
// runs 1, 2, 1, 0: deepest is 2, and complete is set at the last brace.
JsonShape measureJsonShape (const juce::String& text)
{
    JsonShape shape;
    int depth = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Once the first value has closed, later brackets no longer change the depth; they merely
        // count as trailing content.
        if (shape.complete)
        {
            if (! juce::CharacterFunctions::isWhitespace (c))
                shape.trailingContent = true;

            continue;
        }

        if (inString)
        {
            if (c == '\\')
            {
                // Steps over the escaped character, so that \" does not end the string. When the
                // text stops right after the backslash, the loop must be left here, or its own ++p
                // would move beyond the terminator.
                if ((++p).isEmpty())
                    break;
            }
            else if (c == '"')
            {
                inString = false;
            }

            continue;
        }

        if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            shape.deepest = juce::jmax (shape.deepest, ++depth);
        }
        else if (c == '}' || c == ']')
        {
            // Also true for a stray closing bracket at the start, where the depth falls to -1.
            if (--depth <= 0)
                shape.complete = true;
        }
    }

    return shape;
}

/** The JSON text with the significant digits of every exponent too long for JUCE's number
    reader (which would overflow adding them up) cut to nine nines: such a number then reads
    as the infinity or zero it stands for. Strings are left as they are. */
juce::String withReadableExponents (const juce::String& text)
{
    juce::String result;
    // Marks how much of the text is already dealt with; the stretch from here on is appended only
    // when a cut is made, or at the end.
    auto copiedUpTo = text.getCharPointer();
    bool inString = false;
    juce::juce_wchar previous = 0;

    // previous takes the current character before p moves on, and a continue passes through here
    // too, so it stays one character behind p.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); previous = *p++)
    {
        const auto c = *p;

        if (inString)
        {
            // Moves onto the escaped character, and the loop header then moves past it, so an
            // escaped quote cannot end the string. The test for the end keeps a final backslash
            // from carrying p too far.
            if (c == '\\' && ! (p + 1).isEmpty())
                previous = *p++;
            else if (c == '"')
                inString = false;

            continue;
        }

        inString = c == '"';

        // An e counts as an exponent mark only after a digit or a point, which leaves the e in
        // true and false alone.
        if ((c != 'e' && c != 'E') || ! (juce::CharacterFunctions::isDigit (previous) || previous == '.'))
            continue;

        auto digits = p + 1;

        if (*digits == '-' || *digits == '+')
            ++digits;

        // Leading zeros add nothing to the value and are not counted: 1e0000000000005 has one
        // significant digit and stays as it is.
        while (*digits == '0')
            ++digits;

        auto end = digits;
        int count = 0;

        for (; end.isDigit(); ++end)
            ++count;

        if (count > maximumReadableExponentDigits)
        {
            // The sign and leading zeros are copied as they stand, and only the digits after them
            // are replaced: 1e-0012345678901 has eleven and becomes 1e-00999999999.
            result << juce::String (copiedUpTo, digits) << juce::String::repeatedString ("9", maximumReadableExponentDigits);
            copiedUpTo = end;
        }
    }

    // If nothing was cut, the original string is returned; otherwise the rest after the last cut
    // is added.
    return copiedUpTo == text.getCharPointer() ? text : result + juce::String (copiedUpTo);
}
} // namespace

int VLGuardedFileReader::measureJsonDepth (const juce::String& text)
{
    return measureJsonShape (text).deepest;
}

bool VLGuardedFileReader::parseJson (const juce::String& text, juce::var& result, juce::String& error)
{
    result = juce::var();
    const auto shape = measureJsonShape (text);

    // Must come before the parse call, which recurses once per level. Unclosed text such as [[[ is
    // caught as well, because deepest grows with each opening bracket.
    if (shape.deepest > maxJsonDepth)
    {
        error = "JSON nested more than " + juce::String (maxJsonDepth) + " levels deep";
        return false;
    }

    if (shape.trailingContent)
    {
        error = "JSON followed by other text";
        return false;
    }

    const auto parsed = juce::JSON::parse (withReadableExponents (text), result);

    // A parse without an error is not enough: the value must also be an object or an array, and
    // result is cleared again if it is not.
    if (parsed.failed() || ! (result.isObject() || result.isArray()))
    {
        result = juce::var();
        error = parsed.failed() ? "Invalid JSON: " + parsed.getErrorMessage() : juce::String ("No JSON object or array");
        return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> VLGuardedFileReader::readXml (const juce::File& file, juce::String& error)
{
    juce::String text;

    if (! readText (file, text, error))
        return nullptr;

    // The full path serves as sourceName, so a parse error names the file just as a read error
    // does.
    return parseXml (text, file.getFullPathName(), error);
}
