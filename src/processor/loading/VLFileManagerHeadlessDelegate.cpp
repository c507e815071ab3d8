/*
 * Answers the file manager's interface requests with log lines or fixed results, so loading code
 * runs straight through without waiting for anyone. The class keeps no state of its own, so its
 * methods can be called in whatever order loading needs. Questions are settled inside the call
 * itself, and requests for a modal or a snapshot yield an empty value that the caller has to
 * expect.
 */
#include "processor/loading/VLFileManagerHeadlessDelegate.h"

#include "foundation/logging/VLLogger.h"

namespace
{
void logDetail (const juce::String& line)
{
    VLLogger::getInstance()->logDetail (line);
}
} // namespace

void VLFileManagerHeadlessDelegate::showMessage (const juce::String& message)
{
    logDetail ("[Message] " + message);
}

// The callback runs before this returns. VLFileManager::openFile depends on that: it finds its
// shared result already filled and returns the real outcome of the open.
void VLFileManagerHeadlessDelegate::askYesNoQuestion (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                                                      std::function<void (bool)> answer, int, int, bool)
{
    logDetail ("[Yes/No Question] " + message);
    logDetail ("  Options: " + yesText + " / " + noText);
    logDetail ("  Headless mode: defaulting to NO");

    // Calling an empty std::function throws std::bad_function_call, so a question without a
    // callback is only logged.
    if (answer)
        answer (false);
}

void VLFileManagerHeadlessDelegate::showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presetUrls, const juce::String& library)
{
    logDetail ("[Choose Preset Dialog] Library: " + library);
    logDetail ("  Available presets:");

    for (const auto& url : presetUrls)
        logDetail ("    - " + url.getFileName());

    logDetail ("  Headless mode: no selection made");
}

std::shared_ptr<VLModal> VLFileManagerHeadlessDelegate::createMinVersionModal (const juce::String&)
{
    return nullptr;
}

std::shared_ptr<VLModal> VLFileManagerHeadlessDelegate::createMissingLibraryModal (const juce::URL&)
{
    return nullptr;
}

// The pointer arrives by value, so the reset drops this call's reference only; a caller holding
// its own copy keeps the modal alive. A null dialog, as createMinVersionModal returns here, is
// logged just the same.
void VLFileManagerHeadlessDelegate::showVersionCheckModal (std::shared_ptr<VLModal> dialog, int, int, bool)
{
    VLLogger::getInstance()->logInfo ("[Version Check] Modal displayed");
    dialog.reset();
}

void VLFileManagerHeadlessDelegate::showMissingLibraryModal (std::shared_ptr<VLModal> dialog, int, int, bool)
{
    VLLogger::getInstance()->logError ("[Missing Library] Modal displayed");
    dialog.reset();
}

void VLFileManagerHeadlessDelegate::setSampleLoadingModalVisible (bool visible)
{
    logDetail (visible ? "[Sample Loading] Modal shown" : "[Sample Loading] Modal hidden");
}

void VLFileManagerHeadlessDelegate::showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>&)
{
    logDetail ("[Choose Product Library]");
    logDetail ("  Headless mode: no selection made");
}

void VLFileManagerHeadlessDelegate::presetLoaded()
{
    logDetail ("[UI] Preset loaded, would update UI in plugin mode");
}

void VLFileManagerHeadlessDelegate::loadingStarted (const juce::String& name)
{
    logDetail ("[Loading] Starting: " + name);
}

void VLFileManagerHeadlessDelegate::loadingFinished()
{
    logDetail ("[Loading] Finished");
}

juce::Rectangle<int> VLFileManagerHeadlessDelegate::getEditorBounds()
{
    return { 0, 0, 812, 375 };
}

// A default-constructed juce::Image is null, so callers check isValid() before using its pixels.
juce::Image VLFileManagerHeadlessDelegate::createEditorSnapshot (juce::Rectangle<int>)
{
    return {};
}

void VLFileManagerHeadlessDelegate::setEditorSize (int, int) {}
bool VLFileManagerHeadlessDelegate::isEditorBusy()  { return false; }
bool VLFileManagerHeadlessDelegate::hasEditor()     { return false; }
