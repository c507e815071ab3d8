#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class VLTagResolver;
class VLModulatorHost;
class VLModulator;

/** Makes the modulator of a "modulators" child by the child's type. */
namespace VLModulatorFactory
{
/** Whether nodes of this type make a modulator. */
bool isKnownType (const juce::Identifier& type);

/** The modulator for the node, having read its attributes and bindings, or null for a
    node of any other type. Message thread. */
std::shared_ptr<VLModulator> create (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node);
} // namespace VLModulatorFactory
