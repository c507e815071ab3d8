/*
 * Runs the update check and presents its result as a dialog. The constructor copies permission,
 * address and timeout from the processor, so the check can run on another thread without asking
 * the processor. The check keeps what it found in a member that has no lock, and
 * showFetchedVersion puts it into the dialog, so that call has to wait until the check has
 * answered true. One process-wide replacement fetch, guarded by a spin lock, can take the place of
 * the download.
 */
#include "ui/store/version/VLVersionChecker.h"

#include "foundation/files/VLWebPageOpener.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

#include "VLResources.h"

namespace
{
// Guards installedFetch, which a ScopedFetch may change on one thread while a check copies it on
// another.
juce::SpinLock fetchLock;
VLVersionChecker::Fetch& installedFetch()
{
    // Empty until a ScopedFetch fills it; empty means that the real download is used.
    static VLVersionChecker::Fetch fetch;
    return fetch;
}

juce::URL makeVersionsDocumentFor (VLAudioProcessor& processor)
{
    return makeVersionsDocumentUrl (processor.onlineManager.getAddresses().webSiteBase,
                                    juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType),
                                    juce::PluginHostType().getHostDescription());
}

void useDialogFont (VLLabel& label, bool bold, juce::Justification justification)
{
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}
} // namespace

VLVersionChecker::ScopedFetch::ScopedFetch (Fetch fetch)
{
    const juce::SpinLock::ScopedLockType lock (fetchLock);
    // The fetch found here is kept for the destructor, so nested scopes have to end in reverse
    // order to restore the right one.
    previous = std::exchange (installedFetch(), std::move (fetch));
}

VLVersionChecker::ScopedFetch::~ScopedFetch()
{
    const juce::SpinLock::ScopedLockType lock (fetchLock);
    installedFetch() = std::move (previous);
}

VLVersionChecker::VLVersionChecker (VLAudioProcessor& processorToUse)
    : processor (processorToUse),
      queryAllowed (processorToUse.getShouldQueryForUpdate()),
      versionsDocument (makeVersionsDocumentFor (processorToUse)),
      stallTimeoutSeconds (processorToUse.onlineManager.getAddresses().timeoutSeconds)
{
    useDialogFont (titleLabel, true, juce::Justification::centred);
    useDialogFont (messageLabel, false, juce::Justification::topLeft);
    useDialogFont (notesCaption, false, juce::Justification::topLeft);

    for (auto* label : { &titleLabel, &messageLabel, &notesCaption })
        addAndMakeVisible (label);

    releaseNotes.setMultiLine (true);
    releaseNotes.setReadOnly (true);
    addAndMakeVisible (releaseNotes);

    // The toggle shows the opposite of the permission: while queries are allowed it is unticked.
    dontAskAgainToggle.setToggleState (! queryAllowed, juce::dontSendNotification);
    dontAskAgainToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    dontAskAgainToggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::white);

    for (auto* button : std::initializer_list<juce::Button*> { &downloadButton, &cancelButton, &dontAskAgainToggle })
        addAndMakeVisible (button);

    downloadButton.addListener (this);
    cancelButton.addListener (this);

    const auto picture = juce::ImageCache::getFromMemory (VLResources::Logo_png, VLResources::Logo_pngSize);

    if (picture.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (picture);
        logo = std::move (drawable);
    }
}

VLVersionChecker::~VLVersionChecker()
{
    downloadButton.removeListener (this);
    cancelButton.removeListener (this);
}

VLVersionChecker::Fetch VLVersionChecker::getFetch() const
{
    {
        // The lock covers only the copying. The copy runs after its release, so a slow download
        // does not hold up a ScopedFetch.
        const juce::SpinLock::ScopedLockType lock (fetchLock);

        if (installedFetch())
            return installedFetch();
    }

    // Captures copies instead of this, so the function does not depend on the dialog staying
    // alive.
    return [document = versionsDocument, timeout = stallTimeoutSeconds] (const std::function<bool()>& shouldStop)
    {
        return fetchLatestVersionInfo (document, timeout, shouldStop);
    };
}

