/*
 * Checks the "MIDI Learn" submenu of the main menu and the context menu of a single control, down
 * to a real right click on the volume and tune inputs. Most tests build a screen whose panel has a
 * known knob, start a learn or add bindings on the processor, and compare the menu rows with what
 * the processor holds. Picks then go the other way: a row's id is handed to the screen, and the
 * processor's learn target, kind and bindings show what it did. A learn is known by a node and a
 * kind together.
 */
#include "VLMainMenuTestSupport.h"

#include "support/VLLogCapture.h"

using namespace vltest::ui;

namespace
{
/** A tab whose third child is the knob under test; the label decides its text. */
juce::String panelWithThirdKnob (const juce::String& knobAttributes)
{
    // The label and the button get no learn entry but still count as children, so the first entry
    // is "Control #3". Both spellings, labeled-knob and labeledKnob, are learnable, as is control,
    // which gives #4 and #5.
    return "<label text='a'/><button/><labeled-knob _uid='knob3'" + knobAttributes + "/><labeledKnob label='Two'/><control/>";
}

// Volume and tuning are both learnt on the groups node, so only the kind tells them apart. Panel
// controls share one kind and are told apart by their node.
constexpr int volume = VLAudioProcessor::learnInstrumentVolume, tuning = VLAudioProcessor::learnGlobalTuning,
              control = VLAudioProcessor::learnPanelControl;
} // namespace

TEST_F (VLMainMenuTest, LearnEntriesNameEveryLearnableControlAndTheRunningLearn)
{
    struct Case
    {
        const char* knobAttributes;
        const char* knobText;
    };

    // A label attribute wins over parameterName as soon as it is present. In the last case it is
    // empty, and the entry stays a bare "Control #3" instead of falling back to "Resonance".
    const Case cases[] = {
        { "", "Control #3" },
        { " label='Cutoff'", "Control #3: Cutoff" },
        { " parameterName='Resonance'", "Control #3: Resonance" },
        { " label='Cutoff' parameterName='Resonance'", "Control #3: Cutoff" },
        { " label='' parameterName='Resonance'", "Control #3" },
    };

    for (const auto& c : cases)
    {
        makeScreenWithPanel (panelWithThirdKnob (c.knobAttributes));

        EXPECT_EQ (textsOf (subMenuOf (menu(), "MIDI Learn")),
                   juce::StringArray ({ "Global Volume", "Global Tuning", c.knobText, "Control #4: Two", "Control #5" }))
            << c.knobAttributes;
        destroyScreen();
    }

    makeScreenWithPanel (panelWithThirdKnob (" label='Cutoff'"));

    // The node alone marks an entry: learning the volume marks both globals.
    processor.beginMidiLearn (groups(), volume);
    EXPECT_EQ (textsOf (subMenuOf (menu(), "MIDI Learn")),
               juce::StringArray ({ "Global Volume (learn in progress)", "Global Tuning (learn in progress)", "Control #3: Cutoff",
                                    "Control #4: Two", "Control #5", "---", "Cancel MIDI Learn" }));

    // A second learn replaces the first without a cancel: the marks leave both globals and move to
    // the knob, while the separator and the cancel entry stay.
    processor.beginMidiLearn (tab().getChild (2), control);
    EXPECT_EQ (textsOf (subMenuOf (menu(), "MIDI Learn")),
               juce::StringArray ({ "Global Volume", "Global Tuning", "Control #3: Cutoff (learn in progress)", "Control #4: Two",
                                    "Control #5", "---", "Cancel MIDI Learn" }));

    // The cancel entry exists only while a learn runs, so picking it must also take it out of the
    // menu.
    pick ("Cancel MIDI Learn");
    EXPECT_FALSE (processor.isMidiLearnActive());
    EXPECT_EQ (findItem (menu(), "Cancel MIDI Learn"), nullptr);
}

