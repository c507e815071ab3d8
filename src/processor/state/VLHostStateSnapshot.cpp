/*
 * Keeps a copy of the preset tree and the root attributes that any thread can turn into XML or
 * host bytes. The message thread builds new values first and swaps them in under the lock, and
 * readers take the handles under that lock and do the slow work after releasing it. Pending host
 * bytes take precedence in write, while createXml looks only at the copy.
 */
#include "processor/state/VLHostStateSnapshot.h"

#include "processor/state/VLStateAttributes.h"

VLHostStateSnapshot::VLHostStateSnapshot (juce::AudioProcessorValueTreeState& parameterTreeToUse, AttributeWriter writer)
    : parameterTree (parameterTreeToUse),
      writeAttributes (std::move (writer))
{
    // The member itself, not a copy: replaceState redirects it, and the listener with it.
    parameterTree.state.addListener (this);
}

VLHostStateSnapshot::~VLHostStateSnapshot()
{
    // The Timer base outlives the members, so a tick after they are gone would run refresh on
    // destroyed objects.
    stopTimer();
    parameterTree.state.removeListener (this);
}

void VLHostStateSnapshot::start (int intervalMs)
{
    refresh();
    startTimer (intervalMs);
}

void VLHostStateSnapshot::refresh()
{
    auto newAttributes = std::make_shared<juce::XmlElement> ("attributes");
    writeAttributes (*newAttributes);

    juce::ValueTree newTree;
    // Cleared before the tree is copied: a change that arrives during or after the copy sets the
    // flag again, and the next refresh takes it. Clearing it afterwards could lose that change.
    const bool copyTree = treeChanged.exchange (false);

    if (copyTree)
        newTree = parameterTree.copyState();

    const juce::ScopedLock sl (lock);
    attributes = std::move (newAttributes);

    if (copyTree)
        tree = newTree;
}

std::unique_ptr<juce::XmlElement> VLHostStateSnapshot::createXml (bool withStateAttributes) const
{
    juce::ValueTree copiedTree;
    std::shared_ptr<const juce::XmlElement> copiedAttributes;

    {
        const juce::ScopedLock sl (lock);
        copiedTree = tree;
        copiedAttributes = attributes;
    }

    auto xml = copiedTree.createXml();

    if (xml == nullptr)
        return nullptr;

    if (! withStateAttributes)
    {
        VLStateAttributes::strip (*xml, VLStateAttributes::stripDepth);
        return xml;
    }

    // Set after the tree's own properties, so a state attribute replaces a property of the same
    // name.
    if (copiedAttributes != nullptr)
        for (int i = 0; i < copiedAttributes->getNumAttributes(); ++i)
            xml->setAttribute (copiedAttributes->getAttributeName (i), copiedAttributes->getAttributeValue (i));

    return xml;
}

void VLHostStateSnapshot::write (juce::MemoryBlock& destination) const
{
    std::shared_ptr<const juce::MemoryBlock> waiting;

    {
        const juce::ScopedLock sl (lock);
        waiting = pending;
    }

    if (waiting != nullptr)
    {
        destination = *waiting;
        return;
    }

    // While the tree is invalid there is no XML, and destination keeps what it held.
    if (auto xml = createXml (true))
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void VLHostStateSnapshot::holdPending (const void* data, size_t sizeInBytes)
{
    auto bytes = std::make_shared<const juce::MemoryBlock> (data, sizeInBytes);
    const juce::ScopedLock sl (lock);
    pending = std::move (bytes);
}

void VLHostStateSnapshot::dropPending()
{
    // Declared before the lock, so it is destroyed after the lock is released and the block is not
    // freed while readers wait.
    std::shared_ptr<const juce::MemoryBlock> dropped;
    const juce::ScopedLock sl (lock);
    dropped = std::move (pending);
}
