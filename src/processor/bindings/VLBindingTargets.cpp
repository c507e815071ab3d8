/*
 * Maps a binding's parameter number to the tree attribute it writes, with separate tables for each
 * level, since one number can mean different attributes at different levels. The tables are
 * function-local statics, built when first needed and only read afterwards. A lookup returns a
 * pointer into this static data, which the caller does not own, or null when the level has no such
 * parameter. The target's convert() then turns a translated value into the var its form calls for.
 */
#include "processor/bindings/VLBindingTargets.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

using Form = VLBindingTarget::Form;
namespace P = VLBindingParameter;

namespace
{
using Table = std::unordered_map<int, VLBindingTarget>;

// One table line as written in the source. The defaults let a plain attribute be given as just
// parameter and name; the name becomes a juce::Identifier when the table is built.
struct Row
{
    int parameter;
    const char* attribute;
    // How convert() treats the value; Form::value passes it through unchanged.
    Form form = Form::value;
    // Copied into the target as a flag for whoever writes the attribute; convert() takes no notice
    // of it. Only rows of the group table set it.
    bool firstGroupOnly = false;
};

// Assigns through operator[], so when a parameter is listed twice the later row replaces the
// earlier one.
Table makeTable (std::initializer_list<Row> rows)
{
    Table table;

    for (const auto& row : rows)
        table[row.parameter] = { juce::Identifier (row.attribute), row.form, row.firstGroupOnly };

    return table;
}

// The pointer refers to the entry inside the table, so the table must outlive it and must not be
// changed afterwards. The lookups below pass static tables for this reason.
const VLBindingTarget* find (const Table& table, int parameter)
{
    const auto found = table.find (parameter);
    return found != table.end() ? &found->second : nullptr;
}

/** A run of numbered parameters ("OUTPUT_1_VOLUME" ...) whose attributes carry the same number. */
void addNumbered (Table& table, int firstParameter, int parameterStep, int count,
                  const juce::String& prefix, const juce::String& suffix, Form form = Form::value)
{
    // Numbers in the attribute start at 1 but the id offset starts at 0. With a step of 2, n = 3
    // writes id firstParameter + 4 and, for "output" and "Volume", the attribute "output3Volume".
    for (int n = 1; n <= count; ++n)
        table[firstParameter + (n - 1) * parameterStep] = { juce::Identifier (prefix + juce::String (n) + suffix), form, false };
}

// Both runs cover eight outputs in steps of 2, so the volumes take the ids OUTPUT_1_VOLUME + 0, 2,
// 4 up to 14, and the targets do the same from OUTPUT_1_TARGET. The ids in VLBindingParameter must
// keep this spacing.
void addOutputs (Table& table)
{
    addNumbered (table, P::OUTPUT_1_VOLUME, 2, 8, "output", "Volume");
    addNumbered (table, P::OUTPUT_1_TARGET, 2, 8, "output", "Target");
}

//==============================================================================
struct EffectKind
{
    // The effect types that share this table. Each keyword should stand in one kind only, because
    // forEffect() stops at the first match.
    std::vector<juce::String> keywords;
    Table table;
};

// Built once, on the first call; C++ makes that initialisation thread-safe. The vector must stay
// unchanged afterwards, since forEffect() hands out pointers into its tables.
const std::vector<EffectKind>& effectKinds()
{
    static const std::vector<EffectKind> kinds = []
    {
        // Shared by every effect kind below, so each of them can be switched on and off by a
        // binding. A new kind needs it in its list too.
        const Row enabled { P::ENABLED, "enabled", Form::boolean };

        return std::vector<EffectKind> {
            { { "chorus" }, makeTable ({ enabled, { P::FX_MIX, "mix" }, { P::FX_MOD_DEPTH, "modDepth" }, { P::FX_MOD_RATE, "modRate" } }) },
            { { "convolution" }, makeTable ({ enabled, { P::FX_MIX, "mix" }, { P::FX_IR_FILE, "irFile" } }) },
            { { "delay" }, makeTable ({ enabled, { P::FX_WET_LEVEL, "wetLevel" }, { P::FX_DELAY_TIME, "delayTime" },
                                        { P::FX_DELAY_TIME_FORMAT, "delayTimeFormat" }, { P::FX_STEREO_OFFSET, "stereoOffset" },
                                        { P::FX_FEEDBACK, "feedback" } }) },
            { { "bandpass", "lowpass", "lowpass_1pl", "lowpass_4pl", "highpass" },
              makeTable ({ enabled, { P::FX_FILTER_FREQUENCY, "frequency" }, { P::FX_FILTER_RESONANCE, "resonance" } }) },
            { { "peak", "notch" },
              makeTable ({ enabled, { P::FX_FILTER_FREQUENCY, "frequency" }, { P::FX_FILTER_Q, "q" }, { P::FX_FILTER_GAIN, "gain" } }) },
            { { "gain" }, makeTable ({ enabled, { P::LEVEL, "level" } }) },
            { { "limiter" }, makeTable ({ enabled, { P::FX_THRESHOLD, "threshold" } }) },
            { { "phaser" }, makeTable ({ enabled, { P::FX_CENTER_FREQUENCY, "centerFrequency" }, { P::FX_FEEDBACK, "feedback" },
                                         { P::FX_MIX, "mix" }, { P::FX_MOD_DEPTH, "modDepth" }, { P::FX_MOD_RATE, "modRate" } }) },
            { { "pitch_shift" }, makeTable ({ enabled, { P::FX_MIX, "mix" }, { P::FX_PITCH_SHIFT, "pitchShift" } }) },
            { { "reverb" }, makeTable ({ enabled, { P::FX_REVERB_WET_LEVEL, "wetLevel" }, { P::FX_REVERB_ROOM_SIZE, "roomSize" },
                                         { P::FX_REVERB_DAMPING, "damping" } }) },
            { { "wave_folder" }, makeTable ({ enabled, { P::FX_DRIVE, "drive" }, { P::FX_THRESHOLD, "threshold" } }) },
            { { "wave_shaper" }, makeTable ({ enabled, { P::FX_DRIVE, "drive" }, { P::FX_OUTPUT_LEVEL, "outputLevel" },
                                              { P::FX_DRIVE_BOOST, "driveBoost" } }) },
            { { "stereo_simulator" }, makeTable ({ enabled, { P::FX_DELAY_TIME, "delayTime" }, { P::FX_MOD_DEPTH, "modDepth" },
                                                   { P::FX_MOD_RATE, "modRate" }, { P::FX_WIDTH, "width" } }) },
            { { "bit_crusher" }, makeTable ({ enabled, { P::FX_MIX, "mix" }, { P::FX_BIT_DEPTH, "bitDepth" },
                                              { P::FX_SAMPLE_RATE_REDUCTION, "sampleRateReduction" } }) },
        };
    }();

    return kinds;
}

// Keyed by the modulator's element name. As with the effects, the map is filled once and then left
// alone, which keeps the pointers from forModulator() valid.
const std::unordered_map<juce::String, Table>& modulatorTables()
{
    static const std::unordered_map<juce::String, Table> tables = []
    {
        // The one row every modulator has.
        const Row modAmount { P::MOD_AMOUNT, "modAmount" };

        std::unordered_map<juce::String, Table> result;
        result["lfo"] = makeTable ({ { P::FREQUENCY, "frequency" }, modAmount, { P::MOD_DELAY_TIME, "delayTime" }, { P::SHAPE, "shape" } });
        result["random"] = makeTable ({ { P::FREQUENCY, "frequency" }, modAmount });
        result["envelope"] = makeTable ({ { P::ENV_ATTACK, "attack" }, { P::ENV_ATTACK_CURVE, "attackCurve" },
                                          { P::ENV_DECAY, "decay" }, { P::ENV_DECAY_CURVE, "decayCurve" },
                                          { P::ENV_RELEASE, "release" }, { P::ENV_RELEASE_CURVE, "releaseCurve" },
                                          { P::ENV_SUSTAIN, "sustain" }, modAmount, { P::MOD_DELAY_TIME, "delayTime" } });

        // These sources offer nothing but their amount to a binding, so they get identical tables.
        for (const auto* name : { "midiCC", "midiVelocity", "mpeTimbre", "mpePressure" })
            result[name] = makeTable ({ modAmount });

        return result;
    }();

    return tables;
}

// The envelope rows the instrument and group levels share.
std::vector<Row> envelopeRows()
{
    return { { P::ENV_ATTACK, "attack" }, { P::ENV_ATTACK_CURVE, "attackCurve" },
             { P::ENV_DECAY, "decay" }, { P::ENV_DECAY_CURVE, "decayCurve" },
             { P::ENV_RELEASE, "release" }, { P::ENV_RELEASE_CURVE, "releaseCurve" },
             { P::ENV_SUSTAIN, "sustain" } };
}

// Adds to a table that already has entries. A parameter already present is overwritten, so a
// level's own row for an envelope parameter would be lost if the shared rows are added after it.
void addRows (Table& table, const std::vector<Row>& rows)
{
    for (const auto& row : rows)
        table[row.parameter] = { juce::Identifier (row.attribute), row.form, row.firstGroupOnly };
}
} // namespace

