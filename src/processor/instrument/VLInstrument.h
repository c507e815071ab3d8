#pragma once

#include "engine/host/VLEngineInstrument.h"
#include "engine/voices/VLGroup.h"
#include "engine/samples/VLSamplerSound.h"
#include "signal/realtime/VLSharedSlot.h"
#include "engine/sequences/VLNoteSequences.h"
#include "foundation/presetsettings/VLAudioBusSetting.h"
#include "foundation/bindings/VLBinding.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/presetsettings/VLSampleTag.h"
#include "processor/realtime/VLRequestQueue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class VLAudioProcessor;
class VLFileManager;
class VLMPESampler;
class VLWaveCacheFile;

/** The model of the loaded instrument: the preset tree with a handle to each
    of its sections, the settings objects built from them (bus settings, tags,
    the instrument's effect settings, the binding tables) and the
    instrument-wide values.

    It listens to the preset root and turns structural edits into engine-side
    objects, and gives the engine what it reads of the instrument through
    VLEngineInstrument. Everything here runs on the message thread unless a
    member says otherwise. */
class VLInstrument : public VLEngineInstrument,
                     public juce::ValueTree::Listener
{
public:
    using BindingList = juce::OwnedArray<VLBinding>;
    using SharedBindingList = std::shared_ptr<BindingList>;

    /** One "note" element of the midi section: a key range and the bindings it fires. */
    struct MIDINoteMapping
    {
        juce::String uid;
        bool enabled = true;
        bool swallowNotes = false;
        int lowNote = 0;
        int highNote = 127;
        bool reactsToNoteOn = true;
        bool reactsToNoteOff = true;
        BindingList bindings;

        bool covers (int note) const noexcept   { return lowNote <= note && note <= highNote; }
    };

    /** What applied a binding: its kind, the note or controller number (0 for panel
        controls) and the sample of the current block it happened at (0 where none). */
    enum class BindingSource { uiControl = 1, noteOn = 2, noteOff = 3, midiController = 4 };

    struct BindingEvent
    {
        BindingSource source = BindingSource::uiControl;
        int sourceNumber = 0;
        int samplePosition = 0;

        bool isNote() const noexcept    { return source == BindingSource::noteOn || source == BindingSource::noteOff; }
    };

    /** The note mappings in element order. A published list is never changed: an edit
        builds a new list (and new mappings, keeping their uids) and swaps it in whole. */
    using NoteMappingList = std::vector<std::shared_ptr<const MIDINoteMapping>>;

    /** The processor may be null for an instrument that only resolves tags. */
    VLInstrument (VLAudioProcessor* processor, juce::UndoManager* undoManager, juce::ValueTree presetTree);
    ~VLInstrument() override;

    /** Makes sure the eight sections exist (creating missing ones through the
        undo manager) and points the section handles at them. */
    void bindSectionTrees();

    /** Rebuilds the instrument from a new preset tree. */
    void loadFromValueTree (VLMPESampler* sampler, juce::ValueTree newPresetTree);

    /** Returns to an empty instrument; the preset tree and the listener stay. */
    void clear();

    /** Re-reads one of "globalTuning", "globalPan", "pitchBendRange" and "volume" from the groups section. */
    void readGlobalProperties (const juce::Identifier& property);

    /** Stores the tuning (clamped to -36..36) unless it is already current; with
        writeToTree also writes it to the groups section, outside the undo history. */
    void setGlobalTuning (float semitones, bool writeToTree);

    /** Stores the gain (clamped to 0..16); with writeToTree also writes it to the
        groups section as decibels ("-6.0206dB", at least "-100dB"), undoably. */
    void setGlobalVolume (float gain, bool writeToTree);

    void setPitchBendRange (int semitones);
    void setGlobalPan (float pan);

    void loadBusSettings();
    void loadTags();
    void loadEffectSettings();
    void rebuildControlBindings();
    void rebuildMidiBindings();

    /** Builds or refreshes the mapping of one "note" element (found again by its
        "_uid") and publishes the changed list. Bad elements are reported and skipped. */
    void readNoteMapping (const juce::ValueTree& noteElement);

    /** The note mappings as last published. Any thread, allocation-free. */
    std::shared_ptr<const NoteMappingList> getNoteMappings() const noexcept   { return noteMappings.get(); }

    /** True when an enabled mapping that swallows notes and reacts to note-on covers
        the note. Audio thread: allocation- and lock-free. */
    bool shouldSwallowNote (int note) const noexcept;

    /** Fires the bindings of the note mappings that react to a note-on (velocity 0..1)
        or a note-off at a sample of the current block. Audio thread: allocation- and
        lock-free. Sequence starts and stops act at once, on pooled players; writes into
        the preset tree are queued for the message thread (applyQueuedNoteBindingWrites). */
    void handleNoteOnBindings (int note, float velocity, int samplePosition) noexcept;
    void handleNoteOffBindings (int note, float velocity, int samplePosition) noexcept;

    /** Applies the tree writes that notes asked for, in the order they were asked for,
        outside the undo history. Writes queued before the current preset was loaded are
        dropped. Message thread. */
    void applyQueuedNoteBindingWrites();

    /** Writes that could not be queued because the queue was full. */
    int getNumDroppedNoteBindingWrites() const noexcept     { return droppedNoteBindingWrites.load (std::memory_order_relaxed); }

    //==============================================================================
    // Applying bindings. Message thread.

    /** The one path of every binding: skips a disabled binding, translates the value over
        the input range and hands it to the writer of the binding's level. Writes caused
        by notes stay out of the undo history; all others go through the undo manager. */
    void applyBinding (const VLBinding& binding, const juce::var& value, double inputMin, double inputMax,
                       BindingSource source, int sourceNumber, int samplePosition);

    /** Applies the bindings of a MIDI controller to its value 0..127. */
    void applyCCBindings (int controller, int value);

    /** Applies the "binding" children of a node (a button state, an XY pad axis) to the
        value over minValue..maxValue, reading each element afresh. While control values
        are re-applied after a load, bindings without "triggerOnLoad" are skipped. */
    void applyNodeBindings (const juce::ValueTree& node, float value, float minValue, float maxValue);

    /** Applies the bindings of the button's "state" child whose index is its "value". */
    void applyButtonStateBindings (const juce::ValueTree& button);

    /** Sends every panel control's "value" (an XY pad's "xValue" and "yValue") through the
        property-change handling again, so the engine starts in the state the panel shows. */
    void reapplyControlValues();

    // The writers, by the binding's level. Each takes the binding's reading and the
    // translated value; bindings that select no element change nothing.
    void applyInstrumentBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);
    void applyGroupBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);
    void applyBusBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);
    void applyTagBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);
    void applyMidiBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);
    void applyEffectBinding (const VLBindingSettings& binding, const juce::var& value, juce::ValueTree element, BindingEvent event);
    void applyModulatorBinding (const VLBindingSettings& binding, const juce::var& value, juce::ValueTree element, BindingEvent event);
    void applyToBindingNode (const VLBindingSettings& binding, const juce::var& value, juce::ValueTree element, BindingEvent event);
    void applyUiBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);

    /** Writes the attribute the binding's parameter names on one panel element. */
    void applyElementBinding (juce::ValueTree element, const VLBindingSettings& binding, const juce::var& value, BindingEvent event);

    //==============================================================================
    // The panel elements MIDI learn can bind: buttons, knobs, images, labels, menus and
    // XY pads of the first tab, numbered by their position among all its children.

    /** The learnable element at that position, or an invalid tree. */
    juce::ValueTree getLearnableControl (int position) const;

    /** The position of a learnable element of the first tab, or -1. */
    int getLearnPosition (const juce::ValueTree& element) const;

    /** "labeled-knob", "labeledKnob" and "control": the elements with bindings of their own. */
    static bool isKnobKind (const juce::ValueTree& element);

    /** Bindings that set control values may set each other's in turn; a chain that keeps
        changing values is cut after this many nested steps. */
    static constexpr int maxControlValueDepth = 16;

    /** Whether one of the element's "tags" names an instrument tag whose index is listed. */
    bool nodeHasAnyTag (const juce::ValueTree& element, const VLBindingTagList& tagIndices) const;

    /** The compiled note sequences of the preset, which note bindings start. */
    VLNoteSequences noteSequences;

    /** The panel number of a control: its "_index", or else its position in its tab,
        numbering on the way every element of that tab that has none. -1 outside the tabs. */
    int getControlIndex (const juce::ValueTree& control);

    /** The index of the tag with exactly this name, or -1. */
    int findTag (const juce::String& name) const;

    /** The tag at the index, or null for an index outside the list. */
    VLSampleTag* getTag (int index) const noexcept override;

    /** The index of the tag with this name; a missing tag is created, with a
        new "tag" node appended to the tags section without undo. */
    int findOrAddTag (const juce::String& name) override;

    /** Marks every key as not played by any sound. */
    void clearMappedKeys() noexcept;

    /** Marks exactly the keys that some zone or oscillator sound of some group plays. */
    void updateMappedKeys();

    /** Creates one group per "group" element of the groups section, in order. */
    void createGroups (VLMPESampler* sampler);

    /** The zone of a "sample" element, asking each group in order; null when none has it. */
    VLSamplerSound::Ptr findSamplerSound (const juce::ValueTree& sampleElement) const;

    /** Releases the file from the sample-file cache unless a zone of some group still uses it. */
    void releaseWaveCacheFileIfUnused (VLWaveCacheFile* file) override;

    //==============================================================================
    // What the engine reads of the members below.
    juce::ValueTree getGroupsSection() const override;
    juce::ValueTree getModulatorsSection() const override;
    const juce::OwnedArray<VLGroup>& getGroups() const noexcept override;
    const juce::Array<std::shared_ptr<VLEffectSetting>>& getEffectSettings() const noexcept override;
    void addSoundWaitingToLoad (VLSamplerSound* zone) override;
    void removeSoundWaitingToLoad (VLSamplerSound* zone) override;
    void markKeyMapped (int note) noexcept override;
    const juce::OwnedArray<VLAudioBusSetting>& getBusSettings() const noexcept override;
    float getMasterGain() const noexcept override;
    float getGlobalPan() const noexcept override;
    float getGlobalTuning() const noexcept override;
    std::shared_ptr<const BindingList> getVelocityBindings() const noexcept override;

    /** The bindings of a MIDI controller. A controller without bindings gives
        a new empty list, which is kept only when create is set. */
    SharedBindingList getCCBindings (int controllerNumber, bool create);

    /** The bindings of a panel control, or a new empty list that is not kept. */
    SharedBindingList getControlBindings (int controlIndex) const;

    VLAudioProcessor* const processor;
    juce::UndoManager* const undoManager;

    juce::ValueTree presetTree;
    juce::ValueTree uiTree, groupsTree, effectsTree, midiTree, tagsTree, modulatorsTree, noteSequencesTree, busesTree;

    juce::Array<std::shared_ptr<VLEffectSetting>> effectSettings;
    juce::OwnedArray<VLSampleTag> tags;
    juce::OwnedArray<VLAudioBusSetting> busSettings;

    // Read by the audio thread while the message thread may rewrite them.
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> globalPan { 0.0f };
    std::atomic<float> globalTuning { 0.0f };
    std::array<std::atomic<bool>, 128> mappedKeys {};
    std::atomic<int> pitchBendRange { 2 };

    bool listeningToPresetTree = false;
    bool reapplyingControlValues = false;

    juce::OwnedArray<VLGroup> groups;

    /** Groups that left the preset, kept until the engine has rendered on past the
        moment they left: a render that began before may still be reading them. */
    struct RetiredGroup
    {
        std::unique_ptr<VLGroup> group;
        juce::uint32 renderedBlocksWhenRetired = 0;
    };

    std::vector<RetiredGroup> retiredGroups;

    /** Zones whose samples have not loaded: groups append, loading tasks take them off. */
    juce::ReferenceCountedArray<VLSamplerSound, juce::CriticalSection> soundsWaitingToLoad;

    /** Replaced as a whole when the "midi" section changes; a player reads it at note start. */
    VLSharedSlot<BindingList> velocityBindings { true };

    /** Replaced as a whole; the audio thread reads it for every incoming note. */
    VLSharedSlot<NoteMappingList> noteMappings { true };
    std::unordered_map<int, SharedBindingList> ccBindings;
    std::unordered_map<int, SharedBindingList> controlBindings;