TEST_F (VLMainMenuTest, BindingsMakeAnEntryASubmenuWithIndicesCountedAcrossEntries)
{
    makeScreenWithPanel (panelWithThirdKnob (" label='Cutoff'"));
    // The removal indices run through the menu from top to bottom: CC 7 of the volume is 0, then
    // CC 1 and CC 74 of the knob are 1 and 2.
    learn (groups(), volume, 7);
    learn (tab().getChild (2), control, 1);
    learn (tab().getChild (2), control, 74);
    screen->rebuildMainMenu();

    const auto& learnMenu = subMenuOf (menu(), "MIDI Learn");
    // An entry keeps its text when it turns into a submenu; the bindings show only one level down.
    EXPECT_EQ (textsOf (learnMenu), juce::StringArray ({ "Global Volume", "Global Tuning", "Control #3: Cutoff", "Control #4: Two", "Control #5" }));

    const auto& volumeEntry = subMenuOf (learnMenu, "Global Volume");
    const auto& knobEntry = subMenuOf (learnMenu, "Control #3: Cutoff");
    EXPECT_EQ (textsOf (volumeEntry), juce::StringArray ({ "Begin MIDI Learn", "Remove MIDI Mapping: CC# 7" }));
    EXPECT_EQ (textsOf (knobEntry), juce::StringArray ({ "Begin MIDI Learn", "Remove MIDI Mapping: CC# 1", "Remove MIDI Mapping: CC# 74" }));

    // Row 0 is "Begin MIDI Learn", so the removals start at row 1. A row's id leads to an action,
    // and the action's code is the index into the screen's binding list.
    const auto rows = rowsOf (knobEntry);
    const auto cc1 = screen->findMenuAction (rows[1].id);
    const auto cc74 = screen->findMenuAction (rows[2].id);
    ASSERT_TRUE (cc1.has_value());
    ASSERT_TRUE (cc74.has_value());
    EXPECT_EQ (cc1->kind, VLMainMenuAction::removeMidiBinding);
    EXPECT_EQ (cc1->code, 1);      // after the volume's binding, index 0
    EXPECT_EQ (cc74->code, 2);
    // One list holds the bindings of all entries. Its last element is CC 74, the one that
    // cc74->code points to.
    ASSERT_EQ (screen->getMidiBindingRefs().size(), 3);
    EXPECT_EQ (screen->getMidiBindingRefs()[2].ccNumber, 74);

    // Removing one rebuilds the menu: the indices stay those of the new list.
    screen->handleMainMenuResult (rows[1].id);
    // Only CC 1 went; the knob's other binding is still there.
    EXPECT_EQ (processor.getMidiBindingsForControl (control, tab().getChild (2)).size(), 1);
    // The submenu is looked up again because knobEntry was taken from the menu before the rebuild.
    const auto& knobAfter = subMenuOf (subMenuOf (menu(), "MIDI Learn"), "Control #3: Cutoff");
    EXPECT_EQ (textsOf (knobAfter), juce::StringArray ({ "Begin MIDI Learn", "Remove MIDI Mapping: CC# 74" }));
    // With CC 1 gone, CC 74 has moved up from index 2 to 1. An index kept from the old menu would
    // now point past the end of the list.
    EXPECT_EQ (screen->findMenuAction (rowsOf (knobAfter)[1].id)->code, 1);

    // "Begin MIDI Learn" of an entry with bindings learns its target.
    screen->handleMainMenuResult (rowsOf (knobAfter)[0].id);
    EXPECT_EQ (processor.midiLearnTarget, tab().getChild (2));
    EXPECT_EQ (processor.midiLearnTargetKind, control);
}