//==============================================================================
juce::var VLBindingTarget::convert (const juce::var& translated) const
{
    // Each case returns a juce::var whose type follows from the cast, so the attribute's stored
    // type depends on the form as well as on the value.
    switch (form)
    {
        // A number is true unless it is zero, so a knob value of 0.5 counts as on.
        case Form::boolean:     return (bool) translated;
        // The cast drops the fraction and does not round: 60.9 becomes 60.
        case Form::integer:     return (int) translated;
        // Narrowed to float and widened again, because the var holds a double: 0.1 is stored as
        // about 0.1000000015, the nearest single-precision value.
        case Form::singleFloat: return (double) (float) parseNumber (translated);

        case Form::loopMode:
        case Form::triggerBehavior:
        {
            // The binding element reads these settings as keywords, and any other text
            // as its fallback: a code becomes its keyword, a text stays as given.
            if (translated.isString())
                return translated;

            // Loop mode codes start at 1. The null at index 0 only fills the gap, and the range
            // check below must keep it from being returned.
            static const char* const loopModes[] = { nullptr, "forward", "reverse", "random", "random_no_repeat" };
            // Trigger codes start at 0, so this array needs no filler.
            static const char* const triggers[] = { "on", "off", "midi_key" };
            // Fractions are cut off before the lookup: a translated 2.7 is code 2, which gives
            // "reverse" as a loop mode and "midi_key" as a trigger behaviour.
            const auto code = (int) translated;

            // The bounds must match the array: 1 to 4 are the indices that hold a keyword. Adding
            // a mode means raising the upper one.
            if (form == Form::loopMode && code >= 1 && code <= 4)
                return loopModes[code];

            if (form == Form::triggerBehavior && code >= 0 && code <= 2)
                return triggers[code];

            // A code outside its range is written as the number itself: loop mode 0 or 5 stays 0
            // or 5.
            return code;
        }

        // Shares its branch with default, so a form without a case of its own also passes the
        // value through.
        case Form::value:
        default:                return translated;
    }
}

