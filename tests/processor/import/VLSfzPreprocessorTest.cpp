// The lines of SFZ text before the tokenizer: includes, definitions and comments as
// instruments use them, and files built to make a reader hang or grow without end.

#include "processor/import/VLSfzParser.h"
#include "processor/import/VLSfzPreprocessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Gives each test its own temporary folder to fill with SFZ files. A test writes the files, parses
// the top one with a new VLSfzParser, then compares two results: the tree under root, flattened by
// regionsOf, and the lines of the report. gtest builds a new fixture for each test, so files
// written by one test are not in the folder of another.
class SfzPreprocessor : public testing::Test
{
protected:
    // Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value, which a
    // function that returns a File cannot do.
    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        // The name may hold a subfolder, as in "defs/names.sfz", which must exist before the text
        // can be written.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** The regions' samples and keys, one region a line. */
    static juce::String regionsOf (const juce::ValueTree& root)
    {
        juce::StringArray lines;

        // Regions are read exactly two levels below the root. A region without a key still adds
        // the space, so the expected text for it is "a.wav " with a trailing blank.
        for (const auto& group : root)
            for (const auto& region : group)
                lines.add (region.getProperty ("sample").toString() + " " + region.getProperty ("key").toString());

        return lines.joinIntoString ("\n");
    }

    // Looks for a part of a line, so that cases need not repeat the whole wording of the report.
    static bool reportHasLineWith (const VLSfzImportReport& report, const juce::String& text)
    {
        for (const auto& line : report.getLines())
            if (line.contains (text))
                return true;

        return false;
    }

    vltest::ScopedTempFolder folder;
};
} // namespace

TEST_F (SfzPreprocessor, IncludesAndDefinitionsBuildTheProgramTheFileDescribes)
{
    // Includes are found from the top file's folder, even from an included file in a subfolder.
    write ("defs/names.sfz", "#define $SOFT soft_layer\n#define $LOUD $SOFT-loud   // a comment is no part of a value\n");
    // $KEY is defined by the top file before its include, and $SOFT by a file included from here,
    // so definitions must pass both into and out of an include.
    write ("map/mapping.sfz", "#include \"defs/names.sfz\"\n<region> sample=$SOFT.wav key=$KEY\n"
                              "<region> sample=$LOUD.wav key=$KEY /* the loud one */\n");
    const auto top = write ("Program.sfz", "// #include \"nothing.sfz\" stays a comment\n"
                                           "#define $KEY 60\n<group>\n#include \"map/mapping.sfz\"\n"
                                           "<region> sample=Piano #2.wav key=$UNSET\n");

    VLSfzParser parser;
    juce::String error;
    ASSERT_TRUE (parser.parse (top, error)) << error;

    // $LOUD becomes $SOFT-loud and then soft_layer-loud: the name ends at the hyphen, and the
    // blanks and comment after the value are gone. The # inside "Piano #2.wav" starts no
    // directive.
    EXPECT_EQ (regionsOf (parser.root), "soft_layer.wav 60\nsoft_layer-loud.wav 60\nPiano #2.wav $UNSET");
    EXPECT_EQ (parser.report.getLines(), juce::StringArray ("SFZ import: $UNSET is used but never defined; it was kept as written."));
}

