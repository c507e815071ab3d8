#pragma once

#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/bindings/VLTagResolver.h"
#include "foundation/threads/VLPublishedRecord.h"

#include <juce_data_structures/juce_data_structures.h>

/** Mirrors one binding element of a preset: where its target lies, which
    parameter it sets and how a source value is translated on the way.

    The binding listens to its element and reads the whole element again on
    every change of it. Each reading builds a complete VLBindingSettings record
    and publishes it in one step, so a reader on the audio thread, which
    translates while the message thread may be re-reading, always works on one
    consistent record. Readers take that record with getSettings() and read
    every field from it; the translate functions do the same internally.

    A copy is a snapshot: it shares the record it was made from, does not
    listen to the element and never reads again. Copying allocates nothing,
    so appliers may copy on the audio thread. */
class VLBinding : public juce::ValueTree::Listener
{
public:
    using Level = VLBindingLevel;
    using Type = VLBindingType;
    using ModBehavior = VLBindingModBehavior;
    using TranslationMode = VLBindingTranslationMode;
    using SeqLoopMode = VLBindingSeqLoopMode;
    using SeqTriggerBehavior = VLBindingSeqTriggerBehavior;
    using TagList = VLBindingTagList;
    using Point = VLBindingPoint;

    /** A binding with the defaults, not yet listening to anything. The
        instrument resolves tag names; it may be null, and then tag names
        resolve to no tags. */
    explicit VLBinding (VLTagResolver* instrument);
    VLBinding (const VLBinding& other);
    VLBinding& operator= (const VLBinding&) = delete;
    ~VLBinding() override;

    /** Stops listening to the current element, takes the new one, reads it
        and listens to it. Message thread. */
    void setTree (const juce::ValueTree& element);

    /** Reads every field from the element and publishes the result. */
    void parseTree();

    /** The record of the latest reading. Any thread; allocates nothing. */
    std::shared_ptr<const VLBindingSettings> getSettings() const noexcept    { return settings.load(); }

    juce::var translateValue (double value, double inMin, double inMax) const;
    juce::var translate (double value) const;
    juce::var translateOffset (double value) const;

    // Owners adjust these after giving the binding its element. Each publishes
    // a new record, so they belong to the message thread like parseTree.
    void setInputRange (double newInputMin, double newInputMax);
    void setTranslationMode (int newTranslationMode);
    void setOutputRange (double newOutputMin, double newOutputMax);

    /** Replaces the translation table by the points, in their order, and leaves
        the argument empty. The translation mode stays as it is. */
    void setTranslationTable (juce::Array<Point>&& points);

    /** The instrument whose tags the binding resolves; not owned. */
    VLTagResolver* const instrument;

    /** The binding's own preset element. */
    juce::ValueTree tree;

private:
    template <typename Change>
    void publishChanged (Change&& change);

    void addTag (TagList& list, const juce::String& name);
    void readTagList (const juce::Identifier& attribute, TagList& list);
    void readTranslation (VLBindingSettings& record);

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    VLPublishedRecord<VLBindingSettings> settings;
    bool isListening = false;

    // Made once and reused while the element gives no identifier, so that a
    // re-read does not move the binding to a different sequence player.
    juce::String generatedPlayerIdentifier;
};
