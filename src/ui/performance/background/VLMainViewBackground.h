#pragma once

#include <juce_cryptography/juce_cryptography.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

class VLFileManager;
class VLPerformanceView;

/** The main view's background: the preset's "bgColor" over the whole screen, a blurred
    copy of its "bgImage" stretched to cover the screen, and a sharp copy whose lower edge
    fades out, drawn at the performance view's place and scale and shifted as the panel
    scrolls. The copies are made once per image, never per paint; an unchanged file behind
    a changed path (the same image from another preset) keeps them. Message thread. */
class VLMainViewBackground
{
public:
    /** How many rows at the bottom of a short image fade out. */
    static constexpr int fadeRows = 200;

    /** Takes the ui node's "bgImage" when its text changed: the file is looked up below the
        preset's folder, then below the library root; a missing, unreadable or refused file
        leaves no image (the colour still fills). screenHeight decides the fade. */
    void loadImage (const juce::ValueTree& uiNode, const VLFileManager& fileManager, int screenHeight);

    /** Stores the panel's scroll position; true when it changed (the screen then repaints). */
    bool setScrollOffset (juce::Point<int> offset);
    juce::Point<int> getScrollOffset() const noexcept  { return scrollOffset; }

    /** Whether there is an image and the view has a design size to draw it at. */
    bool hasImage (const VLPerformanceView& view) const;

    /** Paints the colour and the image into the screen's area. Nothing while the view is
        not built or while the background is hidden (a screenshot without background). */
    void paint (juce::Graphics& g, juce::Rectangle<int> screenArea, const juce::ValueTree& uiNode,
                const VLPerformanceView& view) const;

    /** Multiplies the alpha of the bottom fadeRows rows by (200 - i) / 200 when the image is
        shorter than the screen; rows above the image's top are skipped, images without
        alpha stay as they are. */
    static void fadeBottomRows (juce::Image& image, int screenHeight);

    bool hideBackground = false;

    const juce::String& getImagePath() const noexcept   { return imagePath; }
    const juce::MD5& getImageKey() const noexcept       { return imageKey; }
    const juce::Image& getImage() const noexcept        { return image; }
    const juce::Image& getFadedImage() const noexcept   { return fadedImage; }
    const juce::Image& getBlurredImage() const noexcept { return blurredImage; }

private:
    void dropImage();

    juce::String imagePath;
    juce::MD5 imageKey;
    juce::Image image, fadedImage, blurredImage;
    juce::Point<int> scrollOffset;
};
