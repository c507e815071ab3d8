/*
 * Keeps the background, the inputs and the key colours in step with edits to the preset's trees.
 * Listener calls are filtered, moved to the message thread if they came from another one, and then
 * dispatched by property. Changes to the note mapping first update the instrument's mapped keys
 * and then repaint the keyboard from them.
 */
#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/instrument/VLInstrument.h"

// How the screen follows the preset's trees: the instrument's "ui" and "groups" nodes,
// which may change on threads other than the message thread.

namespace
{
// Alpha 0, so an unmapped key gets no tint.
const juce::Colour noKeyColour (0x00ffffff);
const juce::Colour mappedKeyColour (0xffadd8e6);

bool isOnMessageThread()
{
    // Asking must not create a message manager. Without one, the caller counts as being on another
    // thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

bool VLMainViewScreen::isWatchedChange (const juce::ValueTree& tree, const juce::Identifier& property)
{
    // Listeners also hear changes in all nested nodes, so this keeps unrelated edits from queuing
    // messages. A volume set on a node deeper than groups is dropped, while loNote and hiNote
    // count on any node.
    return tree.hasType (VLIds::groups) || tree.hasType (VLIds::color) || tree.hasType (VLIds::ui)
        || property == VLIds::loNote || property == VLIds::hiNote;
}

void VLMainViewScreen::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (isWatchedChange (tree, property))
        forwardTreeChange (tree, property);
}

void VLMainViewScreen::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // Bypasses the filter: any added or removed node may change which keys are mapped.
    forwardTreeChange ({}, {});
}

void VLMainViewScreen::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    forwardTreeChange ({}, {});
}

void VLMainViewScreen::forwardTreeChange (const juce::ValueTree& tree, const juce::Identifier& property)
{
    // An empty property stands for a child added or removed.
    const auto run = [] (VLMainViewScreen& screen, const juce::ValueTree& changed, const juce::Identifier& name)
    {
        if (name.isNull())
            screen.mappedKeysChanged();
        else
            screen.handleTreeChange (changed, name);
    };

    if (isOnMessageThread())
    {
        run (*this, tree, property);
        return;
    }

    // The screen may be gone by the time the message arrives.
    juce::MessageManager::callAsync ([screen = juce::WeakReference<VLMainViewScreen> (this), tree, property, run]
                                     {
                                         // The copied ValueTree still refers to the live node, so
                                         // the handler reads the value present on arrival, not the
                                         // one at the time of the change.
                                         if (auto* target = screen.get())
                                             run (*target, tree, property);
                                     });
}

void VLMainViewScreen::handleTreeChange (const juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (VLIds::ui) && property == VLIds::bgImage)
    {
        loadBackgroundImage();
        repaint();
    }
    else if (property == VLIds::volume)
    {
        // The input's own range then holds the shown value to at most +12 dB.
        volumeInput.setValue (parseDecibels (tree[property].toString()), juce::dontSendNotification);
    }
    else if (property == VLIds::globalTuning)
    {
        tuneInput.setValue (parseNumber (tree[property]), juce::dontSendNotification);
    }
    else if (property == VLIds::color || property == VLIds::enabled)
    {
        refreshKeyboardColours();
    }
    else if (property == VLIds::loNote || property == VLIds::hiNote)
    {
        mappedKeysChanged();
    }
}

void VLMainViewScreen::mappedKeysChanged()
{
    // Must come first, since the colours are read from mappedKeys.
    instrument.updateMappedKeys();
    refreshKeyboardColours();
}

void VLMainViewScreen::refreshKeyboardColours()
{
    // Left empty when no ui tree is attached, which selects the mapped-key colours below.
    keyColourRanges.clear();

    if (uiTree.isValid())
    {
        auto keyboardNode = uiTree.getChildWithName (VLIds::keyboard);

        if (! keyboardNode.isValid())
        {
            keyboardNode = juce::ValueTree (VLIds::keyboard);
            // The screen listens to this tree, so adding the node can re-enter this method through
            // valueTreeChildAdded(). The nested call finds the node already in place and adds
            // nothing, which ends the recursion.
            uiTree.appendChild (keyboardNode, &processor.undoManager);
        }

        keyColourRanges = VLKeyboardColourRange::readAll (keyboardNode);
    }

    keyboard.keyColours.resize ((size_t) VLMidiKeyboardComponent::numKeys);

    for (int note = 0; note < VLMidiKeyboardComponent::numKeys; ++note)
    {
        // A single colour range switches the whole keyboard to range colours; mapped keys outside
        // the ranges are then not marked from mappedKeys.
        if (! keyColourRanges.empty())
            keyboard.keyColours[(size_t) note] = VLKeyboardColourRange::colourForNote (keyColourRanges, note);
        else
            keyboard.keyColours[(size_t) note] = instrument.mappedKeys[(size_t) note] ? mappedKeyColour : noKeyColour;
    }

    keyboard.repaint();
}
