#include "ui/performance/controls/VLButtonUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "processor/loading/VLFileManager.h"
#include "ui/performance/elements/VLPresetImages.h"

VLButtonUIElement::VLButtonUIElement (juce::UndoManager* undoManagerToUse, const VLFileManager& fileManagerToUse,
                                      juce::ValueTree elementNode, const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag),
      undoManager (undoManagerToUse),
      fileManager (fileManagerToUse)
{
    kind = elementKind;
    setState (std::move (elementNode));
    // Only the faces take clicks; with neither shown the element lets them through.
    setInterceptsMouseClicks (false, true);
    addChildComponent (textButton);
    addChildComponent (imageButton);
    applyAllProperties();

    for (auto* face : { static_cast<juce::Button*> (&textButton), static_cast<juce::Button*> (&imageButton) })
    {
        face->addListener (this);
        face->addMouseListener (this, false);
    }
}

VLButtonUIElement::~VLButtonUIElement()
{
    for (auto* face : { static_cast<juce::Button*> (&textButton), static_cast<juce::Button*> (&imageButton) })
    {
        face->removeListener (this);
        face->removeMouseListener (this);
    }
}

void VLButtonUIElement::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
}

void VLButtonUIElement::applyAllProperties()
{
    for (const auto* property : { &VLIds::disabledOpacity, &VLIds::enabled, &VLIds::style, &VLIds::tooltip,
                                  &VLIds::mainImage, &VLIds::hoverImage, &VLIds::clickImage })
        applyProperty (*property);

    for (const auto& child : node)
        if (child.hasType (VLIds::state))
            states.push_back ({ child[VLIds::name].toString(), loadImage (child[VLIds::mainImage].toString()),
                                loadImage (child[VLIds::hoverImage].toString()), loadImage (child[VLIds::clickImage].toString()) });

    const auto value = node[VLIds::value];
    const auto index = value.isVoid() ? 0 : (int) value;
    setCurrentState (index);

    // The node holds the state it shows; a node without "value" gets one, as a step of its
    // own. Only here: a write while an undo runs is lost, and an undo never needs one.
    if (index >= 0 && index < (int) states.size() && node[VLIds::value] != juce::var (index))
    {
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        node.setPropertyExcludingListener (asNodeListener(), VLIds::value, index, undoManager);
    }
}

void VLButtonUIElement::applyProperty (const juce::Identifier& property)
{
    if (property == VLIds::enabled)
    {
        setEnabled (node.getProperty (VLIds::enabled, true));
    }
    else if (property == VLIds::disabledOpacity)
    {
        const auto opacity = (float) parseNumber (node.getProperty (VLIds::disabledOpacity, 0.5));
        textButton.disabledOpacity = opacity;
        imageButton.disabledOpacity = opacity;
        textButton.repaint();
        imageButton.repaint();
    }
    else if (property == VLIds::style)
    {
        const auto text = node.getProperty (VLIds::style, "text").toString();

        if (text == "text" && style != textStyle)
        {
            style = textStyle;
            imageButton.setVisible (false);
            textButton.setVisible (true);
            repaint();
        }
        else if (text == "image" && style != imageStyle)
        {
            style = imageStyle;
            imageButton.setVisible (true);
            textButton.setVisible (false);
            repaint();
        }
    }
    else if (property == VLIds::tooltip)
    {
        const auto tooltip = node[VLIds::tooltip].toString();
        textButton.setTooltip (tooltip);
        imageButton.setTooltip (tooltip);
    }
    else
    {
        auto& image = property == VLIds::mainImage ? mainImage : property == VLIds::hoverImage ? hoverImage : clickImage;
        const auto path = node[property].toString();

        // An empty path keeps the image as it is.
        if (path.isNotEmpty())
            image = loadImage (path);
    }
}

juce::Image VLButtonUIElement::loadImage (const juce::String& presetRelativePath) const
{
    return VLPresetImages::find (fileManager, presetRelativePath);
}

void VLButtonUIElement::setCurrentState (int index)
{
    if (index < 0 || index >= (int) states.size())
        return;

    currentState = index;
    current = states[(size_t) index];

    if (style == textStyle)
    {
        textButton.setButtonText (current.name);
        resized();
    }
    else if (style == imageStyle)
    {
        updateImages();
    }
}

void VLButtonUIElement::updateImages()
{
    const auto& normal = current.mainImage.isValid() ? current.mainImage : mainImage;
    const auto& over = current.hoverImage.isValid() ? current.hoverImage : hoverImage;
    const auto& down = current.clickImage.isValid() ? current.clickImage : clickImage;

    // Without an own hover image the face darkens on hover; without an own pressed image
    // it fades to half while pressed, and darkens too when it has no hover image either.
    const juce::Colour darken (fallbackOverlayColour);
    const auto overOverlay = over.isValid() ? juce::Colour() : darken;
    const auto downOpacity = down.isValid() ? 1.0f : 0.5f;
    const auto downOverlay = over.isNull() && down.isNull() ? darken : juce::Colour();

    imageButton.setImages (false, true, true,
                           normal, 1.0f, {},
                           over, 1.0f, overOverlay,
                           down, downOpacity, downOverlay, 0.0f);
}

void VLButtonUIElement::refreshValue()
{
    setCurrentState (pendingValue);
}

void VLButtonUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
}

void VLButtonUIElement::resized()
{
    textButton.setBounds (getLocalBounds());
    imageButton.setBounds (getLocalBounds());
}

bool VLButtonUIElement::isOwnButton (const juce::Component* component) const noexcept
{
    return component == &textButton || component == &imageButton;
}

void VLButtonUIElement::mouseDown (const juce::MouseEvent& event)
{
    ignoreNextClick = false;

    // A disabled component still hears presses; a disabled button takes none.
    if (! isOwnButton (event.eventComponent) || ! isEnabled() || ! event.mods.isShiftDown() || states.empty())
        return;

    // Shift steps back at the press; the click that completes it adds nothing.
    ignoreNextClick = true;
    const auto n = (int) states.size();
    writeValue ((currentState + n - 1) % n);
}

void VLButtonUIElement::buttonClicked (juce::Button* button)
{
    if (! isOwnButton (button))
        return;

    if (ignoreNextClick)
    {
        ignoreNextClick = false;
        return;
    }

    if (states.empty())
        return;

    writeValue (currentState < (int) states.size() - 1 ? currentState + 1 : 0);
}

void VLButtonUIElement::writeValue (int index)
{
    // Each accepted click is its own undo step. The element hears the change and shows it.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    node.setProperty (VLIds::value, index, undoManager);
}

bool VLButtonUIElement::takePendingProperty (const juce::Identifier& property)
{
    if (property == VLIds::value)
    {
        pendingValue = (int) node[VLIds::value];
        valuePending = true;
    }
    else if (property == VLIds::visible)
    {
        pendingVisible = (bool) node[VLIds::visible];
        visiblePending = true;
    }
    else if (property == VLIds::enabled)
    {
        pendingEnabled = (bool) node.getProperty (VLIds::enabled, true);
        enabledPending = true;
    }
    else
    {
        return false;
    }

    return true;
}

void VLButtonUIElement::applyPendingProperties()
{
    // Selecting a state the node already holds writes nothing back: this may run inside
    // an undo, where a write through the undo manager would be lost.
    if (valuePending)
        setCurrentState (pendingValue);

    if (enabledPending)
        setEnabled (pendingEnabled);

    if (visiblePending)
        setVisible (pendingVisible);

    valuePending = visiblePending = enabledPending = false;
}
