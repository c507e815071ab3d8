/*
 * Registers one listener with the instrument's groups section and remembers which section that
 * was, so it can be moved once the instrument holds another.
 */
#include "ui/sampleeditor/lists/VLGroupsSectionWatch.h"

#include "processor/instrument/VLInstrument.h"

VLGroupsSectionWatch::VLGroupsSectionWatch (VLInstrument* instrumentToWatch, juce::ValueTree::Listener& listenerToAdd)
    : instrument (instrumentToWatch), listener (listenerToAdd)
{
    follow();
}

VLGroupsSectionWatch::~VLGroupsSectionWatch()
{
    stop();
}

juce::ValueTree VLGroupsSectionWatch::getSection() const
{
    return instrument != nullptr ? instrument->groupsTree : juce::ValueTree();
}

void VLGroupsSectionWatch::follow()
{
    const auto current = getSection();

    if (current == listened)
        return;

    // Removed before the assignment, because a ValueTree that still has listeners reports its
    // reassignment to them.
    listened.removeListener (&listener);
    listened = current;
    listened.addListener (&listener);
}

void VLGroupsSectionWatch::stop()
{
    listened.removeListener (&listener);
    listened = {};
}
