#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** The plug-in state as the message thread last saw it, for hosts that ask for the state
    on a thread of their own: they get this copy and never read the preset tree or the
    file manager while the message thread changes them.

    The message thread refreshes the copy when it asks for the state itself, when a host
    state has been applied, and from a timer whenever the preset tree has changed (the
    attributes, a few values, are taken at every tick). Host state that has been received
    but not yet applied stands in for the copy, byte for byte, so a host that saves in
    that window keeps what it gave. */
class VLHostStateSnapshot : private juce::ValueTree::Listener,
                            private juce::Timer
{
public:
    /** Sets the state attributes on a root element. Called on the message thread. */
    using AttributeWriter = std::function<void (juce::XmlElement&)>;

    VLHostStateSnapshot (juce::AudioProcessorValueTreeState& parameterTree, AttributeWriter writeAttributes);
    ~VLHostStateSnapshot() override;

    /** Refreshes the copy now and then every intervalMs. Message thread. */
    void start (int intervalMs);

    /** Takes the attributes, and the tree when it has changed since the last copy. Message thread. */
    void refresh();

    /** The copied tree as XML: with the state attributes, or with every attribute whose
        name begins with "_" stripped from the root and the ten levels below it. Null while
        the tree is invalid. Any thread. */
    std::unique_ptr<juce::XmlElement> createXml (bool withStateAttributes) const;

    /** The bytes a host gets: the pending host state when there is one, else the copy in
        JUCE's binary form. Any thread. */
    void write (juce::MemoryBlock& destination) const;

    /** Host state bytes that stand in for the copy until dropped. Any thread. */
    void holdPending (const void* data, size_t sizeInBytes);
    void dropPending();

    /** Timer step, public so tests can tick it. */
    void timerCallback() override     { refresh(); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override     { treeChanged = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                 { treeChanged = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override          { treeChanged = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                  { treeChanged = true; }
    void valueTreeRedirected (juce::ValueTree&) override                                   { treeChanged = true; }

    juce::AudioProcessorValueTreeState& parameterTree;
    AttributeWriter writeAttributes;
    std::atomic<bool> treeChanged { true };

    // Published under the lock, never changed once published: readers copy the handles
    // and build from them outside the lock.
    mutable juce::CriticalSection lock;
    juce::ValueTree tree;
    std::shared_ptr<const juce::XmlElement> attributes;
    std::shared_ptr<const juce::MemoryBlock> pending;

    JUCE_DECLARE_NON_COPYABLE (VLHostStateSnapshot)
};
