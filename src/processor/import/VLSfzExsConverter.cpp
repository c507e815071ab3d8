#include "processor/import/VLSfzExsConverter.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/import/VLSfzKeySwitches.h"

#include <cmath>

VLSfzExsConverter::VLSfzExsConverter()
{
    formatManager.registerBasicFormats();
}

namespace
{
/** The opcodes of the levels above and of node, node's winning. */
juce::ValueTree mergedOpcodes (const juce::ValueTree& above, const juce::ValueTree& node)
{
    auto merged = above.createCopy();

    for (int i = 0; i < node.getNumProperties(); ++i)
        merged.setProperty (node.getPropertyName (i), node.getProperty (node.getPropertyName (i)), nullptr);

    return merged;
}

/** A note as the preset writes it: the format names middle C "c4" where presets name
    it "C3", so a note name becomes its note number and keeps its pitch; numbers stay
    as written unless the file shifts its notes. */
juce::var noteValue (const juce::String& text, int noteOffset)
{
    if (! text.containsAnyOf ("abcdefgABCDEFG"))
        return noteOffset == 0 ? juce::var (text) : juce::var (juce::String (text.getIntValue() + noteOffset));

    const auto number = parseNoteName (text);
    return number == -1 ? juce::var (text) : juce::var (juce::String ((juce::int64) number - 12 + noteOffset));
}

/** The opcodes that the key switches carry out after the conversion. */
bool isKeySwitchOpcode (const juce::String& name)
{
    return name == "sw_last" || name == "sw_lokey" || name == "sw_hikey" || name == "sw_default";
}

/** The random position of a region's lorand..hirand range, when the range is one of
    equal parts of 0..1 (as real instruments divide it): {parts, position from 1}.
    {0, 0} when it is not, for the engine picks each position alike. */
std::pair<int, int> randomPositionOf (const juce::ValueTree& opcodes)
{
    const auto low = juce::jlimit (0.0, 1.0, parseNumber (opcodes.getProperty ("lorand", 0.0).toString()));
    const auto high = juce::jlimit (0.0, 1.0, opcodes.hasProperty ("hirand") ? parseNumber (opcodes["hirand"].toString()) : 1.0);
    const auto width = high - low;

    if (width <= 0.0)
        return { 0, 0 };

    const auto parts = (int) std::lround (1.0 / width);
    const auto index = (int) std::lround (low * parts);
    constexpr double tolerance = 0.01;

    if (parts < 1 || parts >= 100 || std::abs (width * parts - 1.0) > tolerance * parts || std::abs (low * parts - index) > tolerance * parts)
        return { 0, 0 };

    return { parts, index + 1 };
}

/** Crossfade opcodes that narrow a region's range instead: the engine fades no layer. */
bool isCrossfadeRangeOpcode (const juce::String& name)
{
    return name == "xfin_lovel" || name == "xfin_hivel" || name == "xfout_lovel" || name == "xfout_hivel"
        || name == "xfin_lokey" || name == "xfin_hikey" || name == "xfout_lokey" || name == "xfout_hikey";
}

/** Where a crossfade from lowOpcode to highOpcode splits two layers: the first value
    of the upper one, at the crossfade's middle. -1 when the region has no such fade. */
int crossfadeSplit (const juce::ValueTree& opcodes, const char* lowOpcode, const char* highOpcode, int fallback, int noteOffset)
{
    if (! opcodes.hasProperty (lowOpcode) && ! opcodes.hasProperty (highOpcode))
        return -1;

    // Velocities are plain numbers; keys may be note names and move with the file's offset.
    const auto read = [&] (const char* name)
    {
        return opcodes.hasProperty (name) ? parseNoteValue (noteValue (opcodes[name].toString(), noteOffset).toString()) : fallback;
    };

    return (read (lowOpcode) + read (highOpcode) + 1) / 2;
}

/** Opcodes of <control> that the conversion carries out itself. */
bool isAppliedControlOpcode (const juce::String& name)
{
    return name == "note_offset" || name == "octave_offset";
}

/** locc/hicc followed by a controller number of 0..127: the number, else -1. */
int controllerOf (const juce::String& opcode)
{
    if (! (opcode.startsWith ("locc") || opcode.startsWith ("hicc")))
        return -1;

    const auto digits = opcode.substring (4);

    if (digits.isEmpty() || digits.length() > 3 || ! digits.containsOnly ("0123456789"))
        return -1;

    const auto number = digits.getIntValue();
    return number <= 127 ? number : -1;
}
} // namespace

