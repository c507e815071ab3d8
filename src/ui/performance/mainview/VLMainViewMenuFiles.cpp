// The main menu's actions that ask for a file: importing an instrument, reading tuning
// files and saving screenshots of the screen.

#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/files/VLAtomicFileWrite.h"
#include "processor/tuning/VLTuningError.h"
#include "ui/shell/choosers/VLChooser.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
/** The one file the user chose, or none when the chooser was cancelled. */
std::optional<juce::File> chooseOneFile (const VLChooser::Request& request)
{
    // The call returns the choice itself, so the methods below go straight on with the file and
    // need no callback.
    const auto chosen = VLChooser::getCurrent().choose (request);

    // A choice that is not a local file is treated like a cancelled chooser, so callers have a
    // single empty case to handle.
    if (chosen.isEmpty() || ! chosen.getFirst().isLocalFile())
        return std::nullopt;

    return chosen.getFirst().getLocalFile();
}

constexpr int openOneFile = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// Saving adds a warning before an existing file is replaced; the writing code does not ask again.
constexpr int saveOneFile = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

// Prefers the component that holds the screen as the chooser's parent and falls back on the screen
// itself while it has none.
juce::Component* VLMainViewScreen::chooserParent()
{
    return getParentComponent() != nullptr ? getParentComponent() : this;
}

void VLMainViewScreen::importInstrument()
{
    const auto file = chooseOneFile ({ "Select an EXS or SFZ file to import...", {}, "*.exs,*.sfz", openOneFile, true, chooserParent() });

    if (! file.has_value())
        return;

    const juce::URL url (*file);

    // The extension picks the importer, whatever its case, so "Piano.EXS" is imported as EXS. A
    // file with any other extension is ignored without a message.
    if (file->hasFileExtension (".exs"))
        processor.fileManager.importExs (url);
    else if (file->hasFileExtension (".sfz"))
        processor.fileManager.importSfz (url);
}

// Reads a Scala scale when the flag is set and a keyboard mapping otherwise. The flag picks the
// chooser's filter, the extension check, the reader and the wording of the error alike.
void VLMainViewScreen::loadTuningFile (bool scale)
{
    const auto file = scale ? chooseOneFile ({ "Select a Scala (.scl) file...", {}, "*.scl", openOneFile, true, chooserParent() })
                            : chooseOneFile ({ "Select a Keyboard Mapping (.kbm) file...", {}, "*.kbm", openOneFile, true, chooserParent() });

    // The chooser's filter is not relied on: a file with the wrong extension never reaches the
    // reader.
    if (! file.has_value() || ! file->hasFileExtension (scale ? "scl" : "kbm"))
        return;

    // The readers report a file they cannot use by throwing, which becomes a message here.
    try
    {
        if (scale)
            processor.tuningManager.readSCLUrl (juce::URL (*file));
        else
            processor.tuningManager.readKBMFile (juce::URL (*file));
    }
    catch (const Tunings::TuningError& error)
    {
        modalManager.showMessage ((scale ? "Scale error: " : "Keyboard Mapping error: ") + juce::String (error.what()));
    }
}

//==============================================================================
void VLMainViewScreen::saveScreenshot (bool withBackground)
{
    // The format follows the background: JPEG holds no transparency, whereas PNG can keep the
    // areas left see-through once the background is hidden.
    const auto file = withBackground
                          ? chooseOneFile ({ "Save Screenshot...", {}, "*.jpg", saveOneFile, true, this })
                          : chooseOneFile ({ "Save Screenshot (without Background Image)...", {}, "*.png", saveOneFile, true, this });

    // A cancelled chooser ends quietly; only a failed write is reported.
    if (file.has_value() && ! writeScreenshot (*file, withBackground))
        modalManager.showMessage ("Could not save the screenshot: " + file->getFullPathName());
}

bool VLMainViewScreen::writeScreenshot (const juce::File& target, bool withBackground)
{
    // The flag is set just for the snapshot and put back before the file is written, so a failed
    // write cannot leave the background hidden on screen.
    background.hideBackground = ! withBackground;
    // Rendered at twice the size: a screen of 800 by 600 gives a picture of 1600 by 1200.
    const auto image = createComponentSnapshot (getLocalBounds(), false, 2.0f);
    background.hideBackground = false;

    // Whole or not at all: a failed write never leaves a truncated picture in the chosen file.
    // (The file stream it writes through buffers 16384 bytes.)
    return writeFileAtomically (target, [&image, withBackground] (juce::OutputStream& stream)
    {
        if (withBackground)
            return juce::JPEGImageFormat().writeImageToStream (image, stream);

        return juce::PNGImageFormat().writeImageToStream (image, stream);
    });
}
