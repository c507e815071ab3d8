// The MIDI-learn menus: the main menu's "MIDI Learn" submenu (every learnable target with
// its controller bindings) and the context menu of one target (the VOLUME and TUNE inputs,
// a knob of the panel). Both start and cancel learns and remove bindings.

#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "processor/instrument/VLInstrument.h"

namespace
{
// Result IDs of the context menu only, separate from the main menu's counter. Binding k gets 10 +
// k, clear of the two fixed items and of the 0 that means dismissed.
constexpr int learnItem = 1, cancelItem = 2, firstRemoveItem = 10;
} // namespace

// Builds the submenu and, alongside it, the list of bindings that its remove items point into by
// index. Both belong to the same build and are valid only together.
juce::PopupMenu VLMainViewScreen::buildMidiLearnMenu()
{
    // Emptied first because the remove items are numbered by position in this list, starting from
    // 0 at each build.
    midiBindingRefs.clearQuick();
    juce::PopupMenu menu;

    addMidiLearnEntry (menu, instrument.groupsTree, VLAudioProcessor::learnInstrumentVolume, "Global Volume");
    addMidiLearnEntry (menu, instrument.groupsTree, VLAudioProcessor::learnGlobalTuning, "Global Tuning");

    const auto tab = instrument.uiTree.getChildWithName (VLIds::tab);

    // The index runs over all children of the tab, not just the learnable ones, and serves as both
    // target and number. If child 0 is no knob and child 1 is, the first entry reads "Control #2"
    // and has target 1.
    for (int i = 0; i < tab.getNumChildren(); ++i)
    {
        const auto control = tab.getChild (i);

        if (! VLInstrument::isKnobKind (control))
            continue;

        auto text = "Control #" + juce::String (i + 1);
        // A label wins as soon as the property exists, even when it is empty; the entry then shows
        // its number alone.
        const auto name = control.hasProperty (VLIds::label) ? control[VLIds::label].toString()
                                                             : control[VLIds::parameterName].toString();

        if (name.isNotEmpty())
            text << ": " << name;

        addMidiLearnEntry (menu, control, i, text);
    }

    if (processor.isMidiLearnActive())
    {
        menu.addSeparator();
        addMenuItem (menu, "Cancel MIDI Learn", VLMainMenuAction::cancelMidiLearn);
    }

    return menu;
}

// Adds a plain item that starts a learn when the target has no binding, and otherwise a submenu
// with one item to learn and one per binding to remove.
void VLMainViewScreen::addMidiLearnEntry (juce::PopupMenu& menu, const juce::ValueTree& node, int target, const juce::String& text)
{
    // Global targets are negative codes, while a panel control is given by its index in the tab,
    // from 0 up.
    const auto isGlobal = target < 0;

    // Without a groups node there is nothing to attach a global binding to, so the entry is left
    // out.
    if (isGlobal && ! node.hasType (VLIds::groups))
        return;

    // The node alone decides: while either global is learnt, both global entries show it.
    const auto isBeingLearnt = processor.isMidiLearnActive() && node == processor.midiLearnTarget;
    const auto entryText = isBeingLearnt ? text + " (learn in progress)" : text;
    // All panel controls share one target code in the processor, and the node tells them apart;
    // the tab index means nothing outside these menus.
    const auto bindings = processor.getMidiBindingsForControl (isGlobal ? target : VLAudioProcessor::learnPanelControl, node);

    if (bindings.isEmpty())
    {
        addMenuItem (menu, entryText, VLMainMenuAction::beginMidiLearn, target);
        return;
    }

    juce::PopupMenu entry;
    addMenuItem (entry, "Begin MIDI Learn", VLMainMenuAction::beginMidiLearn, target);

    for (const auto& binding : bindings)
    {
        // The size before the add below is the index the binding is about to get: 0 for the first
        // of the build, 1 for the next, counting on across controls.
        addMenuItem (entry, "Remove MIDI Mapping: CC# " + juce::String (binding.ccNumber), VLMainMenuAction::removeMidiBinding,
                     midiBindingRefs.size());
        midiBindingRefs.add (binding);
    }

    menu.addSubMenu (entryText, entry);
}

