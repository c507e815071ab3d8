#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** Mirrors one "tag" node of the preset's "tags" section. Zones refer to tags
    by index; the sampler plays a zone only while all its tags are enabled, the
    voices limit a tag's notes to its polyphony and the wave player multiplies
    a zone's gain by its tags' volumes.

    The tag re-reads a property of its node when it changes; a removed property
    returns to its default. The numeric fields are atomic because the audio
    thread reads them while the message thread may be changing them. */
class VLSampleTag : public juce::ValueTree::Listener
{
public:
    /** Reads "name", "enabled", "volume" and "polyphony", then listens to the node. */
    explicit VLSampleTag (juce::ValueTree node);
    ~VLSampleTag() override;

    /** Reads one of the four properties from the node, with its default when absent. */
    void readProperty (const juce::Identifier& property);

    juce::String name;
    std::atomic<bool> enabled { true };
    std::atomic<float> volume { 1.0f };
    std::atomic<int> polyphony { -1 };      // -1: no limit
    juce::ValueTree node;

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    JUCE_DECLARE_NON_COPYABLE (VLSampleTag)
};
