#pragma once

#include "ui/performance/elements/VLPresetImages.h"
#include "ui/performance/elements/VLUIElement.h"

class VLFileManager;

/** A passive picture of the panel: one image file drawn inside the element's bounds,
    centred and shrunk to fit but never enlarged ("aspectRatioMode" anything but "stretch"),
    or stretched over them. Its path, opacity and visibility follow the node; placement
    and tooltip stay as built. */
class VLImageUIElement : public VLUIElement,
                         public juce::SettableTooltipClient
{
public:
    VLImageUIElement (const VLFileManager& fileManager, const bool* showBoundingBoxes);

    /** Follows the node and reads its path, tooltip and placement. */
    void setState (juce::ValueTree newNode) override;

    /** Loads the image a preset-relative path names, unless it is the current path. */
    void loadImage (const juce::String& presetRelativePath);

    /** Clamped to 0..1; repaints when it changes. */
    void setOpacity (float newOpacity);

    /** The placement an "aspectRatioMode" gives: stretched for "stretch" (any case, spaces
        around ignored), else centred and only ever shrunk. */
    static juce::RectanglePlacement placementForMode (const juce::String& mode);

    const juce::Image& getImage() const noexcept                { return image.image; }
    float getOpacity() const noexcept                           { return opacity; }
    juce::RectanglePlacement getPlacement() const noexcept      { return placement; }

    static constexpr int elementKind = 4;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    const VLFileManager& fileManager;
    VLPresetImages::FollowedImage image;
    juce::RectanglePlacement placement { juce::RectanglePlacement::onlyReduceInSize };
    float opacity = 1.0f;
    juce::String pendingPath;
    bool pendingVisible = true;
    float pendingOpacity = 1.0f;
    bool pathPending = false, visiblePending = false, opacityPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLImageUIElement)
};
