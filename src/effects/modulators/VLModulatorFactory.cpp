/*
 * Looks a node's type up in a fixed table of types and maker functions, then lets the matching
 * maker build the modulator. Both public functions use the same lookup, so a type reported as
 * known is one that create() has a maker for.
 */
#include "effects/modulators/VLModulatorFactory.h"

#include "effects/modulators/VLEnvelopeModulator.h"
#include "effects/modulators/VLLFOModulator.h"
#include "effects/modulators/VLRandomModulator.h"
#include "effects/modulators/VLMPEExpressionModulator.h"
#include "effects/modulators/VLMidiCCModulator.h"
#include "effects/modulators/VLMidiVelocityModulator.h"
#include "effects/modulators/VLModulatorHost.h"
#include "foundation/ids/VLIds.h"

namespace
{
using Maker = std::shared_ptr<VLModulator> (*) (VLModulatorHost*, VLTagResolver*, const juce::ValueTree&);

// Gives the constructors one common signature, so the table can hold plain function pointers. A
// kind whose constructor takes other arguments needs a specialisation, declared before the table
// names it.
template <typename Kind>
std::shared_ptr<VLModulator> make (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node)
{
    return std::make_shared<Kind> (sampler, instrument, node);
}

// LFOs in musical time follow the sampler's tempo.
template <>
std::shared_ptr<VLModulator> make<VLLFOModulator> (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node)
{
    // Without a sampler the LFO gets a null tempo manager.
    return std::make_shared<VLLFOModulator> (sampler, instrument, node, sampler != nullptr ? &sampler->getTempoManager() : nullptr);
}

struct Kind
{
    // Held by reference, so the identifier must live as long as the static table.
    const juce::Identifier& type;
    Maker maker;
};

// One line per modulator kind.
const Kind* findKind (const juce::Identifier& type)
{
    // Static, so the pointer returned into it stays valid after the call.
    static const Kind kinds[] = {
        { VLIds::envelope, &make<VLEnvelopeModulator> },
        { VLIds::lfo, &make<VLLFOModulator> },
        { VLIds::random, &make<VLRandomModulator> },
        { VLIds::midiCC, &make<VLMidiCCModulator> },
        { VLIds::midiVelocity, &make<VLMidiVelocityModulator> },
        { VLIds::mpeTimbre, &make<VLMPETimbreModulator> },
        { VLIds::mpePressure, &make<VLMPEPressureModulator> },
    };

    for (const auto& kind : kinds)
        if (kind.type == type)
            return &kind;

    // Null is how isKnownType() and create() recognise a type without a maker.
    return nullptr;
}
} // namespace

bool VLModulatorFactory::isKnownType (const juce::Identifier& type)
{
    return findKind (type) != nullptr;
}

std::shared_ptr<VLModulator> VLModulatorFactory::create (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node)
{
    if (const auto* kind = findKind (node.getType()))
        return kind->maker (sampler, instrument, node);

    return nullptr;
}