void VLSfzExsConverter::convertSfz (const juce::ValueTree& sfz, VLSfzImportReport* report)
{
    preset = juce::ValueTree ("Vellichordium");
    addDefaultTemplate();

    SfzContext context;
    context.report = report;

    if (const auto control = sfz.getChildWithName ("control"); control.isValid())
    {
        context.noteOffset = (int) control.getProperty ("note_offset", 0) + 12 * (int) control.getProperty ("octave_offset", 0);

        for (int i = 0; i < control.getNumProperties(); ++i)
            if (const auto name = control.getPropertyName (i).toString(); report != nullptr && ! isAppliedControlOpcode (name))
                report->drop (VLSfzImportReport::Kind::opcode, name);
    }

    const juce::ValueTree nothingAbove ("sfz");
    juce::ValueTree groups (VLIds::groups);
    convertOpcodes (sfz, groups, 0, nothingAbove, context);
    preset.appendChild (groups, nullptr);

    const auto globalOpcodes = mergedOpcodes (nothingAbove, sfz);
    VLSfzKeySwitches keySwitches;
    const auto switchKey = [&context] (const juce::ValueTree& opcodes, const char* name)
    {
        return opcodes.hasProperty (name) ? parseNoteValue (noteValue (opcodes[name].toString(), context.noteOffset).toString()) : -1;
    };

    for (const auto& sfzGroup : sfz)
    {
        if (! sfzGroup.hasType ("group"))
            continue;

        juce::ValueTree group (VLIds::group);
        convertOpcodes (sfzGroup, group, 1, globalOpcodes, context);
        const auto groupOpcodes = mergedOpcodes (globalOpcodes, sfzGroup);

        for (const auto& region : sfzGroup)
        {
            juce::ValueTree sample (VLIds::sample);
            convertOpcodes (region, sample, 2, groupOpcodes, context);

            // The format's own root where none is written is middle C, not the preset's default.
            const auto regionOpcodes = mergedOpcodes (groupOpcodes, region);

            if (! regionOpcodes.hasProperty ("pitch_keycenter") && ! regionOpcodes.hasProperty ("key"))
                sample.setProperty (VLIds::rootNote, "60", nullptr);

            if (regionOpcodes.hasProperty ("lorand") || regionOpcodes.hasProperty ("hirand"))
            {
                // One random draw a note picks among equal parts, as the format draws one number.
                if (const auto [parts, position] = randomPositionOf (regionOpcodes); parts > 1)
                {
                    sample.setProperty (VLIds::seqMode, "true_random", nullptr);
                    sample.setProperty (VLIds::seqLength, parts, nullptr);
                    sample.setProperty (VLIds::seqPosition, position, nullptr);
                }
                else if (parts == 0 && report != nullptr)
                {
                    report->drop (VLSfzImportReport::Kind::opcode, "lorand/hirand (unequal ranges)");
                }
            }

            // Overlapping layers that fade into each other play one at a time, split at
            // the middle of each fade: the layer the fade leads to takes over there.
            const auto narrow = [&] (const char* fadeIn, const char* fadeInEnd, const char* fadeOut, const char* fadeOutEnd,
                                     const juce::Identifier& lowAttribute, const juce::Identifier& highAttribute, int offset)
            {
                constexpr int top = 127;
                const auto inSplit = crossfadeSplit (regionOpcodes, fadeIn, fadeInEnd, 0, offset);
                const auto outSplit = crossfadeSplit (regionOpcodes, fadeOut, fadeOutEnd, top, offset);

                if (inSplit < 0 && outSplit < 0)
                    return false;

                const auto inherited = [&] (const juce::Identifier& name, int fallback)
                {
                    const auto text = sample.getProperty (name, group.getProperty (name, groups.getProperty (name))).toString();
                    return text.isEmpty() ? fallback : parseNoteValue (text);
                };

                if (inSplit >= 0)
                    sample.setProperty (lowAttribute, juce::jmax (inSplit, inherited (lowAttribute, 0)), nullptr);

                if (outSplit >= 0)
                    sample.setProperty (highAttribute, juce::jmin (outSplit - 1, inherited (highAttribute, top)), nullptr);

                return true;
            };

            const auto velocitiesSplit = narrow ("xfin_lovel", "xfin_hivel", "xfout_lovel", "xfout_hivel", VLIds::loVel, VLIds::hiVel, 0);
            const auto keysSplit = narrow ("xfin_lokey", "xfin_hikey", "xfout_lokey", "xfout_hikey", VLIds::loNote, VLIds::hiNote,
                                           context.noteOffset);

            if ((velocitiesSplit || keysSplit) && report != nullptr)
                report->addProblem ("SFZ import: crossfading layers play one at a time, each taking over in the middle of its crossfade.");

            if (regionOpcodes.hasProperty ("sw_last"))
            {
                keySwitches.addZone (sample, switchKey (regionOpcodes, "sw_last"));
                if (regionOpcodes.hasProperty ("sw_lokey") && regionOpcodes.hasProperty ("sw_hikey"))
                    keySwitches.setRange (switchKey (regionOpcodes, "sw_lokey"), switchKey (regionOpcodes, "sw_hikey"));

                if (regionOpcodes.hasProperty ("sw_default"))
                    keySwitches.setDefault (switchKey (regionOpcodes, "sw_default"));
            }

            group.appendChild (sample, nullptr);
        }

        groups.appendChild (group, nullptr);
    }

    keySwitches.writeInto (preset);
}

