#pragma once

#include "processor/import/VLSfzImportReport.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

/** The lines of SFZ text that come before the tokenizer: "#include" of further files,
    "#define $NAME value" and the "$NAME"s it replaces, and block comments. Line
    comments ("//" at the start of a line or after whitespace) go too, so that nothing
    in them is taken for a directive.

    Included files are found relative to the folder of the top file and read through
    the guarded reader; an include that is missing, unreadable, too deep or part of a
    cycle is reported and left out. A define's value is expanded once, when it is
    defined, so no definition can recurse; the expanded text has a cap, so none can
    grow without end. Work and memory stay linear in the size of what is read. */
class VLSfzPreprocessor
{
public:
    using CodePoints = std::vector<juce::juce_wchar>;

    VLSfzPreprocessor (const juce::File& includeFolder, VLSfzImportReport& report);

    /** The expanded text of a file; false with the reason in error when it cannot be read. */
    bool expandFile (const juce::File& file, CodePoints& result, juce::String& error);

    /** The expanded text of text already read. */
    CodePoints expandText (const CodePoints& text);

    /** The bytes of SFZ text as code points: UTF-16 when it starts with a byte-order
        mark, otherwise UTF-8 (its mark skipped; text that is no UTF-8 reads as
        Windows-1252). NUL characters are left out. */
    static CodePoints decode (const juce::MemoryBlock& data);

    static CodePoints toCodePoints (const juce::String& text);

    /** Bytes of one file beyond which it is refused: far more than any instrument's text. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    /** Characters of the whole expanded text, includes and definitions together. */
    static constexpr size_t maxExpandedChars = 32 * 1024 * 1024;
    /** Characters of one definition's value. */
    static constexpr size_t maxDefinitionChars = 64 * 1024;
    /** Includes within includes: real instruments nest two or three. */
    static constexpr int maxIncludeDepth = 16;
    /** Includes read in all: files that include others twice over would otherwise read
        2^16 files within the depth. */
    static constexpr int maxIncludes = 4096;

private:
    void expandInto (const CodePoints& text, CodePoints& out, int depth);
    /** Where reading goes on after the directive at position; position itself when the
        "#" there starts no directive. */
    size_t handleDirective (const CodePoints& text, size_t position, CodePoints& out, int depth, bool lineStart);
    void include (const juce::String& path, CodePoints& out, int depth);
    bool append (CodePoints& out, juce::juce_wchar c);

    juce::File folder;
    VLSfzImportReport& report;
    std::map<juce::String, CodePoints> definitions;
    std::set<juce::String> undefinedReported;
    juce::StringArray openFiles;
    int includesRead = 0;
    size_t expandedChars = 0;
    bool capReached = false;
};
