// The detail pane beside the file browser's tree: name and path rules, local cover art
// only, the path shown only in a pane taller than 200 pixels, and "LOAD".

#include "ui/browser/filebrowser/VLFileBrowserDetail.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLFileBrowserTestSupport.h"

#include <sys/stat.h>

using namespace vltest;
using namespace vltest::ui;

namespace
{
// Fully opaque, so that the cover's pixels can be found in a rendered pane by exact comparison.
const juce::Colour coverColour (0xff1565c0);

class VLFileBrowserDetailTest : public ::testing::Test
{
protected:
    // Without a cover argument the record has an empty cover URL, the case of a library without
    // artwork.
    VLSampleLibraryRecord record (int id, const juce::String& name, const juce::URL& cover = {}) const
    {
        VLSampleLibraryRecord r;
        r.sampleLibraryId = id;
        r.name = name;
        r.coverArtUrl = cover;
        return r;
    }

    /** The pane as the browser shows it, over a white ground so its grey texts show. */
    juce::Image picture (VLFileBrowserDetail& pane)
    {
        juce::Image image (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (renderComponent (pane), 0, 0);
        return image;
    }

    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    ScopedTempFolder temp;
};

struct RecordingDetailListener : public VLFileBrowserDetail::Listener
{
    // Copies the record, because the tests read it after the callback has returned. Both lists
    // grow together, so the same index in each belongs to the same click.
    void loadClicked (const juce::String& path, VLSampleLibraryRecord& library) override
    {
        paths.add (path);
        libraries.add (library);
    }

