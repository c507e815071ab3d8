/*
 * Builds the zones command, which loads a preset, waits for its samples and prints each group with
 * its sampler zones as indented text. The command body at the end opens the preset and walks the
 * groups; printZone writes one zone, and the small helpers before it turn engine numbers, ranges
 * and tag indices into readable words. Nothing goes to the output stream until loading has
 * succeeded, so a failed run writes only to the error stream. The exit code is 2 for wrong
 * arguments, 1 when the preset or its samples do not load and 0 after a full listing.
 */
#include "VLDevCommand.h"
#include "VLDevSupport.h"
#include "VLDevPreset.h"
#include "engine/voices/VLGroup.h"
#include "foundation/ids/VLIds.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"

namespace
{

// Turns an output index into a target name. The aux and bus ranges include their first index and
// exclude first plus count, and the printed numbers start at 1, so firstBus + 2 becomes BUS_3.
juce::String busName (int index)
{
    if (index == VLOutputBusIndex::mainOutput)
        return "MAIN_OUTPUT";

    if (index >= VLOutputBusIndex::firstAuxOutput && index < VLOutputBusIndex::firstAuxOutput + VLOutputBusIndex::numAuxOutputs)
        return "AUX_STEREO_OUTPUT_" + juce::String (index - VLOutputBusIndex::firstAuxOutput + 1);

    if (index >= VLOutputBusIndex::firstBus && index < VLOutputBusIndex::firstBus + VLOutputBusIndex::numBuses)
        return "BUS_" + juce::String (index - VLOutputBusIndex::firstBus + 1);

    // Every index outside the ranges tested above ends here, not only VLOutputBusIndex::none.
    return "NO_OUTPUT";
}

// Attack is the default branch, so a trigger value without a case here also prints as attack. A
// trigger added to the engine needs its own case, or the listing will name it wrongly.
juce::String triggerName (int trigger)
{
    switch (trigger)
    {
        case VLSamplerSound::releaseTrigger:    return "release";
        case VLSamplerSound::ccTrigger:         return "cc";
        case VLSamplerSound::firstTrigger:      return "first";
        case VLSamplerSound::legatoTrigger:     return "legato";
        case VLSamplerSound::continuousTrigger: return "continuous";
        default:                                return "attack";
    }
}

// As with triggers, a mode without a case falls through to the default and prints as always.
juce::String seqModeName (int mode)
{
    switch (mode)
    {
        case VLSamplerSound::seqRoundRobin: return "round_robin";
        case VLSamplerSound::seqTrueRandom: return "true_random";
        case VLSamplerSound::seqRandom:     return "random";
        default:                            return "always";
    }
}

// Looks each tag index up in the instrument and quotes the name. An index for which getTag gives
// null is left out, so the printed list can be shorter than the index list; no names at all gives
// [].
juce::String tagList (const VLInstrument& instrument, const VLTagIndexList& tags)
{
    juce::StringArray names;

    for (int i = 0; i < tags.size(); ++i)
        if (auto* tag = instrument.getTag (tags[i]))
            names.add ("\"" + tag->name + "\"");

    return "[" + names.joinIntoString (", ") + "]";
}

// Zone velocities are fractions of full scale, so this scales them back to MIDI steps: 0.63 gives
// 80.01 and prints 80.
juce::String velocityText (float velocity)
{
    return juce::String (juce::roundToInt (velocity * 127.0f));
}

// Lists only the controllers whose range differs from the default, to keep the usual zone down to
// "none". The flag picks between the ranges that start a note and the ranges that merely allow it.
// The high end is exclusive in the zone but printed inclusive: a stored 64 to 128 prints as
// 64..127, and an empty range such as 64 to 64 prints as 64..(none).
juce::String controllerConditions (const VLSamplerSound& zone, bool triggers)
{
    juce::StringArray conditions;

    for (int controller = 0; controller < 128; ++controller)
    {
        const auto range = triggers ? zone.getControllerTriggerRange (controller) : zone.getControllerRange (controller);
        // The two kinds of range have different defaults: a trigger range is unset when both ends
        // are negative, while a condition is unset when it spans 0 up to but excluding 128, which
        // lets every controller value through.
        const bool isDefault = triggers ? (range.low < 0 && range.high < 0) : (range.low == 0 && range.high == 128);

        if (! isDefault)
            conditions.add ("cc" + juce::String (controller) + " " + juce::String (range.low) + ".."
                            + (range.high > range.low ? juce::String (range.high - 1) : juce::String ("(none)")));
    }

    return conditions.isEmpty() ? juce::String ("none") : conditions.joinIntoString (", ");
}

// Tests all 128 MIDI notes one by one, so the list comes out in ascending order.
juce::String previousNoteList (const VLSamplerSound& zone)
{
    juce::StringArray notes;

    for (int note = 0; note < 128; ++note)
        if (zone.hasPreviousNote (note))
            notes.add (juce::String (note));

    return notes.isEmpty() ? juce::String ("none") : notes.joinIntoString (", ");
}

// Writes one zone over several lines, deeper indented than its heading. The index is the zone's
// place within its group, and the node path in brackets ties it back to the element in the preset.
void printZone (juce::OutputStream& out, VLAudioProcessor& processor, VLSamplerSound& zone, int zoneIndex)
{
    const auto& instrument = processor.instrument;
    out << "  zone " << zoneIndex << " (" << getNodePath (zone.getSampleTree()) << ")\n";

    const auto file = zone.getWaveFile();
    out << "    path: \"" << zone.getAttribute (VLIds::path, true, juce::String()).toString() << "\"";

    // Three cases: no file object at all, a file object that is not open, and an open one.
    // Channels, rate and length are printed only for the open file; the lines after this block
    // come from the zone itself and are printed in all three cases.
    if (file == nullptr)
    {
        out << ", no file\n";
    }
    else if (! file->isOpen)
    {
        out << " -> " << file->resolvedPath << " (not open)\n";
    }
    else
    {
        out << " -> " << file->resolvedPath << "\n"
            << "    file: " << file->numChannels << " channels, " << file->sampleRate << " Hz, "
            << file->lengthInSamples.load() << " frames, loop " << file->loopStart << ".." << file->loopEnd
            << (file->memoryMapped ? ", memory-mapped" : ", streamed") << "\n";
    }

    // Only crossfade mode 2 prints as linear and only playback mode 1 as memory; all other values
    // print as equal_power and auto.
    out << "    play: " << (zone.isEnabled() ? "enabled" : "disabled") << ", frames " << zone.getStart() << ".." << zone.getEnd()
        << ", loop " << (zone.isLoopEnabled() ? "on " : "off ") << zone.getLoopStart() << ".." << zone.getLoopEnd()
        << " crossfade " << zone.getLoopCrossfade() << (zone.getLoopCrossfadeMode() == 2 ? " linear" : " equal_power")
        << ", " << (zone.getPlaybackMode() == 1 ? "memory" : "auto") << "\n";

    out << "    keys: " << zone.getLoNote() << ".." << zone.getHiNote() << ", root " << zone.getRootNote()
        << ", tuning " << zone.getTuning() << ", velocity " << velocityText (zone.getLoVel()) << ".." << velocityText (zone.getHiVel()) << "\n";

    out << "    controllers: " << controllerConditions (zone, false) << "\n";
    out << "    trigger: " << triggerName (zone.getTrigger()) << ", on controllers: " << controllerConditions (zone, true)
        << ", previous notes: " << previousNoteList (zone) << ", legato interval "
        << (zone.getLegatoInterval() == VLSamplerSound::noLegatoInterval ? juce::String ("none") : juce::String (zone.getLegatoInterval())) << "\n";

    // Zones with a sequence length below 1 share row 0, so 0 and -1 both look up row 0 while 4
    // looks up row 4.
    const auto row = zone.getSeqLength() >= 1 ? zone.getSeqLength() : 0;
    // The entry is found by row, trigger and mode together. Its length belongs to the sampler's
    // shared table, whereas the length printed next to the mode is the zone's own setting.
    const auto entry = processor.sampler.getRoundRobinEntry (row, zone.getTrigger(), zone.getSeqMode());
    out << "    round robin: " << seqModeName (zone.getSeqMode()) << ", length " << zone.getSeqLength()
        << ", position " << zone.getSeqPosition() << ", sequence length " << entry.length << "\n";

    out << "    tags: " << tagList (instrument, zone.getTagIndices())
        << ", silenced by: " << tagList (instrument, zone.getSilencedByTagIndices()) << "\n";

    juce::StringArray routes;

    // Routes are numbered from 1 up to and including numRoutes. A route without a target is
    // skipped but keeps its number, so the list can read 1 and then 3.
    for (int route = 1; route <= VLSamplerSound::numRoutes; ++route)
        if (zone.getOutputTarget (route) != VLOutputBusIndex::none)
            routes.add (juce::String (route) + " " + busName (zone.getOutputTarget (route)) + " x" + juce::String (zone.getOutputVolume (route)));

    out << "    routes: " << (routes.isEmpty() ? juce::String ("none") : routes.joinIntoString (", ")) << "\n";
}

} // namespace

