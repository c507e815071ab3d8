/*
 * Turns drops and dialog choices into calls on the file manager and the tuning manager. A drop is
 * sorted by extension: tuning files go to the tuning manager, everything else that is recognised
 * goes through open(). The save commands share chooseSaveFile, which asks findSaveStartFile for a
 * starting point and returns an empty file on cancel, so each command must test for that before
 * writing. Problems the user should know about appear as messages in the modal overlay.
 */
#include "ui/editor/window/VLEditorFileActions.h"

#include "processor/core/VLAudioProcessor.h"
#include "processor/tuning/VLTuningError.h"
#include "ui/shell/choosers/VLChooser.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
const juce::StringArray openedExtensions { "vlpreset", "vllibrary", "vlbundle", "zip", "exs", "sfz" };

bool hasOneOf (const juce::File& file, const juce::StringArray& extensions)
{
    // JUCE accepts several extensions separated by semicolons and ignores case, so "Piano.SFZ"
    // matches "sfz".
    return file.hasFileExtension (extensions.joinIntoString (";"));
}

bool isOpenedByFileManager (const juce::File& file)
{
    // Any folder counts here, whatever its name or content; the stricter isAcceptedBundleFolder
    // applies to the folder dialog only.
    return hasOneOf (file, openedExtensions) || file.isDirectory();
}

juce::Array<juce::URL> choose (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags,
                               juce::Component& parent)
{
    VLChooser::Request request;
    request.title = title;
    request.initialLocation = start;
    request.filePatterns = patterns;
    request.flags = flags;
    request.parent = &parent;
    return VLChooser::getCurrent().choose (request);
}
} // namespace

VLEditorFileActions::VLEditorFileActions (VLAudioProcessor& processorToUse, VLModalManager& modalManagerToUse,
                                          juce::Component& parentToUse)
    : processor (processorToUse),
      modalManager (modalManagerToUse),
      parent (parentToUse)
{
}

//==============================================================================
bool VLEditorFileActions::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const juce::File file (path);

        // The same kinds filesDropped acts on, so a drag accepted here finds a path to handle when
        // dropped. One matching path is enough.
        if (hasOneOf (file, { "kbm", "scl" }) || isOpenedByFileManager (file))
            return true;
    }

    return false;
}

void VLEditorFileActions::filesDropped (const juce::StringArray& files)
{
    // The first recognised path ends the loop, even if reading it fails. Dropping "notes.txt",
    // "a.scl" and "b.vlpreset" skips the text file, reads the scale and leaves the preset alone.
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.hasFileExtension ("kbm"))
        {
            // A tuning error is shown with its own text rather than passed on to the drop's
            // caller.
            try { processor.tuningManager.readKBMFile (juce::URL (file)); }
            catch (const Tunings::TuningError& error) { modalManager.showMessage ("Keyboard Mapping error: " + juce::String (error.what())); }
            return;
        }

        if (file.hasFileExtension ("scl"))
        {
            try { processor.tuningManager.readSCLUrl (juce::URL (file)); }
            catch (const Tunings::TuningError& error) { modalManager.showMessage ("Scale error: " + juce::String (error.what())); }
            return;
        }

        if (isOpenedByFileManager (file))
        {
            open (juce::URL (file));
            return;
        }
    }
}

void VLEditorFileActions::open (const juce::URL& url)
{
    processor.fileManager.openFile (url, true, false, VLLoadingProgress::originUser);
}

//==============================================================================
juce::File VLEditorFileActions::findSaveStartFile (const juce::URL& currentPresetUrl, const juce::String& presetName,
                                                   const juce::String& extension)
{
    if (currentPresetUrl.isLocalFile())
    {
        // Swaps the extension, so "Piano.vlpreset" saved as SFZ starts at "Piano.sfz" in the same
        // folder. That file may already exist; the save dialog is set to warn before overwriting.
        const auto start = currentPresetUrl.getLocalFile().withFileExtension (extension);

        if (start.getParentDirectory().isDirectory())
            return start;
    }

    // The name comes from a preset file: made a plain file name, it cannot lead out of the desktop.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto name = juce::File::createLegalFileName (presetName);
    const auto suffix = "." + extension;
    // The suffix is appended rather than set with withFileExtension, which would take ".5" in
    // "Bass 1.5" for an extension and cut it off.
    auto start = desktop.getChildFile (name + suffix);

    // Counting starts at 2 because the plain name is the first: with "Piano.sfz" and "Piano
    // (2).sfz" present, the result is "Piano (3).sfz".
    for (int number = 2; start.exists(); ++number)
        start = desktop.getChildFile (name + " (" + juce::String (number) + ")" + suffix);

    return start;
}

juce::File VLEditorFileActions::chooseSaveFile (const SaveKind& kind)
{
    auto& fileManager = processor.fileManager;
    const auto start = findSaveStartFile (fileManager.getCurrentPresetUrl(), fileManager.presetName.toString(), kind.extension);
    const auto chosen = choose (kind.title, start, kind.filter,
                                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                parent);

    // Cancelling gives an empty list, which becomes an empty File for the callers to compare
    // against.
    return chosen.isEmpty() ? juce::File() : chosen.getReference (0).getLocalFile();
}

void VLEditorFileActions::saveAsSfz()
{
    const auto file = chooseSaveFile ({ "sfz", "*.sfz", "Choose an SFZ file name..." });

    if (file != juce::File())
        processor.fileManager.exportAsSfz (file);
}

void VLEditorFileActions::savePresetAs()
{
    const auto file = chooseSaveFile ({ "vlpreset", "*.vlpreset", "Choose a preset file name..." });

    if (file != juce::File())
        processor.fileManager.savePresetAs (file);
}

void VLEditorFileActions::saveAsBundle()
{
    // The same save dialog as for files is used, but the name it returns is passed on as the
    // bundle's folder.
    const auto folder = chooseSaveFile ({ "vlbundle", "*.vlbundle", "Choose a .vlbundle directory name..." });

    if (folder != juce::File())
        processor.fileManager.saveAsBundle (folder);
}

//==============================================================================
bool VLEditorFileActions::isAcceptedBundleFolder (const juce::File& folder)
{
    // Checked first, because an ordinary file whose name ends in ".vlbundle" would otherwise pass
    // the extension test.
    if (! folder.isDirectory())
        return false;

    // The extension must be exactly ".vlbundle"; any other folder needs a preset of its own.
    return folder.getFileExtension() == ".vlbundle"
        || ! folder.findChildFiles (juce::File::findFiles, false, "*.vlpreset").isEmpty();
}

void VLEditorFileActions::openBundleFolder()
{
    const auto chosen = VLChooser::getCurrent().choose (VLChooser::folderRequest ("Select a .vlbundle folder...", {}, &parent));

    // Cancelling ends silently, as does a choice that is not a folder; only an existing folder
    // that fails the bundle test brings up the message.
    if (chosen.isEmpty())
        return;

    const auto folder = chosen.getReference (0).getLocalFile();

    if (! folder.isDirectory())
        return;

    if (isAcceptedBundleFolder (folder))
        open (juce::URL (folder));
    else
        modalManager.showMessage (notABundleMessage);
}

void VLEditorFileActions::openFileWithDialog()
{
    // The pattern is narrower than what a drop accepts: "exs" and "sfz" files are not offered
    // here.
    const auto chosen = choose ("Select a preset file...", {}, "*.vlpreset;*.vllibrary;*.vlbundle;*.zip",
                                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, parent);

    // Both an empty list and an empty first URL count as no choice.
    if (! chosen.isEmpty() && ! chosen.getReference (0).isEmpty())
        open (chosen.getReference (0));
}
