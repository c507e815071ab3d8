#pragma once

#include "processor/core/VLAudioProcessor.h"

#include <memory>

/** A preset file opened for inspection: a processor of its own that has opened
    the file as the plug-in does (its samples loading in the background). */
class VLDevPreset
{
public:
    /** Opens the file; on failure returns null and describes why in error. */
    static std::unique_ptr<VLDevPreset> open (const juce::File& presetFile, juce::String& error);

    VLAudioProcessor processor;
    juce::File file;

    /** Every "binding" element of the preset, in document order. */
    juce::Array<juce::ValueTree> getBindingElements() const;

    /** A binding for the element, read and given the input range of its source. */
    std::unique_ptr<VLBinding> makeBinding (const juce::ValueTree& element);

private:
    VLDevPreset() = default;
};

/** The element's place in the preset: child types with their position among
    siblings of the same type, from below the root, such as midi/cc[0]/binding[1]. */
juce::String getNodePath (const juce::ValueTree& node);

/** The range of values the source of a binding element produces: 0..127 for a
    MIDI controller, the control's minValue..maxValue for a knob, -1..1 for an
    LFO or random modulator, else 0..1. */
struct VLDevInputRange
{
    double minimum = 0.0;
    double maximum = 1.0;
};

VLDevInputRange getSourceRange (const juce::ValueTree& bindingElement);
