// The preprocessor of SFZ text: one pass over the code points, directives and variables
// handled where they stand, included files expanded in place.

#include "processor/import/VLSfzPreprocessor.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"

namespace
{
using CodePoints = VLSfzPreprocessor::CodePoints;

bool isSpaceOrTab (juce::juce_wchar c) noexcept     { return c == ' ' || c == '\t'; }
bool isLineBreak (juce::juce_wchar c) noexcept      { return c == '\r' || c == '\n'; }
bool isWhitespace (juce::juce_wchar c) noexcept     { return isSpaceOrTab (c) || isLineBreak (c); }

bool isNameCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

juce::String textOf (const CodePoints& text, size_t start, size_t end)
{
    if (end <= start)
        return {};

    return juce::String (juce::CharPointer_UTF32 (text.data() + start), end - start);
}

/** The end of the "$NAME" that starts at start (with its "$"). */
size_t endOfVariable (const CodePoints& text, size_t start, size_t end)
{
    // The longest run of name characters is taken, never a shorter defined name: with only $KEY
    // defined, "$KEY.wav" finds it but "$KEY2" does not. A lone "$" ends right after itself.
    auto i = start + 1;

    while (i < end && isNameCharacter (text[i]))
        ++i;

    return i;
}

/** UTF-16 with its byte-order mark, surrogate pairs joined; JUCE 7's own decoding
    writes each half of a pair as a code point of its own. */
CodePoints decodeUtf16 (const juce::uint8* data, size_t size)
{
    // The caller has checked that two mark bytes are there; 0xfe first means the high byte leads
    // in each unit.
    const bool bigEndian = data[0] == 0xfe;
    CodePoints result;
    result.reserve (size / 2);

    const auto unitAt = [&] (size_t i) { return bigEndian ? (juce::juce_wchar) ((data[i] << 8) | data[i + 1])
                                                          : (juce::juce_wchar) ((data[i + 1] << 8) | data[i]); };

    // Starts behind the mark. An odd last byte makes no whole unit and is dropped.
    for (size_t i = 2; i + 1 < size; i += 2)
    {
        auto c = unitAt (i);

        // Each half carries ten bits: 0xd83d and 0xde00 give 0x10000 + (0x3d << 10) + 0x200 =
        // 0x1f600. The test of i + 3 makes sure the second unit is complete before it is read.
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < size && unitAt (i + 2) >= 0xdc00 && unitAt (i + 2) < 0xe000)
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
            i += 2;
        }
        else if (c >= 0xd800 && c < 0xe000)
        {
            c = 0xfffd;     // a lone half of a pair
        }
        else if (c == 0)
        {
            continue;
        }

        result.push_back (c);
    }

    return result;
}
} // namespace

//==============================================================================
VLSfzPreprocessor::VLSfzPreprocessor (const juce::File& includeFolder, VLSfzImportReport& importReport)
    : folder (includeFolder), report (importReport)
{
}

VLSfzPreprocessor::CodePoints VLSfzPreprocessor::decode (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    // This has to come before the NULs are removed, because in UTF-16 every plain ASCII character
    // has a zero byte as its other half.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return decodeUtf16 (bytes, size);

    // JUCE's strings end at a NUL, which would cut the text short without a word.
    juce::MemoryBlock withoutNuls;
    withoutNuls.ensureSize (size);
    size_t kept = 0;

    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            static_cast<juce::uint8*> (withoutNuls.getData())[kept++] = bytes[i];

    return kept > 0 ? toCodePoints (VLUtf8Text::decodeFileText (withoutNuls.getData(), kept)) : CodePoints();
}

