/*
 * Locates the built bundle, loads it through JUCE's VST3 host code and drives the instance for the
 * tests. createInstance scans the bundle with describe, builds the plug-in from what the scan
 * found and prepares it, so callers get an instance that can process at once. pumpUntil is the
 * only place that runs the message loop, and pump rests on it. EditorWindow owns the editor it
 * creates from an instance and reads its picture back from the X11 window, so it has to be
 * destroyed before that instance.
 */
#include "VLPluginHost.h"
#include "VLX11WindowPixels.h"

#include <gtest/gtest.h>

namespace vltest
{
juce::File PluginHost::getBundleLibrary()
{
    return juce::File (VL_PLUGIN_LIBRARY);
}

juce::File PluginHost::getBundle()
{
    // <name>.vst3/Contents/<architecture>-linux/<name>.so
    return getBundleLibrary().getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription PluginHost::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, getBundle().getFullPathName());

    // A failed scan records a failure but still returns an empty description, so a caller may go
    // on to report a second failure for the same cause.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "the scan of " << getBundle().getFullPathName() << " found " << found.size() << " plug-ins";
        return {};
    }

    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "the plug-in could not be created: " << error;
        return nullptr;
    }

    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

bool PluginHost::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the clock, so one that already holds returns true without
    // dispatching a message, even with a timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void PluginHost::pump (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

juce::MemoryBlock PluginHost::bytesOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

void PluginHost::givePluginState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    auto hostState = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // A failed assertion leaves only this function; the calling test runs on with the plug-in's
    // state unchanged.
    ASSERT_NE (hostState, nullptr);
    auto* component = hostState->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    // The old base64 text has to go first, or the new state would be appended to it.
    component->deleteAllTextElements();
    component->addTextElement (state.toBase64Encoding());
    const auto bytes = bytesOf (*hostState);
    instance.setStateInformation (bytes.getData(), (int) bytes.getSize());
}

juce::AudioBuffer<float> PluginHost::makeOutputBuffer (const juce::AudioPluginInstance& instance, int numSamples)
{
    // JUCE passes input and output through the same channels, so the larger count is needed.
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();
    return buffer;
}

//==============================================================================
EditorWindow::EditorWindow (juce::AudioPluginInstance& instance)
    : juce::DocumentWindow ("Vellichordium", juce::Colours::black, juce::DocumentWindow::closeButton, true)
{
    editor = instance.createEditorIfNeeded();

    if (editor != nullptr)
        setContentOwned (editor, true);

    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // Deletes the owned editor while the window around it still exists.
    clearContentComponent();
}

juce::Image EditorWindow::captureEditorFromDisplay() const
{
    if (editor == nullptr)
        return {};

    // The editor sits below the title bar, so its bounds are converted to window coordinates
    // before the pixels are read.
    const auto area = getLocalArea (editor, editor->getLocalBounds());
    const auto width = area.getWidth(), height = area.getHeight();
    const auto pixels = readX11WindowPixels ((unsigned long) (juce::pointer_sized_uint) getWindowHandle(),
                                             area.getX(), area.getY(), width, height);

    // The copy below advances one iterator without a bounds check, so the pixel count must match
    // the area exactly.
    if (width <= 0 || height <= 0 || pixels.size() != (size_t) width * (size_t) height)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    auto pixel = pixels.begin();

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000u | *pixel++));

    return image;
}
} // namespace vltest