// The keyword must match exactly, case included. "lowpass_4pl" with FX_FILTER_RESONANCE gives
// "resonance", while "peak" with the same parameter gives null, because its table has q and gain
// instead.
const VLBindingTarget* VLBindingTargets::forEffect (const juce::String& typeKeyword, int parameter)
{
    for (const auto& kind : effectKinds())
        for (const auto& keyword : kind.keywords)
            if (keyword == typeKeyword)
                return find (kind.table, parameter);

    // An unknown effect type ends here; a known type without the parameter has already returned
    // null from find().
    return nullptr;
}

const VLBindingTarget* VLBindingTargets::forModulator (const juce::Identifier& elementName, int parameter)
{
    const auto& tables = modulatorTables();
    const auto found = tables.find (elementName.toString());
    // Searched with find() and not operator[], which would insert an empty table for an unknown
    // element and does not compile on a const map.
    return found != tables.end() ? find (found->second, parameter) : nullptr;
}

// AMP_VOLUME and TAG_VOLUME are two ways to the same attribute, "volume". All rows use the default
// form, so TAG_ENABLED is not turned into a boolean here.
const VLBindingTarget* VLBindingTargets::forTag (int parameter)
{
    static const Table table = makeTable ({ { P::AMP_VOLUME, "volume" }, { P::TAG_VOLUME, "volume" },
                                            { P::TAG_ENABLED, "enabled" }, { P::TAG_POLYPHONY, "polyphony" } });
    return find (table, parameter);
}

// Several parameters shared with the group level have other attribute names here: AMP_VOLUME is
// "volume" and PAN is "globalPan", where a group has "modVolume" and "groupPan". Note and velocity
// limits are whole numbers at both levels.
const VLBindingTarget* VLBindingTargets::forInstrument (int parameter)
{
    static const Table table = []
    {
        auto result = makeTable ({ { P::AMP_VEL_TRACK, "ampVelTrack" }, { P::AMP_VOLUME, "volume" },
                                   { P::LOOP_START, "loopStart" }, { P::LOOP_END, "loopEnd" },
                                   { P::GLIDE_TIME, "glideTime" }, { P::GLOBAL_TUNING, "globalTuning" },
                                   { P::HI_NOTE, "hiNote", Form::integer }, { P::HI_VEL, "hiVel", Form::integer },
                                   { P::LO_NOTE, "loNote", Form::integer }, { P::LO_VEL, "loVel", Form::integer },
                                   { P::PAN, "globalPan" }, { P::ROOT_NOTE, "rootNote", Form::integer },
                                   { P::SAMPLE_START, "start" }, { P::SAMPLE_END, "end" },
                                   { P::SILENCING_DECAY, "silencingDecay" }, { P::SILENCING_MODE, "silencingMode" },
                                   { P::PITCH_KEY_TRACK, "pitchKeyTrack" } });
        addRows (result, envelopeRows());
        return result;
    }();

    return find (table, parameter);
}

