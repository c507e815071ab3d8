#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include "processor/import/VLSfzImportReport.h"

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
        engine's inheritance gives regions the values of their group and the global header.
        A region with no root of its own or above gets the format's default, 60. Opcodes
        the preset cannot express go to report. */
    void convertSfz (const juce::ValueTree& sfz, VLSfzImportReport* report = nullptr);

    /** Builds preset from the records of an EXS24 file: one group per group record that
        has zones (those of no group first), placeholder groups for zones naming groups
        the file lacks, linked groups as round robins. Crossfades stay in milliseconds
        until the samples are found. The copy of the reader is emptied at the end. */
    void convertExs (VLExsImporter reader);

    /** Tells report when zones were converted but none of their samples lies where
        its path, taken from sampleFolder, points. */
    void reportMissingSamples (const juce::File& sampleFolder, VLSfzImportReport& report) const;

    /** Appends the default effects and control panel to preset. */
    void addDefaultTemplate();

    /** What a conversion needs beyond the opcodes of one level. */
    struct SfzContext
    {
        int noteOffset = 0;                     // note_offset and octave_offset of <control>, in semitones
        VLSfzImportReport* report = nullptr;    // told of every opcode without an attribute
    };

    /** Sets the preset attributes of the opcodes of source that the converter knows on
        target; level 0 is the global header, 1 a group, 2 a region. */
    static void convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level);

    /** The same, where above holds the opcodes in force from the levels above (an
        attribute made of two opcodes, such as the tuning, needs both). */
    static void convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level,
                                const juce::ValueTree& above, const SfzContext& context);

    juce::AudioFormatManager formatManager;
    juce::ValueTree preset;

    /** The prefix of the tags that carry exclusive groups ("group" and "off_by"). */
    static constexpr const char* voiceGroupTagPrefix = "voice-group-";

private:
    JUCE_DECLARE_NON_COPYABLE (VLSfzExsConverter)
};