    juce::StringArray paths;
    juce::Array<VLSampleLibraryRecord> libraries;
};
} // namespace

TEST_F (VLFileBrowserDetailTest, TheNameIsTheRowsElseTheFileNameWithoutExtensionOnlyForAnExistingBundleFolder)
{
    // Three folders and two files set up the cases below: a bundle name counts only when a folder
    // of that name exists, so Odd.vlbundle is a file and Gone.vlbundle is never created.
    temp.getChildFile ("Piano.vlbundle").createDirectory();
    temp.getChildFile ("Strings.VLBUNDLE").createDirectory();
    temp.getChildFile ("Keys.old").createDirectory();
    touch (temp.getChildFile ("Piano.vllibrary"));
    touch (temp.getChildFile ("Odd.vlbundle"));     // a file, not a bundle folder

    struct Case { const char* what; juce::String path; juce::String rowName; juce::String expected; };
    const Case cases[] =
    {
        { "the row's name wins",                 temp.getChildFile ("Piano.vlbundle").getFullPathName(), "Grand Piano", "Grand Piano" },
        { "a bundle folder loses its extension", temp.getChildFile ("Piano.vlbundle").getFullPathName(), "", "Piano" },
        { "the extension's case does not matter", temp.getChildFile ("Strings.VLBUNDLE").getFullPathName(), "", "Strings" },
        { "an archive keeps its extension",      temp.getChildFile ("Piano.vllibrary").getFullPathName(), "", "Piano.vllibrary" },
        { "a missing bundle keeps its extension", temp.getChildFile ("Gone.vlbundle").getFullPathName(), "", "Gone.vlbundle" },
        { "a file named like a bundle keeps it", temp.getChildFile ("Odd.vlbundle").getFullPathName(), "", "Odd.vlbundle" },
        { "a plain folder keeps its extension",  temp.getChildFile ("Keys.old").getFullPathName(), "", "Keys.old" },
        { "no path and no name: nothing",        "", "", "" },
    };

    // One pane serves all cases, so each call must replace the name left by the one before; the
    // last case expects an empty label after "Keys.old".
    VLFileBrowserDetail pane;

    for (const auto& c : cases)
    {
        pane.showSampleLibrary (c.path, record (3, c.rowName));
        EXPECT_EQ (pane.nameLabel.getText(), c.expected) << c.what;
    }
}

TEST_F (VLFileBrowserDetailTest, ThePathLabelSaysFilePathOnlyWhenThereIsAPath)
{
    VLFileBrowserDetail pane;
    // Nothing is created at this path: the label depends on the text passed in, not on what is on
    // disk.
    const auto path = temp.getChildFile ("Keys/Piano.vlbundle").getFullPathName();

    pane.showSampleLibrary (path, record (1, "Piano"));
    EXPECT_EQ (pane.pathLabel.getText(), "FILE PATH\n" + path);

    // An empty path must also clear the text left by the previous call, heading included.
    pane.showSampleLibrary ({}, record (1, "Piano"));
    EXPECT_EQ (pane.pathLabel.getText(), "");
}

TEST_F (VLFileBrowserDetailTest, OnlyAnExistingDecodableLocalFileGivesACoverPicture)
{
    const auto png = writeCoverPng (temp.getChildFile ("cover.png"), coverColour, 64, 48);
    const auto notAPicture = temp.getChildFile ("broken.png");
    notAPicture.replaceWithText ("this is not a PNG");
    const auto folder = temp.getChildFile ("folder.png");
    folder.createDirectory();
    const auto fifo = temp.getChildFile ("pipe.png");
    // A FIFO without a writer blocks whoever opens it for reading, so a pane that tried to load it
    // would hang the test.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = temp.getChildFile ("zero.png");
    // The link has an ordinary picture name, but reading it never reaches an end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));

    // JUCE's own readers crash on damaged data or believe any size a header claims.
    juce::MemoryBlock pngBytes;
    ASSERT_TRUE (png.loadFileAsData (pngBytes));
    const auto cutShort = temp.getChildFile ("cut.png");
    ASSERT_TRUE (cutShort.replaceWithData (pngBytes.getData(), pngBytes.getSize() / 2));
    auto huge = pngBytes;
    const juce::uint8 side[] = { 0x00, 0x01, 0x86, 0xa0 };   // 100 000 pixels, wide and high
    // In a PNG, 8 bytes of signature and 8 of chunk length and type come first, so the width lies
    // at byte 16 and the height at byte 20, both big-endian: 0x000186a0 is 100000. At 4 bytes a
    // pixel, such an image would take 40 GB.
    huge.copyFrom (side, 16, 4);
    huge.copyFrom (side, 20, 4);
    const auto hugeHeader = temp.getChildFile ("huge.png");
    ASSERT_TRUE (hugeHeader.replaceWithData (huge.getData(), huge.getSize()));

    const auto jpeg = temp.getChildFile ("cover.jpg");
    {
        // JPEG has no alpha channel, hence an RGB image here.
        juce::Image image (juce::Image::RGB, 64, 48, true);
        image.clear (image.getBounds(), coverColour);
        // The stream lives only in this block, so the file is flushed and closed before the pane
        // reads it.
        juce::FileOutputStream out (jpeg);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
    }

    struct Case { const char* what; juce::URL url; bool expectPicture; };
    const Case cases[] =
    {
        { "a local picture",              juce::URL (png),                                          true },
        { "a local JPEG picture",         juce::URL (jpeg),                                         true },
        { "a PNG cut short",              juce::URL (cutShort),                                     false },
        { "a PNG claiming a huge size",   juce::URL (hugeHeader),                                   false },
        { "no cover art",                 juce::URL(),                                              false },
        { "a web address",                juce::URL ("https://example.com/cover.png"),              false },
        { "a missing file",               juce::URL (temp.getChildFile ("missing.png")),            false },
        { "a folder",                     juce::URL (folder),                                       false },
        { "an undecodable file",          juce::URL (notAPicture),                                  false },
        { "a FIFO without a writer",      juce::URL (fifo),                                         false },
        { "a link to an endless device",  juce::URL (device),                                       false },
    };

    VLFileBrowserDetail pane;

    for (const auto& c : cases)
    {
        // The same pane is used throughout: the cut PNG follows a valid JPEG, so a picture left
        // over from the previous record would fail the check.
        pane.showSampleLibrary ("/libraries/Piano.vlbundle", record (2, "Piano", c.url));
        const auto image = pane.coverImage.getImage();
        EXPECT_EQ (image.isValid(), c.expectPicture) << c.what;

        if (c.expectPicture)
        {
            // The pane must hold the picture at its own size; fitting it to the pane is left to
            // the drawing.
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (64, 48)) << c.what;
        }
    }
}

