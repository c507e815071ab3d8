// The SFZ tokenizer: where tokens start and end, which headers count, and text in the
// encodings instruments are saved in.

#include "processor/import/VLSfzParser.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
/** The tree in one line: global properties, then each group's properties and regions. */
juce::String describe (const juce::ValueTree& node)
{
    // The brackets make spaces at the ends of a value visible, as in sample=[ a.wav]. Properties
    // come before children, and the type of the node passed in is left out, so an empty root gives
    // empty text.
    juce::StringArray parts;

    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);
        parts.add (name.toString() + "=[" + node.getProperty (name).toString() + "]");
    }

    for (const auto& child : node)
        parts.add (child.getType().toString() + "{" + describe (child) + "}");

    return parts.joinIntoString (" ");
}

/** Standard error while the parser runs. */
struct ErrorCapture
{
    // Swaps the stream buffer of std::cerr for that of captured; rdbuf() returns the old one,
    // which is kept to be put back.
    ErrorCapture()  { previous = std::cerr.rdbuf (captured.rdbuf()); }
    // Runs before captured is destroyed, so std::cerr is not left pointing at a dead buffer. The
    // capture lasts as long as the object, so the enclosing block bounds it.
    ~ErrorCapture() { std::cerr.rdbuf (previous); }
    juce::String text() const { return captured.str(); }

    std::stringstream captured;
    // Borrowed from std::cerr, not owned.
    std::streambuf* previous;
};

const char* const valueEndError = "ERROR: Unable to determine the end of the opcode's value.\n";
} // namespace

TEST (SfzParser, TokensBecomeTheTreeOfGlobalGroupsAndRegions)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* tree;
        // Cases that leave this out expect nothing on standard error, so an unexpected message
        // fails them too.
        const char* error = "";
    };

    // A value runs up to the name before the next equals sign, and the whitespace before that name
    // ends it. So Upright Piano 1.wav keeps its spaces, while 60hikey=62 offers no place to cut
    // and the whole chunk is dropped. A <global> redirects the opcodes after it but does not close
    // the current group: the region that follows still joins the group with lovel=1.
    const Case cases[] {
        { "empty text", "", "" },
        { "only whitespace and comments", "  \n// nothing\r\n\t// here", "" },
        { "a region before any group gets a group of its own", "<region> sample=a.wav",
          "group{region{sample=[a.wav]}}" },
        { "regions join the group before them",
          "<group> lovel=64\n<region> sample=a.wav\n<region> sample=b.wav\n<group>\n<region> sample=c.wav\n",
          "group{lovel=[64] region{sample=[a.wav]} region{sample=[b.wav]}} group{region{sample=[c.wav]}}" },
        { "a sample name with spaces alone on its line", "<region>\nsample=Grand Piano C4.wav\r\n<region>",
          "group{region{sample=[Grand Piano C4.wav]} region{}}" },
        { "a sample name with a space, then an opcode on the next line",
          "<region>\nsample=soft a.wav\nlokey=60\n",
          "group{region{sample=[soft a.wav] lokey=[60]}}" },
        { "several opcodes on one line around a name with spaces",
          "<region> sample=Upright Piano 1.wav lokey=60 hikey=62\n",
          "group{region{sample=[Upright Piano 1.wav] lokey=[60] hikey=[62]}}" },
        { "a tab separates opcodes like a space", "<region>\tsample=a.wav\tlokey=60\thikey=61",
          "group{region{sample=[a.wav] lokey=[60] hikey=[61]}}" },
        { "comments on their own lines and after values",
          "// piano\n<region> sample=a b.wav // the soft layer\n// next\nlokey=60 // low\n",
          "group{region{sample=[a b.wav] lokey=[60]}}" },
        { "a name written straight after a value drops the chunk",
          "<region> lokey=60hikey=62\n<region> sample=b.wav", "group{region{} region{sample=[b.wav]}}", valueEndError },
        { "the later of two equal opcodes wins", "<region> key=60 key=62", "group{region{key=[62]}}" },
        { "opcodes before the first header are ignored", "lokey=1\n<group> hikey=2", "group{hikey=[2]}" },
        { "global opcodes go to the root wherever the header stands",
          "<group> lovel=1 <global> ampeg_release=2 <region> sample=a.wav",
          "ampeg_release=[2] group{lovel=[1] region{sample=[a.wav]}}" },
        { "unsupported headers and their opcodes leave no trace",
          "<curve> v000=0\n<Region> sample=x.wav\n<region> sample=a.wav",
          "group{region{sample=[a.wav]}}",
          "The header '<curve>' is unsupported by SFZ2VL!\nThe header '<Region>' is unsupported by SFZ2VL!\n" },
        { "the control's folder goes before the samples after it, its other opcodes to a child of their own",
          "<region> sample=a.wav\n<control> default_path=..\\Samples\\ note_offset=2\n<region> sample=b.wav\n"
          "<control> default_path=Other/ <region> sample=c.wav",
          "group{region{sample=[a.wav]} region{sample=[../Samples/b.wav]} region{sample=[Other/c.wav]}} control{note_offset=[2]}" },
        { "a master's opcodes start every group after it, the group's own winning",
          "<master> lokey=3 hivel=9\n<group> hivel=10\n<region> sample=a.wav\n<group>\n<region> sample=b.wav\n"
          "<master> hikey=5\n<region> sample=c.wav",
          "group{lokey=[3] hivel=[10] region{sample=[a.wav]}} group{lokey=[3] hivel=[9] region{sample=[b.wav]}} "
          "group{hikey=[5] region{sample=[c.wav]}}" },
        { "block comments anywhere, across lines", "<region> /* soft\nlayer */ sample=a.wav/* x */ lokey=60",
          "group{region{sample=[a.wav] lokey=[60]}}" },
        { "a header cut short by a line break is unsupported", "<reg\nion> sample=x.wav", "",
          "The header '<reg' is unsupported by SFZ2VL!\n" },
        { "a trailing header still counts", "<group> lovel=1 <region>\n// end\n", "group{lovel=[1] region{}}" },
        { "a chunk without an equals sign is dropped", "<region> just words\n<region> sample=a.wav",
          "group{region{} region{sample=[a.wav]}}" },
        { "an equals sign without a name sets nothing", "<region> =5 sample=a.wav", "group{region{sample=[a.wav]}}" },
        { "whitespace after the equals sign stays in the value", "<region> sample= a.wav\n", "group{region{sample=[ a.wav]}}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new parser for each case keeps groups, masters and the control's folder from carrying
        // over.
        VLSfzParser parser;
        ErrorCapture errors;
        parser.parseText (c.text);

        EXPECT_EQ (describe (parser.root), juce::String (c.tree));
        EXPECT_EQ (errors.text(), juce::String (c.error));
    }
}

