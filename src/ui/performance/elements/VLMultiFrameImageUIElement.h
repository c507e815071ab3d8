#pragma once

#include "ui/performance/elements/VLPresetImages.h"
#include "ui/performance/elements/VLUIElement.h"

#include <array>

class VLFileManager;

/** A passive picture of the panel cut from a strip of equally sized frames (stacked, or
    side by side for "horizontal_image_strip"), one frame at a time stretched over the
    element's bounds. A timer steps through the frames in one of the playback modes at
    "frameRate" frames per second, or "currentFrame" picks one. Every attribute follows
    the node; changes made on other threads reach the element on the message thread. */
class VLMultiFrameImageUIElement : public VLUIElement,
                                   public juce::SettableTooltipClient,
                                   public juce::Timer
{
public:
    enum PlaybackMode
    {
        stopped = 0, forwardLoop = 1, forwardOnce = 2, reverseLoop = 3, reverseOnce = 4, pingPongLoop = 5
    };

    VLMultiFrameImageUIElement (const VLFileManager& fileManager, const bool* showBoundingBoxes);
    ~VLMultiFrameImageUIElement() override;

    /** Follows the node and applies every attribute but "visible", in a fixed order: the
        strip and its frame count before the playback mode, the mode before "currentFrame". */
    void setState (juce::ValueTree newNode) override;

    /** The mode a "playbackMode" text names (any case); forwardLoop for any other text. */
    static int playbackModeFor (const juce::String& text);

    /** Clamped to the frames there are (0 while there are none); repaints. */
    void setCurrentFrame (int frame);

    /** The current frame's rectangle in the strip; empty when there is nothing to draw
        (no image, no frames, or frames less than a pixel). */
    juce::Rectangle<int> getFrameSource() const;

    /** One step of the playback mode, then a repaint. */
    void timerCallback() override;

    int getCurrentFrame() const noexcept        { return currentFrame; }
    int getNumFrames() const noexcept           { return numFrames; }
    int getFrameRate() const noexcept           { return frameRate; }
    int getPlaybackMode() const noexcept        { return playbackMode; }
    bool isVertical() const noexcept            { return vertical; }
    float getOpacity() const noexcept           { return opacity; }
    const juce::Image& getImage() const noexcept    { return image.image; }

    static constexpr int maxFrames = 1000;
    static constexpr int maxFrameRate = 24;
    static constexpr int elementKind = 6;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    void applyProperty (const juce::Identifier& property, const juce::var& value);
    void setFrameRate (int framesPerSecond);

    VLPresetImages::FollowedImage image;
    float opacity = 1.0f;
    int currentFrame = 0;
    int numFrames = 1;
    // -1, so that the first "frameRate" always starts or stops the timer.
    int frameRate = -1;
    bool vertical = true;
    int playbackMode = forwardLoop;
    bool pingPongForward = true;
    const VLFileManager& fileManager;
    // Kept, though frames are always stretched over the bounds.
    juce::RectanglePlacement placement { juce::RectanglePlacement::onlyReduceInSize };

    // Values from the node waiting for the message thread, one per followed attribute.
    std::array<juce::var, 10> pendingValues;
    std::array<bool, 10> pending {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMultiFrameImageUIElement)
};
