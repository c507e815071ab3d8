#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>
#include <memory>

class VLAudioProcessor;

/** Asks the user for the folder where instrument libraries live, saying why: it was never
    chosen, it no longer exists, or the stored bookmark to it expired. The chosen folder
    goes to the file manager, and the dialog closes; a cancelled choice keeps it open. */
class VLSpecifySampleLibraryLocationModal : public VLModal,
                                            private juce::Button::Listener
{
public:
    /** Stores a chosen folder: its local path and its URL (the file manager's
        setSampleLibraryDirectory). */
    using SetDirectory = std::function<void (const juce::String& path, const juce::String& url)>;

    /** The status is the file manager's library-location status, read once: 1 bookmark
        expired, 2 folder missing, anything else never chosen. */
    VLSpecifySampleLibraryLocationModal (int libraryLocationStatus, SetDirectory setSampleLibraryDirectory,
                                         bool partOfWelcomeFlow);
    ~VLSpecifySampleLibraryLocationModal() override;

    /** The dialog for the processor's library folder as its file manager sees it now; a
        chosen folder goes to the file manager and the search index is rebuilt. */
    static std::shared_ptr<VLSpecifySampleLibraryLocationModal> forProcessor (VLAudioProcessor& processor, bool partOfWelcomeFlow);

    /** The message shown for a library-location status. */
    static juce::String messageForStatus (int libraryLocationStatus);

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel messageLabel;
    VLLabel titleLabel;
    juce::TextButton chooseButton { "Choose Location..." };

private:
    void buttonClicked (juce::Button*) override;

    SetDirectory setDirectory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSpecifySampleLibraryLocationModal)
};
