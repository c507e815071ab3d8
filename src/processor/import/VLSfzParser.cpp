// A small tokenizer of our own for SFZ text: headers in angle brackets, "name=value"
// opcodes between them, "//" line comments where a token would begin.

#include "processor/import/VLSfzParser.h"

#include "foundation/files/VLGuardedFileReader.h"

#include <iostream>

namespace
{
/** UTF-16 with its byte-order mark, surrogate pairs joined; JUCE 7's own decoding
    writes each half of a pair as a code point of its own. */
juce::String decodeUtf16 (const juce::uint8* data, size_t size)
{
    const bool bigEndian = data[0] == 0xfe;
    std::vector<juce::uint16> units;
    units.reserve (size / 2);

    for (size_t i = 2; i + 1 < size; i += 2)
    {
        const auto unit = bigEndian ? (juce::uint16) ((data[i] << 8) | data[i + 1])
                                    : (juce::uint16) ((data[i + 1] << 8) | data[i]);
        units.push_back (unit);
    }

    juce::String result;
    result.preallocateBytes (units.size() * 3);

    for (size_t i = 0; i < units.size(); ++i)
    {
        auto c = (juce::juce_wchar) units[i];

        if (c >= 0xd800 && c < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (juce::juce_wchar) (units[++i] - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;     // a lone half of a pair
        else if (c == 0)
            continue;

        result += juce::String::charToString (c);
    }

    return result;
}

juce::String decodeText (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return decodeUtf16 (bytes, size);

    // UTF-8 with its byte-order mark skipped; text that is no UTF-8 reads as Windows-1252.
    return size > 0 ? juce::String::createStringFromData (bytes, (int) size) : juce::String();
}
} // namespace

//==============================================================================
bool VLSfzParser::parse (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;

    if (! VLGuardedFileReader::readBinary (file, data, error, maxFileBytes))
    {
        root = juce::ValueTree ("sfz");
        return false;
    }

    parseText (decodeText (data));
    return true;
}

void VLSfzParser::parseText (const juce::String& sfzText)
{
    root = juce::ValueTree ("sfz");
    currentGroup = {};
    currentRegion = {};
    headerKind = none;

    text.clear();

    for (auto p = sfzText.getCharPointer(); ! p.isEmpty();)
        text.push_back (p.getAndAdvance());

    position = 0;
    tokenize();
}

bool VLSfzParser::hasRegions() const
{
    for (const auto& group : root)
        if (group.getNumChildren() > 0)
            return true;

    return false;
}

//==============================================================================
void VLSfzParser::tokenize()
{
    // A token is applied only when the next one begins, so it is complete by then.
    juce::String pending;
    bool pendingIsHeader = true;
    const auto end = (int) text.size();

    while (position < end)
    {
        skipWhitespace();
        skipComments();

        if (position >= end)
            break;

        applyToken (pending, pendingIsHeader);
        pendingIsHeader = text[(size_t) position] == '<';
        pending = pendingIsHeader ? readHeader() : readOpcode();
    }

    // A header at the very end counts too: a region there takes all its opcodes from its group.
    applyToken (pending, pendingIsHeader);
}

void VLSfzParser::applyToken (const juce::String& token, bool isHeader)
{
    const auto trimmed = token.trim();

    if (trimmed.isEmpty())
        return;

    if (isHeader)
        handleHeader (trimmed);
    else
        handleOpcode (trimmed);
}

void VLSfzParser::skipWhitespace()
{
    while (position < (int) text.size() && isWhitespace (text[(size_t) position]))
        ++position;
}

void VLSfzParser::skipComments()
{
    const auto end = (int) text.size();

    while (position + 1 < end && text[(size_t) position] == '/' && text[(size_t) position + 1] == '/')
    {
        while (position < end && text[(size_t) position] != '\r' && text[(size_t) position] != '\n')
            ++position;

        skipWhitespace();
    }
}

juce::String VLSfzParser::readHeader()
{
    const auto start = position;
    const auto end = (int) text.size();

    while (position < end)
    {
        const auto c = text[(size_t) position];

        if (c == '>')
            return textBetween (start, ++position);

        if (c == '\r' || c == '\n')
            return textBetween (start, position++);

        ++position;
    }

    return textBetween (start, position);
}

juce::String VLSfzParser::readOpcode()
{
    const auto start = position;
    auto chunkEnd = findInChunk ('<', start, (int) text.size());

    if (chunkEnd < 0)
        chunkEnd = (int) text.size();

    const auto equals = findInChunk ('=', start, chunkEnd);

    if (equals < 0)
    {
        position = chunkEnd;
        return {};
    }

    const auto valueEnd = findValueEnd (equals + 1, chunkEnd);

    if (valueEnd < 0)
    {
        std::cerr << "ERROR: Unable to determine the end of the opcode's value.\n";
        position = chunkEnd;
        return {};
    }

    // Reading goes on at the whitespace that ended the value, so a comment there is skipped.
    position = valueEnd;
    return textBetween (start, valueEnd);
}

int VLSfzParser::findValueEnd (int valueStart, int chunkEnd) const
{
    const auto at = [this] (int i) { return text[(size_t) i]; };

    // The value's first word: an "=" in it means a name was written straight after the value.
    auto i = valueStart;

    for (; i < chunkEnd && ! isWhitespace (at (i)); ++i)
        if (at (i) == '=')
            return -1;

    while (i < chunkEnd)
    {
        const auto whitespaceStart = i;

        while (i < chunkEnd && isWhitespace (at (i)))
            ++i;

        if (i + 1 < chunkEnd && at (i) == '/' && at (i + 1) == '/')
            return whitespaceStart;

        const auto wordStart = i;
        auto nameFollows = false;

        for (; i < chunkEnd && ! isWhitespace (at (i)); ++i)
            if (at (i) == '=' && i > wordStart)
                nameFollows = true;

        if (nameFollows)
            return whitespaceStart;
    }

    return chunkEnd;
}

int VLSfzParser::findInChunk (juce::juce_wchar c, int from, int chunkEnd) const
{
    for (auto i = from; i < chunkEnd; ++i)
        if (text[(size_t) i] == c)
            return i;

    return -1;
}

juce::String VLSfzParser::textBetween (int start, int end) const
{
    if (end <= start)
        return {};

    return juce::String (juce::CharPointer_UTF32 (text.data() + start), (size_t) (end - start));
}

//==============================================================================
void VLSfzParser::handleHeader (const juce::String& token)
{
    if (token == "<global>")
    {
        headerKind = globalHeader;
    }
    else if (token == "<group>")
    {
        headerKind = groupHeader;
        currentGroup = juce::ValueTree ("group");
        root.appendChild (currentGroup, nullptr);
    }
    else if (token == "<region>")
    {
        headerKind = regionHeader;
        currentRegion = juce::ValueTree ("region");

        if (! currentGroup.isValid())
        {
            currentGroup = juce::ValueTree ("group");
            root.appendChild (currentGroup, nullptr);
        }

        currentGroup.appendChild (currentRegion, nullptr);
    }
    else
    {
        headerKind = none;
        std::cerr << "The header '" << token.toStdString() << "' is unsupported by SFZ2VL!" << std::endl;
    }
}

void VLSfzParser::handleOpcode (const juce::String& token)
{
    if (headerKind == none)
        return;

    // The name is the last word before the "=": words without one before it are no opcode.
    const auto equals = token.indexOfChar ('=');
    auto name = token.substring (0, equals).trimEnd();
    const auto lastSpace = juce::jmax (name.lastIndexOfChar (' '), name.lastIndexOfChar ('\t'),
                                       name.lastIndexOfChar ('\n'), name.lastIndexOfChar ('\r'));
    name = name.substring (lastSpace + 1);

    if (name.isEmpty())
        return;

    const auto value = token.substring (equals + 1).trimEnd();
    auto target = headerKind == globalHeader ? root : headerKind == groupHeader ? currentGroup : currentRegion;
    target.setProperty (name, value, nullptr);
}
