#pragma once

#include "engine/sequences/VLCompiledSequence.h"
#include "signal/realtime/VLSharedSlot.h"

/** Where sequence players find the latest compiled form of one sequence. The
    message thread compiles the node again whenever it changes; a player picks the
    new record up at its next step, without locks or allocation.

    A player may hold the last reference to a source, so whoever drops a source
    that players may still use hands it to VLReleasePool instead of freeing it. */
class VLSequenceSource
{
public:
    VLSequenceSource() = default;

    /** Compiles the node and makes the result current. Message thread. */
    explicit VLSequenceSource (const juce::ValueTree& sequence)     { update (sequence); }

    void update (const juce::ValueTree& sequence)                    { slot.replace (VLCompiledSequence::compile (sequence)); }

    /** The current record; null when the node was not a valid tree. Any thread. */
    std::shared_ptr<const VLCompiledSequence> getCurrent() const noexcept { return slot.get(); }

private:
    VLSharedSlot<VLCompiledSequence> slot;

    JUCE_DECLARE_NON_COPYABLE (VLSequenceSource)
};
