/*
 * Shows a menu node's options in a combo box and keeps the chosen entry's id in the node's value.
 * Ids count the option children from 1, so 0 means no choice. setState reads the whole node once;
 * later changes are parsed into fields by takePendingProperty and put into the box by
 * applyPendingProperties, without notification. A pick travels the other way through
 * comboBoxChanged, which writes the node through the undo manager and leaves out this object's own
 * listener.
 */
#include "ui/performance/controls/VLOptionsMenu.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"

VLOptionsMenu::VLOptionsMenu (const bool* showBoundingBoxesFlag, juce::UndoManager* undoManagerToUse)
    : VLUIElement (showBoundingBoxesFlag),
      undoManager (undoManagerToUse)
{
    addAndMakeVisible (comboBox);
    comboBox.addListener (this);
}

VLOptionsMenu::~VLOptionsMenu()
{
    comboBox.removeListener (this);
}

juce::Colour VLOptionsMenu::parseMenuColour (const juce::String& text)
{
    return parseHexColour (text);
}

void VLOptionsMenu::setState (juce::ValueTree newNode)
{
    followNode (std::move (newNode));
    // The entries must exist before an id is selected, because the box shows no selection for an
    // id it does not hold.
    addOptions();

    const int value = node.getProperty (VLIds::value, 0);

    // A value of 0 or less leaves the box without a selection, as addOptions has just cleared it.
    if (value > 0)
    {
        selectedId = value;
        // Asynchronous, so an id naming no entry writes 0 back once the message loop runs.
        comboBox.setSelectedId (value, juce::sendNotificationAsync);
    }

    comboBox.setTooltip (node.getProperty (VLIds::tooltip).toString());

    enabledFlag = node.getProperty (VLIds::enabled, true);
    visibleFlag = node.getProperty (VLIds::visible, true);
    setEnabled (enabledFlag);
    setVisible (visibleFlag);

    for (const auto* attribute : { &VLIds::textColor, &VLIds::backgroundColor,
                                   &VLIds::highlightedTextColor, &VLIds::highlightedBackgroundColor })
    {
        const auto text = node.getProperty (*attribute).toString();

        if (text.isNotEmpty())
            applyColour (*attribute, parseMenuColour (text));
    }

    if (node.hasProperty (VLIds::vAlign) || node.hasProperty (VLIds::hAlign))
        setJustification (readJustification());
}

void VLOptionsMenu::addOptions()
{
    // Silent, because the node is already being followed and a notification would write 0 over its
    // value.
    comboBox.clear (juce::dontSendNotification);
    int id = 0;

    for (const auto& child : node)
    {
        if (! child.hasType (VLIds::option))
            continue;

        // Counted before the name is looked at, so the ids match the position among the options:
        // "A", "" and "B" give ids 1 and 3, and a value of 3 still picks "B". Children of other
        // types do not count.
        ++id;
        const auto name = child.getProperty (VLIds::name).toString();

        // JUCE asserts on empty entry texts; the id stays used.
        if (name.isNotEmpty())
            comboBox.addItem (name, id);
    }
}

juce::Justification VLOptionsMenu::readJustification() const
{
    // The defaults fill in for a missing attribute, so a node with only one of the two still gets
    // a complete justification.
    return parseJustification (node.getProperty (VLIds::vAlign, "center").toString(),
                               node.getProperty (VLIds::hAlign, "left").toString());
}

void VLOptionsMenu::refreshValue()
{
    comboBox.setSelectedId (selectedId, juce::sendNotificationSync);
}

void VLOptionsMenu::setTextColour (juce::Colour colour)
{
    // The arrow and the popup's entries share the text colour, so the closed box and the open list
    // match.
    comboBox.setColour (juce::ComboBox::textColourId, colour);
    comboBox.setColour (juce::ComboBox::arrowColourId, colour);
    comboBox.setColour (juce::PopupMenu::textColourId, colour);
}

void VLOptionsMenu::setBackgroundColour (juce::Colour colour)
{
    comboBox.setColour (juce::ComboBox::backgroundColourId, colour);
    comboBox.setColour (juce::PopupMenu::backgroundColourId, colour);
}

void VLOptionsMenu::setHighlightedTextColour (juce::Colour colour)
{
    comboBox.setColour (juce::PopupMenu::highlightedTextColourId, colour);
}

