// Reading a binding element into a VLBinding: attributes, keywords, defaults,
// fall-backs between attributes, tag lists and translations.

#include "foundation/bindings/VLBinding.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

#include <cstdlib>

namespace
{
// One spelling of an attribute value and its code. Two spellings may share a code, as
// "labeled_knob" and "control" do.
struct Keyword
{
    const char* text;
    int code;
};

// Keywords compare exactly, letter case included; unknown text gives the fallback.
template <size_t numKeywords>
int lookUpKeyword (const juce::String& text, const Keyword (&keywords)[numKeywords], int fallback)
{
    for (const auto& keyword : keywords)
        if (text == keyword.text)
            return keyword.code;

    return fallback;
}

constexpr Keyword levelKeywords[] =
{
    { "bus", VLBindingLevel::bus },
    { "ui", VLBindingLevel::ui },
    { "instrument", VLBindingLevel::instrument },
    { "group", VLBindingLevel::group },
    { "midi", VLBindingLevel::midi },
    { "tag", VLBindingLevel::tag }
};

constexpr Keyword modBehaviorKeywords[] =
{
    { "add", VLBindingModBehavior::add },
    { "modulate", VLBindingModBehavior::modulate },
    { "multiply", VLBindingModBehavior::multiply }
};

constexpr Keyword typeKeywords[] =
{
    { "amp", VLBindingType::amp },
    { "button_state_binding", VLBindingType::buttonStateBinding },
    { "cc_binding", VLBindingType::ccBinding },
    { "effect", VLBindingType::effect },
    { "general", VLBindingType::general },
    { "keyboard_color", VLBindingType::keyboardColor },
    { "modulator", VLBindingType::modulator },
    { "note", VLBindingType::note },
    { "note_binding", VLBindingType::noteBinding },
    { "note_sequence", VLBindingType::noteSequence },
    { "labeled_knob", VLBindingType::control },
    { "control", VLBindingType::control },
    { "velocity_binding", VLBindingType::velocityBinding }
};

constexpr Keyword seqLoopModeKeywords[] =
{
    { "forward", VLBindingSeqLoopMode::forward },
    { "reverse", VLBindingSeqLoopMode::reverse },
    { "random", VLBindingSeqLoopMode::random },
    { "random_no_repeat", VLBindingSeqLoopMode::randomNoRepeat }
};

constexpr Keyword seqTriggerBehaviorKeywords[] =
{
    { "on", VLBindingSeqTriggerBehavior::on },
    { "off", VLBindingSeqTriggerBehavior::off }
};

// Stands in when a table translation is asked for but the element has no table attribute.
const juce::String defaultTranslationTable ("0,0;1,1");

// "position" goes through the C library's conversion: leading blanks, a sign
// and the digits that follow; no digits give 0.
int readPosition (const juce::String& text)
{
    // Reading stops at the first character that is not a digit: "3.7" gives 3 and "abc" gives 0.
    const auto value = std::strtol (text.toRawUTF8(), nullptr, 10);
    // A long can be wider than an int, so a huge number is held at the int limits instead of being
    // cut to unrelated digits.
    return (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), value);
}

bool isGroupOrInstrument (int level) noexcept
{
    return level == VLBindingLevel::group || level == VLBindingLevel::instrument;
}

// The points of a table translation; the one repair it reports is a table
// that does not start at 0.
juce::Array<VLBindingPoint> readTranslationTable (const juce::String& text)
{
    // Points keep the order of the text and are not sorted. Only the first and last entries are
    // checked for the ends: "0.2,5;0.8,9" becomes 0,0 then 0.2,5 then 0.8,9 then 1,1.
    juce::Array<VLBindingPoint> points;
    juce::StringArray entries;
    entries.addTokens (text, ";", "");

    for (int j = 0; j < entries.size(); ++j)
    {
        juce::StringArray coordinates;
        coordinates.addTokens (entries[j], ",", "");

        // An entry that does not split into exactly two parts, such as "0.5" or "1,2,3", adds no
        // point.
        if (coordinates.size() != 2)
            continue;

        const auto x = (float) parseNumber (coordinates[0]);
        const auto y = (float) parseNumber (coordinates[1]);

        if (j == 0 && x != 0.0f)
        {
            VLLogger::getInstance()->logDetail ("ERROR: The first index in a translation table must be at 0.");
            points.add ({ 0.0f, 0.0f });
        }

        points.add ({ x, y });

        // The closing point is added without a log message, unlike the opening one.
        if (j == entries.size() - 1 && x != 1.0f)
            points.add ({ 1.0f, 1.0f });
    }

    return points;
}
} // namespace

