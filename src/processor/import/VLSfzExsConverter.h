#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

class VLExsImporter;

/** Builds a preset tree (root "Vellichordium", the form of a preset document) from an
    imported instrument: a built-in default of effects and a small control panel, then
    one "groups" section of groups holding sample zones. One converter serves one
    conversion; the caller reads preset afterwards. */
class VLSfzExsConverter
{
public:
    VLSfzExsConverter();

    /** Builds preset from the tree of VLSfzParser. Opcodes stay on the level they were
        written on (global on "groups", group on "group", region on "sample"): the
        engine's inheritance gives regions the values of their group and the global header. */
    void convertSfz (const juce::ValueTree& sfz);

    /** Builds preset from the records of an EXS24 file: one group per group record that
        has zones (those of no group first), placeholder groups for zones naming groups
        the file lacks, linked groups as round robins. Crossfades stay in milliseconds
        until the samples are found. The copy of the reader is emptied at the end. */
    void convertExs (VLExsImporter reader);

    /** Appends the default effects and control panel to preset. */
    void addDefaultTemplate();

    /** Sets the preset attributes of the opcodes of source that the converter knows on
        target; level 0 is the global header, 1 a group, 2 a region. */
    static void convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level);

    juce::AudioFormatManager formatManager;
    juce::ValueTree preset;

    /** The prefix of the tags that carry exclusive groups ("group" and "off_by"). */
    static constexpr const char* voiceGroupTagPrefix = "voice-group-";

private:
    JUCE_DECLARE_NON_COPYABLE (VLSfzExsConverter)
};
