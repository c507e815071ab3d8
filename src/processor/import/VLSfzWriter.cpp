#include "processor/import/VLSfzWriter.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/import/VLSfzExsConverter.h"

#include <cmath>

namespace
{
/** The root a zone plays when no level names one. */
constexpr const char* defaultRootNote = "48";

/** Whole numbers without a fraction, others with at most six decimals and no trailing zeros. */
juce::String numberText (double value)
{
    if (std::abs (value - std::round (value)) < 1.0e-9)
        return juce::String ((juce::int64) std::llround (value));

    auto text = juce::String (value, 6);

    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    return text.trimCharactersAtEnd (".");
}

/** The attribute as the node or a level above it holds it. */
juce::var inherited (const juce::ValueTree& node, const juce::Identifier& name)
{
    for (auto level = node; level.isValid(); level = level.getParent())
        if (level.hasProperty (name))
            return level.getProperty (name);

    return {};
}

/** The first exclusive-group name in a tag list, without its prefix. */
juce::String voiceGroupOf (const juce::String& tagList)
{
    const juce::String prefix (VLSfzExsConverter::voiceGroupTagPrefix);
    juce::StringArray tags;
    tags.addTokens (tagList, ",", "\"");

    for (const auto& tag : tags)
        if (tag.trim().startsWith (prefix))
            return tag.trim().substring (prefix.length());

    return {};
}

/** The opcodes of one node, one line each. level: 0 the groups section, 1 a group, 2 a zone. */
juce::String opcodesOf (const juce::ValueTree& node, int level, const std::function<juce::String (const juce::String&)>& pathFor)
{
    juce::String lines;

    const auto add = [&lines] (const char* opcode, const juce::String& value)
    {
        // A value cannot span lines: the reader would take the next line into it.
        const auto oneLine = value.replaceCharacters ("\r\n", "  ").trim();

        if (oneLine.isNotEmpty())
            lines << opcode << "=" << oneLine << "\n";
    };

    const auto text = [&node] (const juce::Identifier& name) { return node.getProperty (name).toString(); };
    const auto has = [&node] (const juce::Identifier& name) { return node.hasProperty (name); };
    const auto number = [&node] (const juce::Identifier& name) { return parseNumber (node.getProperty (name)); };

    // The sample first, so a reader sees at once which file the region plays.
    if (has (VLIds::path))
        add ("sample", pathFor (text (VLIds::path).replaceCharacter ('\\', '/')));

    if (level == 1 && has (VLIds::name))
        add ("group_label", text (VLIds::name));

    for (const auto& [name, opcode] : { std::pair { &VLIds::loNote, "lokey" }, std::pair { &VLIds::hiNote, "hikey" },
                                        std::pair { &VLIds::rootNote, "pitch_keycenter" } })
        if (has (*name))
            add (opcode, juce::String (parseNoteValue (text (*name))));

    // Every region names its root: where the zone plays an inherited one or the preset's
    // default, another player would otherwise take its own default, an octave away.
    if (level == 2 && ! has (VLIds::rootNote))
        add ("pitch_keycenter", juce::String (parseNoteValue (inherited (node, VLIds::rootNote).toString().isNotEmpty()
                                                                  ? inherited (node, VLIds::rootNote).toString()
                                                                  : juce::String (defaultRootNote))));

    for (const auto& [name, opcode] : { std::pair { &VLIds::loVel, "lovel" }, std::pair { &VLIds::hiVel, "hivel" },
                                        std::pair { &VLIds::start, "offset" }, std::pair { &VLIds::end, "end" },
                                        std::pair { &VLIds::loopStart, "loop_start" }, std::pair { &VLIds::loopEnd, "loop_end" },
                                        std::pair { &VLIds::attack, "ampeg_attack" }, std::pair { &VLIds::decay, "ampeg_decay" },
                                        std::pair { &VLIds::release, "ampeg_release" },
                                        std::pair { &VLIds::silencingMode, "off_mode" },
                                        std::pair { &VLIds::previousNote, "sw_previous" }, std::pair { &VLIds::trigger, "trigger" } })
        if (has (*name))
            add (opcode, text (*name));

    // A zone without its amplitude envelope plays to its end: a one-shot.
    if (has (VLIds::ampEnvEnabled) && ! (bool) node.getProperty (VLIds::ampEnvEnabled))
        add ("loop_mode", "one_shot");
    else if (has (VLIds::loopEnabled))
        add ("loop_mode", (bool) node.getProperty (VLIds::loopEnabled) ? "loop_continuous" : "no_loop");

    if (has (VLIds::tuning))
        add ("tune", numberText (number (VLIds::tuning) * 100.0));

    if (has (VLIds::pan))
        add ("pan", numberText (number (VLIds::pan)));

    if (has (VLIds::pitchKeyTrack))
        add ("pitch_keytrack", numberText (number (VLIds::pitchKeyTrack) * 100.0));

    if (has (VLIds::volume))
        add ("volume", numberText (parseDecibels (text (VLIds::volume))));

    if (has (VLIds::sustain))
        add ("ampeg_sustain", numberText (number (VLIds::sustain) * 100.0));

    if (has (VLIds::ampVelTrack))
        add ("amp_veltrack", numberText (number (VLIds::ampVelTrack) * 100.0));

    if (has (VLIds::tags))
        add ("group", voiceGroupOf (text (VLIds::tags)));

    if (has (VLIds::silencedByTags))
        add ("off_by", voiceGroupOf (text (VLIds::silencedByTags)));

    // SFZ sequences are round robins; other sequence modes have no opcode here.
    if (inherited (node, VLIds::seqMode).toString() == "round_robin")
    {
        if (has (VLIds::seqPosition))
            add ("seq_position", text (VLIds::seqPosition));

        if (has (VLIds::seqLength))
            add ("seq_length", text (VLIds::seqLength));
    }

    return lines;
}
} // namespace

juce::String VLSfzWriter::write (const juce::ValueTree& preset, const std::function<juce::String (const juce::String&)>& pathFor)
{
    const auto groups = preset.getChildWithName (VLIds::groups);
    juce::String sfz;

    if (const auto global = opcodesOf (groups, 0, pathFor); global.isNotEmpty())
        sfz << "<global>\n" << global << "\n";

    for (const auto& group : groups)
    {
        if (! group.hasType (VLIds::group))
            continue;

        sfz << "<group>\n" << opcodesOf (group, 1, pathFor) << "\n";

        for (const auto& zone : group)
            if (zone.hasType (VLIds::sample))
                sfz << "<region>\n" << opcodesOf (zone, 2, pathFor) << "\n";
    }

    return sfz;
}
