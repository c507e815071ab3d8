/*
 * Builds small zip archives on disk, unpacks them with unpackZipArchive and checks both the result
 * and what appears on disk. The fixture gives each test its own temporary tree, with the unpack
 * folder one level down so that an entry climbing out of it can be noticed. Ordinary archives come
 * first, then hostile names, understated sizes, damaged data and compression bombs, with the
 * limits passed per call. The last test leaves archives aside and checks how findSoleContentFolder
 * picks the folder that holds the content. Tests that loop over cases empty the unpack folder each
 * time, because they count its children afterwards.
 */
#include "processor/library/VLLibraryArchive.h"
#include "support/VLTestSupport.h"
#include "VLTestArchives.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LibraryArchive : public ::testing::Test
{
protected:
    // The stream is local, so the archive is closed again on return and the next case can write a
    // new one under the same name.
    juce::Result unpack (const juce::File& archive, const VLArchiveLimits& limits = {})
    {
        juce::FileInputStream in (archive);
        return unpackZipArchive (in, target, limits);
    }

    // Declared first because target and scratch are initialised from it.
    vltest::ScopedTempFolder temp;
    // The extra level "outer" catches an escape: "../x" from here lands in outer, still within the
    // temporary tree, where a test can look for it.
    juce::File target { temp.getChildFile ("outer/unpack") };
    juce::File scratch { temp.getChildFile ("scratch") };

    void SetUp() override { target.createDirectory(); }
};

TEST_F (LibraryArchive, EntriesUnpackIntoTheFolderWithTheirSubfolders)
{
    // The third name uses backslashes, and the check below expects them to have become folder
    // separators.
    const auto archive = vltest::writeArchive (temp.getChildFile ("Piano.zip"),
                                               { { "Piano/Piano.vlpreset", vltest::minimalPreset },
                                                 { "Piano/Samples/C3.wav", "wave" },
                                                 { "Piano\\Images\\bg.png", "png" } },
                                               scratch);

    ASSERT_TRUE (unpack (archive).wasOk());

    EXPECT_EQ (target.getChildFile ("Piano/Piano.vlpreset").loadFileAsString(), vltest::minimalPreset);
    EXPECT_EQ (target.getChildFile ("Piano/Samples/C3.wav").loadFileAsString(), "wave");
    EXPECT_EQ (target.getChildFile ("Piano/Images/bg.png").loadFileAsString(), "png");
}