TEST (SfzParser, ReadsUtf8AndUtf16FilesWithTheirByteOrderMarks)
{
    vltest::ScopedTempFolder folder;
    // A letter outside ASCII and one outside the 16-bit range (a surrogate pair in UTF-16).
    const auto sampleName = juce::String::fromUTF8 ("Fl\xc3\xbcgel \xf0\x9d\x84\x9e.wav");
    const auto text = "<region> sample=" + sampleName + " lokey=60\r\n";

    // Builds the file's bytes by hand: the byte order mark first, FE FF for big-endian and FF FE
    // for little-endian, then the text in 16-bit units.
    const auto utf16 = [&text] (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeByte (bigEndian ? (char) 0xfe : (char) 0xff);
        out.writeByte (bigEndian ? (char) 0xff : (char) 0xfe);

        // The pointer leads into storage held by text, which is captured by reference and must
        // stay unchanged while the units are read.
        const auto* units = reinterpret_cast<const juce::uint16*> (text.toUTF16().getAddress());

        // Stops at the terminating zero. The letter outside the 16-bit range takes two units,
        // neither of them zero, and they keep their order whatever the byte order.
        for (; *units != 0; ++units)
        {
            const auto unit = *units;
            // writeShort() puts the low byte first on every machine, so the file's byte order
            // depends on the flag alone.
            bigEndian ? out.writeShortBigEndian ((short) unit) : out.writeShort ((short) unit);
        }

        return out.getMemoryBlock();
    };

    juce::MemoryBlock utf8WithMark ("\xef\xbb\xbf", 3);
    // The byte count leaves out the terminating zero, so the file holds just the mark and the
    // text.
    utf8WithMark.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const std::pair<const char*, juce::MemoryBlock> files[] {
        { "UTF-8", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "UTF-8 with its mark", utf8WithMark },
        { "UTF-16 little-endian", utf16 (false) },
        { "UTF-16 big-endian", utf16 (true) },
    };

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile ("i.sfz");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        VLSfzParser parser;
        juce::String error;
        ASSERT_TRUE (parser.parse (file, error)) << error;
        // Every encoding must give the same tree, with both letters whole and the line break at
        // the end left out of the value.
        EXPECT_EQ (describe (parser.root), "group{region{sample=[" + sampleName + "] lokey=[60]}}");
    }
}

TEST (SfzParser, BadInputGivesATreeWithoutCrashingAndAnUnreadableFileSaysWhy)
{
    vltest::ScopedTempFolder folder;
    // A fixed seed makes the same 200 files on every run, so a failure can be repeated.
    juce::Random random (33);

    // Random bytes, with the characters that drive the tokenizer mixed in.
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryOutputStream bytes;
        const char* const pieces[] { "<", ">", "=", "<region>", "<group>", "//", "\n", "\r", "\t", " ", "\xff\xfe", "\xd8" };

        // nextInt (60) gives 0 to 59 and the loop runs one time more, so a file gets 1 to 60
        // entries and is never empty. Each entry is a token piece or one random byte, at even
        // odds.
        for (int i = 1 + random.nextInt (60); --i >= 0;)
            if (random.nextBool())
                bytes << pieces[random.nextInt (juce::numElementsInArray (pieces))];
            else
                bytes.writeByte ((char) random.nextInt (256));

        const auto file = folder.getChildFile ("garbage.sfz");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

        VLSfzParser parser;
        juce::String error;
        // Takes the parser's error lines off the console; what they say depends on the bytes and
        // is not checked.
        ErrorCapture errors;
        // Any readable content counts as parsed. For random bytes just the root's type is certain,
        // so nothing is asked of the tree below it.
        EXPECT_TRUE (parser.parse (file, error));
        EXPECT_TRUE (parser.root.hasType ("sfz"));
    }

    for (const auto& unreadable : { folder.getChildFile ("missing.sfz"), folder.getFolder() })
    {
        VLSfzParser parser;
        // Fills the tree first, so that the empty root checked below proves that a failed parse
        // clears the old content. A new parser could pass that check without clearing anything.
        parser.parseText ("<region> sample=old.wav");
        juce::String error;

        EXPECT_FALSE (parser.parse (unreadable, error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_EQ (parser.root.getNumChildren(), 0);
    }
}
