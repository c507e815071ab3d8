#pragma once

#include "processor/import/VLSfzImportReport.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** Reads the text of an SFZ instrument into a three-level tree: "sfz" (the opcodes
    under <global>) holding "group" trees holding "region" trees. Every opcode is kept
    as a text property under the header it belongs to, named as written; its meaning
    is left to the converter. The text is preprocessed first (includes, definitions,
    comments). A <master>'s opcodes start each group after it; the opcodes of
    <control> go to a "control" child of the root, except default_path, which is
    written before the sample names after it. Other headers are reported and their
    opcodes skipped. One parser serves one file. */
class VLSfzParser
{
public:
    /** Replaces root with the tree of the file (UTF-8, or UTF-16 with a byte-order
        mark). A file that cannot be read leaves root empty and returns false with the
        reason in error. */
    bool parse (const juce::File& file, juce::String& error);

    /** The same for text already read; includes are looked for in includeFolder. */
    void parseText (const juce::String& sfzText, const juce::File& includeFolder = juce::File::getCurrentWorkingDirectory());

    /** Whether any group holds a region. */
    bool hasRegions() const;

    juce::ValueTree root { "sfz" };

    /** What the preprocessor and the tokenizer left out; the converter adds its own. */
    VLSfzImportReport report;

private:
    enum HeaderKind { none = 0, groupHeader = 1, regionHeader = 2, globalHeader = 3, masterHeader = 4, controlHeader = 5 };

    void reset();
    void startGroup();
    juce::ValueTree getControl();

    void tokenize();
    void applyToken (const juce::String& token, bool isHeader);
    void handleHeader (const juce::String& token);
    void handleOpcode (const juce::String& token);
    void skipWhitespace();
    void skipComments();
    juce::String readHeader();
    juce::String readOpcode();

    /** Where the value that starts at valueStart ends, before chunkEnd: at the whitespace
        before the next "name=" or before a "//" comment. -1 when another "=" follows
        the value's first word without whitespace, so that no end can be told. */
    int findValueEnd (int valueStart, int chunkEnd) const;

    int findInChunk (juce::juce_wchar c, int from, int chunkEnd) const;
    juce::String textBetween (int start, int end) const;

    static bool isWhitespace (juce::juce_wchar c) noexcept  { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    juce::ValueTree currentGroup;
    juce::ValueTree currentRegion;
    juce::ValueTree master { "master" };
    juce::String defaultPath;
    std::vector<juce::juce_wchar> text;     // code points, so indices count characters
    int position = 0;
    int nextHeaderStart = -1;
    HeaderKind headerKind = none;
};
