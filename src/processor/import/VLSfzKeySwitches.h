#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** SFZ key switches (sw_last, sw_lokey/sw_hikey, sw_default) in the preset's own terms:
    each articulation's zones carry a tag, and each switch key is a note mapping that
    swallows the key and turns exactly its own articulation's tag on and every other
    off. The tag of sw_default (else of the lowest articulation) starts on. */
class VLSfzKeySwitches
{
public:
    /** A zone that plays only after the switch key was pressed. */
    void addZone (juce::ValueTree zone, int switchKey);

    /** The range of keys that switch (sw_lokey, sw_hikey) and the articulation that
        plays before any switch (sw_default); -1 where the file names none. */
    void setRange (int lowKey, int highKey)     { lowSwitchKey = lowKey; highSwitchKey = highKey; }
    void setDefault (int key)                   { defaultKey = key; }

    /** Writes the zones' tags, the tag elements and the midi section's note mappings
        into preset; nothing when no zone is switched. */
    void writeInto (juce::ValueTree& preset) const;

    static juce::String tagNameFor (int key)    { return "keyswitch-" + juce::String (key); }

private:
    std::vector<std::pair<juce::ValueTree, int>> zones;
    int lowSwitchKey = -1, highSwitchKey = -1, defaultKey = -1;
};
