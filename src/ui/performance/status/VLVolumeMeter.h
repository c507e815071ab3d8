#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct VLScopeBuffer;

/** The output level meter beside the volume control: two thin bars, linear in sample
    value, and a red clip mark on top of each that lights when a block clipped before the
    limiter and goes out 700 ms after the last one. It polls the processor's status record
    every 100 ms and repaints only when something shown changed. */
class VLVolumeMeter : public juce::Component,
                      public juce::Timer
{
public:
    /** The record must outlive the meter. */
    explicit VLVolumeMeter (const VLScopeBuffer* statusRecord);
    ~VLVolumeMeter() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One poll of the record. */
    void timerCallback() override;

    float getShownLeft() const noexcept     { return shownLeft; }
    float getShownRight() const noexcept    { return shownRight; }
    bool isClipLit (bool right) const noexcept  { return (right ? clipHoldRight : clipHoldLeft) > 0; }

    static constexpr int timerIntervalMs = 100;
    static constexpr int clipHoldMs = 700;

private:
    const VLScopeBuffer* record;
    float shownLeft = 0.0f, shownRight = 0.0f;
    int lastClipCountLeft = 0, lastClipCountRight = 0;
    int clipHoldLeft = 0, clipHoldRight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLVolumeMeter)
};