TEST_F (VLFileBrowserDetailTest, ThePathShowsOnlyOnceThePaneIsTallerThan200Pixels)
{
    const auto cover = writeCoverPng (temp.getChildFile ("cover.png"), coverColour);
    const auto path = temp.getChildFile ("Sample Libraries/Keys/Piano.vlbundle").getFullPathName();

    struct Case { const char* name; int height; bool withCover; };
    const Case cases[] =
    {
        { "pane-200-with-cover", 200, true },
        { "pane-200-without-cover", 200, false },
        { "pane-201-with-cover", 201, true },
        { "pane-201-without-cover", 201, false },
    };

    for (const auto& c : cases)
    {
        // Each case needs a fresh pane, because a pane that was once tall enough keeps its path
        // label's bounds when it becomes smaller.
        VLFileBrowserDetail pane;
        pane.showSampleLibrary (path, record (4, "Piano", c.withCover ? juce::URL (cover) : juce::URL()));
        // The record is shown first and the size set afterwards, so the layout runs with the cover
        // already in place.
        pane.setSize (320, c.height);

        const auto image = picture (pane);
        saveScreenshot (image, "file-browser", c.name);

        // name 10..40, button 50..80, the picture from 90 down
        EXPECT_EQ (pane.nameLabel.getBounds(), juce::Rectangle<int> (10, 10, 300, 30)) << c.name;
        EXPECT_EQ (pane.loadButton.getBounds(), juce::Rectangle<int> (10, 50, 300, 30)) << c.name;

        if (c.height > 200)
        {
            // At height 201 the label starts at 201 - 90 = 111 and ends at 191, 10 pixels above
            // the bottom edge. Its width is 320 less 10 on each side.
            EXPECT_EQ (pane.pathLabel.getBounds(), juce::Rectangle<int> (10, c.height - 90, 300, 80)) << c.name;
        }
        else
        {
            // At exactly 200 the label has never been given a place, so its bounds are still
            // empty.
            EXPECT_TRUE (pane.pathLabel.getBounds().isEmpty()) << c.name;
        }

        // The picture sits in the top-left corner of the area below the button.
        const auto coverArea = pane.coverImage.getBounds();
        EXPECT_EQ (coverArea.getPosition(), juce::Point<int> (10, 90)) << c.name;
        // Finds the area of pixels that have exactly the cover's colour. Its top-left corner shows
        // where the picture was really drawn, which the component's bounds alone would not tell.
        const auto coverPixels = boundsOfPixels (image, [] (juce::Colour p) { return p == coverColour; });

        if (c.withCover)
        {
            EXPECT_EQ (coverPixels.getPosition(), coverArea.getPosition()) << c.name;
        }
        else
        {
            EXPECT_TRUE (coverPixels.isEmpty()) << c.name;
        }
    }
}

TEST_F (VLFileBrowserDetailTest, APaneThatShrinksBackKeepsThePathWhereItWas)
{
    VLFileBrowserDetail pane;
    pane.showSampleLibrary ("/libraries/Piano.vlbundle", record (1, "Piano"));

    // 260 is above the limit of 200 and 150 below it, so the second resize passes through the
    // layout that leaves the path label alone.
    pane.setSize (300, 260);
    const auto shown = pane.pathLabel.getBounds();
    pane.setSize (300, 150);

    EXPECT_EQ (pane.pathLabel.getBounds(), shown);
    // The cover, in contrast, does follow the new height: 150 less a margin of 10.
    EXPECT_EQ (pane.coverImage.getBottom(), 140);
}

TEST_F (VLFileBrowserDetailTest, LoadPassesExactlyThePathAndRecordLastShown)
{
    VLFileBrowserDetail pane;
    pane.setSize (300, 240);
    RecordingDetailListener listener;
    pane.addListener (&listener);

    // The web address yields no picture, yet it has to reach the listener unchanged with the other
    // fields.
    auto last = record (9, "Strings", juce::URL ("https://example.com/strings.png"));
    last.fileUrl = juce::URL (juce::File ("/libraries/Strings.vlbundle"));
    last.productId = "77";
    last.isFavorite = true;

    // Shown first only to be replaced: the click must report the second path and record, with
    // nothing left from this one.
    pane.showSampleLibrary ("/libraries/Piano.vlbundle", record (1, "Piano"));
    pane.showSampleLibrary ("/libraries/Strings.vlbundle", last);

    TestWindow window (pane);
    window.clickOn (pane.loadButton);
    // Lets pending messages run before the listener is read, so a click that arrives through the
    // message queue is counted.
    pumpMessagesFor (20);

    // Equality with a one-element list also proves that the click was reported once. It is fatal
    // because the next line takes the first record.
    ASSERT_EQ (listener.paths, juce::StringArray ("/libraries/Strings.vlbundle"));
    const auto& passed = listener.libraries.getReference (0);
    EXPECT_EQ (passed.sampleLibraryId, 9);
    EXPECT_EQ (passed.name, "Strings");
    EXPECT_EQ (passed.fileUrl, last.fileUrl);
    EXPECT_EQ (passed.coverArtUrl, last.coverArtUrl);
    EXPECT_EQ (passed.productId, "77");
    EXPECT_TRUE (passed.isFavorite);

    // The listener is declared after the pane and so destroyed before it; removing it keeps the
    // pane from holding a pointer to a dead object.
    pane.removeListener (&listener);
}
