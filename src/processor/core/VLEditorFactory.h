#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VLAudioProcessor;
class VLFileManagerDelegate;

/** The user interface a processor shows, made by the layer above it: the deliverables
    give one to the processors their plug-in clients make. A processor made without one
    has no editor and its file manager keeps the headless delegate. Message thread. */
class VLEditorFactory
{
public:
    virtual ~VLEditorFactory() = default;

    /** The editor window of the processor, owned by the caller. */
    virtual juce::AudioProcessorEditor* createEditor (VLAudioProcessor& processor) = 0;

    /** The file manager's route to whichever editor of the processor is open; it lives as
        long as the processor and is made before its file manager. */
    virtual std::unique_ptr<VLFileManagerDelegate> createFileManagerDelegate (VLAudioProcessor& processor) = 0;

    /** Hands the computer-keyboard switch to an editor this factory made, so its
        on-screen keyboard follows at once. */
    virtual void setKeyboardRespondsToComputerKeys (juce::AudioProcessorEditor& editor, bool shouldRespond) = 0;
};
