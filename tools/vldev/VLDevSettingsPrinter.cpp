/*
 * Turns the settings objects of an opened preset into text, one line an object, with fields
 * written as name=value. printPresetSettings walks the preset and hands each object to a describe
 * function; these share the small formatters at the top. Binding lines are made before the rest,
 * because making them can change the instrument's tags, yet they are printed last. Codes are
 * looked up by position in keyword tables, so the order of the entries in a table is part of its
 * meaning.
 */
#include "VLDevSettingsPrinter.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

namespace VLDevSettingsPrinter
{
namespace
{
juce::String boolText (bool value)
{
    return value ? "true" : "false";
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// An index outside the array gives an empty string, so a code without a name prints as the bare
// number. With levelNames, 3 becomes "3(instrument)" and 9 stays "9".
juce::String codeWithName (int code, const juce::StringArray& names)
{
    const auto name = names[code];
    return juce::String (code) + (name.isNotEmpty() ? "(" + name + ")" : juce::String());
}

juce::String describeTagList (const VLBindingTagList& list, const VLInstrument& instrument)
{
    juce::StringArray entries;

    for (auto index : list)
    {
        // An index for which no tag is found is still listed, with an empty name such as 7:"", so
        // the list shows as many entries as the binding holds.
        const auto* tag = instrument.getTag (index);
        entries.add (juce::String (index) + ":" + quoted (tag != nullptr ? tag->name : juce::String()));
    }

    return "[" + entries.joinIntoString (" ") + "]";
}

juce::String describeTable (const juce::Array<VLBindingPoint>& table)
{
    // The points keep the order of the table: (0,0) and (1,0.5) give [(0,0) (1,0.5)], and an empty
    // table gives [].
    juce::StringArray points;

    for (const auto& point : table)
        points.add ("(" + formatNumber (point.x) + "," + formatNumber (point.y) + ")");

    return "[" + points.joinIntoString (" ") + "]";
}

juce::String describeVar (const juce::var& value)
{
    // Void has to be caught before the conversion at the end, which would turn it into 0 and make
    // an unset value look like a number.
    if (value.isVoid())     return "void";
    if (value.isString())   return quoted (value.toString());
    // Whatever is neither void nor a string goes through the conversion to double, so a bool of
    // true prints as 1.
    return formatNumber ((double) value);
}

const juce::StringArray levelNames { "none", "bus", "group", "instrument", "midi", "tag", "ui" };
// The empty string holds the place of code 2. Without it every later name would move down by one
// and be shown for the wrong code.
const juce::StringArray typeNames { "none", "amp", "", "button_state_binding", "cc_binding", "effect", "general",
                                    "keyboard_color", "control", "modulator", "note", "note_binding", "note_sequence",
                                    "velocity_binding" };
const juce::StringArray modBehaviorNames { "set", "add", "multiply", "modulate" };
const juce::StringArray loopModeNames { "none", "forward", "reverse", "random", "random_no_repeat" };
const juce::StringArray triggerNames { "on", "off", "midi_key" };
} // namespace

juce::String formatNumber (double value)
{
    // Whole numbers are printed through int64, so 3.0 gives "3". The finite test and the limit
    // keep infinities, NaN and values too large for int64 away from the cast, whose result would
    // be undefined for them.
    if (std::isfinite (value) && value == std::round (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);

    // This rounds to six decimals, so 0.25 becomes "0.250000" here and "0.25" after the trimming,
    // while 0.0000001 ends up as "0".
    auto text = juce::String (value, 6);

    // Text without a point, such as that of an infinity, is left alone. The zeros and the point
    // are trimmed in two steps because a single trim of both would also eat zeros before the
    // point: "10.000000" must become "10." and then "10", not "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

juce::String getEffectTypeKeyword (int type)
{
    // The position is the effect type code, and the empty strings hold the places of 5 and 15.
    // Those two, like codes outside the table, yield an empty keyword.
    static const juce::StringArray names { "none", "chorus", "convolution", "delay", "gain", "", "lowpass", "lowpass_1pl",
                                           "bandpass", "highpass", "phaser", "reverb", "wave_folder", "wave_shaper", "peak",
                                           "", "pitch_shift", "stereo_simulator", "bit_crusher" };
    return names[type];
}

juce::String getTranslationModeKeyword (int mode)
{
    // The position is the mode code; 3 has no keyword. The translate command prints its mode
    // through this table too.
    static const juce::StringArray names { "fixed_value", "none", "linear", "", "table" };
    return names[mode];
}

// Each field is written whatever the effect type, so lines of different types have the same fields
// in the same order and can be compared column by column.
juce::String describeEffectSetting (const VLEffectSetting& s)
{
    juce::StringArray fields;
    // The value is widened to double on the way in. A float of 0.1 is then about 0.1000000015,
    // which the six decimals of formatNumber bring back to 0.1.
    const auto number = [&fields] (const char* name, double value) { fields.add (juce::String (name) + "=" + formatNumber (value)); };

    // The parentheses are written even when the keyword is empty, unlike in codeWithName, so type
    // 5 reads "type=5()".
    fields.add ("type=" + juce::String (s.type) + "(" + getEffectTypeKeyword (s.type) + ")");
    fields.add ("enabled=" + boolText (s.enabled));
    fields.add ("irFile=" + quoted (s.irFile));
    number ("frequency", s.frequency);
    number ("resonance", s.resonance);
    number ("level", s.level);
    number ("levelUnit", s.levelUnit);
    number ("threshold", s.threshold);
    number ("release", s.release);
    number ("damping", s.damping);
    number ("roomSize", s.roomSize);
    number ("wetLevel", s.wetLevel);
    number ("mix", s.mix);
    number ("modDepth", s.modDepth);
    number ("modRate", s.modRate);
    number ("centerFrequency", s.centerFrequency);
    number ("feedback", s.feedback);
    number ("delayTime", s.delayTime);
    number ("stereoOffset", s.stereoOffset);
    number ("delayTimeFormat", s.delayTimeFormat);
    number ("drive", s.drive);
    number ("outputLevel", s.outputLevel);
    number ("driveBoost", s.driveBoost);
    fields.add ("highQuality=" + boolText (s.highQuality));
    number ("gain", s.gain);
    number ("q", s.q);
    number ("pitchShift", s.pitchShift);
    number ("algorithm", s.algorithm);
    number ("width", s.width);
    number ("bitDepth", s.bitDepth);
    number ("sampleRateReduction", s.sampleRateReduction);

    return fields.joinIntoString (" ");
}

juce::String describeTag (const VLSampleTag& tag)
{
    return "name=" + quoted (tag.name) + " enabled=" + boolText (tag.enabled) + " volume=" + formatNumber (tag.volume)
         + " polyphony=" + juce::String (tag.polyphony.load());
}

juce::String describeBusSetting (const VLAudioBusSetting& bus)
{
    juce::StringArray fields { "busVolume=" + formatNumber (bus.busVolume) };

    for (int i = 0; i < VLAudioBusSetting::numOutputs; ++i)
    {
        const auto& output = bus.outputs[(size_t) i];
        fields.add ("output" + juce::String (i + 1) + "=" + juce::String (output.target.load()) + "@" + formatNumber (output.volume));
    }

    // Just the number of effects goes on this line; printPresetSettings gives effect fields a
    // section of their own.
    fields.add ("effects=" + juce::String (bus.effectSettings.size()));
    return fields.joinIntoString (" ");
}

// The instrument serves to look up tag names for the indices in the tag lists. The flag comes from
// the caller because the settings object alone does not tell a given player identifier from a
// generated one.
juce::String describeBinding (const VLBindingSettings& s, const VLInstrument& instrument, bool playerIdentifierWasGiven)
{
    juce::StringArray fields;
    // Indices and other whole values go straight to text here, while fractional ones take the
    // helper below and its rounding.
    const auto integer = [&fields] (const char* name, int value) { fields.add (juce::String (name) + "=" + juce::String (value)); };
    const auto number = [&fields] (const char* name, double value) { fields.add (juce::String (name) + "=" + formatNumber (value)); };
    const auto tags = [&] (const char* name, const VLBindingTagList& list) { fields.add (juce::String (name) + "=" + describeTagList (list, instrument)); };

    fields.add ("enabled=" + boolText (s.enabled));
    fields.add ("level=" + codeWithName (s.level, levelNames));
    fields.add ("type=" + codeWithName (s.type, typeNames));
    integer ("busIndex", s.busIndex);
    integer ("bindingIndex", s.bindingIndex);
    integer ("colorIndex", s.colorIndex);
    integer ("controlIndex", s.controlIndex);
    integer ("effectIndex", s.effectIndex);
    integer ("groupIndex", s.groupIndex);
    integer ("midiElementIndex", s.midiElementIndex);
    integer ("stateIndex", s.stateIndex);
    integer ("modulatorIndex", s.modulatorIndex);
    // Zero is printed bare and the name lookup is skipped for it; other values are followed by
    // their name in parentheses.
    fields.add ("parameter=" + juce::String (s.parameter) + (s.parameter != 0 ? "(" + getBindingParameterName (s.parameter) + ")" : juce::String()));
    number ("factor", s.factor);
    fields.add ("identifier=" + quoted (s.identifier));
    // A generated identifier differs at every run; only its presence is shown.
    fields.add ("seqPlayerIdentifier=" + (playerIdentifierWasGiven ? quoted (s.seqPlayerIdentifier) : juce::String ("<generated>")));
    fields.add ("seqFollowGlobalTempo=" + boolText (s.seqFollowGlobalTempo));
    tags ("tags", s.tags);
    tags ("groupTags", s.groupTags);
    tags ("effectTags", s.effectTags);
    tags ("modulatorTags", s.modulatorTags);
    tags ("controlTags", s.controlTags);
    integer ("seqIndex", s.seqIndex);
    number ("seqPlaybackRate", s.seqPlaybackRate);
    fields.add ("seqLoopMode=" + codeWithName (s.seqLoopMode, loopModeNames));
    integer ("seqTransposeWithRootNote", s.seqTransposeWithRootNote);
    integer ("seqTranspose", s.seqTranspose);
    number ("seqTrackMidiInputVelocity", s.seqTrackMidiInputVelocity);
    fields.add ("seqTriggerBehavior=" + codeWithName (s.seqTriggerBehavior, triggerNames));
    fields.add ("modBehavior=" + codeWithName (s.modBehavior, modBehaviorNames));
    fields.add ("translationMode=" + juce::String (s.translationMode) + "(" + getTranslationModeKeyword (s.translationMode) + ")");
    number ("inputMin", s.inputMin);
    number ("inputMax", s.inputMax);
    number ("outputMin", s.outputMin);
    number ("outputMax", s.outputMax);
    // The value can be text, a number or void, which describeVar keeps apart: quotes mark text, so
    // the string "1" and the number 1 look different.
    fields.add ("translationValue=" + describeVar (s.translationValue));
    fields.add ("translationReversed=" + boolText (s.translationReversed));
    fields.add ("translationTable=" + describeTable (s.translationTable));

    return fields.joinIntoString (" ");
}

juce::String printPresetSettings (VLDevPreset& preset)
{
    auto& processor = preset.processor;
    auto& instrument = processor.instrument;
    juce::MemoryOutputStream out;

    // Bindings are read first: reading them may add tags named only in bindings.
    juce::StringArray bindingLines;
    const auto bindingElements = preset.getBindingElements();

    for (int i = 0; i < bindingElements.size(); ++i)
    {
        // The index printed in brackets is the position in getBindingElements(), the same one the
        // translate command accepts as its selector. The node is asked whether it has the player
        // identifier property, since the finished settings cannot answer that.
        const auto& element = bindingElements.getReference (i);
        const auto binding = preset.makeBinding (element);
        bindingLines.add ("  [" + juce::String (i) + "] " + getNodePath (element) + ": "
                          + describeBinding (*binding->getSettings(), instrument, element.hasProperty (VLIds::seqPlayerIdentifier)));
    }

    juce::Array<juce::ValueTree> effectNodes;
    // A lambda held in auto could not call itself, hence the std::function. It captures itself and
    // effectNodes by reference, so it may be called only while both are in scope.
    std::function<void (const juce::ValueTree&)> collectEffects = [&] (const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            // An effect node counts only directly inside an effects node. Adding it before going
            // into its children keeps the list in document order.
            if (child.hasType (VLIds::effect) && child.getParent().hasType (VLIds::effects))
                effectNodes.add (child);

            // The walk goes below each child, matched or not, so effects are found at any depth.
            collectEffects (child);
        }
    };
    collectEffects (instrument.presetTree);

    out << "Preset: " << preset.file.getFileName() << "\n";
    out << "Instrument: masterGain=" << formatNumber (instrument.masterGain) << " globalPan=" << formatNumber (instrument.globalPan)
        << " globalTuning=" << formatNumber (instrument.globalTuning) << " pitchBendRange=" << juce::String (instrument.pitchBendRange.load()) << "\n";

    out << "Effect settings: " << effectNodes.size() << "\n";

    for (const auto& node : effectNodes)
    {
        // Each setting is built afresh from its node for this one line and is dropped afterwards.
        const VLEffectSetting setting (processor.fileManager, node);
        out << "  " << getNodePath (node) << ": " << describeEffectSetting (setting) << "\n";
    }

    // Counted after the bindings were made, so tags added by them are included in the number and
    // the list.
    out << "Tags: " << instrument.tags.size() << "\n";

    for (int i = 0; i < instrument.tags.size(); ++i)
        out << "  [" << i << "] " << getNodePath (instrument.tags[i]->node) << ": " << describeTag (*instrument.tags[i]) << "\n";

    out << "Bus settings: " << instrument.busSettings.size() << "\n";

    for (int i = 0; i < instrument.busSettings.size(); ++i)
        out << "  [" << i << "] " << getNodePath (instrument.busSettings[i]->node) << ": " << describeBusSetting (*instrument.busSettings[i]) << "\n";

    out << "Bindings: " << bindingLines.size() << "\n";

    for (const auto& line : bindingLines)
        out << line << "\n";

    return out.toString();
}
} // namespace VLDevSettingsPrinter
