// Collecting the files a preset refers to into a bundle folder.

#include "processor/core/VLAudioProcessor.h"
#include "processor/paths/VLBundleResources.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Each test works on real files: one temporary folder plays the preset's folder, and a bundle
// folder inside a second one receives the copies. Collecting resolves the paths in a preset's XML,
// copies the files found into the bundle's Samples, IR or Images folder and rewrites the
// attributes to the copies' bundle-relative names. Copies that fail are returned as full source
// paths and leave their attributes alone. The tests therefore compare three things: the XML
// afterwards, the returned list and the contents of the bundle.
class BundleResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two files are called a.wav so that their copies clash in one target folder. Each file's
        // text is its own path, which lets a test tell which source a copy came from, whatever the
        // copy is called.
        for (const auto* path : { "Samples/a.wav", "other/a.wav", "IR/hall.wav", "images/knob.png", "bg.jpg", "noext" })
        {
            // create() also makes the missing parent folders, which the write after it needs.
            ASSERT_TRUE (presets.getChildFile (path).create().wasOk());
            ASSERT_TRUE (presets.getChildFile (path).replaceWithText (juce::String ("content of ") + path));
        }

        fileManager.presetFolder = presets.getFolder();
        // With no sample folder set, relative paths can be found below the preset folder alone.
        fileManager.samplePath = juce::File();
    }

    std::unique_ptr<juce::XmlElement> preset (const juce::String& body)
    {
        return juce::parseXML ("<Vellichordium>" + body + "</Vellichordium>");
    }

    // A missing file reads as an empty string, so an absent copy fails the comparison instead of
    // stopping the test.
    juce::String contentOf (const juce::String& bundleRelative)
    {
        return bundle.getChildFile (bundleRelative).loadFileAsString();
    }

    VLAudioProcessor processor;
    // Bound to the processor's own file manager, so it has to be declared after the processor.
    VLFileManager& fileManager { processor.fileManager };
    vltest::ScopedTempFolder presets, bundleRoot;
    // Built from bundleRoot, which must be declared before it. The folder itself is not created
    // here; collecting creates it when needed.
    juce::File bundle { bundleRoot.getChildFile ("Saved.vlbundle") };
};