// The largest table: fixed rows first, then the shared envelope rows, the outputs and the numbered
// oscillator runs. The runs are computed from their first id, so inserting an id inside one of
// them in VLBindingParameter would shift every attribute after it.
const VLBindingTarget* VLBindingTargets::forGroup (int parameter)
{
    static const Table table = []
    {
        // The rows ending in true are marked firstGroupOnly: the loop and sample points, the note
        // limits and the root note. The velocity limits are not among them.
        auto result = makeTable ({ { P::AMP_ENV_ENABLED, "ampEnvEnabled", Form::boolean },
                                   { P::AMP_VEL_TRACK, "ampVelTrack" }, { P::AMP_VOLUME, "modVolume" },
                                   { P::ENABLED, "enabled", Form::boolean },
                                   { P::LOOP_START, "loopStart", Form::value, true }, { P::LOOP_END, "loopEnd", Form::value, true },
                                   { P::GLIDE_TIME, "glideTime" }, { P::GROUP_TUNING, "groupTuning" }, { P::PAN, "groupPan" },
                                   { P::HI_NOTE, "hiNote", Form::integer, true }, { P::LO_NOTE, "loNote", Form::integer, true },
                                   { P::HI_VEL, "hiVel", Form::integer }, { P::LO_VEL, "loVel", Form::integer },
                                   { P::ROOT_NOTE, "rootNote", Form::integer, true },
                                   { P::SAMPLE_START, "start", Form::value, true }, { P::SAMPLE_END, "end", Form::value, true },
                                   { P::SILENCING_DECAY, "silencingDecay" }, { P::SILENCING_MODE, "silencingMode" },
                                   { P::PITCH_KEY_TRACK, "pitchKeyTrack" },
                                   { P::OSCILLATOR_WAVEFORM, "waveform" }, { P::OSCILLATOR_DAMPING, "damping" },
                                   { P::OSCILLATOR_PLUCK_TYPE, "pluckType" },
                                   { P::OSCILLATOR_WAVETABLE_POSITION, "wavetablePosition" },
                                   { P::OSCILLATOR_HARMONIC_NUM_PARTIALS, "numPartials" },
                                   { P::OSCILLATOR_HARMONIC_TILT, "harmonicTilt" },
                                   { P::OSCILLATOR_HARMONIC_ODD_EVEN_BALANCE, "harmonicOddEvenBalance" },
                                   { P::OSCILLATOR_HARMONIC_NORMALIZATION, "harmonicNormalization" },
                                   { P::OSCILLATOR_FORMANT_PRESET, "formantPreset" },
                                   { P::OSCILLATOR_FM_ALGORITHM, "fmAlgorithm", Form::integer },
                                   { P::OSCILLATOR_FM_FEEDBACK, "fmFeedback" } });
        addRows (result, envelopeRows());
        addOutputs (result);
        // Sixty-four consecutive ids: partial 10 is the first id + 9 and writes
        // "harmonicPartial10Level".
        addNumbered (result, P::OSCILLATOR_HARMONIC_PARTIAL_1_LEVEL, 1, 64, "harmonicPartial", "Level");
        // Three formants in steps of 2, for frequency and bandwidth alike: formant 3 has its
        // frequency at OSCILLATOR_FORMANT_1_FREQ + 4 and writes "formant3Freq".
        addNumbered (result, P::OSCILLATOR_FORMANT_1_FREQ, 2, 3, "formant", "Freq");
        addNumbered (result, P::OSCILLATOR_FORMANT_1_BW, 2, 3, "formant", "Bw");
        // The operator settings advance by 1, so each setting has its six operators in a row:
        // operator 6's level is OSCILLATOR_FM_OP1_LEVEL + 5.
        addNumbered (result, P::OSCILLATOR_FM_OP1_LEVEL, 1, 6, "fmOp", "Level");
        addNumbered (result, P::OSCILLATOR_FM_OP1_RATIO, 1, 6, "fmOp", "Ratio");
        addNumbered (result, P::OSCILLATOR_FM_OP1_FEEDBACK, 1, 6, "fmOp", "Feedback");
        return result;
    }();

    return find (table, parameter);
}