void VLOptionsMenu::setHighlightedBackgroundColour (juce::Colour colour)
{
    comboBox.setColour (juce::PopupMenu::highlightedBackgroundColourId, colour);
}

void VLOptionsMenu::setJustification (juce::Justification newJustification)
{
    justification = newJustification;

    // Compared with the box and not with the field, since takePendingProperty may already have
    // stored the new value in the field.
    if (comboBox.getJustificationType() != newJustification)
    {
        comboBox.setJustificationType (newJustification);
        comboBox.repaint();
    }
}

// The last branch takes anything that is not one of the first three, so callers must pass only the
// four colour attributes.
void VLOptionsMenu::applyColour (const juce::Identifier& attribute, juce::Colour colour)
{
    if (attribute == VLIds::textColor)                  setTextColour (colour);
    else if (attribute == VLIds::backgroundColor)       setBackgroundColour (colour);
    else if (attribute == VLIds::highlightedTextColor)  setHighlightedTextColour (colour);
    else                                                setHighlightedBackgroundColour (colour);
}

bool VLOptionsMenu::takePendingProperty (const juce::Identifier& property)
{
    if (! node.hasType (VLIds::menu))
        return false;

    // These two need no pending flag: applyPendingProperties compares them with the component and
    // acts on a difference.
    if (property == VLIds::enabled)  { enabledFlag = node.getProperty (VLIds::enabled, true);  return true; }
    if (property == VLIds::visible)  { visibleFlag = node.getProperty (VLIds::visible, true);  return true; }
    if (property == VLIds::value)    { selectedId = (int) node.getProperty (VLIds::value, 0); selectionPending = true; return true; }

    // applyPendingProperties lists the same pairs. A new colour attribute has to be added to both
    // lists, to setState and to applyColour.
    const std::pair<const juce::Identifier*, PendingColour*> colours[] = {
        { &VLIds::textColor, &textColour }, { &VLIds::backgroundColor, &backgroundColour },
        { &VLIds::highlightedTextColor, &highlightedTextColour },
        { &VLIds::highlightedBackgroundColor, &highlightedBackgroundColour },
    };

    for (const auto& [attribute, pending] : colours)
    {
        if (property != *attribute)
            continue;

        const auto text = node.getProperty (property).toString();

        // An emptied or removed colour keeps the one in use, as in setState.
        if (text.isEmpty())
            return false;

        pending->colour = parseMenuColour (text);
        pending->pending = true;
        return true;
    }

    if (property == VLIds::vAlign || property == VLIds::hAlign)
    {
        // Both attributes are read again whichever one changed, because they combine into one
        // justification.
        justification = readJustification();
        justificationPending = true;
        return true;
    }

    return false;
}

void VLOptionsMenu::applyPendingProperties()
{
    // Silent, so a change coming from the node, such as an undo, is not written back as a new pick
    // with its own undo step.
    if (selectionPending && comboBox.getSelectedId() != selectedId)
        comboBox.setSelectedId (selectedId, juce::dontSendNotification);

    selectionPending = false;

    if (isEnabled() != enabledFlag)
        setEnabled (enabledFlag);

    if (isVisible() != visibleFlag)
        setVisible (visibleFlag);

    const std::pair<const juce::Identifier*, PendingColour*> colours[] = {
        { &VLIds::textColor, &textColour }, { &VLIds::backgroundColor, &backgroundColour },
        { &VLIds::highlightedTextColor, &highlightedTextColour },
        { &VLIds::highlightedBackgroundColor, &highlightedBackgroundColour },
    };

    for (const auto& [attribute, pending] : colours)
    {
        if (pending->pending)
            applyColour (*attribute, pending->colour);

        pending->pending = false;
    }

    if (justificationPending)
        setJustification (justification);

    justificationPending = false;
}

void VLOptionsMenu::comboBoxChanged (juce::ComboBox*)
{
    if (! node.isValid())
        return;

    // Stored here because the write below skips this object's own listener; refreshValue later
    // selects this id again.
    selectedId = comboBox.getSelectedId();

    // Each pick is its own undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Without an undo manager the value is still written, just not undoable.
    node.setPropertyExcludingListener (asNodeListener(), VLIds::value, comboBox.getSelectedId(), undoManager);
}

void VLOptionsMenu::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
}

void VLOptionsMenu::resized()
{
    comboBox.setBounds (getLocalBounds());
}
