/*
 * Shows a node's text in a label that fills the element. setState only fills the text, visible and
 * enabled fields; applyNodeOnce then applies the first two along with the look, so setState has to
 * run before it. Later changes of those three properties go from takePendingProperty to
 * applyPendingProperties, and the look is not read again.
 */
#include "ui/performance/elements/VLLabelUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

VLLabelUIElement::VLLabelUIElement (const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag)
{
    kind = elementKind;
    ignoreMouseClicks();
    label.setColour (juce::Label::textColourId, juce::Colour (defaultTextColour));
    // Both heights match the initial fontSize, which lets applyNodeOnce skip a node that asks for
    // that same size.
    label.setFixedFontHeight (defaultFontSize);
    label.setMaxFontHeight (defaultFontSize);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

bool VLLabelUIElement::isNotFalse (const juce::ValueTree& tree, const juce::Identifier& property)
{
    // A missing property counts as true, and so do texts such as "False" or "0".
    return tree.getProperty (property, "true").toString() != "false";
}

int VLLabelUIElement::orientationForKeyword (const juce::String& keyword)
{
    // The match is exact, so "Vertical" gives -1.
    if (keyword == "horizontal")                                return VLLabel::horizontal;
    if (keyword == "vertical" || keyword == "vertical_up")      return VLLabel::readsUpward;
    if (keyword == "vertical_down")                             return VLLabel::readsDownward;
    return -1;
}

void VLLabelUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
    text = node[VLIds::text].toString();
    pendingEnabled = isNotFalse (node, VLIds::enabled);
    pendingVisible = isNotFalse (node, VLIds::visible);
}

void VLLabelUIElement::applyNodeOnce()
{
    label.setText (text, juce::dontSendNotification);
    setVisible (pendingVisible);
    label.setTooltip (node[VLIds::tooltip].toString());

    const auto orientation = orientationForKeyword (node.getProperty (VLIds::orientation, "horizontal").toString());

    // An unknown keyword leaves the label's orientation untouched.
    if (orientation >= 0)
        label.setOrientation (orientation);

    const auto colourText = node[VLIds::textColor].toString();

    if (colourText.isNotEmpty())
        label.setColour (juce::Label::textColourId, parseColour (colourText));

    const auto sizeText = node[VLIds::textSize].toString();

    if (sizeText.isNotEmpty())
    {
        const auto size = (float) parseNumber (sizeText);

        // A "textSize" of 12 on a new label changes nothing; 18 sets both heights, and fontSize
        // with them so that getFontSize agrees.
        if (size != fontSize)
        {
            fontSize = size;
            label.setMaxFontHeight (size);
            label.setFixedFontHeight (size);
        }
    }

    // Both attributes make up one justification, so a difference in either replaces the whole
    // value.
    const auto justification = parseJustification (node[VLIds::vAlign].toString(), node[VLIds::hAlign].toString());

    if (justification != label.getJustificationType())
    {
        label.setJustificationType (justification);
        label.repaint();
    }
}

void VLLabelUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
}

void VLLabelUIElement::resized()
{
    label.setBounds (getLocalBounds());
}

bool VLLabelUIElement::takePendingProperty (const juce::Identifier& property)
{
    // The new value goes into the same fields setState fills, so several changes before one apply
    // leave just the latest.
    if (property == VLIds::text)
        text = node[VLIds::text].toString();
    else if (property == VLIds::visible)
        pendingVisible = isNotFalse (node, VLIds::visible);
    else if (property == VLIds::enabled)
        pendingEnabled = isNotFalse (node, VLIds::enabled);
    else
        return false;

    return true;
}

void VLLabelUIElement::applyPendingProperties()
{
    // setState has filled all three fields, so they can be applied together without flags. A
    // change of the text alone therefore also brings the stored enabled state into effect.
    label.setText (text, juce::dontSendNotification);
    setEnabled (pendingEnabled);
    setVisible (pendingVisible);
}
