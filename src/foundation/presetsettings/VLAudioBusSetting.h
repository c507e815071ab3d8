#pragma once

#include "foundation/presetsettings/VLEffectSetting.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

/** Mirrors one "bus" node of the preset's "buses" section: the bus volume,
    eight output routes and the bus's own effect settings.

    The setting re-reads a changed property of its node (a removed one reads
    as 0 or empty text); the effect settings are built once, at construction.
    A copy is a snapshot that shares the effect settings and does not listen. */
class VLAudioBusSetting : public juce::ValueTree::Listener
{
public:
    static constexpr int numOutputs = 8;

    /** One output route: an output bus index (buses not allowed) and a volume. */
    struct Output
    {
        Output() = default;
        Output (const Output& other) noexcept;
        Output& operator= (const Output& other) noexcept;

        std::atomic<int> target { 0 };
        std::atomic<float> volume { 1.0f };
    };

    /** Finds or creates (undoably) the node's "effects" child, reads the node's
        properties, builds the effect settings and listens to the node. */
    VLAudioBusSetting (VLResourcePathResolver* fileManager, juce::UndoManager* undoManager, juce::ValueTree node);
    VLAudioBusSetting (const VLAudioBusSetting& other);
    VLAudioBusSetting& operator= (const VLAudioBusSetting&) = delete;
    ~VLAudioBusSetting() override;

    /** Stores one property; no value is clamped and other properties are ignored. */
    void readProperty (const juce::Identifier& property, const juce::var& value);

    VLResourcePathResolver* const fileManager;
    juce::UndoManager* const undoManager;
    juce::ValueTree node;
    juce::ValueTree effectsNode;
    std::atomic<float> busVolume { 1.0f };
    std::array<Output, numOutputs> outputs;
    juce::Array<std::shared_ptr<VLEffectSetting>> effectSettings;

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    bool isListening = false;
};