TEST_F (SfzPreprocessor, HostileFilesEndWithAClearProblemAndATreeOfWhatCouldBeRead)
{
    // A cycle through two files and one through the file itself.
    write ("a.sfz", "<region> sample=a.wav\n#include \"b.sfz\"\n");
    // From the top file the path is a, b, then a again. The second a is refused, so each region
    // appears once.
    write ("b.sfz", "<region> sample=b.wav\n#include \"a.sfz\"\n");
    write ("self.sfz", "<region> sample=self.wav\n#include \"self.sfz\"\n");

    // A chain of a thousand includes.
    for (int i = 0; i < 1000; ++i)
        write ("deep/" + juce::String (i) + ".sfz", "#include \"deep/" + juce::String (i + 1) + ".sfz\"\n");

    // Files that include the next one twice, thirteen levels down: 16 382 includes.
    for (int i = 0; i < 13; ++i)
        write ("twice/" + juce::String (i) + ".sfz", juce::String::repeatedString ("#include \"twice/" + juce::String (i + 1) + ".sfz\"\n", 2));

    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A reader
    // that opened it like a plain file would hang the test.
    const auto fifo = folder.getChildFile ("pipe.sfz");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // $A has 10 characters and each later letter doubles the one before it: $M reaches 40960, and
    // $N would reach 81920, the first value above 65536.
    juce::String doubling = "#define $A 0123456789\n";

    for (char name = 'B'; name <= 'Z'; ++name)
        doubling << "#define $" << juce::String::charToString (name) << " $" << juce::String::charToString ((char) (name - 1))
                 << "$" << juce::String::charToString ((char) (name - 1)) << "\n";

    // One value of 60000 characters stays under the limit for a single value, but 1000 uses make
    // 60 million, past the 33554432 allowed in total. The region stands before the uses, so it
    // must survive.
    const auto manyUses = "#define $A " + juce::String::repeatedString ("x", 60000) + "\n<region> sample=top.wav\n<group>\n"
                        + juce::String::repeatedString ("$A\n", 1000);

    // 1.3 million times 8 characters gives 10.4 million on one line, still under the total limit,
    // so no problem may be reported.
    const juce::String longLine = "<region> sample=long.wav " + juce::String::repeatedString ("lokey=1 ", 1300 * 1000) + "\n";

    struct Case
    {
        const char* name;
        juce::String text;
        const char* regions;
        // A part of the expected report line; when it is empty, the report itself must be empty.
        const char* problem;
    };

    const Case cases[] {
        { "a cycle of two files", "#include \"a.sfz\"", "a.wav \nb.wav ", "#include \"a.sfz\" includes itself again" },
        { "a file that includes itself", "#include \"self.sfz\"", "self.wav ", "#include \"self.sfz\" includes itself again" },
        { "a thousand includes deep", "#include \"deep/0.sfz\"\n<region> sample=top.wav", "top.wav ", "lies more than 16 includes deep" },
        { "includes that multiply", "#include \"twice/0.sfz\"\n<region> sample=top.wav", "top.wav ", "includes more than 4096 files" },
        { "a device", "#include \"/dev/zero\"\n<region> sample=top.wav", "top.wav ", "#include \"/dev/zero\" was left out" },
        { "a FIFO", "#include \"pipe.sfz\"\n<region> sample=top.wav", "top.wav ", "#include \"pipe.sfz\" was left out" },
        { "a missing file", "#include \"gone.sfz\"\n<region> sample=top.wav", "top.wav ", "#include \"gone.sfz\" was left out" },
        { "definitions that double", doubling + "<region> sample=top.wav key=1", "top.wav 1", "the value of $N grows beyond 65536" },
        { "uses that multiply", manyUses, "top.wav ", "grows beyond 33554432 characters" },
        { "a definition that names itself", "#define $X a$X\n<region> sample=$X.wav", "a$X.wav ", "" },
        { "an unclosed block comment", "<region> sample=top.wav /* no end", "top.wav ", "is never closed" },
        { "a ten-megabyte line", longLine, "long.wav ", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case overwrites top.sfz, while the helper files written above stay in place for all
        // cases.
        const auto top = write ("top.sfz", c.text);

        VLSfzParser parser;
        juce::String error;
        // Even a hostile file parses successfully: its problems go to the report, and error is
        // only printed if parse fails.
        ASSERT_TRUE (parser.parse (top, error)) << error;

        EXPECT_EQ (regionsOf (parser.root), juce::String (c.regions));

        if (juce::String (c.problem).isEmpty())
            EXPECT_TRUE (parser.report.isEmpty()) << parser.report.getLines().joinIntoString ("\n");
        else
            EXPECT_TRUE (reportHasLineWith (parser.report, c.problem)) << parser.report.getLines().joinIntoString ("\n");
    }
}

TEST_F (SfzPreprocessor, NulBytesAndTextThatIsNoUtf8StillRead)
{
    // The length must come from sizeof, less the closing NUL, because a string function would stop
    // at the first NUL inside the text.
    static const char withNuls[] = "<region>\0 sample=a.wav\0\0 key=60\n<region> sample=b.wav";
    // Byte E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte sequence, which the
    // following "t" or "." cannot continue.
    static const char latin1[] = "<region> sample=\xe9t\xe9.wav key=60\n<region> sample=b.wav";

    const std::pair<const char*, juce::MemoryBlock> files[] {
        { "NUL bytes", juce::MemoryBlock (withNuls, sizeof (withNuls) - 1) },
        { "no UTF-8", juce::MemoryBlock (latin1, sizeof (latin1) - 1) },
    };

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile ("odd.sfz");
        // Writes the raw bytes; going through a juce::String would change the very bytes under
        // test.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        VLSfzParser parser;
        juce::String error;
        ASSERT_TRUE (parser.parse (file, error)) << error;
        // The count has to hold before the second region is looked up. That region comes after the
        // odd bytes, so a reader that stops at them fails here.
        ASSERT_EQ (parser.root.getChild (0).getNumChildren(), 2);
        EXPECT_EQ (parser.root.getChild (0).getChild (1).getProperty ("sample").toString(), "b.wav");
    }
}
