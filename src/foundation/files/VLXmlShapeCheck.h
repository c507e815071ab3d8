#pragma once

#include <juce_core/juce_core.h>

/** What JUCE 7.0.5's XmlDocument would do with a text, found out without running it.

    That parser recurses once per nesting level, loops for ever on a processing
    instruction followed by text inside an element, and reads past the end of its text
    on a character reference cut off there. This scan follows the parser's own reading
    rules step by step (tags, attribute values, comments, CDATA, processing
    instructions, references), iteratively and in one pass, so that no quote or stray
    character can hide a level from it. */
namespace VLXmlShapeCheck
{
struct Result
{
    /** The deepest element nesting the parser would reach (elements after the root
        count too, though the parser stops there). */
    int depth = 0;

    /** Empty, or why the parser must not be given the text, phrased to follow "is":
        "nested more than 256 levels deep", "not valid XML: ...". */
    juce::String problem;
};

/** Scans the whole text; the depth is a problem once it exceeds depthLimit (the scan
    stops there). */
Result scan (const juce::String& text, int depthLimit);
} // namespace VLXmlShapeCheck
