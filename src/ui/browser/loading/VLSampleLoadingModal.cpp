#include "ui/browser/loading/VLSampleLoadingModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLDialogPainting.h"

#include <limits>

namespace
{
const juce::String openingLine ("Depending on the size of the sample library, loading may take a while.\n");
}

VLSampleLoadingModal::VLSampleLoadingModal (VLAudioProcessor& processorToUse, VLLoadingProgress& progressToUse)
    : progressBar (shownFraction),
      processor (processorToUse),
      loadingProgress (progressToUse)
{
    titleLabel.setName ("screenTitle");
    titleLabel.setText ("LOADING", juce::dontSendNotification);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (20.0f);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
    addAndMakeVisible (titleLabel);

    addAndMakeVisible (progressBar);

    logEditor.setName ("log");
    logEditor.setReadOnly (true);
    logEditor.setMultiLine (true, true);
    addAndMakeVisible (logEditor);

    processor.fileManager.addListener (this);
}

VLSampleLoadingModal::~VLSampleLoadingModal()
{
    processor.fileManager.removeListener (this);
}

void VLSampleLoadingModal::sampleLibraryLoadingBegins (const juce::String&)
{
    // The load must be seen through: a stray click outside would hide it.
    dismissOnOutsideClick = false;
    errorsEncountered = false;
    logText = openingLine;
    logEditor.setText (logText, true);
    shownFraction = loadingProgress.fraction.load();
    startTimer (timerIntervalMs);
    loadingActive = true;
}

void VLSampleLoadingModal::timerCallback()
{
    shownFraction = loadingProgress.fraction.load();
    drainLoadingMessages();

    if (! loadingProgress.loading)
        sampleLibraryLoadingEnds();
}

void VLSampleLoadingModal::drainLoadingMessages()
{
    // One entry at a time, so the loader never waits on the log's growth.
    for (;;)
    {
        VLLoadingMessage message;

        {
            const juce::ScopedLock sl (loadingProgress.messagesLock);

            if (loadingProgress.messages.empty())
                return;

            message = loadingProgress.messages.front();
            loadingProgress.messages.pop_front();
        }

        if (message.text.isEmpty())
            return;

        appendLogText (message.text);
        errorsEncountered = errorsEncountered || message.isError;
    }
}

void VLSampleLoadingModal::appendLogText (const juce::String& line)
{
    logText = logText.isEmpty() ? line : logText + "\n" + line;
}

void VLSampleLoadingModal::sampleLibraryLoadingEnds()
{
    // The timer and the file manager may both end a load; only the first counts.
    if (! loadingActive)
        return;

    loadingActive = false;
    stopTimer();
    shownFraction = loadingProgress.fraction.load();
    drainLoadingMessages();

    logEditor.setText (logText, true);
    logEditor.setCaretPosition (std::numeric_limits<int>::max());
    dismissOnOutsideClick = true;
}

void VLSampleLoadingModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLSampleLoadingModal::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (titleLabel).withHeight (20.0f).withMargin ({ 0, 51, 10, 51 }));
    column.items.add (juce::FlexItem (progressBar).withHeight (30.0f).withMargin ({ 10, 0, 10, 0 }));
    column.items.add (juce::FlexItem (logEditor).withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