// Fills a fresh record and publishes it only at the end, so readers never meet a half-read
// binding. The order matters: level and type come first because the position and tag fall-backs
// depend on them, and those fall-backs need the indices and tag lists already read. Belongs to the
// message thread, since it also reads the owned record and may set generatedPlayerIdentifier.
void VLBinding::parseTree()
{
    auto record = std::make_shared<VLBindingSettings>();

    // The input range is the owner's, not the element's: it survives a re-read.
    record->inputMin = settings.getOwned().inputMin;
    record->inputMax = settings.getOwned().inputMax;

    auto& r = *record;
    const auto text = [this] (const juce::Identifier& attribute) { return tree[attribute].toString(); };
    // The index attributes pass -1 as fallback, and the position step below takes -1 to mean
    // unset.
    const auto integer = [this] (const juce::Identifier& attribute, int fallback) { return (int) tree.getProperty (attribute, fallback); };

    r.busIndex = integer (VLIds::busIndex, -1);
    r.bindingIndex = integer (VLIds::bindingIndex, -1);
    r.colorIndex = integer (VLIds::colorIndex, -1);
    r.level = lookUpKeyword (text (VLIds::level), levelKeywords, VLBindingLevel::none);
    // Missing and unknown text both give set, which has no keyword of its own in the table.
    r.modBehavior = lookUpKeyword (text (VLIds::modBehavior), modBehaviorKeywords, VLBindingModBehavior::set);
    // The presence of midiElementIndex decides, not its value: noteIndex is looked at only when
    // the first attribute is absent.
    r.midiElementIndex = tree.hasProperty (VLIds::midiElementIndex) ? integer (VLIds::midiElementIndex, -1)
                                                                    : integer (VLIds::noteIndex, -1);
    r.stateIndex = integer (VLIds::stateIndex, -1);
    r.type = lookUpKeyword (text (VLIds::type), typeKeywords, VLBindingType::none);
    r.controlIndex = integer (VLIds::controlIndex, -1);
    r.effectIndex = integer (VLIds::effectIndex, -1);
    r.enabled = (bool) tree.getProperty (VLIds::enabled, true);
    r.factor = (float) parseNumber (tree.getProperty (VLIds::factor, 1.0));
    r.groupIndex = integer (VLIds::groupIndex, -1);
    r.modulatorIndex = integer (VLIds::modulatorIndex, -1);

    // An older index is never overwritten: a group effect with position "2" gets effectIndex 2,
    // but keeps 0 if the element says effectIndex 0. The tests are independent, so a control on
    // bus level fills both busIndex and controlIndex.
    if (tree.hasProperty (VLIds::position))
    {
        const auto position = readPosition (text (VLIds::position));
        const auto fillIfUnset = [position] (int& index) { if (index == -1) index = position; };

        if (r.level == VLBindingLevel::bus)
            fillIfUnset (r.busIndex);

        if (r.type == VLBindingType::effect && isGroupOrInstrument (r.level))
            fillIfUnset (r.effectIndex);

        if ((r.type == VLBindingType::amp || r.type == VLBindingType::general) && isGroupOrInstrument (r.level))
            fillIfUnset (r.groupIndex);

        if (r.type == VLBindingType::modulator && isGroupOrInstrument (r.level))
            fillIfUnset (r.modulatorIndex);

        if (r.type == VLBindingType::control)
            fillIfUnset (r.controlIndex);
    }

    r.identifier = text (VLIds::identifier);
    r.parameter = findBindingParameterId (text (VLIds::parameter));
    r.seqIndex = integer (VLIds::seqIndex, -1);
    r.seqLoopMode = lookUpKeyword (text (VLIds::seqLoopMode), seqLoopModeKeywords, VLBindingSeqLoopMode::none);
    r.seqFollowGlobalTempo = (bool) tree.getProperty (VLIds::seqFollowGlobalTempo, true);
    // A rate of 0 or below becomes 0.001, so playback cannot stand still or run backwards through
    // this value.
    r.seqPlaybackRate = juce::jlimit (0.001f, 8096.0f, (float) parseNumber (tree.getProperty (VLIds::seqPlaybackRate, 1.0)));

    // An identifier in the element wins but leaves the generated one untouched, ready for use
    // again if the attribute is removed.
    if (tree.hasProperty (VLIds::seqPlayerIdentifier))
    {
        r.seqPlayerIdentifier = text (VLIds::seqPlayerIdentifier);
    }
    else
    {
        if (generatedPlayerIdentifier.isEmpty())
            generatedPlayerIdentifier = createRandomId();

        r.seqPlayerIdentifier = generatedPlayerIdentifier;
    }

    r.seqTrackMidiInputVelocity = (float) parseNumber (tree.getProperty (VLIds::seqTrackMidiInputVelocity, 1.0));
    r.seqTranspose = integer (VLIds::seqTranspose, 0);
    r.seqTransposeWithRootNote = parseNoteValue (tree.getProperty (VLIds::seqTransposeWithRootNote, "-1").toString());
    // The default "midi_key" is not in the keyword table; it reaches midiKey through the fallback,
    // just as unknown text does.
    r.seqTriggerBehavior = lookUpKeyword (tree.getProperty (VLIds::seqTriggerBehavior, "midi_key").toString(),
                                          seqTriggerBehaviorKeywords, VLBindingSeqTriggerBehavior::midiKey);

    // Untrimmed, empty tokens included: " b" names a tag of its own.
    juce::StringArray tagNames;
    tagNames.addTokens (text (VLIds::tags), ",", "\"");

    // Names past the list's capacity are dropped by addTag.
    for (const auto& name : tagNames)
        addTag (r.tags, name);

    // These four calls reset their lists, so they must come before the plain tags are handed on
    // below.
    readTagList (VLIds::groupTags, r.groupTags);
    readTagList (VLIds::effectTags, r.effectTags);
    readTagList (VLIds::modulatorTags, r.modulatorTags);
    readTagList (VLIds::controlTags, r.controlTags);

    // At most one list receives the plain tags, and the first matching branch wins: a control on
    // group level passes them to groupTags, not to controlTags.
    if (! r.tags.isEmpty())
    {
        if (r.level == VLBindingLevel::group)
            r.getTags (r.groupTags);
        else if (r.level == VLBindingLevel::instrument && r.type == VLBindingType::effect)
            r.getTags (r.effectTags);
        else if (r.level == VLBindingLevel::instrument && r.type == VLBindingType::modulator)
            r.getTags (r.modulatorTags);
        else if (r.type == VLBindingType::control || r.level == VLBindingLevel::tag)
            r.getTags (r.controlTags);
    }

    readTranslation (r);
    // Compared as exact text, so "True" or "1" leaves the translation unreversed.
    r.translationReversed = tree.getProperty (VLIds::translationReversed, "false").toString() == "true";

    settings.publish (std::move (record));
}