TEST_F (BundleResources, EachSourceIsCopiedOnceAndAttributesNameTheirCopies)
{
    // The first two samples name one file, with a slash and with a backslash. The other entries
    // cover a clash of names, files that do not exist, a name without extension, and one image
    // used by several attributes.
    auto xml = preset ("<groups><group>"
                         "<sample path='Samples/a.wav'/><sample path='Samples\\a.wav'/>"
                         "<sample path='other/a.wav'/><sample path='missing.wav'/><sample path='noext'/>"
                       "</group></groups>"
                       "<effects><effect irFile='IR/hall.wav'/></effects>"
                       "<ui><image path='images/knob.png'/>"
                         "<button mainImage='images/knob.png' hoverImage='bg.jpg' clickImage='missing.png'/>"
                         "<menu translationValue='BG.JPG'/><menu translationValue='bg.jpg'/><label translationValue='hello'/></ui>");

    // The result is empty although missing.wav and missing.png do not exist: a path that resolves
    // to no file is not a failed copy, and its attribute stays as it was.
    EXPECT_TRUE (fileManager.collectBundleResources (xml.get(), bundle).isEmpty());

    const auto samples = xml->getChildByName ("groups")->getChildByName ("group");
    // Both spellings share one copy. The a.wav from "other" finds that name taken and becomes
    // a_1.wav, and noext gains the folder it was copied into.
    const juce::StringArray expectedPaths { "Samples/a.wav", "Samples/a.wav", "Samples/a_1.wav", "missing.wav", "Samples/noext" };

    for (int i = 0; i < expectedPaths.size(); ++i)
        EXPECT_EQ (samples->getChildElement (i)->getStringAttribute ("path"), expectedPaths[i]) << i;

    EXPECT_EQ (contentOf ("Samples/a.wav"), "content of Samples/a.wav");
    EXPECT_EQ (contentOf ("Samples/a_1.wav"), "content of other/a.wav");
    EXPECT_EQ (contentOf ("Samples/noext"), "content of noext");

    EXPECT_EQ (xml->getChildByName ("effects")->getChildElement (0)->getStringAttribute ("irFile"), "IR/hall.wav");
    EXPECT_EQ (contentOf ("IR/hall.wav"), "content of IR/hall.wav");

    const auto* ui = xml->getChildByName ("ui");
    EXPECT_EQ (ui->getChildElement (0)->getStringAttribute ("path"), "Samples/knob.png");   // "path" always means Samples
    // The image already copied to Samples for the "path" attribute is copied again here, since
    // copies are shared within a target folder and not across them.
    EXPECT_EQ (ui->getChildElement (1)->getStringAttribute ("mainImage"), "Images/knob.png");
    EXPECT_EQ (ui->getChildElement (1)->getStringAttribute ("hoverImage"), "Images/bg.jpg");
    EXPECT_EQ (ui->getChildElement (1)->getStringAttribute ("clickImage"), "missing.png");
    EXPECT_EQ (ui->getChildElement (2)->getStringAttribute ("translationValue"), "Images/bg.jpg");  // found as preset paths are
    EXPECT_EQ (ui->getChildElement (3)->getStringAttribute ("translationValue"), "Images/bg.jpg");
    // A translationValue may be plain text; one that resolves to no file is left untouched.
    EXPECT_EQ (ui->getChildElement (4)->getStringAttribute ("translationValue"), "hello");

    // Three attributes refer to bg.jpg and one to knob.png, yet each has a single copy here.
    EXPECT_EQ (bundle.getChildFile ("Images").findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST_F (BundleResources, FilesOfAnEarlierSaveAreNeverOverwritten)
{
    ASSERT_TRUE (bundle.getChildFile ("Samples").createDirectory().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("Samples/a.wav").replaceWithText ("earlier save"));
    ASSERT_TRUE (bundle.getChildFile ("Samples/a_1.wav").replaceWithText ("earlier save too"));

    // The callback resolves paths found in XML. The calls below pass files directly and exercise
    // just the naming and copying.
    VLBundleResourceCollector collector (bundle, [this] (const juce::String& path) { return fileManager.resolvePresetFile (path); });
    // a.wav and a_1.wav are taken by the earlier save, so this copy gets the suffix _2 and the
    // next source _3. Asking for the first source again returns its remembered name and makes no
    // _4.
    const auto first = collector.copyIntoBundleFolder (presets.getChildFile ("Samples/a.wav"), collector.samples);
    const auto second = collector.copyIntoBundleFolder (presets.getChildFile ("other/a.wav"), collector.samples);
    const auto again = collector.copyIntoBundleFolder (presets.getChildFile ("Samples/a.wav"), collector.samples);

    EXPECT_EQ (first, "Samples/a_2.wav");
    EXPECT_EQ (second, "Samples/a_3.wav");
    EXPECT_EQ (again, first);
    EXPECT_EQ (contentOf ("Samples/a.wav"), "earlier save");
    EXPECT_EQ (contentOf ("Samples/a_1.wav"), "earlier save too");
    EXPECT_EQ (contentOf ("Samples/a_2.wav"), "content of Samples/a.wav");
    EXPECT_EQ (contentOf ("Samples/a_3.wav"), "content of other/a.wav");

    // The same name in another sub-folder is no clash.
    EXPECT_EQ (collector.copyIntoBundleFolder (presets.getChildFile ("Samples/a.wav"), collector.impulseResponses), "IR/a.wav");
    // An empty name tells the caller that nothing was copied, so there is no new path to write
    // into an attribute.
    EXPECT_EQ (collector.copyIntoBundleFolder (presets.getChildFile ("missing.wav"), collector.samples), "");
    EXPECT_EQ (collector.copyIntoBundleFolder (presets.getChildFile ("Samples"), collector.samples), "");   // a folder
}

TEST_F (BundleResources, ACopyThatFailsLeavesItsAttributeAndIsReported)
{
    // A file where the "Samples" folder should go: nothing can be copied into it.
    ASSERT_TRUE (bundle.createDirectory().wasOk());
    ASSERT_TRUE (bundle.getChildFile ("Samples").replaceWithText ("in the way"));

    auto xml = preset ("<groups><group><sample path='Samples/a.wav'/></group></groups>"
                       "<effects><effect irFile='IR/hall.wav'/></effects>");

    vltest::LogCapture errors (400);
    const auto failed = fileManager.collectBundleResources (xml.get(), bundle);

    // One failure does not end the collection: the impulse response that comes later in the preset
    // is still copied, and the file in the way keeps its text.
    EXPECT_EQ (failed, juce::StringArray (presets.getChildFile ("Samples/a.wav").getFullPathName()));
    EXPECT_EQ (errors.getNewMessages().size(), 1);
    EXPECT_EQ (xml->getChildByName ("groups")->getChildElement (0)->getChildElement (0)->getStringAttribute ("path"), "Samples/a.wav");
    EXPECT_EQ (xml->getChildByName ("effects")->getChildElement (0)->getStringAttribute ("irFile"), "IR/hall.wav");
    EXPECT_EQ (contentOf ("IR/hall.wav"), "content of IR/hall.wav");
    EXPECT_EQ (contentOf ("Samples"), "in the way");

    fileManager.collectBundleResources (nullptr, bundle);       // nothing to do
}

// A FIFO or a device named as a sample would block the save or copy without end: it is
// never opened, but reported like any copy that fails; regular files beside it are copied.
TEST_F (BundleResources, OnlyRegularFilesAreCopiedAndFifosAndDevicesAreReported)
{
    // Opening a FIFO for reading waits until something opens it for writing, and here nothing
    // does.
    ASSERT_EQ (::mkfifo (presets.getChildFile ("Samples/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    // /dev/zero never reaches an end when read. It is reached through a symbolic link, so the
    // check has to judge what the link points to.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (presets.getChildFile ("IR/zero.wav"), true));

    // The FIFO comes before the regular sample, so a.wav arrives in the bundle only if collecting
    // goes on after the refusal.
    auto xml = preset ("<groups><group><sample path='Samples/pipe.wav'/><sample path='Samples/a.wav'/></group></groups>"
                       "<effects><effect irFile='IR/zero.wav'/></effects>");

    vltest::LogCapture errors (400);
    const auto failed = fileManager.collectBundleResources (xml.get(), bundle);

    // Failures are listed with the samples before the effects, and the device appears under the
    // link's path, not its target's.
    juce::StringArray expected;
    expected.add (presets.getChildFile ("Samples/pipe.wav").getFullPathName());
    expected.add (presets.getChildFile ("IR/zero.wav").getFullPathName());
    EXPECT_EQ (failed, expected);
    EXPECT_EQ (errors.getNewMessages().size(), 2);
    EXPECT_EQ (xml->getChildByName ("groups")->getChildElement (0)->getChildElement (0)->getStringAttribute ("path"), "Samples/pipe.wav");
    EXPECT_EQ (xml->getChildByName ("effects")->getChildElement (0)->getStringAttribute ("irFile"), "IR/zero.wav");
    EXPECT_EQ (contentOf ("Samples/a.wav"), "content of Samples/a.wav");
    // A refused source must not leave an empty or partial file under its name.
    EXPECT_FALSE (bundle.getChildFile ("Samples/pipe.wav").exists());
    EXPECT_FALSE (bundle.getChildFile ("IR/zero.wav").exists());
}

TEST_F (BundleResources, PresetFilesResolveBelowThePresetFolderThenTheSampleFolder)
{
    // c3.wav exists in this folder alone, so finding it proves the fallback from the preset
    // folder.
    vltest::ScopedTempFolder samples;
    ASSERT_TRUE (samples.getChildFile ("Keys/c3.wav").create().wasOk());
    fileManager.samplePath = samples.getFolder();

    // An absolute path comes back even though no such file exists, while a relative path found in
    // neither folder gives an empty File. The empty path does too, instead of resolving to the
    // preset folder itself.
    const std::pair<juce::String, juce::File> cases[] =
    {
        { "Samples/a.wav", presets.getChildFile ("Samples/a.wav") },
        { "Samples\\a.wav", presets.getChildFile ("Samples/a.wav") },
        { "Keys\\c3.wav", samples.getChildFile ("Keys/c3.wav") },
        { "/absolute/missing.wav", juce::File ("/absolute/missing.wav") },       // taken as written
        { "missing.wav", {} },
        { "", {} },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (fileManager.resolvePresetFile (path), expected) << path;
}
} // namespace