VLSfzPreprocessor::CodePoints VLSfzPreprocessor::toCodePoints (const juce::String& text)
{
    CodePoints result;
    // A code point takes at least one byte in UTF-8, so the byte count is always enough room.
    result.reserve ((size_t) text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result.push_back (p.getAndAdvance());

    return result;
}

bool VLSfzPreprocessor::expandFile (const juce::File& file, CodePoints& result, juce::String& error)
{
    juce::MemoryBlock data;

    if (! VLGuardedFileReader::readBinary (file, data, error, maxFileBytes))
        return false;

    // The main file counts as open while it is expanded, so an include that leads back to it is
    // refused like any other circle.
    openFiles.add (file.getFullPathName());
    result = expandText (decode (data));
    openFiles.clear();
    return true;
}

// The definitions and the count of characters are not reset here, so a second call on the same
// object goes on with those of the first.
VLSfzPreprocessor::CodePoints VLSfzPreprocessor::expandText (const CodePoints& text)
{
    CodePoints out;
    out.reserve (juce::jmin (text.size(), maxExpandedChars));
    expandInto (text, out, 0);
    return out;
}

//==============================================================================
bool VLSfzPreprocessor::append (CodePoints& out, juce::juce_wchar c)
{
    // Once the limit is hit everything further is refused, which also keeps the problem below from
    // being reported again. The count runs over the main text and all includes together.
    if (capReached)
        return false;

    if (expandedChars >= maxExpandedChars)
    {
        capReached = true;
        report.addProblem ("SFZ import: the instrument's text grows beyond " + juce::String ((juce::int64) maxExpandedChars)
                           + " characters with its includes and definitions; the rest was left out.");
        return false;
    }

    ++expandedChars;
    out.push_back (c);
    return true;
}

// Walks the text once and copies to out what is neither comment, directive nor variable. An
// include comes back here through handleDirective and include with the same out, and since
// definitions belong to the object, those made in an included file hold for the text after it.
void VLSfzPreprocessor::expandInto (const CodePoints& text, CodePoints& out, int depth)
{
    const auto end = text.size();
    auto afterWhitespace = true;    // where a directive or a line comment may begin
    auto lineStart = true;          // nothing but spaces since the last line break
    size_t i = 0;

    while (i < end && ! capReached)
    {
        const auto c = text[i];
        const auto next = i + 1 < end ? text[i + 1] : 0;

        if (c == '/' && next == '*')
        {
            auto close = i + 2;

            while (close + 1 < end && ! (text[close] == '*' && text[close + 1] == '/'))
                ++close;

            if (close + 1 >= end)
            {
                report.addProblem ("SFZ import: a comment opened with /* is never closed; the text after it was left out.");
                return;
            }

            i = close + 2;
            // The space keeps the words on both sides of the comment apart.
            append (out, ' ');
            afterWhitespace = true;
            continue;
        }

        // The whitespace condition keeps a "//" inside a value, as in "a//b.wav". The line break
        // itself is left for the next round, which copies it and so marks the new line.
        if (c == '/' && next == '/' && afterWhitespace)
        {
            while (i < end && ! isLineBreak (text[i]))
                ++i;

            continue;
        }

        if (c == '#' && afterWhitespace)
        {
            const auto resumeAt = handleDirective (text, i, out, depth, lineStart);

            // An unchanged position means that no directive was found; the "#" is then copied like
            // any other character.
            if (resumeAt != i)
            {
                i = resumeAt;
                afterWhitespace = true;
                continue;
            }
        }

        if (c == '$' && isNameCharacter (next))
        {
            const auto variableEnd = endOfVariable (text, i, end);
            const auto name = textOf (text, i, variableEnd);
            const auto found = definitions.find (name);

            if (found != definitions.end())
            {
                // The value is copied without being scanned again, so a "$" or "#" in it has no
                // effect here. With $KEY defined as 60, "key=$KEY" becomes "key=60".
                for (const auto value : found->second)
                    if (! append (out, value))
                        break;

                i = variableEnd;
                afterWhitespace = false;
                lineStart = false;
                continue;
            }

            // Only the first insertion of a name succeeds, so each undefined variable is reported
            // once however often it is used.
            if (undefinedReported.insert (name).second)
                report.addProblem ("SFZ import: " + name + " is used but never defined; it was kept as written.");
        }

        append (out, c);
        lineStart = isLineBreak (c) || (lineStart && isSpaceOrTab (c));
        afterWhitespace = isWhitespace (c);
        ++i;
    }
}

// Takes the position of the "#" and returns where reading goes on, or that same position when the
// text is no directive. Each other path returns a later position, without which expandInto would
// not move on.
size_t VLSfzPreprocessor::handleDirective (const CodePoints& text, size_t position, CodePoints& out, int depth, bool lineStart)
{
    const auto end = text.size();
    auto i = position + 1;

    while (i < end && isNameCharacter (text[i]))
        ++i;

    const auto directive = textOf (text, position, i);
    const auto lineEnd = [&] (size_t from) { while (from < end && ! isLineBreak (text[from])) ++from; return from; };
    const auto skipSpaces = [&] (size_t from) { while (from < end && isSpaceOrTab (text[from])) ++from; return from; };

    if (directive == "#include")
    {
        i = skipSpaces (i);

        if (i >= end || text[i] != '"')
        {
            report.addProblem ("SFZ import: an #include without a file name in double quotes was left out.");
            return lineEnd (i);
        }

        // A missing closing quote ends the name at the line break, and the file is still included.
        // The name is taken as written: variables in it are not replaced.
        auto close = i + 1;

        while (close < end && text[close] != '"' && ! isLineBreak (text[close]))
            ++close;

        include (textOf (text, i + 1, close), out, depth);
        return close < end && text[close] == '"' ? close + 1 : close;
    }

    if (directive == "#define")
    {
        i = skipSpaces (i);
        const auto nameEnd = i < end && text[i] == '$' ? endOfVariable (text, i, end) : i;

        // Without a "$" nameEnd equals i, and a "$" with no name behind it gives i + 1; both are
        // refused.
        if (nameEnd <= i + 1)
        {
            report.addProblem ("SFZ import: a #define without a $NAME was left out.");
            return lineEnd (i);
        }

        const auto name = textOf (text, i, nameEnd);
        const auto valueStart = skipSpaces (nameEnd);
        // The value runs to the end of the line, spaces included: "#define $A 60 pan=5" makes $A
        // stand for "60 pan=5". With nothing behind the name the value is empty and $A vanishes
        // where it is used.
        auto valueEnd = lineEnd (valueStart);

        // A line comment after the value is no part of it.
        for (auto c = valueStart; c + 1 < valueEnd; ++c)
            if (text[c] == '/' && text[c + 1] == '/' && c > valueStart && isSpaceOrTab (text[c - 1]))
                valueEnd = c;

        while (valueEnd > valueStart && isSpaceOrTab (text[valueEnd - 1]))
            --valueEnd;

        // Variables in the value are replaced now, with the definitions made so far, so
        // that no definition can name itself.
        CodePoints value;
        auto fits = true;

        for (auto c = valueStart; c < valueEnd && fits; ++c)
        {
            const auto found = text[c] == '$' ? definitions.find (textOf (text, c, endOfVariable (text, c, valueEnd)))
                                              : definitions.end();

            if (found != definitions.end())
            {
                // Checked before copying, because definitions can double: if each names the one
                // before it twice, the length grows as a power of two.
                fits = value.size() + found->second.size() <= maxDefinitionChars;

                if (fits)
                    value.insert (value.end(), found->second.begin(), found->second.end());

                // One less than the end, since the loop's own step adds it back.
                c = endOfVariable (text, c, valueEnd) - 1;
            }
            else
            {
                fits = value.size() < maxDefinitionChars;
                value.push_back (text[c]);
            }
        }

        // A value that is too long leaves an earlier definition of the same name in force.
        // Redefining a name does not change values already built from it.
        if (fits)
            definitions[name] = std::move (value);
        else
            report.addProblem ("SFZ import: the value of " + name + " grows beyond " + juce::String ((juce::int64) maxDefinitionChars)
                               + " characters; that definition was left out.");

        return valueEnd;
    }

    // Anything else after a "#" counts as a directive only at the start of a line: a
    // sample named "Piano #2.wav" keeps its name.
    if (! lineStart || directive.length() < 2)
        return position;

    // The whole line goes, and the drop is counted under the directive's name with its "#".
    report.drop (VLSfzImportReport::Kind::preprocessorLine, directive);
    return lineEnd (i);
}

void VLSfzPreprocessor::include (const juce::String& path, CodePoints& out, int depth)
{
    const auto quoted = "\"" + path + "\"";

    // The main text has depth 0 and each include adds one, so text at maxIncludeDepth can include
    // nothing more.
    if (depth >= maxIncludeDepth)
    {
        report.addProblem ("SFZ import: #include " + quoted + " lies more than " + juce::String (maxIncludeDepth)
                           + " includes deep and was left out.");
        return;
    }

    // Counted over the whole instrument and before the file is read, so includes that fail count
    // too. The depth limit alone would not bound files that each include several others.
    if (++includesRead > maxIncludes)
    {
        report.addProblem ("SFZ import: the instrument includes more than " + juce::String (maxIncludes)
                           + " files; the further includes were left out.");
        return;
    }

    // Paths start from the one folder given to the constructor, also when the #include stands in a
    // file of another folder.
    const auto file = folder.getChildFile (path.replaceCharacter ('\\', '/'));

    // Only files still being expanded are refused; including the same file twice in a row is
    // allowed.
    if (openFiles.contains (file.getFullPathName()))
    {
        report.addProblem ("SFZ import: #include " + quoted + " includes itself again and was left out.");
        return;
    }

    juce::MemoryBlock data;
    juce::String error;

    // A file that cannot be read costs only its own text; the rest of the instrument is still
    // expanded.
    if (! VLGuardedFileReader::readBinary (file, data, error, maxFileBytes))
    {
        report.addProblem ("SFZ import: #include " + quoted + " was left out: " + error);
        return;
    }

    openFiles.add (file.getFullPathName());
    expandInto (decode (data), out, depth + 1);
    // Taken off again as soon as its text is done, so that a later #include can use the file once
    // more.
    openFiles.removeString (file.getFullPathName());

    // The included text ends a line of its own, as if the file's last line were closed.
    append (out, '\n');
}
