// A small tokenizer of our own for SFZ text: headers in angle brackets, "name=value"
// opcodes between them, "//" line comments where a token would begin.

#include "processor/import/VLSfzParser.h"

#include "processor/import/VLSfzPreprocessor.h"

#include <iostream>

//==============================================================================
bool VLSfzParser::parse (const juce::File& file, juce::String& error)
{
    reset();
    VLSfzPreprocessor preprocessor (file.getParentDirectory(), report);

    if (! preprocessor.expandFile (file, text, error))
        return false;

    tokenize();
    return true;
}

void VLSfzParser::parseText (const juce::String& sfzText, const juce::File& includeFolder)
{
    reset();
    VLSfzPreprocessor preprocessor (includeFolder, report);
    text = preprocessor.expandText (VLSfzPreprocessor::toCodePoints (sfzText));
    tokenize();
}

void VLSfzParser::reset()
{
    root = juce::ValueTree ("sfz");
    report = {};
    currentGroup = {};
    currentRegion = {};
    master = juce::ValueTree ("master");
    defaultPath = {};
    headerKind = none;
    text.clear();
    position = 0;
    nextHeaderStart = -1;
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

    // Every opcode up to the next header ends its chunk there: looked for once, so a
    // long line of opcodes is read in one pass.
    if (nextHeaderStart < start)
    {
        nextHeaderStart = findInChunk ('<', start, (int) text.size());

        if (nextHeaderStart < 0)
            nextHeaderStart = (int) text.size();
    }

    const auto chunkEnd = nextHeaderStart;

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
    else if (token == "<control>")
    {
        headerKind = controlHeader;
    }
    else if (token == "<master>")
    {
        // A master's opcodes reach the groups after it, and regions after it start a new group.
        headerKind = masterHeader;
        master = juce::ValueTree ("master");
        currentGroup = {};
    }
    else if (token == "<group>")
    {
        headerKind = groupHeader;
        startGroup();
    }
    else if (token == "<region>")
    {
        headerKind = regionHeader;
        currentRegion = juce::ValueTree ("region");

        if (! currentGroup.isValid())
            startGroup();

        currentGroup.appendChild (currentRegion, nullptr);
    }
    else
    {
        headerKind = none;
        report.drop (VLSfzImportReport::Kind::header, token);
        std::cerr << "The header '" << token.toStdString() << "' is unsupported by SFZ2VL!" << std::endl;
    }
}

void VLSfzParser::startGroup()
{
    currentGroup = juce::ValueTree ("group");
    currentGroup.copyPropertiesFrom (master, nullptr);
    root.appendChild (currentGroup, nullptr);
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

    auto value = token.substring (equals + 1).trimEnd();

    if (headerKind == controlHeader)
    {
        // The folder holds for the samples named after it; the other settings for the whole file.
        if (name == "default_path")
            defaultPath = value.replaceCharacter ('\\', '/');
        else
            getControl().setProperty (name, value, nullptr);

        return;
    }

    if (name == "sample" && defaultPath.isNotEmpty())
        value = defaultPath + value;

    auto target = headerKind == globalHeader ? root
                : headerKind == masterHeader ? master
                : headerKind == groupHeader ? currentGroup
                                            : currentRegion;
    target.setProperty (name, value, nullptr);
}

juce::ValueTree VLSfzParser::getControl()
{
    auto control = root.getChildWithName ("control");

    if (! control.isValid())
    {
        control = juce::ValueTree ("control");
        root.appendChild (control, nullptr);
    }

    return control;
}