TEST_F (LibraryArchive, EntryNamesBeginningWithATildeStayNamesInsideTheFolder)
{
    // A tilde is no home folder inside an archive, whether or not such a user exists.
    const auto archive = vltest::writeArchive (temp.getChildFile ("Tilde.zip"),
                                               { { "~/home.txt", "home" },
                                                 { "~root/root.txt", "root" },
                                                 { "~nosuchuser9/deep/er.txt", "nobody" },
                                                 { "~lock.wav", "lock" } },
                                               scratch);

    ASSERT_TRUE (unpack (archive).wasOk());

    // getChildFile takes a path starting with a tilde for an absolute one and would look in a home
    // folder, so the path is joined as text instead.
    const auto inside = [this] (const char* name) { return juce::File (target.getFullPathName() + "/" + name); };
    EXPECT_EQ (inside ("~/home.txt").loadFileAsString(), "home");
    EXPECT_EQ (inside ("~root/root.txt").loadFileAsString(), "root");
    EXPECT_EQ (inside ("~nosuchuser9/deep/er.txt").loadFileAsString(), "nobody");
    EXPECT_EQ (inside ("~lock.wav").loadFileAsString(), "lock");
    // The one child is the unpack folder itself; an entry written beside it would make two.
    EXPECT_EQ (temp.getChildFile ("outer").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (LibraryArchive, UnsafeOrOversizedArchivesAreRefusedAndNothingLandsOutsideTheFolder)
{
    struct Case
    {
        const char* what;
        std::vector<vltest::ArchiveEntry> entries;
        VLArchiveLimits limits;
    };

    // 1,048,576 characters, against the limit of 1000 in the last case.
    const juce::String zeros = juce::String::repeatedString ("0", 1 << 20);

    // In the braces for the limits the size comes first and the entry count second: three entries
    // meet a limit of 2, then 1 MiB meets a limit of 1000. The cases that leave the limits at
    // their defaults must fail by the entry's path or kind.
    const Case cases[] = {
        { "parent step", { { "Lib/a.vlpreset", "x" }, { "../escaped.txt", "x" } }, {} },
        { "parent step deeper", { { "Lib/../../escaped.txt", "x" } }, {} },
        { "backslash parent step", { { "..\\escaped.txt", "x" } }, {} },
        { "absolute", { { "/tmp/escaped.txt", "x" } }, {} },
        { "symbolic link", { { "Lib/link", {}, "/etc" } }, {} },
        { "too many entries", { { "a", "x" }, { "b", "x" }, { "c", "x" } }, { 1 << 20, 2 } },
        { "too large", { { "Lib/big.wav", zeros } }, { 1000, 10 } },
    };

    for (const auto& c : cases)
    {
        // Without a new folder, the leftovers of one case would be counted in the next.
        target.deleteRecursively();
        target.createDirectory();
        const auto archive = vltest::writeArchive (temp.getChildFile ("bad.zip"), c.entries, scratch);

        EXPECT_TRUE (unpack (archive, c.limits).failed()) << c.what;
        // In the first case a harmless entry precedes the bad one, so this also requires that
        // Lib/a.vlpreset is not left behind.
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.what;
        // Both "../escaped.txt" and "Lib/../../escaped.txt" would resolve to this path from
        // outer/unpack.
        EXPECT_FALSE (temp.getChildFile ("outer/escaped.txt").exists()) << c.what;
    }
}

TEST_F (LibraryArchive, ABombThatUnderstatesItsSizeIsStoppedWhileWriting)
{
    const auto archive = vltest::writeArchive (temp.getChildFile ("bomb.zip"),
                                               { { "Lib/big.wav", juce::String::repeatedString ("0", 4 << 20) } },
                                               scratch);
    // The entry now claims 1000 bytes but inflates to 4,194,304, so a check of the declared size
    // alone would let it pass.
    vltest::forgeDeclaredSizes (archive, 1000);
    // Shows that the zeros really were compressed, at least 41 times.
    ASSERT_LT (archive.getSize(), 100000);

    EXPECT_TRUE (unpack (archive).failed());
    // The 65,536 bytes leave room for some overshoot past the declared 1000, yet are far below 4
    // MiB. A file that was removed or not created has size 0 and passes too.
    EXPECT_LE (target.getChildFile ("Lib/big.wav").getSize(), 1 << 16);
}

// Names whose bytes are no UTF-8 would make later string work run past their end: the
// archive is refused with a message that does not repeat them, and nothing is written.
TEST_F (LibraryArchive, EntryNamesThatAreNotUtf8AreRefusedBeforeAnythingIsWritten)
{
    // Each tilde stands in for the byte beside it. In turn: a lead byte with nothing after it, a
    // lead byte followed by a slash, continuation bytes without a lead, and a byte that UTF-8 does
    // not use at all.
    const struct { const char* name; juce::uint8 byte; } cases[] = {
        { "Lib/x~", 0xc3 },
        { "Lib/~/x.txt", 0xc3 },
        { "Lib/~~.wav", 0x80 },
        { "Lib/~.wav", 0xff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        target.deleteRecursively();
        target.createDirectory();
        const auto archive = vltest::writeArchive (temp.getChildFile ("names.zip"),
                                                   { { "Lib/a.vlpreset", vltest::minimalPreset }, { c.name, "x" } }, scratch);
        // The archive is first written with valid names and changed afterwards; the first entry
        // has no tilde in its name and stays readable.
        vltest::forgeNameBytes (archive, '~', c.byte);

        const auto result = unpack (archive);
        ASSERT_TRUE (result.failed());
        // Entries are counted from 1, so the forged second one is "2 of 2".
        EXPECT_EQ (result.getErrorMessage(), "The archive holds an entry whose name is not UTF-8 (entry 2 of 2)");
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

// A deflate bomb is refused: by the archive's own size before anything is written, or by
// its entry's ratio while writing; incompressible audio of the same size still unpacks.
TEST_F (LibraryArchive, ArchivesUnpackToAMultipleOfTheirSizeAndEntriesToALimitedRatio)
{
    const auto zeros = juce::String::repeatedString ("0", 16 << 20);
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    std::string noiseBytes ((size_t) 1 << 20, ' ');

    // Codes 33 to 122 are printable ASCII, one byte each in UTF-8. Ninety equally likely values
    // carry about 6.5 bits, so deflate can save only around a fifth.
    for (auto& c : noiseBytes)
        c = (char) (33 + random.nextInt (90));

    const juce::String noise (noiseBytes);

    // Each of the two limit sets changes one rule and leaves the others at their defaults; the
    // refusal text then shows which rule stopped the bomb.
    VLArchiveLimits bySize;
    bySize.sizeFactor = 10;
    bySize.fixedAllowance = 1 << 20;
    VLArchiveLimits byRatio;
    byRatio.maxEntryRatio = 100;
    byRatio.entryAllowance = 1 << 20;

    // A null refusal means that the archive must unpack.
    struct Case { const char* what; juce::String text; VLArchiveLimits limits; const char* refusal; };
    const Case cases[] = {
        { "a bomb against the archive's size", zeros, bySize, "The archive unpacks to more than " },
        { "a bomb against its entry's ratio", zeros, byRatio, "The entry Lib/big.wav unpacks to more than 100 times its compressed size" },
        { "incompressible audio", noise, bySize, nullptr },
        { "incompressible audio, by ratio", noise, byRatio, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.deleteRecursively();
        target.createDirectory();
        const auto archive = vltest::writeArchive (temp.getChildFile ("big.zip"), { { "Lib/big.wav", c.text } }, scratch);
        const auto result = unpack (archive, c.limits);

        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            // Characters can be compared with bytes here because the noise is ASCII.
            EXPECT_EQ (target.getChildFile ("Lib/big.wav").getSize(), c.text.length());
        }
        else
        {
            // A successful result has an empty message, so this fails as well when the bomb is let
            // through.
            EXPECT_TRUE (result.getErrorMessage().startsWith (c.refusal)) << result.getErrorMessage();
            // Part of the entry may have been written before the stop, but not 10 of its 16 MiB.
            EXPECT_LT (target.getChildFile ("Lib/big.wav").getSize(), 10 << 20);
        }
    }
}

TEST_F (LibraryArchive, DamagedOrForeignDataIsNoArchive)
{
    juce::Random random (7);
    // Random letters keep the compressed data well above 2000 bytes; repetitive text would shrink
    // so far that the overwriting below reached the directory.
    juce::String noise;

    for (int i = 0; i < 20000; ++i)
        noise += (juce::juce_wchar) ('a' + random.nextInt (26));

    const auto archive = vltest::writeArchive (temp.getChildFile ("ok.zip"), { { "Lib/a.wav", noise } }, scratch);

    juce::MemoryBlock data;
    archive.loadFileAsData (data);
    auto* bytes = static_cast<char*> (data.getData());

    for (int i = 100; i < 2000; ++i)      // into the compressed data, leaving the directory alone
        bytes[i] = (char) 0x5a;

    const auto damaged = temp.getChildFile ("damaged.zip");
    damaged.replaceWithData (data.getData(), data.getSize());
    EXPECT_TRUE (unpack (damaged).failed());

    // Text is no zip: it holds no entries, which the caller reports as an empty archive.
    target.deleteRecursively();
    target.createDirectory();
    const auto text = temp.getChildFile ("text.zip");
    text.replaceWithText ("not an archive");
    EXPECT_TRUE (unpack (text).wasOk());
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (LibraryArchive, TheContentFolderIsTheOneTopLevelFolderBesidesMacMetadata)
{
    struct Case
    {
        juce::StringArray folders, files;
        const char* expected;   // empty: the top level itself
    };

    const Case cases[] = {
        { { "Piano" }, {}, "Piano" },
        { { "Piano", "__MACOSX" }, {}, "Piano" },
        { { "Piano" }, { ".DS_Store" }, "Piano" },
        { { "Piano", "Strings" }, {}, "" },
        { { "Piano" }, { "Top.vlpreset" }, "" },
        { {}, { "Top.vlpreset" }, "" },
        { { "__MACOSX" }, {}, "" },
        { { "__macosx" }, {}, "__macosx" },  // exact case only
    };

    for (const auto& c : cases)
    {
        // The folder is not made again here, since creating a child also creates its missing
        // parents.
        target.deleteRecursively();

        for (const auto& name : c.folders)
            target.getChildFile (name).createDirectory();

        for (const auto& name : c.files)
            target.getChildFile (name).create();

        const auto found = findSoleContentFolder (target);
        // An empty File is the answer when no single folder qualifies. With Piano beside
        // Top.vlpreset, choosing Piano would lose the preset at the top.
        const auto expected = juce::String (c.expected).isEmpty() ? juce::File() : target.getChildFile (c.expected);
        EXPECT_EQ (found, expected) << c.folders.joinIntoString (",") << " / " << c.files.joinIntoString (",");
    }
}
} // namespace