// The command's function captures nothing; all it needs comes in through its arguments and the
// preset it opens, so separate runs share no state through it.
VLDevCommand makeZonesCommand()
{
    return { "zones", "<preset.vlpreset>",
             "Loads the preset and its samples, then prints every zone as the engine sees it "
             "(file, ranges, conditions, round robin, tags, routes) and the loading report.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 1)
                 {
                     err << "usage: vldev zones <preset.vlpreset>\n";
                     return 2;
                 }

                 juce::String error;
                 // An absolute path is taken as it is, a relative one from the working directory.
                 // The preset object owns the processor used below, so it has to stay alive until
                 // the listing is done.
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev zones: " << error << "\n";
                     return 1;
                 }

                 auto& processor = preset->processor;

                 // Must come before the listing, because the file lines and the loading report
                 // describe what loading produced.
                 if (! VLDevSupport::loadSamples (processor))
                 {
                     err << "vldev zones: the samples did not finish loading within " << VLDevSupport::loadingTimeoutMs / 1000 << " s\n";
                     return 1;
                 }

                 const auto& groups = processor.instrument.groups;

                 for (int g = 0; g < groups.size(); ++g)
                 {
                     auto& group = *groups[g];
                     out << "group " << g << " (" << getNodePath (group.groupTree) << "): volume " << group.volume.load()
                         << ", modVolume " << group.modVolume.load() << ", pan " << group.groupPan.load()
                         << ", tuning " << group.groupTuning.load() << ", tags " << tagList (processor.instrument, group.tagIndices)
                         << ", " << group.oscillatorSounds.size() << " oscillators, " << group.effectSettings.size() << " effects\n";

                     // Zone numbers restart at 0 in each group, so a zone is identified by group
                     // and zone number together.
                     for (int z = 0; z < group.samplerSounds.size(); ++z)
                         printZone (out, processor, *group.samplerSounds[z], z);
                 }

                 const auto& progress = processor.fileManager.getProgress();
                 out << "loading report:\n";

                 for (const auto& message : processor.fileManager.getProgress().popMessages())
                     out << "  " << message.text << "\n";

                 // The exit code does not depend on these counts: a listing with fewer loaded than
                 // total samples still returns 0, and the messages above are where to look for the
                 // cause.
                 out << "loaded " << progress.loadedSamples.load() << " of " << progress.totalSamples.load() << " samples\n";
                 return 0;
             } };
}