TEST_F (VLMainMenuTest, LearnEntriesStartTheirLearnAndStaleEntriesAreIgnored)
{
    makeScreenWithPanel (panelWithThirdKnob (""));

    // Entry numbers count from one and child indices from zero, so "Control #5" is child 4.
    const std::tuple<const char*, juce::ValueTree, int> cases[] = {
        { "Global Volume", groups(), volume },
        { "Global Tuning", groups(), tuning },
        { "Control #5", tab().getChild (4), control },
    };

    for (const auto& [text, node, kind] : cases)
    {
        // Without the cancel, the second round would look for "Global Tuning" while the entry
        // still read "Global Tuning (learn in progress)", since the volume's learn marks both
        // globals.
        processor.cancelMidiLearn();
        pick (text);
        EXPECT_EQ (processor.midiLearnTarget, node) << text;
        EXPECT_EQ (processor.midiLearnTargetKind, kind) << text;
        EXPECT_NE (findItem (menu(), juce::String (text) + " (learn in progress)"), nullptr) << text;
    }

    processor.cancelMidiLearn();
    ASSERT_EQ (textsOf (subMenuOf (menu(), "MIDI Learn")), juce::StringArray ({ "Global Volume", "Global Tuning", "Control #3", "Control #4: Two", "Control #5" }));

    // The panel changed after the menu was built: the third child is no knob any more.
    const auto staleId = idOf (menu(), "Control #3");
    // A label takes the knob's place at index 2, so the position is not empty when the old id is
    // used: there is a node, but not one that can be learnt.
    tab().removeChild (2, nullptr);
    tab().addChild (juce::ValueTree ("label"), 2, nullptr);
    screen->handleMainMenuResult (staleId);
    EXPECT_FALSE (processor.isMidiLearnActive());

    // A removal index the list does not hold is logged and ignored.
    vltest::LogCapture log;
    // No binding was made in this test, so even index 0 is out of bounds.
    screen->performMenuAction ({ VLMainMenuAction::removeMidiBinding, 0, {}, {} });
    EXPECT_EQ (log.count ("midiLearnRemoveMapping menu handler received an index that was out of bounds. This should never happen."), 1);
}

//==============================================================================
TEST_F (VLMainMenuTest, TheContextMenuOffersLearnCancelAndRemoval)
{
    makeScreenWithPanel (panelWithThirdKnob (" label='Cutoff'"));
    const auto knob = tab().getChild (2);
    learn (knob, control, 7);

    // One context menu: setUp brings the processor into the wanted learn state, node and target
    // say what was clicked, and expected lists the rows from top to bottom.
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        juce::ValueTree node;
        int target;
        std::vector<MenuRow> expected;
    };

    // Id 1 starts a learn, 2 cancels it and 10 removes the first binding. As in the main menu, the
    // node alone decides what counts as in progress, so the tuning's menu offers the cancel while
    // the volume is learnt. The knob's menu takes no notice of a learn on another node. Without a
    // node the one row is disabled, whether or not a learn is running.
    const Case cases[] = {
        { "knob with a binding", [] {}, knob, control,
          { { 1, "MIDI Learn" }, { 10, "Remove MIDI Automation: CC# 7" } } },
        { "volume while the volume is learnt", [this] { processor.beginMidiLearn (groups(), volume); }, groups(), volume,
          { { 1, "MIDI Learn in progress", false }, { 2, "Cancel MIDI Learn" } } },
        { "tuning while the volume is learnt", [this] { processor.beginMidiLearn (groups(), volume); }, groups(), tuning,
          { { 1, "MIDI Learn in progress", false }, { 2, "Cancel MIDI Learn" } } },
        { "knob while another target is learnt", [this] { processor.beginMidiLearn (groups(), tuning); }, knob, control,
          { { 1, "MIDI Learn" }, { 10, "Remove MIDI Automation: CC# 7" } } },
        { "no node, no learn", [] {}, {}, control, { { 1, "MIDI Learn", false } } },
        { "no node while learning", [this] { processor.beginMidiLearn (groups(), volume); }, {}, control, { { 1, "MIDI Learn", false } } },
    };

    for (const auto& c : cases)
    {
        // The learn of the case before must end before setUp runs, or the cases that expect no
        // learn would inherit it.
        processor.cancelMidiLearn();
        c.setUp();
        // The menu does not look up bindings itself; the caller passes them in, and an invalid
        // node has none.
        const auto bindings = c.node.isValid() ? processor.getMidiBindingsForControl (c.target, c.node)
                                               : juce::Array<VLAudioProcessor::MidiBindingEntry>();
        const auto rows = rowsOf (screen->createMidiLearnMenu (c.node, bindings));

        // The loop below indexes both lists, so a difference in length has to end the test here.
        ASSERT_EQ (rows.size(), c.expected.size()) << c.name;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].id, c.expected[i].id) << c.name;
            EXPECT_EQ (rows[i].text, c.expected[i].text) << c.name;
            EXPECT_EQ (rows[i].enabled, c.expected[i].enabled) << c.name;
        }
    }
}

