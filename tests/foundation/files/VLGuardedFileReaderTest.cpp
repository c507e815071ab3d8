/*
 * Checks a reader that judges files, XML and JSON before handing them to code that could hang or
 * crash on them. File reads are tried against a link, a pipe, a device and a size limit; texts are
 * then measured for nesting depth, checked for dangerous constructs and finally parsed. The
 * measuring and checking functions are tested directly and again through the parse functions,
 * which must refuse the same texts with a readable error. Most tests are tables of cases, so a new
 * rule usually means a new row.
 */
#include "support/VLTestSupport.h"
#include "foundation/files/VLGuardedFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{
// Gives one root with the given number of levels: nested (2) is "<a><a></a></a>". Depth 0 gives an
// empty text.
juce::String nested (int depth)
{
    juce::String text;

    for (int i = 0; i < depth; ++i)
        text << "<a>";

    for (int i = 0; i < depth; ++i)
        text << "</a>";

    return text;
}
} // namespace

// Whatever a path names, the reader answers at once: the file, or one line saying why not.
TEST (GuardedFileReader, ReadsRegularFilesAndRefusesEverythingElseAtOnce)
{
    vltest::ScopedTempFolder temp;
    const auto regular = temp.getChildFile ("preset.vlpreset");
    ASSERT_TRUE (regular.replaceWithText ("<Vellichordium/>"));
    const auto fifo = temp.getChildFile ("pipe.vlpreset");
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that simply opened the path would hang the test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = temp.getChildFile ("link.vlpreset");
    ASSERT_TRUE (regular.createSymbolicLink (link, true));

    // A null refusal means the file must be read. Otherwise it is a piece of the expected error,
    // which has to follow the "cannot read <path>: " prefix.
    struct Case { juce::File file; juce::int64 cap; const char* refusal; };
    // The regular file holds 16 bytes, so it fits a cap of 1024 and exceeds one of 5. /dev/zero
    // never ends, so it has to be refused for its type.
    const Case cases[] = {
        { regular, 1024, nullptr },
        { link, 1024, nullptr },
        { regular, 5, "larger than 5 bytes" },
        { temp.getChildFile ("missing.vlpreset"), 1024, "no such file" },
        { temp.getFolder(), 1024, "it is a folder" },
        { fifo, 1024, "not a regular file" },
        { juce::File ("/dev/zero"), 1024, "not a regular file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName().toStdString());
        juce::String text, error;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto read = VLGuardedFileReader::readText (c.file, text, error, c.cap);
        // A generous bound that catches slow answers; a read that blocks for good would never
        // reach this line.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);

        juce::String checkError;
        // isRegularFile() looks at the kind of file and not at its size, so the row with the cap
        // of 5 still counts as regular although readText() refuses it. The link counts too,
        // because it is followed to its target.
        EXPECT_EQ (VLGuardedFileReader::isRegularFile (c.file, checkError), c.refusal == nullptr || c.cap == 5);

        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (read) << error;
            EXPECT_EQ (text, "<Vellichordium/>");
        }
        else
        {
            EXPECT_FALSE (read);
            EXPECT_TRUE (error.startsWith ("cannot read " + c.file.getFullPathName() + ": ")) << error;
            EXPECT_TRUE (error.contains (c.refusal)) << error;
        }
    }
}