// The mode starts as none and changes only when the keyword and the attributes it needs are both
// there. "linear" with just one output bound therefore stays none, and the record keeps its
// default output range. The attribute translationType counts only when translation is absent.
void VLBinding::readTranslation (VLBindingSettings& r)
{
    const auto keyword = tree.hasProperty (VLIds::translation) ? tree[VLIds::translation].toString()
                                                               : tree[VLIds::translationType].toString();

    r.translationMode = VLBindingTranslationMode::none;

    if (keyword == "fixed_value" && tree.hasProperty (VLIds::translationValue))
    {
        r.translationMode = VLBindingTranslationMode::fixedValue;
        r.translationValue = tree[VLIds::translationValue];
    }
    else if (keyword == "linear" && tree.hasProperty (VLIds::translationOutputMin) && tree.hasProperty (VLIds::translationOutputMax))
    {
        r.translationMode = VLBindingTranslationMode::linear;
        // Going through float rounds the bound to single precision before it is stored: 0.1 is
        // kept as about 0.1000000015.
        r.outputMin = (double) (float) parseNumber (tree[VLIds::translationOutputMin].toString());
        r.outputMax = (double) (float) parseNumber (tree[VLIds::translationOutputMax].toString());
    }
    else if (keyword == "table")
    {
        r.translationMode = VLBindingTranslationMode::table;
        r.translationTable = readTranslationTable (tree.getProperty (VLIds::translationTable, defaultTranslationTable).toString());
    }
}

void VLBinding::addTag (TagList& list, const juce::String& name)
{
    // Tested before the instrument is asked, so a name that no longer fits does not add a tag to
    // the instrument either.
    if (list.isFull() || instrument == nullptr)
        return;

    list.add (instrument->findOrAddTag (name));
}

// Replaces the list's content. Unlike the plain tags, names are trimmed and blank ones skipped:
// "a, ,b" gives the two tags a and b.
void VLBinding::readTagList (const juce::Identifier& attribute, TagList& list)
{
    list.count = 0;

    juce::StringArray names;
    // A comma inside double quotes does not split a name.
    names.addTokens (tree[attribute].toString(), ",", "\"");

    for (const auto& name : names)
    {
        const auto trimmed = name.trim();

        if (trimmed.isNotEmpty())
            addTag (list, trimmed);
    }
}
