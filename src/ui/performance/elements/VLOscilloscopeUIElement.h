#pragma once

#include "ui/performance/elements/VLUIElement.h"

#include <array>

struct VLScopeBuffer;

/** A passive trace of the instrument's latest output: twenty times a second it copies the
    newest samples (one per pixel column, at most the rings' 2048) from the processor's
    scope record and draws their mono mix across its width, full scale reaching 90% of
    half the height, positive upwards. Its look is read once from the node. */
class VLOscilloscopeUIElement : public VLUIElement,
                                public juce::SettableTooltipClient,
                                private juce::Timer
{
public:
    VLOscilloscopeUIElement (const VLScopeBuffer& scopeBuffer, juce::ValueTree node, const bool* showBoundingBoxes);
    ~VLOscilloscopeUIElement() override;

    /** Keeps the node (without following it) and reads the look. */
    void setState (juce::ValueTree newNode) override;
    void refreshValue() override;

    juce::Colour getBackgroundColour() const noexcept   { return backgroundColour; }
    juce::Colour getWaveColour() const noexcept         { return waveColour; }
    float getLineThickness() const noexcept             { return lineThickness; }
    bool isShowingCentreLine() const noexcept           { return showCentreLine; }

    static constexpr int elementKind = 10;
    static constexpr int refreshIntervalMs = 50;
    static constexpr float defaultLineThickness = 1.5f;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    const VLScopeBuffer& scopeBuffer;
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour waveColour { 0xff00ff00 };
    float lineThickness = defaultLineThickness;
    bool showCentreLine = false;
    // The copies paint draws from; message thread only.
    std::array<float, 2048> left {}, right {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLOscilloscopeUIElement)
};