bool VLVersionChecker::checkForNewerVersion()
{
    if (! queryAllowed)
        return false;

    // This asks whichever thread calls it, so the fetch has to call it on the thread that runs the
    // check.
    const auto shouldStop = [] { return juce::Thread::currentThreadShouldExit(); };
    auto info = getFetch() (shouldStop);

    // Tested before the null case, so a fetch cut short by the stop is not logged as a failed
    // lookup; a result that arrived all the same is dropped.
    if (shouldStop())
        return false;

    if (info == nullptr)
    {
        VLLogger::getInstance()->logDebug ("Unable to lookup latest version.");
        return false;
    }

    if (! info->isNewerThanRunningVersion())
        return false;

    fetched = *info;
    return true;
}

void VLVersionChecker::showFetchedVersion()
{
    titleLabel.setText ("Vellichordium Version " + fetched.version, juce::dontSendNotification);
    releaseNotes.setText (fetched.releaseNotes, false);
}

void VLVersionChecker::buttonClicked (juce::Button* button)
{
    if (button == &downloadButton)
    {
        openWebPage (processor.onlineManager.makeWebSiteUrl ("/product/vellichordium-plugin/"));
        closeThroughManager();
    }
    else if (button == &cancelButton)
    {
        // The toggle has no listener; its state is read and saved here, when Cancel is pressed.
        processor.setShouldQueryForUpdate (! dontAskAgainToggle.getToggleState());
        closeThroughManager();
    }
}

void VLVersionChecker::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour::fromFloatRGBA (0.3f, 0.3f, 0.3f, 0.98f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 15.0f);

    if (logo != nullptr)
        logo->drawWithin (g, logoArea.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void VLVersionChecker::resized()
{
    // Keeps a tiny dialog from producing negative sizes: a component width of 15 gives 0 here, not
    // -5.
    const auto atLeastZero = [] (int value) { return juce::jmax (0, value); };
    const auto width = atLeastZero (getWidth() - 20);
    const auto height = atLeastZero (getHeight() - 20);

    // The strips above and below the notes shrink when height runs out, the top one being served
    // first. At 420 by 320, width is 400 and height 300: the title takes y 10 to 35, the message
    // 40 to 65, the buttons 250 to 285 and the toggle 290 to 310.
    const auto top = juce::jmin (height, 64);
    const auto titleHeight = juce::jmin (top, 25);
    // The left edge of 36 is where logoArea ends, 10 plus 26.
    titleLabel.setBounds (36, 10, atLeastZero (width - 26), titleHeight);

    const auto gap = juce::jmin (top - titleHeight, 5);
    messageLabel.setBounds (36, 10 + titleHeight + gap, atLeastZero (width - 26), juce::jmin (top - titleHeight - gap, 25));

    const auto bottom = juce::jmin (height - top, 60);
    const auto buttonsY = getHeight() - 10 - bottom;
    const auto buttonHeight = atLeastZero (bottom - 25);
    const auto half = width / 2;
    downloadButton.setBounds (30, buttonsY, atLeastZero (half - 40), buttonHeight);
    cancelButton.setBounds (half + 30, buttonsY, atLeastZero (width - half - 40), buttonHeight);
    dontAskAgainToggle.setBounds (cancelButton.getX(), cancelButton.getBottom() + 5, cancelButton.getWidth(), 20);

    // The notes get what is left: y 84 to 240 in the 420 by 320 example, ten pixels above the
    // buttons.
    releaseNotes.setBounds (10, top + 20, width, atLeastZero (height - top - bottom - 20));
}

void VLVersionChecker::lookAndFeelChanged()
{
    // A juce::TextEditor stores font and colour with the text it already holds, so a new look
    // reaches existing notes only when both are applied again.
    releaseNotes.applyFontToAllText (releaseNotes.getFont());
    releaseNotes.applyColourToAllText (releaseNotes.findColour (juce::TextEditor::textColourId));
}
