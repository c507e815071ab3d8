/*
 * Settles an oscillator's sequence numbers once, at construction, from the nearest node that has
 * each property. Later edits to the trees do not change the stored numbers.
 */
#include "engine/VLOscillatorSound.h"

#include "foundation/VLIds.h"

VLOscillatorSound::VLOscillatorSound (VLAudioProcessor* ownerToUse, VLInstrument* instrumentToUse, VLGroup* groupToUse,
                                      const juce::ValueTree& oscillatorTreeToUse, juce::ValueTree* groupTreeToUse,
                                      const juce::ValueTree& groupsTreeToUse)
    : owner (ownerToUse),
      instrument (instrumentToUse),
      group (groupToUse),
      oscillatorTree (oscillatorTreeToUse),
      groupTree (groupTreeToUse),
      groupsTree (groupsTreeToUse)
{
    // Held to 0..99, so a stored 120 becomes 99; seqPosition is taken as it is.
    seqLength = juce::jlimit (0, 99, (int) getAttribute (VLIds::seqLength, 0));
    seqPosition = (int) getAttribute (VLIds::seqPosition, 1);

    const auto mode = getAttribute (VLIds::seqMode, "always").toString();
    // Unknown text gives 0, the same as "always".
    seqMode = mode == "round_robin" ? 1 : mode == "true_random" ? 2 : mode == "random" ? 3 : 0;
}

juce::var VLOscillatorSound::getAttribute (const juce::Identifier& name, const juce::var& defaultValue) const
{
    // Each lookup's result is the default of the next, so the innermost node wins.
    auto value = groupsTree.getProperty (name, defaultValue);

    if (groupTree != nullptr)
        value = groupTree->getProperty (name, value);

    return oscillatorTree.getProperty (name, value);
}
