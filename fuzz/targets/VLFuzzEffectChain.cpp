// Effect chains: the XML, the settings read from its effect nodes, and one block through
// the chain they build.

#include "../support/VLFuzzInput.h"

#include "effects/framework/VLEffectsChain.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"
#include "foundation/ids/VLIds.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "signal/modulation/VLTempoManager.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** Resource paths (impulse responses) lead nowhere: the chain alone is under test. */
struct NoResources : public VLResourcePathResolver
{
    juce::File resolveResourcePath (const juce::String&) const override { return {}; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    auto xml = VLGuardedFileReader::parseXml (VLUtf8Text::decodeFileText (data, size), "input", error);

    if (xml == nullptr)
        return 0;

    static NoResources resources;
    const auto tree = juce::ValueTree::fromXml (*xml);
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;

    if (tree.hasType (VLIds::effect))
        settings.add (std::make_shared<VLEffectSetting> (resources, tree));

    for (const auto& node : tree)
        if (node.hasType (VLIds::effect))
            settings.add (std::make_shared<VLEffectSetting> (resources, node));

    // A few effects are enough to reach every kind; more only make runs slow.
    if (settings.size() > 8)
        return 0;

    VLTempoManager tempo;
    tempo.setSampleRate (44100.0);
    VLEffectsChain chain (&tempo);
    chain.rebuild (settings);
    chain.prepare (44100.0, 64, 2, true);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, std::sin ((float) i * 0.3f) * 0.5f);

    juce::MidiBuffer midi;
    chain.process (buffer, midi, nullptr);
    return 0;
}
