#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Which attribute of a preset element a binding parameter writes, and in which form.
    The tables behind these lookups are the one place that says what a binding can
    change on an effect, a modulator, a tag, the instrument, a group, a bus or another
    binding. Message thread (the tables are built on first use). */
struct VLBindingTarget
{
    enum class Form
    {
        value,          // the translated value as it is
        boolean,        // converted the way juce::var converts to bool
        integer,        // converted to int
        singleFloat,    // a number passed through a 32-bit float
        loopMode,       // a sequence loop-mode keyword (see VLBindingTargets::toKeywordValue)
        triggerBehavior // a sequence trigger keyword
    };

    juce::Identifier attribute;
    Form form = Form::value;

    /** Written only into the first group a group binding selects. */
    bool firstGroupOnly = false;

    /** The value in this target's form. */
    juce::var convert (const juce::var& translated) const;
};

namespace VLBindingTargets
{
/** The target of a parameter on an effect element of that "type" keyword (exact), or null. */
const VLBindingTarget* forEffect (const juce::String& typeKeyword, int parameter);

/** The target of a parameter on a modulator element of that name, or null. */
const VLBindingTarget* forModulator (const juce::Identifier& elementName, int parameter);

/** The targets on a tag element, the "groups" element (instrument level), a group
    element, a bus element and a nested binding element; null for other parameters. */
const VLBindingTarget* forTag (int parameter);
const VLBindingTarget* forInstrument (int parameter);
const VLBindingTarget* forGroup (int parameter);
const VLBindingTarget* forBus (int parameter);
const VLBindingTarget* forBindingNode (int parameter);

/** The target of a parameter on a panel element of that name: VISIBLE on every kind,
    the kind's own row otherwise; null for other parameters. */
const VLBindingTarget* forPanelElement (const juce::Identifier& elementName, int parameter);

/** The target of a parameter on a "color" element of the on-screen keyboard, or null. */
const VLBindingTarget* forKeyboardColor (int parameter);
} // namespace VLBindingTargets
