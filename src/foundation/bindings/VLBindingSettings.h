#pragma once

#include "foundation/bindings/VLBindingTagList.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Which part of the instrument a binding's target lies in. */
struct VLBindingLevel
{
    enum : int { none = 0, bus = 1, group = 2, instrument = 3, midi = 4, tag = 5, ui = 6 };
};

/** The kind of a binding's target (2 is not used). */
struct VLBindingType
{
    enum : int
    {
        none = 0,
        amp = 1,
        buttonStateBinding = 3,
        ccBinding = 4,
        effect = 5,
        general = 6,
        keyboardColor = 7,
        control = 8,
        modulator = 9,
        note = 10,
        noteBinding = 11,
        noteSequence = 12,
        velocityBinding = 13
    };
};

/** How a modulation value combines with its target. */
struct VLBindingModBehavior
{
    enum : int { set = 0, add = 1, multiply = 2, modulate = 3 };
};

/** How a source value is translated (3 is not used). */
struct VLBindingTranslationMode
{
    enum : int { fixedValue = 0, none = 1, linear = 2, table = 4 };
};

struct VLBindingSeqLoopMode
{
    enum : int { none = 0, forward = 1, reverse = 2, random = 3, randomNoRepeat = 4 };
};

struct VLBindingSeqTriggerBehavior
{
    enum : int { on = 0, off = 1, midiKey = 2 };
};

/** One point of a translation table: input x, output y. */
struct VLBindingPoint
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator== (const VLBindingPoint& other) const noexcept   { return x == other.x && y == other.y; }
};

/** Everything a binding read from its element, as one immutable record.
    A binding publishes a new record at every reading, so a reader on another
    thread always sees the fields and the table of one reading together. */
struct VLBindingSettings : public std::enable_shared_from_this<VLBindingSettings>
{
    bool enabled = true;
    int level = VLBindingLevel::none;
    int type = VLBindingType::none;

    int busIndex = -1;
    int bindingIndex = -1;
    int colorIndex = -1;
    int controlIndex = -1;
    int effectIndex = -1;
    int groupIndex = -1;
    int midiElementIndex = -1;
    int stateIndex = -1;
    int modulatorIndex = -1;

    int parameter = 0;
    float factor = 1.0f;
    juce::String identifier;

    juce::String seqPlayerIdentifier;
    bool seqFollowGlobalTempo = true;

    VLBindingTagList tags;
    VLBindingTagList groupTags;
    VLBindingTagList effectTags;
    VLBindingTagList modulatorTags;
    VLBindingTagList controlTags;

    int seqIndex = -1;
    float seqPlaybackRate = 1.0f;
    int seqLoopMode = VLBindingSeqLoopMode::none;
    int seqTransposeWithRootNote = -1;
    int seqTranspose = 0;
    float seqTrackMidiInputVelocity = 1.0f;
    int seqTriggerBehavior = VLBindingSeqTriggerBehavior::midiKey;
    int modBehavior = VLBindingModBehavior::set;

    int translationMode = VLBindingTranslationMode::none;
    double inputMin = 0.0;
    double inputMax = 1.0;
    double outputMin = 0.0;
    double outputMax = 1.0;
    juce::var translationValue;
    bool translationReversed = false;
    juce::Array<VLBindingPoint> translationTable;

    /** Copies tags into the destination when the destination is empty. */
    void getTags (VLBindingTagList& destination) const noexcept;

    /** The value translated over the input range inMin..inMax: a copy of the
        fixed value in fixed-value mode, otherwise a double that is always finite.
        Allocates nothing, so it may run on the audio thread. */
    juce::var translateValue (double value, double inMin, double inMax) const;

    /** translateValue over the record's own input range. */
    juce::var translate (double value) const;

    /** The translated value minus the translation of the source's origin
        (0 for a range that holds 0, else inputMin), as a double. */
    juce::var translateOffset (double value) const;
};
