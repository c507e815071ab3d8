/*
 * Gathers the loader's messages as text while a load runs and puts that text into the log box when
 * it ends. Each timer tick copies the progress and empties the queue; the end, reported by the
 * timer or the file manager, empties it once more before the result is chosen. The queue is shared
 * with the loader and touched only under its lock, whereas the log text and the flags are used
 * without one.
 */
#include "ui/browser/loading/VLSampleLoadingModal.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/shell/modals/VLModalManager.h"

#include <limits>

namespace
{
// The trailing line break and the one appendLogText puts before the next line leave a blank line
// below this text.
const juce::String openingLine ("Depending on the size of the sample library, loading may take a while.\n");

juce::String importNote (const char* format)
{
    return juce::String ("NOTE: You are importing an ") + format + " into Vellichordium format. The errors above are most likely just "
           "Vellichordium complaining that it can't find samples, but the conversion will still have taken place. To "
           "troubleshoot this, save the preset out to a file using the Developer Tools > Save Preset As... menu option, "
           "and look at the vlpreset in a text editor. Check to make sure that the paths look right in the <sample> tags.";
}
} // namespace

// The bar keeps a reference to shownFraction, so that member must stay declared before progressBar
// and outlive it.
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
    // The bar reads a plain double, so the loader's atomic value is copied here on the message
    // thread instead of being bound to the bar.
    shownFraction = loadingProgress.fraction.load();
    drainLoadingMessages();

    // Messages queued between the drain above and this test are not lost, since
    // sampleLibraryLoadingEnds drains again.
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

            // The message is copied out because pop_front destroys the entry that front() refers
            // to.
            message = loadingProgress.messages.front();
            loadingProgress.messages.pop_front();
        }

        if (message.text.isEmpty())
            return;

        appendLogText (message.text);
        // One error marks the whole load; later ordinary messages do not clear it, only the next
        // load's start does.
        errorsEncountered = errorsEncountered || message.isError;
    }
}

void VLSampleLoadingModal::appendLogText (const juce::String& line)
{
    // The break goes between lines, so an empty log gets no leading one: "a" then "b" gives "a", a
    // break and "b".
    logText = logText.isEmpty() ? line : logText + "\n" + line;
}

void VLSampleLoadingModal::sampleLibraryLoadingEnds()
{
    // The timer and the file manager may both end a load; only the first counts.
    if (! loadingActive)
        return;

    // Cleared first, so that a further call made during the steps below returns at once.
    loadingActive = false;
    stopTimer();
    shownFraction = loadingProgress.fraction.load();
    // This must come before errorsEncountered is read: an error queued after the last tick would
    // otherwise let the dialog close unread.
    drainLoadingMessages();
    showResult();
    dismissOnOutsideClick = true;

    // A clean load needs no reading; errors stay until the user clicks them away.
    if (! errorsEncountered && manager != nullptr)
        manager->dismissModal (this);
}

void VLSampleLoadingModal::showResult()
{
    drainLoadingMessages();
    // A single space makes a line that looks blank, setting the result apart from the messages.
    appendLogText (" ");

    if (errorsEncountered)
    {
        const auto& fileManager = processor.fileManager;

        if (fileManager.importedFromExs)
            appendLogText (importNote ("EXS"));

        if (fileManager.importedFromSfz)
            appendLogText (importNote ("SFZ"));

        titleLabel.setText ("ERRORS WERE ENCOUNTERED", juce::dontSendNotification);
    }
    else
    {
        titleLabel.setText ("LOADING COMPLETE", juce::dontSendNotification);
    }

    appendLogText (" ");
    logEditor.setText (logText, true);
    // The editor limits the position to the end of its text, so the view scrolls to the last
    // lines, where the import notes stand.
    logEditor.setCaretPosition (std::numeric_limits<int>::max());
}

void VLSampleLoadingModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLSampleLoadingModal::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // At 400 by 290, the margin of 10 leaves 270 in height. The title takes 20 + 10 and the bar 30
    // + 20, so the log gets the remaining 190.
    column.items.add (juce::FlexItem (titleLabel).withHeight (20.0f).withMargin ({ 0, 51, 10, 51 }));
    column.items.add (juce::FlexItem (progressBar).withHeight (30.0f).withMargin ({ 10, 0, 10, 0 }));
    column.items.add (juce::FlexItem (logEditor).withFlex (1.0f));
    column.performLayout (getLocalBounds().reduced (10));
}
