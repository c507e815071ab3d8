/*
 * Works out a library's name and folder from its URL, asks the user for the file and hands the
 * choice to the file manager. The two static readers split the path at its last separator and feed
 * the chooser's title and starting folder. A click arrives in buttonClicked, which either closes
 * the dialog or calls locate. That call waits in the chooser, then opens the file and closes the
 * dialog if it still exists.
 */
#include "ui/browser/verify/VLFindMissingSampleLibraryModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/choosers/VLChooser.h"

namespace
{
// The library's local path as written, which may use either separator.
juce::String pathOf (const juce::URL& libraryUrl)
{
    return libraryUrl.isLocalFile() ? libraryUrl.getLocalFile().getFullPathName() : juce::String();
}

int lastSeparatorIn (const juce::String& path)
{
    // Each search gives -1 when its character is absent, so the larger result is the last
    // separator of either kind, or -1 when there is none.
    return juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
}
} // namespace

VLFindMissingSampleLibraryModal::VLFindMissingSampleLibraryModal (VLAudioProcessor& processorToUse, const juce::URL& url)
    : processor (processorToUse),
      libraryUrl (url)
{
    messageLabel.setText ("Unable to find this sample library:\n" + juce::URL::removeEscapeChars (libraryUrl.toString (false))
                              + "\n\nDo you want to try to find it? If you do, we will do our best to preserve your instrument settings.",
                          juce::dontSendNotification);
    addAndMakeVisible (messageLabel);

    for (auto* button : { &locateButton, &abortButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

juce::String VLFindMissingSampleLibraryModal::getLibraryName (const juce::URL& url)
{
    const auto path = pathOf (url);
    // Without a separator, -1 + 1 starts at 0 and the whole path is the name.
    const auto fileName = path.substring (lastSeparatorIn (path) + 1);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

juce::File VLFindMissingSampleLibraryModal::getLibraryFolder (const juce::URL& url)
{
    const auto path = pathOf (url);
    // For "/libs/Strings.vllibrary" the last separator is at 5, which gives "/libs"; without one,
    // -1 is raised to 0 and the folder is empty.
    const auto folder = path.substring (0, juce::jmax (0, lastSeparatorIn (path)));

    // juce::File takes absolute paths only; a folder of another system starts nowhere.
    return juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}

void VLFindMissingSampleLibraryModal::buttonClicked (juce::Button* button)
{
    // A click that arrives after the dialog went has nothing left to answer.
    if (dismissed)
        return;

    if (button == &abortButton)
        closeThroughManager();
    else if (button == &locateButton)
        locate();
}

void VLFindMissingSampleLibraryModal::locate()
{
    const auto name = getLibraryName (libraryUrl);

    VLChooser::Request request;
    request.title = name.isNotEmpty() ? "Locate the file \"" + name + "\"" : juce::String ("Locate the sample library");
    request.initialLocation = getLibraryFolder (libraryUrl);
    request.filePatterns = "*.vlpreset;*.vllibrary;*.vlbundle;*.zip";
    request.parent = getParentComponent() != nullptr ? getParentComponent() : this;

    // The chooser's modal loop may close or destroy this dialog; the processor outlives it.
    auto& fileManager = processor.fileManager;
    const juce::Component::SafePointer<VLFindMissingSampleLibraryModal> alive (this);
    const auto chosen = VLChooser::getCurrent().choose (request);

    // An empty choice leaves the dialog as it is, so the user can try again or abort.
    if (chosen.isEmpty() || chosen.getFirst().isEmpty())
        return;

    // A file that cannot be opened is reported by the file manager; the dialog goes all the same.
    fileManager.openFile (chosen.getFirst(), true, true, VLLoadingProgress::originUser);

    // Tested after both the chooser and openFile, so a dialog destroyed during either is not
    // touched. For the same reason no member is read once the chooser has opened.
    if (alive != nullptr)
        alive->closeThroughManager();
}

void VLFindMissingSampleLibraryModal::paint (juce::Graphics& g)
{
    // 0xF2 is 242 of 255, about 95% opaque; the cast selects the byte overload rather than the
    // float one that takes 0 to 1.
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void VLFindMissingSampleLibraryModal::resized()
{
    juce::FlexBox locateRow;
    locateRow.items.add (juce::FlexItem (locateButton).withFlex (1.0f).withMinWidth (100.0f));

    juce::FlexBox abortRow;
    abortRow.items.add (juce::FlexItem (abortButton).withFlex (1.0f).withMinWidth (100.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (messageLabel).withHeight (150.0f));
    // Margins run top, right, bottom, left. The column needs 150 + 40 + 50 = 240, so with 10
    // trimmed above and below everything fits from a height of 260.
    column.items.add (juce::FlexItem (locateRow).withHeight (30.0f).withMargin ({ 10, 0, 0, 0 }));
    column.items.add (juce::FlexItem (abortRow).withHeight (30.0f).withMargin ({ 10, 0, 10, 0 }));
    column.performLayout (getLocalBounds().reduced (20, 10));
}
