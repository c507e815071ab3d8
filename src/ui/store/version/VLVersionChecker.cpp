#include "ui/store/version/VLVersionChecker.h"

#include "foundation/library/VLVersionNumber.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
std::unique_ptr<VLLatestVersionInfo> fetchFromStore (const std::function<bool()>&)
{
    // The store client cannot reach the service yet; until it can, there is nothing newer to tell.
    return nullptr;
}

juce::SpinLock fetchLock;
VLVersionChecker::Fetch& installedFetch()
{
    static VLVersionChecker::Fetch fetch;
    return fetch;
}
} // namespace

bool VLLatestVersionInfo::isNewerThanRunningVersion() const
{
    return VLVersionNumber::fromString (version) > VLVersionNumber::fromString (VL_VERSION_STRING);
}

VLVersionChecker::Fetch VLVersionChecker::getFetch()
{
    const juce::SpinLock::ScopedLockType lock (fetchLock);
    return installedFetch() ? installedFetch() : Fetch (fetchFromStore);
}

VLVersionChecker::ScopedFetch::ScopedFetch (Fetch fetch)
{
    const juce::SpinLock::ScopedLockType lock (fetchLock);
    previous = std::exchange (installedFetch(), std::move (fetch));
}

VLVersionChecker::ScopedFetch::~ScopedFetch()
{
    const juce::SpinLock::ScopedLockType lock (fetchLock);
    installedFetch() = std::move (previous);
}

VLVersionChecker::VLVersionChecker (VLAudioProcessor& processorToUse)
    : processor (processorToUse),
      queryAllowed (processorToUse.getShouldQueryForUpdate())
{
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.applyFont();
    messageLabel.setJustificationType (juce::Justification::topLeft);

    for (auto* label : { &titleLabel, &messageLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (label);
    }

    releaseNotes.setMultiLine (true);
    releaseNotes.setReadOnly (true);
    addAndMakeVisible (releaseNotes);

    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
}

VLVersionChecker::~VLVersionChecker()
{
    cancelButton.removeListener (this);
}

bool VLVersionChecker::checkForNewerVersion()
{
    if (! queryAllowed)
        return false;

    const auto shouldStop = [] { return juce::Thread::currentThreadShouldExit(); };
    auto info = getFetch() (shouldStop);

    if (info == nullptr || shouldStop() || ! info->isNewerThanRunningVersion())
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
    if (button == &cancelButton)
        closeThroughManager();
}

void VLVersionChecker::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void VLVersionChecker::resized()
{
    auto area = getLocalBounds().reduced (10);
    titleLabel.setBounds (area.removeFromTop (26));
    messageLabel.setBounds (area.removeFromTop (26));
    auto buttons = area.removeFromBottom (30);
    cancelButton.setBounds (buttons.removeFromRight (100));
    releaseNotes.setBounds (area.reduced (0, 5));
}
