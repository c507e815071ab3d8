#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct VLScopeBuffer;

/** The developer's read-out of the players in use, over the lower left corner of the
    performance view: "Voices: 3/100  Osc: 0/32". It polls the processor's status record
    every 100 ms while it is visible, and repaints only when a count changed. */
class VLVoiceCountOverlay : public juce::Component,
                            public juce::Timer
{
public:
    /** The record must outlive the overlay; the maxima are the settings' pool sizes. */
    VLVoiceCountOverlay (const VLScopeBuffer* statusRecord, int maxVoices, int maxOscillatorVoices);
    ~VLVoiceCountOverlay() override;

    /** Showing starts the poll, hiding stops it. */
    void setVisible (bool shouldBeVisible) override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One poll of the record. */
    void timerCallback() override;

    juce::String getText() const;

    static constexpr int timerIntervalMs = 100;

private:
    const int maxVoices, maxOscillatorVoices;
    const VLScopeBuffer* record;
    int shownWavePlayers = 0, shownOscillatorPlayers = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLVoiceCountOverlay)
};
