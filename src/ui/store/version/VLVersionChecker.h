#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/store/version/VLLatestVersionInfo.h"

#include <functional>
#include <memory>

class VLAudioProcessor;

/** The update dialog, which also runs the check: the editor makes one when it first
    settles, runs checkForNewerVersion on its task thread and shows the dialog when a newer
    version exists. Built and shown on the message thread. */
class VLVersionChecker : public VLModal,
                         private juce::Button::Listener
{
public:
    /** Reads the versions document, blocking; null when it cannot be read. A fetch tests
        shouldStop between its steps and returns early once it answers true. */
    using Fetch = std::function<std::unique_ptr<VLLatestVersionInfo> (const std::function<bool()>& shouldStop)>;

    explicit VLVersionChecker (VLAudioProcessor& processor);
    ~VLVersionChecker() override;

    /** Runs on the editor's task thread: false at once when the user asked not to be told
        ("dontQueryForUpdate"), else fetches and compares; when a newer version exists it
        keeps the texts for showFetchedVersion and answers true. A fetch that fails is
        logged; one cut short by the thread's stop request answers false. */
    bool checkForNewerVersion();

    /** Puts the fetched version and notes into the dialog. Message thread, before showing. */
    void showFetchedVersion();

    /** Puts a fetch in use for its own lifetime, then the one before. Tests latch the check with it. */
    class ScopedFetch
    {
    public:
        explicit ScopedFetch (Fetch fetch);
        ~ScopedFetch();

    private:
        Fetch previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedFetch)
    };

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    VLLabel titleLabel;
    VLLabel messageLabel { {}, "A new version is available - would you like to download it?" };
    VLLabel notesCaption { {}, "Release notes:" };  // laid out nowhere: the notes box says what it is
    juce::TextEditor releaseNotes;
    juce::TextButton downloadButton { "Download" };
    juce::TextButton cancelButton { "Cancel" };
    juce::ToggleButton dontAskAgainToggle { "Don't ask again" };

    /** The product logo, drawn stretched into logoArea; null when the picture cannot be read. */
    std::unique_ptr<juce::Drawable> logo;
    const juce::Rectangle<int> logoArea { 10, 10, 26, 26 };

private:
    void buttonClicked (juce::Button*) override;

    /** The fetch in use: the one installed last, else the versions document's. */
    Fetch getFetch() const;

    VLAudioProcessor& processor;
    const bool queryAllowed;        // "dontQueryForUpdate" unset, read on the message thread at construction
    const juce::URL versionsDocument;   // with this program's system, version, plug-in format and host
    const int stallTimeoutSeconds;
    VLLatestVersionInfo fetched;    // written by the check before it answers true, read after

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLVersionChecker)
};
