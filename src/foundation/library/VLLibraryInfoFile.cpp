#include "foundation/library/VLLibraryInfoFile.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/logging/VLLogger.h"

namespace
{
const char* const infoFileName = "VLLibraryInfo.xml";
const char* const rootTag = "VellichordiumLibraryInfo";

// Libraries come from elsewhere (downloads, other people), and JUCE's XML parser recurses
// once per nesting level: a small, shallow file is all an info file ever needs to be.
constexpr juce::int64 maxInfoFileBytes = 1 << 20;
constexpr int maxNestingDepth = 64;

/** The info file's root element when it is ours, else nullptr; text receives what was read. */
std::unique_ptr<juce::XmlElement> readInfoElement (const juce::File& infoFile, juce::String& text)
{
    // Regular files only: a FIFO or a device in a library folder must not block or feed the scan.
    juce::String error;

    if (! VLGuardedFileReader::readText (infoFile, text, error, maxInfoFileBytes))
    {
        if (infoFile.exists())
            VLLogger::getInstance()->logDetail ("Library info file ignored: " + error);

        return {};
    }

    if (VLGuardedFileReader::checkXml (text, maxNestingDepth).isNotEmpty())
        return {};

    // JUCE's parser returns what it could read of a broken file, and takes a file cut off
    // inside its root's start tag without an error: only a whole document counts.
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (element == nullptr || document.getLastParseError().isNotEmpty() || ! element->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return element;
}
} // namespace

bool isSampleLibraryFolder (const juce::File& file)
{
    if (file.hasFileExtension (".vllibrary;.vlbundle"))
        return true;

    return file.isDirectory() && file.getChildFile (infoFileName).existsAsFile();
}

bool isPresetFile (const juce::File& file)
{
    return file.hasFileExtension (".vlpreset");
}

void readLibraryInfoFile (const juce::File& folder, juce::String& name, juce::String& productId, juce::URL& coverArt,
                          VLVersionNumber& version)
{
    if (! folder.isDirectory())
        return;

    juce::String text;
    const auto element = readInfoElement (folder.getChildFile (infoFileName), text);

    if (element == nullptr)
        return;

    if (element->hasAttribute ("name"))
        name = element->getStringAttribute ("name");

    if (element->hasAttribute ("productId"))
        productId = element->getStringAttribute ("productId");

    if (const auto versionText = element->getStringAttribute ("version"); versionText.isNotEmpty())
        version = VLVersionNumber::fromString (versionText);

    if (element->hasAttribute ("coverArt"))
        coverArt = juce::URL (folder.getChildFile (element->getStringAttribute ("coverArt")));
}

bool writeLibraryInfoFile (const juce::File& folder, const juce::String& name, const juce::String& productId,
                           const juce::URL& coverArt, VLVersionNumber version)
{
    if (! folder.isDirectory() && ! folder.hasFileExtension (".vlbundle"))
        return false;

    const auto infoFile = folder.getChildFile (infoFileName);
    juce::String storedText;
    auto element = readInfoElement (infoFile, storedText);

    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (rootTag);

    element->setAttribute ("name", name);

    if (productId.isNotEmpty())
        element->setAttribute ("productId", productId);

    if (! coverArt.isEmpty() && coverArt.isLocalFile())
        if (const auto relative = coverArt.getLocalFile().getRelativePathFrom (folder); relative.isNotEmpty())
            element->setAttribute ("coverArt", relative);

    if (! version.isZero())
        element->setAttribute ("version", version.toString());

    // Indexing a library merges its info file once per preset: a file that would come out
    // the same is left alone, so the folder's modification time and the disk stay quiet.
    if (storedText.isNotEmpty() && storedText == element->toString())
        return true;

    if (element->writeTo (infoFile))
        return true;

    VLLogger::getInstance()->logError ("Unable to write a VLLibraryInfo.xml file to " + infoFile.getFullPathName());
    return false;
}
