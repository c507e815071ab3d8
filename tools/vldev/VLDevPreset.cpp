/*
 * Loads a preset file into a processor of its own and answers questions about its element tree.
 * Opening goes from cheap checks to costly ones: the file must exist, be readable, parse as XML
 * and have the right root tag before a processor is built and the file manager loads it. The
 * binding helpers then work on the tree held by that processor's instrument, with a binding's
 * input range derived from the element's parent.
 */
#include "VLDevPreset.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/ids/VLIds.h"

namespace
{
const juce::Identifier presetRootType ("Vellichordium");

void collectBindings (const juce::ValueTree& node, juce::Array<juce::ValueTree>& found)
{
    for (const auto& child : node)
    {
        if (child.hasType (VLIds::binding))
            found.add (child);

        // Children of a binding are searched as well. A parent is added before its descendants,
        // which gives document order.
        collectBindings (child, found);
    }
}

bool isKnobKind (const juce::ValueTree& element)
{
    return element.hasType (VLIds::labeled_knob) || element.hasType (VLIds::labeledKnob) || element.hasType (VLIds::control);
}
} // namespace

std::unique_ptr<VLDevPreset> VLDevPreset::open (const juce::File& presetFile, juce::String& error)
{
    if (! presetFile.existsAsFile())
    {
        error = "no such file: " + presetFile.getFullPathName();
        return nullptr;
    }

    juce::String text;

    if (! VLGuardedFileReader::readText (presetFile, text, error))
        return nullptr;

    juce::String parseError;
    const auto xml = VLGuardedFileReader::parseXml (text, presetFile.getFullPathName(), parseError);

    if (xml == nullptr)
    {
        error = "not a preset: " + parseError;
        return nullptr;
    }

    if (! xml->hasTagName (presetRootType.toString()))
    {
        error = "not a preset (no Vellichordium root element): " + presetFile.getFullPathName();
        return nullptr;
    }

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<VLDevPreset> preset (new VLDevPreset());
    preset->file = presetFile;

    // Opened as the plug-in opens a preset file; its samples load in the background
    // (VLDevSupport::loadSamples waits for them).
    auto& fileManager = preset->processor.fileManager;
    const juce::URL url (presetFile);

    if (! fileManager.loadPresetFromUrl (url, url, {}, false, VLLoadingProgress::originUser).succeeded)
    {
        error = "not a preset: " + presetFile.getFullPathName();

        // The last error message wins over the general text above, which remains only if no error
        // was posted.
        for (const auto& message : fileManager.getProgress().popMessages())
            if (message.isError)
                error = message.text;

        return nullptr;
    }

    return preset;
}

juce::Array<juce::ValueTree> VLDevPreset::getBindingElements() const
{
    juce::Array<juce::ValueTree> found;
    // A ValueTree refers to shared data, so changing an element from this list changes the preset
    // itself.
    collectBindings (processor.instrument.presetTree, found);
    return found;
}

std::unique_ptr<VLBinding> VLDevPreset::makeBinding (const juce::ValueTree& element)
{
    // The binding is given the address of this preset's instrument, so the preset must outlive its
    // use.
    auto binding = std::make_unique<VLBinding> (&processor.instrument);
    binding->setTree (element);

    const auto range = getSourceRange (element);
    binding->setInputRange (range.minimum, range.maximum);
    return binding;
}

juce::String getNodePath (const juce::ValueTree& node)
{
    juce::StringArray parts;

    // The walk goes upward and stops at the root, which is not named. Passing the root itself
    // gives an empty path.
    for (auto current = node; current.getParent().isValid(); current = current.getParent())
    {
        const auto parent = current.getParent();
        int position = 0;
        int sameType = 0;

        for (const auto& sibling : parent)
        {
            if (sibling == current)
                position = sameType;

            // Counting continues past the node itself because the total decides whether the index
            // can be left out. The position was taken before this increment, so it counts from 0.
            if (sibling.getType() == current.getType())
                ++sameType;
        }

        // Only direct children of the root can lose their index: a lone midi there is "midi", but
        // a lone cc inside it is still "cc[0]".
        const auto isOnlyOfItsType = (sameType == 1) && parent == node.getRoot();
        parts.insert (0, current.getType().toString() + (isOnlyOfItsType ? juce::String() : "[" + juce::String (position) + "]"));
    }

    return parts.joinIntoString ("/");
}

VLDevInputRange getSourceRange (const juce::ValueTree& bindingElement)
{
    const auto owner = bindingElement.getParent();

    if (owner.hasType (VLIds::cc))
        return { 0.0, 127.0 };

    // A knob that lacks one of these properties gets 0 or 1 in its place.
    if (isKnobKind (owner))
        return { (double) owner.getProperty (VLIds::minValue, 0.0), (double) owner.getProperty (VLIds::maxValue, 1.0) };

    if (owner.hasType (VLIds::lfo) || owner.hasType (VLIds::random))
        return { -1.0, 1.0 };

    return { 0.0, 1.0 };
}
