// The EXS half of the converter: records of an EXS24 instrument become groups of sample zones.

#include "processor/import/VLSfzExsConverter.h"

#include "foundation/ids/VLIds.h"
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSampleRelinker.h"

#include <iostream>
#include <map>
#include <vector>

namespace
{
// Caps only how many placeholder groups a zone can call for. A group the file really holds at a
// higher index is still converted, with its zones.
constexpr int largestSupportedGroupIndex = 100;

// Builds one sample node from a zone and the sample record it points to. Key and velocity limits
// are written in every case, while pitch tracking, tuning, pan, volume, start, end and loop
// settings appear only when they differ from the neutral value, so a missing property means the
// default.
juce::ValueTree makeSampleNode (const VLExsZoneRecord& zone, const VLExsSampleRecord& sampleRecord)
{
    juce::ValueTree sample (VLIds::sample);
    const auto set = [&sample] (const juce::Identifier& id, const juce::var& value) { sample.setProperty (id, value, nullptr); };

    set (VLIds::path, sampleRecord.fileName);
    set (VLIds::name, zone.name);

    if (! zone.pitch)
        set (VLIds::pitchKeyTrack, 0);

    set (VLIds::rootNote, (int) zone.rootKey);
    set (VLIds::loNote, (int) zone.keyLow);
    set (VLIds::hiNote, (int) zone.keyHigh);
    // With the velocity range switched off the stored limits are ignored and the zone answers to
    // the full 0..127.
    set (VLIds::loVel, zone.velocityRangeOn ? (int) zone.velocityLow : 0);
    set (VLIds::hiVel, zone.velocityRangeOn ? (int) zone.velocityHigh : 127);

    // Cents and semitones are joined into one value in semitones: a coarse tune of 2 with a fine
    // tune of -25 gives 1.75.
    const float tuning = (float) zone.fineTune / 100.0f + (float) zone.coarseTune;

    if (tuning != 0.0f)
        set (VLIds::tuning, tuning);

    if (zone.pan != 0)
        set (VLIds::pan, (int) zone.pan);

    if (zone.volume != 0.0f)
        set (VLIds::volume, juce::String (zone.volume) + "dB");

    if (zone.sampleStart != 0)
        set (VLIds::start, (int) zone.sampleStart);

    // The file gives ends one past the last frame; the preset names the last frame.
    if (zone.sampleEnd != 0)
        set (VLIds::end, (juce::int64) zone.sampleEnd - 1);

    if (zone.loopOn)
    {
        set (VLIds::loopEnabled, true);
        set (VLIds::loopStart, (int) zone.loopStart);
        // The loop end is exclusive in the file too, so 48000 becomes 47999. Zero or a negative
        // end gives 0 instead of a negative frame.
        set (VLIds::loopEnd, zone.loopEnd < 1 ? 0 : (int) zone.loopEnd - 1);

        // Kept in milliseconds under the relinker's own property; importExs() runs
        // convertLoopCrossfades() on the tree afterwards.
        if (zone.loopCrossfade != 0)
            set (VLSampleRelinker::loopCrossfadeMilliseconds, (int) zone.loopCrossfade);

        set (VLIds::loopCrossfadeMode, zone.loopEqualPower ? "equal_power" : "linear");
    }

    return sample;
}
} // namespace

// Takes the importer by value: the placeholder groups added here stay in this copy, and the
// caller's reader keeps its lists and its error text.
void VLSfzExsConverter::convertExs (VLExsImporter reader)
{
    preset = juce::ValueTree ("Vellichordium");
    addDefaultTemplate();

    juce::ValueTree groups (VLIds::groups);
    preset.appendChild (groups, nullptr);

    // Zones may name groups the file does not hold: placeholders keep their numbers.
    for (const auto& zone : reader.zones)
    {
        if (zone.groupIndex < 0)
            continue;

        if (zone.groupIndex > largestSupportedGroupIndex)
        {
            std::cout << "This zone's group index is greater than 100. This converter may not support this file." << std::endl;
            continue;
        }

        // Fills every gap up to the named index, because groups are addressed by position. With
        // two groups in the file and a zone naming group 4, indices 2, 3 and 4 are added, all
        // three carrying the number 4 in their name.
        while (zone.groupIndex >= reader.groups.size())
        {
            VLExsGroupRecord placeholder;
            placeholder.name = "Couldn't find group index " + juce::String (zone.groupIndex);
            reader.groups.add (placeholder);
        }
    }

    // The zones of each group, in file order; -1 collects the zones of no group.
    std::map<int, std::vector<int>> zonesOfGroup;

    for (int z = 0; z < reader.zones.size(); ++z)
        zonesOfGroup[reader.zones.getReference (z).groupIndex].push_back (z);

    int largestSequencePosition = 0;

    // Starts at -1 so that zones without a group get one as well: getGroup (-1) returns the empty
    // record, which yields a group node with no name, pan, volume or sequence position.
    for (int p = -1; p < reader.groups.size(); ++p)
    {
        const auto& record = reader.getGroup (p);
        juce::ValueTree group (VLIds::group);

        if (record.name.isNotEmpty())
            group.setProperty (VLIds::name, record.name, nullptr);

        if (record.pan != 0)
            group.setProperty (VLIds::pan, (int) record.pan, nullptr);

        if (record.volume != 0)
            group.setProperty (VLIds::volume, juce::String (record.volume) + "dB", nullptr);

        if (record.sequencePosition != 0)
        {
            group.setProperty (VLIds::seqPosition, (int) record.sequencePosition, nullptr);
            largestSequencePosition = juce::jmax (largestSequencePosition, (int) record.sequencePosition);
        }

        for (auto z : zonesOfGroup[p])
        {
            const auto& zone = reader.zones.getReference (z);

            // A zone whose sample index lies outside the sample list has nothing to play and is
            // dropped. A group left without samples this way is not added to the preset.
            if (juce::isPositiveAndBelow (zone.sampleIndex, reader.samples.size()))
                group.appendChild (makeSampleNode (zone, reader.samples.getReference (zone.sampleIndex)), nullptr);
        }

        if (group.getNumChildren() > 0)
            groups.appendChild (group, nullptr);
    }

    // Every round robin counts as long as the longest one.
    const auto markRoundRobin = [largestSequencePosition] (juce::ValueTree node)
    {
        if (node.hasProperty (VLIds::seqPosition))
        {
            node.setProperty (VLIds::seqLength, largestSequencePosition, nullptr);
            node.setProperty (VLIds::seqMode, "round_robin", nullptr);
        }
    };

    // Needs its own pass, since the longest position is known only after all groups are converted.
    // With round robins of two and four groups, both get a length of 4.
    for (auto group : groups)
    {
        markRoundRobin (group);

        for (auto sample : group)
            markRoundRobin (sample);
    }

    reader = {};
}
