/*
 * Lays out and paints a text button with a chevron, and opens a popup menu from it. Both areas are
 * worked out from the same indents at each call, so text and chevron follow the button's size and
 * its connected edges without anything being stored. The menu runs asynchronously, and its result
 * returns through a callback tied to the button's lifetime.
 */
#include "ui/sampleeditor/menubar/VLSampleEditorMenuBarButton.h"

#include "VLResources.h"

namespace
{
juce::Image chevronImage()
{
    // The cache keeps the decoded image, so asking for it at every paint is cheap.
    return juce::ImageCache::getFromMemory (VLResources::ChevronDown_png, VLResources::ChevronDown_pngSize);
}
} // namespace

VLSampleEditorMenuBarButton::Indents VLSampleEditorMenuBarButton::getIndents() const
{
    auto& lf = getLookAndFeel();
    const auto width = getWidth(), height = getHeight();
    // The look-and-feel call takes a non-const button, hence the cast in this const method.
    const auto font = lf.getTextButtonFont (const_cast<VLSampleEditorMenuBarButton&> (*this), height);

    const auto top = juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
    const auto cornerSize = juce::jmin (height, width) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);

    // With height 20, a larger width and a font 12 high, the corner size is 10 and the font limit
    // 7: a free edge gets min(7, 2 + 10 / 2) = 7, a connected one min(7, 2 + 10 / 4) = 4, by
    // integer division.
    const auto left = juce::jmin (fontHeight, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const auto right = juce::jmin (fontHeight, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));
    return { left, right, top };
}

juce::Rectangle<int> VLSampleEditorMenuBarButton::getTextArea() const
{
    const auto indents = getIndents();
    const auto textWidth = getWidth() - indents.left - indents.right - chevronSize;

    if (textWidth <= 0)
        return {};

    return { indents.left, indents.top, textWidth, getHeight() - 2 * indents.top };
}

juce::Rectangle<int> VLSampleEditorMenuBarButton::getChevronArea() const
{
    const auto indents = getIndents();
    // Worked out again because getTextArea returns an empty rectangle when there is no room, which
    // would lose the position. At 96 by 20 with indents of 7 the text is 64 wide and the chevron
    // starts at x 71, y 1.
    const auto textWidth = getWidth() - indents.left - indents.right - chevronSize;
    return { indents.left + textWidth, (int) ((float) (getHeight() - chevronSize) * 0.5f), chevronSize, chevronSize };
}

void VLSampleEditorMenuBarButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto& lf = getLookAndFeel();
    const auto on = getToggleState();

    lf.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), shouldDrawButtonAsHighlighted,
                             shouldDrawButtonAsDown);

    const auto textArea = getTextArea();

    if (! textArea.isEmpty())
    {
        g.setFont (lf.getTextButtonFont (*this, getHeight()));
        g.setColour (findColour (on ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.drawFittedText (getButtonText(), textArea, juce::Justification::centred, 2);
    }

    // The image is shrunk to fit the square if need be, but never enlarged.
    g.drawImage (chevronImage(), getChevronArea().toFloat(), juce::RectanglePlacement::onlyReduceInSize);
}

void VLSampleEditorMenuBarButton::showMenu (juce::PopupMenu menu, std::function<void (int)> whenClosed)
{
    // The menu may outlive its bar (the list or dialog holding it closes while it is open).
    juce::Component::SafePointer<VLSampleEditorMenuBarButton> button (this);

    // showMenuAsync returns at once, so whenClosed is moved into the callback to outlive this
    // call.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [button, whenClosed = std::move (whenClosed)] (int itemId)
                        {
                            if (button != nullptr)
                                whenClosed (itemId);
                        });
}