TEST_F (VLMainMenuTest, ContextMenuPicksActOnTheirTargetOnly)
{
    makeScreenWithPanel (panelWithThirdKnob (""));
    const auto knob = tab().getChild (2);
    learn (knob, control, 7);
    // The handler gets this same list with each result for the knob, and result 10 means its
    // element 0. With one element, 11 already matches nothing.
    const auto bindings = processor.getMidiBindingsForControl (control, knob);
    ASSERT_EQ (bindings.size(), 1);

    // Results that match no item do nothing.
    for (const auto result : { 0, 3, 9, 11, 99 })
        screen->handleMidiLearnMenuResult (result, control, knob, bindings);

    // Neither a learn nor a removal may come from the unmatched results, so both are checked.
    EXPECT_FALSE (processor.isMidiLearnActive());
    EXPECT_EQ (processor.getMidiBindingsForControl (control, knob).size(), 1);

    // An invalid node never starts a learn.
    screen->handleMidiLearnMenuResult (1, control, {}, {});
    EXPECT_FALSE (processor.isMidiLearnActive());

    // The tuning is used because its node is shared with the volume: the kind passed in must reach
    // the processor unchanged.
    screen->handleMidiLearnMenuResult (1, tuning, groups(), {});
    EXPECT_EQ (processor.midiLearnTarget, groups());
    EXPECT_EQ (processor.midiLearnTargetKind, tuning);

    screen->handleMidiLearnMenuResult (2, tuning, groups(), {});
    EXPECT_FALSE (processor.isMidiLearnActive());

    // Removing rebuilds the main menu, which nothing else would tell.
    EXPECT_NE (findItem (menu(), "Remove MIDI Mapping: CC# 7"), nullptr);
    screen->handleMidiLearnMenuResult (10, control, knob, bindings);
    EXPECT_TRUE (processor.getMidiBindingsForControl (control, knob).isEmpty());
    EXPECT_EQ (findItem (menu(), "Remove MIDI Mapping: CC# 7"), nullptr);
    EXPECT_NE (findItem (menu(), "Control #3"), nullptr);
}

TEST_F (VLMainMenuTest, RightClickingTheInputsOpensTheirLearnMenu)
{
    makeScreenWithPanel();
    TestWindow window (parent);

    // Both inputs must end up with the same target node, so the kind is what proves that the right
    // menu was opened.
    const std::pair<VLNumericInput*, int> cases[] = { { &screen->getVolumeInput(), volume }, { &screen->getTuneInput(), tuning } };

    for (const auto& [input, kind] : cases)
    {
        processor.cancelMidiLearn();
        // The count is taken afresh for each input, as the open menu is recognised by being one
        // more child of the screen than before.
        const auto childrenBefore = screen->getNumChildComponents();
        window.clickOn (input->slider, juce::ModifierKeys::rightButtonModifier);

        // The menu opens inside the screen.
        juce::Component* menuWindow = nullptr;
        vltest::pumpMessagesUntil ([&]
        {
            // A new child goes on top, which is the last index. The pointer is worked out again on
            // every poll and falls back to null, so it never keeps a menu that has gone.
            menuWindow = screen->getNumChildComponents() > childrenBefore ? screen->getChildComponent (screen->getNumChildComponents() - 1)
                                                                          : nullptr;
            return menuWindow != nullptr && menuWindow->isShowing();
        });
        ASSERT_NE (menuWindow, nullptr) << kind;
        ASSERT_TRUE (pressMenuEntry (*menuWindow, "MIDI Learn")) << kind;

        // The pick takes effect on the message loop, not within the press, so the learn has to be
        // waited for.
        vltest::pumpMessagesUntil ([this] { return processor.isMidiLearnActive(); });
        EXPECT_EQ (processor.midiLearnTarget, groups()) << kind;
        EXPECT_EQ (processor.midiLearnTargetKind, kind);
    }
}