// The nesting is counted as the parser would see it: comments, CDATA, declarations,
// self-closing elements and '>' inside attribute values do not nest.
TEST (GuardedFileReader, MeasuresXmlNestingWithoutParsing)
{
    // An element counts itself, so "<a/>" has depth 1. In the third row a is 1, b and c are 2 and
    // d is 3; the "/>" in its quoted y value does not end the tag. The last row shows that surplus
    // end tags do not push the count below zero: the later <a> still gives 1.
    const struct { const char* text; int depth; } cases[] = {
        { "", 0 },
        { "<a/>", 1 },
        { "<?xml version=\"1.0\"?><!DOCTYPE a><a><b/><c><d x='>' y=\"/>\"></d></c></a>", 3 },
        { "<a><!-- <b><c><d> --><![CDATA[<e><f>]]></a>", 1 },
        { "<a><b></b><b></b><b><c/></b></a>", 3 },
        { "</a></a><a>", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLGuardedFileReader::measureXmlDepth (c.text), c.depth) << c.text;

    // The true depth is reported even far above the parse limit, and is not cut off there.
    EXPECT_EQ (VLGuardedFileReader::measureXmlDepth (nested (10000)), 10000);
}

// Ten thousand levels would overflow the stack inside JUCE's recursive parser: refused
// before it runs. The deepest allowed nesting still parses.
TEST (GuardedFileReader, RefusesXmlNestedTooDeepAndParsesTheRest)
{
    juce::String error;
    EXPECT_EQ (VLGuardedFileReader::parseXml (nested (10000), "deep.vlpreset", error), nullptr);
    // The limit is written out here and in the deep text of the next test, so a changed limit has
    // to be followed in both places.
    EXPECT_EQ (error, "deep.vlpreset is nested more than 256 levels deep");

    // Drops the message of the refused text, so the isEmpty() check below speaks for this call
    // alone.
    error.clear();
    const auto deepest = VLGuardedFileReader::parseXml (nested (VLGuardedFileReader::maxXmlDepth), "ok.vlpreset", error);
    ASSERT_NE (deepest, nullptr) << error;
    EXPECT_TRUE (error.isEmpty());

    // Shallow enough for the depth check, but the end tag does not match. Only the start of the
    // message is compared, because the rest depends on what is found wrong.
    EXPECT_EQ (VLGuardedFileReader::parseXml ("<a><b></a>", "broken.vlpreset", error), nullptr);
    EXPECT_TRUE (error.startsWith ("broken.vlpreset is not valid XML: ")) << error;
}

// Texts on which JUCE's parser would overflow its stack, loop for ever or read past the
// end are refused before it runs, each with one clear reason; the parser never sees them.
TEST (GuardedFileReader, RefusesXmlThatWouldOverflowHangOrOverrunTheParser)
{
    // The apostrophe stands inside an attribute name and opens no value. A depth count that took
    // it for an opening quote would read the following levels as quoted text and miss them.
    juce::String deepBehindAStrayQuote ("<Vellichordium><groups a'b=\"1\">");
    deepBehindAStrayQuote << nested (20000) << "</groups></Vellichordium>";
    juce::String deepBehindADoubleQuote ("<Vellichordium><groups a\"b>");
    deepBehindADoubleQuote << nested (20000) << "</Vellichordium>";

    // These texts leave out the file name and the "is", because checkXml() returns only the
    // problem and parseXml() puts "<name> is " in front of it.
    const char* const deep = "nested more than 256 levels deep";
    const char* const looping = "not valid XML: a processing instruction inside an element is followed by text";

    // The looping rows all have a processing instruction followed by text inside an element, also
    // with blanks, comments or a second instruction around it. The entity rows cover a reference
    // cut off by the end of the text, one that swallows tags before its semicolon, and document
    // types that declare entities or point to another file.
    const struct { juce::String text; const char* problem; } cases[] = {
        { deepBehindAStrayQuote, deep },
        { deepBehindADoubleQuote, deep },
        { "<a><b/<?x?>>", looping },
        { "<a><?pi?>text</a>", looping },
        { "<a> <!-- c --><?pi?> <?pi?>text</a>", looping },
        { "<a>&#x", "not valid XML: it ends inside a character reference" },
        { "<a b=\"&#x", "not valid XML: it ends inside a character reference" },
        { "<a>&<b><b>;</a>", "not valid XML: an entity reference holds markup" },
        { "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", "not valid XML: its document type declares entities or names another file" },
        { "<!DOCTYPE a SYSTEM \"/dev/zero\"><a>&e;</a>", "not valid XML: its document type declares entities or names another file" },
    };

    for (const auto& c : cases)
    {
        // Shortens the trace, since 20000 levels at seven characters each make a text of over
        // 140000 characters.
        SCOPED_TRACE (c.text.substring (0, 80).toStdString());
        EXPECT_EQ (VLGuardedFileReader::checkXml (c.text), c.problem);

        juce::String error;
        EXPECT_EQ (VLGuardedFileReader::parseXml (c.text, "hostile.vlpreset", error), nullptr);
        EXPECT_EQ (error, juce::String ("hostile.vlpreset is ") + c.problem);
    }
}

// What the parser reads safely still passes, with the structure it always had.
TEST (GuardedFileReader, PassesXmlTheParserReadsSafely)
{
    // JUCE keeps text as a child element, so the counts include it: the third row has c and the
    // CDATA text, the fourth the unknown entity's text and b. In the first row the blanks and the
    // instruction add nothing, which leaves b alone. An instruction followed by an element or by
    // blanks is allowed, unlike one followed by text.
    const struct { const char* text; const char* tag; int children; } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><?pi?><b/>\n</a>", "a", 1 },
        { "<a> <!-- c --> text &lt; &#x41; &#65; &amp; </a>", "a", 1 },
        { "<a b='x\"y' c=\"&amp;&#x3C;\" d = 'e'><c/><![CDATA[<x><y>]]></a>", "a", 2 },
        { "<!DOCTYPE a><a>&unknown;<b/></a>", "a", 2 },
        { "<a><b></b><?pi?><c/></a>", "a", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // An empty string is the answer for a text without a problem.
        EXPECT_EQ (VLGuardedFileReader::checkXml (c.text), "");

        juce::String error;
        const auto xml = VLGuardedFileReader::parseXml (c.text, "fine.vlpreset", error);
        // Has to stop the test on null, because the next lines dereference the result.
        ASSERT_NE (xml, nullptr) << error;
        EXPECT_EQ (xml->getTagName(), c.tag);
        EXPECT_EQ (xml->getNumChildElements(), c.children);
    }
}

TEST (GuardedFileReader, MeasuresJsonNestingWithoutParsing)
{
    // Only arrays and objects add a level, so a bare string has depth 0. In the fourth row the
    // outer array is 1, the object 2 and the array inside it 3. Brackets within strings are
    // ignored, also after an escaped quote, and brackets that are never closed still count.
    const struct { const char* text; int depth; } cases[] = {
        { "", 0 },
        { "\"text\"", 0 },
        { "{}", 1 },
        { "[[1], {\"a\": [2]}]", 3 },
        { "{\"a\": \"[[[{{{\"}", 1 },
        { "{\"a\": \"quote \\\" [[[\"}", 1 },
        { "[[[", 3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLGuardedFileReader::measureJsonDepth (c.text), c.depth) << c.text;

    EXPECT_EQ (VLGuardedFileReader::measureJsonDepth (juce::String::repeatedString ("[", 10000)), 10000);
}

// JUCE's JSON parser recurses once per level and ignores what follows the first value.
TEST (GuardedFileReader, ParsesOneJsonValueWithinTheDepthAndNothingElse)
{
    // Builds arrays that hold only each other: three levels give "[[[]]]".
    const auto nestedArrays = [] (int levels)
    {
        return juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels);
    };

    // Tries the depth limit from both sides: exactly maxJsonDepth levels parse, and one more is
    // refused. A bare 42 is refused too, although JSON itself allows a number as the whole text.
    const struct { juce::String text; bool parses; } cases[] = {
        { "{\"a\": [1, 2]}", true },
        { "  [1]\n ", true },
        { nestedArrays (VLGuardedFileReader::maxJsonDepth), true },
        { nestedArrays (VLGuardedFileReader::maxJsonDepth + 1), false },
        { nestedArrays (10000), false },
        { "{\"a\": 1} trailing", false },
        { "[1][2]", false },
        { "{\"a\": ", false },
        { "{\"a\": \"unterminated}", false },
        { "plain text", false },
        { "", false },
        { "42", false },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        juce::String error;
        EXPECT_EQ (VLGuardedFileReader::parseJson (c.text, result, error), c.parses) << c.text.substring (0, 40);
        EXPECT_EQ (error.isEmpty(), c.parses) << c.text.substring (0, 40);
        // A refused text must leave the result void, even when its first value was complete, as in
        // "[1][2]".
        EXPECT_EQ (result.isVoid(), ! c.parses) << c.text.substring (0, 40);
    }
}

// JUCE's JSON parser reads numbers with JUCE's number reader, whose int exponent overflows
// past nine significant digits; such numbers read as the infinity or zero they stand for.
TEST (GuardedFileReader, JsonNumbersWithExponentsTooLongForAnIntSaturate)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    // The exponent of "small" is 2^32 + 1, which would wrap to 1 in 32 bits and turn the number
    // into -0.25 instead of zero. The two string parts check that text which only looks like a
    // number stays as it is, and that an escaped quote in a key does not hide the number after it.
    const juce::String text = "{\"big\": 1e99999999999999999999, \"small\": -2.5E-0004294967297, \"plain\": 1.5e3,"
                              " \"text\": \"1e99999999999999999999\", \"quoted\\\"e\": [0.5e+12345678901, 7]}";
    juce::var result;
    juce::String error;
    ASSERT_TRUE (VLGuardedFileReader::parseJson (text, result, error)) << error;

    EXPECT_EQ ((double) result["big"], infinity);
    EXPECT_EQ ((double) result["small"], 0.0);
    // Negative zero compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_TRUE (std::signbit ((double) result["small"]));
    EXPECT_EQ ((double) result["plain"], 1500.0);
    EXPECT_EQ (result["text"].toString(), "1e99999999999999999999");
    EXPECT_EQ ((double) result["quoted\"e"][0], infinity);
    EXPECT_EQ ((int) result["quoted\"e"][1], 7);
}
