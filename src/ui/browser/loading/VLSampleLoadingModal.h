#pragma once

#include "processor/loading/VLFileManager.h"
#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VLAudioProcessor;
struct VLLoadingProgress;

/** The dialog shown while a preset's samples load: a title, a bar that follows the
    load's progress and a read-only log of the loader's messages. The main view makes one
    and shows it for every load; the dialog also hears the file manager itself. While a
    load runs a click outside does not close it, and its timer collects the messages the
    loader queues until the file manager's loading flag clears. A load without errors closes
    it; one with errors leaves it open over the whole log. Message thread only. */
class VLSampleLoadingModal : public VLModal,
                             private juce::Timer,
                             public VLFileManager::Listener
{
public:
    VLSampleLoadingModal (VLAudioProcessor& processor, VLLoadingProgress& loadingProgress);
    ~VLSampleLoadingModal() override;

    /** Starts a load display: a fresh log with its opening line and the timer. The name is not shown. */
    void sampleLibraryLoadingBegins (const juce::String& name) override;

    /** Ends the load display once: the last messages are collected and the log shows
        under the result's title; a load without errors closes the dialog. */
    void sampleLibraryLoadingEnds() override;

    /** The final display: the whole log, a note for imported instruments that had errors, and the title. */
    void showResult();

    /** Moves every queued loading message, oldest first, to the end of the log. */
    void drainLoadingMessages();

    /** Adds a line to the collected log, which the log box shows when the load ends. */
    void appendLogText (const juce::String& line);

    const juce::String& getLogText() const noexcept     { return logText; }
    bool isLoadingActive() const noexcept               { return loadingActive; }
    bool hasErrors() const noexcept                     { return errorsEncountered; }

    /** One tick of the timer: collects messages and ends the display once nothing loads. */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int width = 400, height = 290;
    static constexpr int timerIntervalMs = 500;

private:
    double shownFraction = 0.0;     // the bar reads this; the timer copies the load's fraction into it

public:
    VLLabel titleLabel;
    juce::ProgressBar progressBar;
    juce::TextEditor logEditor;

private:
    VLAudioProcessor& processor;
    VLLoadingProgress& loadingProgress;
    juce::String logText;
    bool loadingActive = false;
    bool errorsEncountered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleLoadingModal)
};
