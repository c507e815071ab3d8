/*
 * Passes the file manager's requests on to the open editor, its modal manager or its main view.
 * findEditor is the one place that locates the editor, and it runs anew in each method that needs
 * one, so no editor pointer is kept between calls. Modals take two steps: a create method builds
 * the dialog from the processor, with no editor needed, and a show method then hands it to the
 * modal manager or lets it go when no editor is open.
 */
#include "ui/editor/window/VLFileManagerPluginDelegate.h"

#include "database/rows/VLLibraryRecords.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/verify/VLFindMissingSampleLibraryModal.h"
#include "ui/browser/verify/VLMinVersionModal.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"

VLFileManagerPluginDelegate::VLFileManagerPluginDelegate (VLAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

// Null when no editor is open and also when the active one is of another class, since the
// dynamic_cast then fails; callers need just the one null test for both.
VLAudioProcessorEditor* VLFileManagerPluginDelegate::findEditor() const
{
    // getActiveEditor holds the processor's editor lock only while it reads.
    return dynamic_cast<VLAudioProcessorEditor*> (processor.getActiveEditor());
}

void VLFileManagerPluginDelegate::showMessage (const juce::String& message)
{
    if (auto* editor = findEditor())
        editor->getModalManager().showMessage (message);
}

void VLFileManagerPluginDelegate::askYesNoQuestion (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                                                    std::function<void (bool)> answer, int width, int height, bool stack)
{
    if (auto* editor = findEditor())
    {
        // The callback is moved away here, so the return below has to keep control from reaching
        // the fallback that would call it again.
        editor->getModalManager().showYesNo (message, yesText, noText, std::move (answer), width, height, stack);
        return;
    }

    // Whatever waits for the answer goes on as it would without a user interface.
    VLLogger::getInstance()->logInfo ("askYesNoQuestion(): No editor was open to ask \"" + message + "\"; answering no.");

    // An empty std::function throws when called, so a question asked without a callback ends here.
    if (answer)
        answer (false);
}

void VLFileManagerPluginDelegate::showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presetUrls, const juce::String& library)
{
    if (auto* editor = findEditor())
        editor->showChooseLibraryPresetDialog (presetUrls, library.isEmpty() ? juce::URL() : juce::URL (library));
}

// Null means that setRequiredVersion turned the version down and there is nothing to show;
// showVersionCheckModal accepts that null, so the result can be passed on untested.
std::shared_ptr<VLModal> VLFileManagerPluginDelegate::createMinVersionModal (const juce::String& minVersion)
{
    auto dialog = std::make_shared<VLMinVersionModal> (processor);
    return dialog->setRequiredVersion (minVersion) ? dialog : nullptr;
}

std::shared_ptr<VLModal> VLFileManagerPluginDelegate::createMissingLibraryModal (const juce::URL& libraryUrl)
{
    return std::make_shared<VLFindMissingSampleLibraryModal> (processor, libraryUrl);
}

void VLFileManagerPluginDelegate::showVersionCheckModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack)
{
    if (dialog == nullptr)
        return;

    if (auto* editor = findEditor())
        editor->getModalManager().showModal (std::move (dialog), width, height, stack);
}

// Shares the null test and the editor look-up with the version check, so a change there affects
// both kinds of dialog.
void VLFileManagerPluginDelegate::showMissingLibraryModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack)
{
    showVersionCheckModal (std::move (dialog), width, height, stack);
}

void VLFileManagerPluginDelegate::setSampleLoadingModalVisible (bool visible)
{
    if (auto* editor = findEditor())
        editor->setSampleLoadingModalVisible (visible);
}

void VLFileManagerPluginDelegate::showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>& libraries)
{
    if (auto* editor = findEditor())
        editor->showChooseProductLibraryDialog (libraries);
}

void VLFileManagerPluginDelegate::presetLoaded()
{
    if (auto* editor = findEditor())
        editor->refresh();
}

void VLFileManagerPluginDelegate::loadingStarted (const juce::String& name)
{
    // Calling through the listener base works whatever access the main view gives its own
    // override.
    if (auto* editor = findEditor())
        static_cast<VLFileManager::Listener&> (editor->getMainView()).sampleLibraryLoadingBegins (name);
}

void VLFileManagerPluginDelegate::loadingFinished()
{
    if (auto* editor = findEditor())
        static_cast<VLFileManager::Listener&> (editor->getMainView()).sampleLibraryLoadingEnds();
}

// The position is relative to the main view's parent, as for any JUCE component; without an editor
// the rectangle is empty.
juce::Rectangle<int> VLFileManagerPluginDelegate::getEditorBounds()
{
    if (auto* editor = findEditor())
        return editor->getMainView().getBounds();

    return {};
}

// The area is in the main view's own coordinates and is clipped to the view, at one image pixel
// per unit. Without an editor the image is null, so callers test it before use.
juce::Image VLFileManagerPluginDelegate::createEditorSnapshot (juce::Rectangle<int> area)
{
    if (auto* editor = findEditor())
        return editor->getMainView().createComponentSnapshot (area, true, 1.0f);

    return {};
}

void VLFileManagerPluginDelegate::setEditorSize (int width, int height)
{
    if (auto* editor = findEditor())
        editor->getMainView().setSize (width, height);
}

bool VLFileManagerPluginDelegate::isEditorBusy()
{
    return false;
}

// A constant that does not look for an open editor; the other methods find that out for themselves
// through findEditor.
bool VLFileManagerPluginDelegate::hasEditor()
{
    return true;
}