private:
    /** A tree write a note asked for on the audio thread, applied on the message thread. */
    struct NoteBindingWrite
    {
        std::shared_ptr<const VLBindingSettings> binding;
        juce::var value;
        BindingEvent event;
        juce::uint32 loadCount = 0;
    };

    static constexpr std::size_t noteBindingWriteCapacity = 1024;
    VLRequestQueue<NoteBindingWrite, noteBindingWriteCapacity> noteBindingWrites;
    std::atomic<int> droppedNoteBindingWrites { 0 };
    int reportedDroppedNoteBindingWrites = 0;

    /** Counts loads and unloads, so writes asked for under an earlier preset are dropped. */
    std::atomic<juce::uint32> loadCount { 0 };

    void handleNoteBindings (int note, float velocity, int samplePosition, BindingSource source) noexcept;

    /** Hands a translated value to the writer of the binding's level. */
    void applyTranslatedBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);

    /** Starts or stops the sequence of a "note_sequence" binding: any thread, allocation-free.
        Its RATE parameter writes the sequence element instead (message thread). */
    void playSequenceBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event);

    /** Writes through the undo manager, except for writes caused by notes. */
    juce::UndoManager* undoManagerFor (BindingEvent event) const noexcept;

    /** Takes the group out of play and keeps it until no render can be reading it. */
    void retireGroup (std::unique_ptr<VLGroup> group);
    void deleteRetiredGroups (bool evenIfRecent);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Applies the bindings of a panel control whose value changed; false when the change
        is none of a control's values. */
    bool applyControlValueChange (const juce::ValueTree& element, const juce::Identifier& property);
    void applyKnobValue (const juce::ValueTree& knob);
    void applyMenuValue (const juce::ValueTree& menu);

    int controlValueDepth = 0;
    bool controlValueChainCut = false;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    VLMPESampler* sampler = nullptr;

    std::unique_ptr<VLBinding> makeBinding (const juce::ValueTree& element, double inputMin, double inputMax);
    void addBindingsOf (const juce::ValueTree& element, BindingList& list, double inputMin, double inputMax);

    /** Reads a "note" element into the list (replacing the mapping with its uid, or
        appending a new one); false, after reporting why, for an element it skips. */
    bool readNoteMappingInto (const juce::ValueTree& noteElement, NoteMappingList& mappings);

    /** A fault of the midi section: logged and shown among the loading messages. */
    void reportMidiSectionError (const juce::String& text);

    /** The group whose node is the element, or -1. */
    int indexOfGroupFor (const juce::ValueTree& groupElement) const;
    VLFileManager* getFileManager() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (VLInstrument)
};