// A bus has its own volume, "busVolume", next to the volume and target of each of its eight
// outputs, which bear the same attribute names as a group's.
const VLBindingTarget* VLBindingTargets::forBus (int parameter)
{
    static const Table table = []
    {
        auto result = makeTable ({ { P::BUS_VOLUME, "busVolume" } });
        addOutputs (result);
        return result;
    }();

    return find (table, parameter);
}

// The one level that uses the single-float, loop mode and trigger behaviour forms. SEQ_LOOP_MODE
// with a translated 1 thus ends up as the text "forward" in "seqLoopMode".
const VLBindingTarget* VLBindingTargets::forBindingNode (int parameter)
{
    static const Table table = makeTable ({ { P::ENABLED, "enabled", Form::boolean },
                                            { P::SEQ_INDEX, "seqIndex", Form::singleFloat },
                                            { P::SEQ_PLAYBACK_RATE, "seqPlaybackRate", Form::singleFloat },
                                            { P::SEQ_TRACK_MIDI_INPUT_VELOCITY, "seqTrackMidiInputVelocity", Form::singleFloat },
                                            { P::SEQ_TRANSPOSE, "seqTranspose", Form::integer },
                                            { P::SEQ_TRANSPOSE_WITH_ROOT_NOTE, "seqTransposeWithRootNote" },
                                            { P::SEQ_LOOP_MODE, "seqLoopMode", Form::loopMode },
                                            { P::SEQ_TRIGGER_BEHAVIOR, "seqTriggerBehavior", Form::triggerBehavior } });
    return find (table, parameter);
}

const VLBindingTarget* VLBindingTargets::forPanelElement (const juce::Identifier& elementName, int parameter)
{
    static const VLBindingTarget visible { juce::Identifier ("visible") };

    // Answered before the element name is looked at, so every element has "visible", even one
    // without a table below.
    if (parameter == P::VISIBLE)
        return &visible;

    static const std::unordered_map<juce::String, Table> tables = []
    {
        const Row enabled { P::ENABLED, "enabled", Form::boolean };
        const Row value { P::VALUE, "value" };
        const Row path { P::PATH, "path" };
        const Row opacity { P::OPACITY, "opacity" };

        std::unordered_map<juce::String, Table> result;
        result["button"] = makeTable ({ enabled, value });
        result["image"] = makeTable ({ path, opacity });

        // Three element names for the same kind of control, each given its own copy of the same
        // table. Names are compared exactly, so every spelling needs an entry.
        for (const auto* knobKind : { "labeled-knob", "labeledKnob", "control" })
            result[knobKind] = makeTable ({ { P::MAX_VALUE, "maxValue" }, { P::MIN_VALUE, "minValue" },
                                            { P::VALUE_TYPE, "valueType" }, value, enabled });

        result["label"] = makeTable ({ { P::TEXT, "text" } });
        result["menu"] = makeTable ({ value, enabled, { P::TEXT_COLOR, "textColor" }, { P::BACKGROUND_COLOR, "backgroundColor" },
                                      { P::HIGHLIGHTED_TEXT_COLOR, "highlightedTextColor" },
                                      { P::HIGHLIGHTED_BACKGROUND_COLOR, "highlightedBackgroundColor" } });
        result["multiFrameImage"] = makeTable ({ path, { P::CURRENT_FRAME, "currentFrame" }, { P::FRAME_RATE, "frameRate" },
                                                 opacity, { P::PLAYBACK_MODE, "playbackMode" } });
        result["xyPad"] = makeTable ({ { P::X_VALUE, "xValue" }, { P::Y_VALUE, "yValue" }, enabled });
        result["rectangle"] = makeTable ({ { P::X, "x" }, { P::Y, "y" }, { P::WIDTH, "width" }, { P::HEIGHT, "height" } });
        result["line"] = makeTable ({ { P::X1, "x1" }, { P::Y1, "y1" }, { P::X2, "x2" }, { P::Y2, "y2" } });
        return result;
    }();

    const auto found = tables.find (elementName.toString());
    // Null covers both an element without a table and a parameter the element lacks, such as VALUE
    // on a "label".
    return found != tables.end() ? find (found->second, parameter) : nullptr;
}

const VLBindingTarget* VLBindingTargets::forKeyboardColor (int parameter)
{
    // Written as they come, "enabled" too.
    static const Table table = makeTable ({ { P::LO_NOTE, "loNote" }, { P::HI_NOTE, "hiNote" },
                                            { P::COLOR, "color" }, { P::ENABLED, "enabled" } });
    // Null for a parameter other than these four.
    return find (table, parameter);
}
