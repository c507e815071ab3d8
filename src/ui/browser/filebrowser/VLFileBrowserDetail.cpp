#include "ui/browser/filebrowser/VLFileBrowserDetail.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/images/VLImageDecoder.h"

namespace
{
const juce::Colour ruleColour (0xffd3d3d3);

constexpr int outerMargin = 10;
constexpr int rowHeight = 30;
constexpr int rowGap = 10;
constexpr int pathHeight = 80;
} // namespace

VLFileBrowserDetail::VLFileBrowserDetail()
{
    nameLabel.setFixedFontHeight (25.0f);
    nameLabel.setFontWeight (VLLabel::bold);
    nameLabel.setJustificationType (juce::Justification::left);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.9f));
    addAndMakeVisible (nameLabel);

    pathLabel.setJustificationType (juce::Justification::bottomLeft);
    pathLabel.setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.5f, 0.5f, 0.5f, 0.9f));
    addAndMakeVisible (pathLabel);

    loadButton.addListener (this);
    addAndMakeVisible (loadButton);

    coverImage.setImagePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    addAndMakeVisible (coverImage);
}

VLFileBrowserDetail::~VLFileBrowserDetail()
{
    loadButton.removeListener (this);
}

juce::String VLFileBrowserDetail::displayNameFor (const juce::String& libraryPath, const VLSampleLibraryRecord& library)
{
    if (library.name.isNotEmpty())
        return library.name;

    if (libraryPath.isEmpty())
        return {};

    const juce::File file (libraryPath);
    const auto fileName = file.getFileName();

    if (file.isDirectory() && file.hasFileExtension (".vlbundle"))
    {
        // A name that only starts with a dot has no extension to drop.
        const auto dot = fileName.lastIndexOfChar ('.');
        return dot > 0 ? fileName.substring (0, dot) : fileName;
    }

    return fileName;
}

juce::Image VLFileBrowserDetail::loadCoverArt (const juce::URL& coverArtUrl)
{
    if (coverArtUrl.isEmpty() || ! coverArtUrl.isLocalFile())
        return {};

    const auto file = coverArtUrl.getLocalFile();

    // Decoded once per file, under the key juce::ImageCache::getFromFile would use; an
    // undecodable one gives the null image. Read through the guarded reader: a FIFO or a
    // device named as the cover would block the browser or feed it without end. Decoded
    // by the shared decoder: JUCE's own readers crash on a damaged picture.
    const auto key = file.hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    juce::MemoryBlock data;
    juce::String error;

    if (! VLGuardedFileReader::readBinary (file, data, error, maxCoverArtBytes))
        return {};

    auto image = VLImageDecoder::decode (data);

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

void VLFileBrowserDetail::showSampleLibrary (juce::String newPath, VLSampleLibraryRecord library)
{
    path = std::move (newPath);
    libraryRecord = std::move (library);

    nameLabel.setText (displayNameFor (path, libraryRecord), juce::dontSendNotification);
    pathLabel.setText (path.isNotEmpty() ? "FILE PATH\n" + path : juce::String(), juce::dontSendNotification);

    // The component repaints only when the picture changes.
    coverImage.setImage (loadCoverArt (libraryRecord.coverArtUrl));
}

void VLFileBrowserDetail::buttonClicked (juce::Button* button)
{
    if (button != &loadButton)
        return;

    // Listeners get a copy: one of them may show another library meanwhile.
    const auto pathToLoad = path;
    auto libraryToLoad = libraryRecord;
    listeners.call ([&] (Listener& l) { l.loadClicked (pathToLoad, libraryToLoad); });
}

void VLFileBrowserDetail::paint (juce::Graphics& g)
{
    g.setColour (ruleColour);
    g.drawLine (0.0f, 0.0f, 0.0f, (float) getHeight(), 1.0f);
}

void VLFileBrowserDetail::resized()
{
    juce::FlexBox buttonRow;
    buttonRow.flexDirection = juce::FlexBox::Direction::row;
    buttonRow.items.add (juce::FlexItem (loadButton).withFlex (1.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (nameLabel).withHeight ((float) rowHeight).withMargin ({ 0, 0, (float) rowGap, 0 }));
    column.items.add (juce::FlexItem (buttonRow).withHeight ((float) rowHeight).withMargin ({ 0, 0, (float) rowGap, 0 }));
    column.items.add (juce::FlexItem (coverImage).withFlex (1.0f).withMinHeight (10.0f));

    // In a short pane the path is left out and keeps the bounds it had.
    if (getHeight() > minimumHeightForPath)
        column.items.add (juce::FlexItem (pathLabel).withHeight ((float) pathHeight));

    column.performLayout (getLocalBounds().reduced (outerMargin));
}
