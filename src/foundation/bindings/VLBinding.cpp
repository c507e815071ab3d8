/*
 * Keeps a published settings record in step with a preset element and translates values through
 * it. Giving the binding an element reads it at once, and later changes of that element read it
 * again. The setters copy the latest record, alter the copy and publish it whole. A re-read starts
 * from a fresh record and carries over only the input range, so the other adjustments last until
 * the element next changes.
 */
#include "foundation/bindings/VLBinding.h"

VLBinding::VLBinding (VLTagResolver* instrumentToUse)
    : instrument (instrumentToUse),
      settings (std::make_shared<const VLBindingSettings>())
{
}

// Here isListening keeps its default of false, so the copy's destructor does not try to remove a
// listener that was never added.
VLBinding::VLBinding (const VLBinding& other)
    : juce::ValueTree::Listener(),
      instrument (other.instrument),
      tree (other.tree),
      settings (other.getSettings())
{
    // The copy never reads again, so it needs no identifier of its own to keep;
    // not touching the original's keeps copying safe while the original re-reads.
}

VLBinding::~VLBinding()
{
    if (isListening)
        tree.removeListener (this);
}

void VLBinding::setTree (const juce::ValueTree& element)
{
    // Must happen before tree is replaced, as the old element can be reached only through it.
    if (isListening)
        tree.removeListener (this);

    tree = element;
    parseTree();
    tree.addListener (this);
    isListening = true;
}

void VLBinding::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier&)
{
    // A listener also hears the element's descendants; only the element itself counts.
    if (changedTree == tree)
        parseTree();
}

juce::var VLBinding::translateValue (double value, double inMin, double inMax) const
{
    return getSettings()->translateValue (value, inMin, inMax);
}

juce::var VLBinding::translate (double value) const
{
    return getSettings()->translate (value);
}

juce::var VLBinding::translateOffset (double value) const
{
    return getSettings()->translateOffset (value);
}

// Changes a private copy, so a reader still holding the previous record sees none of it.
template <typename Change>
void VLBinding::publishChanged (Change&& change)
{
    auto record = std::make_shared<VLBindingSettings> (settings.getOwned());
    change (*record);
    settings.publish (std::move (record));
}

void VLBinding::setInputRange (double newInputMin, double newInputMax)
{
    publishChanged ([&] (VLBindingSettings& record)
    {
        record.inputMin = newInputMin;
        record.inputMax = newInputMax;
    });
}

void VLBinding::setTranslationMode (int newTranslationMode)
{
    publishChanged ([&] (VLBindingSettings& record) { record.translationMode = newTranslationMode; });
}

void VLBinding::setOutputRange (double newOutputMin, double newOutputMax)
{
    publishChanged ([&] (VLBindingSettings& record)
    {
        record.outputMin = newOutputMin;
        record.outputMax = newOutputMax;
    });
}

void VLBinding::setTranslationTable (juce::Array<Point>&& points)
{
    publishChanged ([&] (VLBindingSettings& record)
    {
        record.translationTable = std::move (points);
    });

    // Keeps the promise of an empty argument, whatever the move left in it.
    points.clear();
}
