#pragma once

#include <juce_data_structures/juce_data_structures.h>

class VLInstrument;

/** Keeps a list listening to the instrument's current "groups" section. A preset load gives
    the instrument a new section; the list moves to it the next time it calls follow. */
class VLGroupsSectionWatch
{
public:
    VLGroupsSectionWatch (VLInstrument* instrument, juce::ValueTree::Listener& listener);
    ~VLGroupsSectionWatch();

    /** The instrument's section now; invalid without an instrument. */
    juce::ValueTree getSection() const;

    /** Listens to the current section instead of the one heard until now, if they differ. */
    void follow();

    /** Hears nothing more. */
    void stop();

private:
    VLInstrument* const instrument;
    juce::ValueTree::Listener& listener;
    juce::ValueTree listened;

    JUCE_DECLARE_NON_COPYABLE (VLGroupsSectionWatch)
};