void VLSfzExsConverter::reportMissingSamples (const juce::File& sampleFolder, VLSfzImportReport& report) const
{
    const auto groups = preset.getChildWithName (VLIds::groups);
    int zones = 0;

    for (const auto& group : groups)
    {
        for (const auto& sample : group)
        {
            // A zone without a path of its own plays its group's or the section's.
            const auto path = sample.getProperty (VLIds::path, group.getProperty (VLIds::path, groups.getProperty (VLIds::path))).toString();

            if (path.isNotEmpty() && sampleFolder.getChildFile (path.replaceCharacter ('\\', '/')).existsAsFile())
                return;

            ++zones;
        }
    }

    if (zones > 0)
        report.addProblem ("SFZ import: none of the samples of its " + juce::String (zones) + (zones == 1 ? " region" : " regions")
                           + " was found (looked for from " + sampleFolder.getFullPathName() + ").");
}

void VLSfzExsConverter::convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level)
{
    convertOpcodes (source, target, level, juce::ValueTree ("sfz"), {});
}

void VLSfzExsConverter::convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level,
                                        const juce::ValueTree& above, const SfzContext& context)
{
    const auto set = [&target] (const juce::Identifier& name, const juce::var& value) { target.setProperty (name, value, nullptr); };

    // Percentages of the format become the 0..1 factors of the preset.
    const auto fraction = [] (const juce::String& text) { return parseNumber (text) / 100.0; };

    const auto note = [&context] (const juce::String& text) { return noteValue (text, context.noteOffset); };

    const auto dropped = [&context] (const juce::String& what)
    {
        if (context.report != nullptr)
            context.report->drop (VLSfzImportReport::Kind::opcode, what);
    };

    // The value an opcode has on this level: its own, else the one written above.
    const auto inForce = [&] (const char* opcode) { return source.getProperty (opcode, above.getProperty (opcode)).toString(); };

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto opcode = source.getPropertyName (i).toString();
        const auto value = source.getProperty (source.getPropertyName (i)).toString();

        if (opcode == "group_label")
        {
            if (level == 1)
                set (VLIds::name, value);
            else
                dropped (opcode);
        }
        else if (opcode == "amp_veltrack")      set (VLIds::ampVelTrack, fraction (value));
        else if (opcode == "ampeg_attack")      set (VLIds::attack, value);
        else if (opcode == "ampeg_decay")       set (VLIds::decay, value);
        else if (opcode == "ampeg_sustain")     set (VLIds::sustain, fraction (value));
        else if (opcode == "ampeg_release")     set (VLIds::release, value);
        else if (opcode == "group")             set (VLIds::tags, voiceGroupTagPrefix + value);
        else if (opcode == "off_by")            set (VLIds::silencedByTags, voiceGroupTagPrefix + value);
        else if (opcode == "off_mode")          set (VLIds::silencingMode, value);
        else if (opcode == "lokey")             set (VLIds::loNote, note (value));
        else if (opcode == "hikey")             set (VLIds::hiNote, note (value));
        else if (opcode == "key")
        {
            set (VLIds::rootNote, note (value));
            set (VLIds::loNote, note (value));
            set (VLIds::hiNote, note (value));
        }
        else if (opcode == "pitch_keycenter")   set (VLIds::rootNote, note (value));
        else if (opcode == "pitch_keytrack")    set (VLIds::pitchKeyTrack, fraction (value));
        else if (opcode == "lovel")             set (VLIds::loVel, value);
        else if (opcode == "hivel")             set (VLIds::hiVel, value);
        else if (opcode == "offset")            set (VLIds::start, value);
        else if (opcode == "end")               set (VLIds::end, value);
        else if (opcode == "loop_mode")
        {
            // The engine plays a zone without its amplitude envelope to its end whatever
            // the note does: a one-shot. A sustain loop keeps looping in the release.
            if (value == "loop_continuous" || value == "loop_sustain")
            {
                set (VLIds::loopEnabled, "true");
            }
            else if (value == "no_loop" || value == "one_shot")
            {
                set (VLIds::loopEnabled, false);

                if (value == "one_shot")
                    set (VLIds::ampEnvEnabled, false);
            }
            else
            {
                dropped (opcode + "=" + value);
            }
        }
        else if (opcode == "loop_start")        set (VLIds::loopStart, value);
        else if (opcode == "loop_end")          set (VLIds::loopEnd, value);
        else if (opcode == "sample")            set (VLIds::path, value);
        else if (opcode == "seq_position" || opcode == "seq_length")
        {
            set (opcode == "seq_position" ? VLIds::seqPosition : VLIds::seqLength, value);
            set (VLIds::seqMode, "round_robin");
        }
        else if (opcode == "sw_previous")       set (VLIds::previousNote, note (value));
        else if (isKeySwitchOpcode (opcode) || isCrossfadeRangeOpcode (opcode) || opcode == "lorand" || opcode == "hirand")    {}
        else if (opcode == "trigger")           set (VLIds::trigger, value);
        else if (opcode == "tune" || opcode == "transpose")
        {
            // One attribute in semitones carries both, so either on a level writes the sum
            // of the two in force there (cents keep their fraction).
            set (VLIds::tuning, inForce ("transpose").getIntValue() + parseNumber (inForce ("tune")) / 100.0);
        }
        else if (opcode == "volume" || opcode == "group_volume")
        {
            // A group's volume is its own gain in the engine, so both add up there.
            if (level == 2 && opcode == "group_volume")
                dropped (opcode);
            else if (level == 2 || ! source.hasProperty ("group_volume"))
                set (VLIds::volume, value + "dB");
            else
                set (VLIds::volume, juce::String (parseNumber (source["volume"].toString())
                                                  + parseNumber (source["group_volume"].toString())) + "dB");
        }
        else if (opcode == "pan")               set (VLIds::pan, parseNumber (value));
        else if (const auto controller = controllerOf (opcode); controller >= 0)
        {
            set ((opcode.startsWith ("locc") ? "loCC" : "hiCC") + juce::String (controller), value.getIntValue());
        }
        else
        {
            dropped (opcode);
        }
    }
}
