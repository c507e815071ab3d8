#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

class VLModal;
struct VLSampleLibraryRecord;

/** The one route from the file manager to the user interface: messages, questions,
    choosers and the loading dialog. The processor gives the file manager one that
    forwards to the open editor; without one, the file manager uses a headless delegate
    that logs each request and answers "no". Called on the message thread. */
class VLFileManagerDelegate
{
public:
    virtual ~VLFileManagerDelegate() = default;

    virtual void showMessage (const juce::String& message) = 0;

    /** Asks a yes/no question; answer (when set) is called with the choice, perhaps later. */
    virtual void askYesNoQuestion (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                                   std::function<void (bool)> answer, int width, int height, bool stack) = 0;

    virtual void showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presetUrls, const juce::String& library) = 0;
    /** The dialogs the file manager's check of a loaded preset hands to the two calls
        below: the one for a preset that asks for a newer program version (null when the
        running one is new enough), and the one that offers to locate a missing library.
        A delegate without a user interface makes none. */
    virtual std::shared_ptr<VLModal> createMinVersionModal (const juce::String& minVersion) = 0;
    virtual std::shared_ptr<VLModal> createMissingLibraryModal (const juce::URL& libraryUrl) = 0;

    virtual void showVersionCheckModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack) = 0;
    virtual void showMissingLibraryModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack) = 0;
    virtual void setSampleLoadingModalVisible (bool visible) = 0;
    virtual void showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>& libraries) = 0;
    virtual void presetLoaded() = 0;
    virtual void loadingStarted (const juce::String& name) = 0;
    virtual void loadingFinished() = 0;
    virtual juce::Rectangle<int> getEditorBounds() = 0;
    virtual juce::Image createEditorSnapshot (juce::Rectangle<int> area) = 0;
    virtual void setEditorSize (int width, int height) = 0;
    virtual bool isEditorBusy() = 0;
    virtual bool hasEditor() = 0;
};
