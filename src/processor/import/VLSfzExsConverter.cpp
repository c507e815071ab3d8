#include "processor/import/VLSfzExsConverter.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"

VLSfzExsConverter::VLSfzExsConverter()
{
    formatManager.registerBasicFormats();
}

void VLSfzExsConverter::convertSfz (const juce::ValueTree& sfz)
{
    preset = juce::ValueTree ("Vellichordium");
    addDefaultTemplate();

    juce::ValueTree groups (VLIds::groups);
    convertOpcodes (sfz, groups, 0);
    preset.appendChild (groups, nullptr);

    for (const auto& sfzGroup : sfz)
    {
        if (! sfzGroup.hasType ("group"))
            continue;

        juce::ValueTree group (VLIds::group);
        convertOpcodes (sfzGroup, group, 1);

        for (const auto& region : sfzGroup)
        {
            juce::ValueTree sample (VLIds::sample);
            convertOpcodes (region, sample, 2);
            group.appendChild (sample, nullptr);
        }

        groups.appendChild (group, nullptr);
    }
}

void VLSfzExsConverter::convertOpcodes (const juce::ValueTree& source, juce::ValueTree& target, int level)
{
    const auto set = [&target] (const juce::Identifier& name, const juce::var& value) { target.setProperty (name, value, nullptr); };

    // Percentages of the format become the 0..1 factors of the preset.
    const auto fraction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };

    // The format names middle C "c4" where presets name it "C3": a note name is
    // written as its note number so that it keeps its pitch; numbers stay as written.
    const auto note = [] (const juce::String& text) -> juce::var
    {
        if (! text.containsAnyOf ("abcdefgABCDEFG"))
            return text;

        const auto number = parseNoteName (text);
        return number == -1 ? juce::var (text) : juce::var (juce::String ((juce::int64) number - 12));
    };

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto opcode = source.getPropertyName (i).toString();
        const auto value = source.getProperty (source.getPropertyName (i)).toString();

        if (opcode == "group_label")
        {
            if (level == 1)
                set (VLIds::name, value);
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
        else if (opcode == "lovel")             set (VLIds::loVel, value);
        else if (opcode == "hivel")             set (VLIds::hiVel, value);
        else if (opcode == "offset")            set (VLIds::start, value);
        else if (opcode == "end")               set (VLIds::end, value);
        else if (opcode == "loop_mode")
        {
            if (value == "loop_continuous")
                set (VLIds::loopEnabled, "true");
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
        else if (opcode == "trigger")           set (VLIds::trigger, value);
        else if (opcode == "tune")              set (VLIds::tuning, value.getIntValue() / 100.0);   // cents to semitones
        else if (opcode == "volume")            set (VLIds::volume, value + "dB");
    }
}
