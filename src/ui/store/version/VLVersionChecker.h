#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>
#include <memory>

class VLAudioProcessor;

/** What the versions document says of the newest release. */
struct VLLatestVersionInfo
{
    juce::String version;
    juce::String releaseNotes;

    /** Whether the version is above the running program's. */
    bool isNewerThanRunningVersion() const;
};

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
        keeps the texts for showFetchedVersion and answers true. A fetch cut short by the
        thread's stop request answers false. */
    bool checkForNewerVersion();

    /** Puts the fetched version and notes into the dialog. Message thread, before showing. */
    void showFetchedVersion();

    /** The fetch in use: the one installed last, else the store's (which answers null while
        the store client cannot fetch). */
    static Fetch getFetch();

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

    VLLabel titleLabel;
    VLLabel messageLabel { {}, "A new version is available - would you like to download it?" };
    juce::TextEditor releaseNotes;
    juce::TextButton cancelButton { "Cancel" };

private:
    void buttonClicked (juce::Button*) override;

    VLAudioProcessor& processor;
    const bool queryAllowed;        // "dontQueryForUpdate" unset, read on the message thread at construction
    VLLatestVersionInfo fetched;    // written by the check before it answers true, read after

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLVersionChecker)
};
