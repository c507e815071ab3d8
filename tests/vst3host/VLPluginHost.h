#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vltest
{
/** Drives the built Vellichordium.vst3 bundle the way a VST3 host does: JUCE's VST3
    host code loads the bundle's module, asks its factory for the instrument and talks
    to it only through the VST3 interfaces. The plug-in keeps its own JUCE, with its own
    message thread, as it would inside any other host. */
class PluginHost
{
public:
    /** The bundle the build made. */
    static juce::File getBundle();

    /** The shared library inside the bundle. */
    static juce::File getBundleLibrary();

    /** The description a host's scan finds in the bundle; fails the test when there is none. */
    static juce::PluginDescription describe();

    /** A new instance prepared at the rate and block size; null (with a test failure) when
        the bundle cannot be instantiated. */
    static std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

    /** Runs this process's message loop until the condition holds or the time is up. */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

    /** Runs this process's message loop for a while. */
    static void pump (int milliseconds);

    /** XML in the block form plug-in state takes (JUCE's copyXmlToBinary). */
    static juce::MemoryBlock bytesOf (const juce::XmlElement& xml);

    /** Hands the plug-in a state of its own as a host does: inside the host's state record
        (the component's state, base64). Fails the test when the host's record has none. */
    static void givePluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

    /** A buffer as the host hands it to the plug-in: one channel per channel of every
        enabled output bus. */
    static juce::AudioBuffer<float> makeOutputBuffer (const juce::AudioPluginInstance& instance, int numSamples);
};

/** A window on the desktop that holds a plug-in's editor, as a host shows it. */
class EditorWindow : public juce::DocumentWindow
{
public:
    /** Creates the instance's editor and shows it; the editor is null when the plug-in made none. */
    explicit EditorWindow (juce::AudioPluginInstance& instance);
    ~EditorWindow() override;

    juce::AudioProcessorEditor* getEditor() const noexcept  { return editor; }

    /** What the display shows of the editor: the plug-in's own drawing, which goes into a
        window of its own inside this one. A null image when there is none to read. */
    juce::Image captureEditorFromDisplay() const;

private:
    juce::AudioProcessorEditor* editor = nullptr;
};
} // namespace vltest