// Acts on an item of the submenu and then rebuilds the main menu, so that its progress text,
// cancel item and bindings match. The paths that refuse the action return early and skip the
// rebuild.
void VLMainViewScreen::performMidiLearnAction (const VLMainMenuAction& action)
{
    switch (action.kind)
    {
        case VLMainMenuAction::beginMidiLearn:
            if (action.code >= 0)
            {
                // The panel may have changed since the menu was built: only a learnable control is learnt.
                const auto control = instrument.uiTree.getChildWithName (VLIds::tab).getChild (action.code);

                if (! VLInstrument::isKnobKind (control))
                    return;

                processor.beginMidiLearn (control, VLAudioProcessor::learnPanelControl);
            }
            else if (action.code == VLAudioProcessor::learnGlobalTuning || action.code == VLAudioProcessor::learnInstrumentVolume)
            {
                processor.beginMidiLearn (instrument.groupsTree, action.code);
            }
            break;

        case VLMainMenuAction::cancelMidiLearn:
            processor.cancelMidiLearn();
            break;

        case VLMainMenuAction::removeMidiBinding:
            // Guards the list against an index that does not belong to the current build.
            if (! juce::isPositiveAndBelow (action.code, midiBindingRefs.size()))
            {
                VLLogger::getInstance()->logError ("midiLearnRemoveMapping menu handler received an index that was out of bounds. "
                                                   "This should never happen.");
                return;
            }

            processor.removeMidiBinding (midiBindingRefs[action.code]);
            break;

        default:
            return;
    }

    // Comes last because it empties and refills the bindings that the removal above has just read.
    rebuildMainMenu();
}

//==============================================================================
juce::PopupMenu VLMainViewScreen::createMidiLearnMenu (const juce::ValueTree& node,
                                                       const juce::Array<VLAudioProcessor::MidiBindingEntry>& bindings) const
{
    juce::PopupMenu menu;

    // No node (a control whose element was not found, the inputs before any preset): an
    // invalid tree equals the target of no learn, so it is never compared, and never learnt.
    if (! node.isValid())
    {
        menu.addItem (learnItem, "MIDI Learn", false);
        return menu;
    }

    // The cancel item appears only on the node being learnt; on other nodes a new learn can be
    // started meanwhile.
    if (processor.isMidiLearnActive() && node == processor.midiLearnTarget)
    {
        menu.addItem (learnItem, "MIDI Learn in progress", false);
        menu.addItem (cancelItem, "Cancel MIDI Learn");
    }
    else
    {
        menu.addItem (learnItem, "MIDI Learn");
    }

    for (int k = 0; k < bindings.size(); ++k)
        menu.addItem (firstRemoveItem + k, "Remove MIDI Automation: CC# " + juce::String (bindings.getReference (k).ccNumber));

    return menu;
}

// Opens the context menu of one target. The bindings are fetched once and travel with the
// callback, so a chosen remove item refers to the list that was shown even if the bindings change
// while the menu is open.
void VLMainViewScreen::showMidiLearnMenu (int target, const juce::ValueTree& node)
{
    const auto bindings = node.isValid() ? processor.getMidiBindingsForControl (target, node)
                                         : juce::Array<VLAudioProcessor::MidiBindingEntry>();
    // The menu is asynchronous and may answer after the screen has gone, in which case its result
    // is dropped.
    juce::WeakReference<VLMainViewScreen> screen (this);

    createMidiLearnMenu (node, bindings)
        .showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withMousePosition(),
                        [screen, target, node, bindings] (int result)
                        {
                            if (screen != nullptr)
                                screen->handleMidiLearnMenuResult (result, target, node, bindings);
                        });
}

void VLMainViewScreen::handleMidiLearnMenuResult (int result, int target, const juce::ValueTree& node,
                                                  const juce::Array<VLAudioProcessor::MidiBindingEntry>& bindings)
{
    if (! node.isValid())
        return;

    // A dismissed menu returns 0, which matches none of these branches and changes nothing.
    if (result == learnItem)
    {
        processor.beginMidiLearn (node, target);
    }
    else if (result == cancelItem)
    {
        processor.cancelMidiLearn();
    }
    else if (result >= firstRemoveItem && result - firstRemoveItem < bindings.size())
    {
        // Removing notifies nobody; the main menu's stored binding indices must follow.
        processor.removeMidiBinding (bindings[result - firstRemoveItem]);
        rebuildMainMenu();
    }
}
