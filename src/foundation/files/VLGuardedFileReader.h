#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way the program reads a file it parses (presets, effect chains, settings,
    info files, MIDI files, wavetables, snapshots), whoever supplied it.

    Only regular files are read, so a FIFO or a device such as /dev/zero can neither
    block the reader nor feed it without end; the file's length is checked against a cap
    before anything is read; XML is checked for its nesting depth before JUCE's parser,
    which recurses once per level, sees it. Every refusal comes back as one line that
    names the file. */
namespace VLGuardedFileReader
{
/** Generous for the largest preset or chain. */
constexpr juce::int64 maxTextBytes = 64 * 1024 * 1024;

/** Far deeper than any preset, far shallower than what exhausts a thread's stack. */
constexpr int maxXmlDepth = 256;

/** The same bound for JSON, whose parser in JUCE also recurses once per level. */
constexpr int maxJsonDepth = 256;

/** Whether the path names a regular file (after links); otherwise the reason, one line
    naming it, goes into error. For files read through other readers, such as audio. */
bool isRegularFile (const juce::File& file, juce::String& error);

/** The whole file as bytes. Fails (with the reason in error) for anything but a
    readable regular file of at most maxBytes. */
bool readBinary (const juce::File& file, juce::MemoryBlock& data, juce::String& error, juce::int64 maxBytes);

/** The whole file as text (UTF-8, UTF-16 with a byte-order mark), under the same rules.
    Bytes that are not UTF-8 are read as Windows-1252, as JUCE reads them; no ill-formed
    sequence reaches the string (VLUtf8Text::decodeFileText). */
bool readText (const juce::File& file, juce::String& text, juce::String& error, juce::int64 maxBytes = maxTextBytes);

/** The deepest element nesting of XML text, counted without parsing it. */
int measureXmlDepth (const juce::String& text);

/** Empty when JUCE's parser may be given the text: nested no deeper than depthLimit, and
    nothing it would loop on or read past the end of. Otherwise why not, phrased to
    follow "is" ("nested more than 256 levels deep", "not valid XML: ..."). Every XML
    from outside passes here before JUCE's parser sees it. */
juce::String checkXml (const juce::String& text, int depthLimit = maxXmlDepth);

/** Parses XML text that passes checkXml; null (with the reason in error, the parser's
    own when it refuses) otherwise. sourceName names it in errors. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const juce::String& sourceName, juce::String& error);

/** The deepest nesting of objects and arrays in JSON text, counted without parsing it;
    brackets inside strings do not count. */
int measureJsonDepth (const juce::String& text);

/** Parses text that holds exactly one JSON object or array, nested within maxJsonDepth
    and followed by nothing but white space (JUCE's parser itself ignores what follows).
    False, with the reason in error, otherwise. */
bool parseJson (const juce::String& text, juce::var& result, juce::String& error);

/** readText, then parseXml. */
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file, juce::String& error);
} // namespace VLGuardedFileReader
