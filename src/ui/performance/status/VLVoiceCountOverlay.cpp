/*
 * Samples two player counts on a timer and draws them as one line of text. timerCallback() copies
 * the counts out of the shared record, and getText() and paint() work only from those copies. The
 * timer follows visibility, so a hidden overlay does no polling and keeps its last counts, which
 * show again until the next poll.
 */
#include "ui/performance/status/VLVoiceCountOverlay.h"

#include "engine/voices/VLScopeBuffer.h"
#include "ui/shell/fonts/VLFontLibrary.h"

VLVoiceCountOverlay::VLVoiceCountOverlay (const VLScopeBuffer* statusRecord, int maxVoicesToShow, int maxOscillatorVoicesToShow)
    : maxVoices (maxVoicesToShow), maxOscillatorVoices (maxOscillatorVoicesToShow), record (statusRecord)
{
}

VLVoiceCountOverlay::~VLVoiceCountOverlay()
{
    stopTimer();
}

void VLVoiceCountOverlay::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);

    // Showing it again while visible just restarts the interval.
    if (shouldBeVisible)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void VLVoiceCountOverlay::timerCallback()
{
    // Without a record both counts stay 0.
    if (record == nullptr)
        return;

    // Relaxed loads suffice: the two counts are only displayed, and nothing relies on their coming
    // from the same moment.
    const auto wavePlayers = record->busyWavePlayers.load (std::memory_order_relaxed);
    const auto oscillatorPlayers = record->busyOscillatorPlayers.load (std::memory_order_relaxed);

    if (wavePlayers != shownWavePlayers || oscillatorPlayers != shownOscillatorPlayers)
    {
        shownWavePlayers = wavePlayers;
        shownOscillatorPlayers = oscillatorPlayers;
        repaint();
    }
}

juce::String VLVoiceCountOverlay::getText() const
{
    return "Voices: " + juce::String (shownWavePlayers) + "/" + juce::String (maxVoices)
         + "  Osc: " + juce::String (shownOscillatorPlayers) + "/" + juce::String (maxOscillatorVoices);
}

void VLVoiceCountOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
    g.setColour (juce::Colour (0xffff0000));
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::bold).withHeight (12.0f));
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, false);
}
