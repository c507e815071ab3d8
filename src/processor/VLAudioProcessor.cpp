/*
 * Declares the plugin's output buses, ties the instrument, sampler and file manager together, and
 * renders the sampler into the host's buffer. The constructor fetches the user settings before
 * applyStoredSettings() runs. prepareToPlay() hands the host's sample rate to the sampler and the
 * tempo manager; processBlock() then renders, except while a preset loads.
 */
#include "processor/VLAudioProcessor.h"
#include "foundation/VLLogger.h"

namespace
{
const juce::Identifier presetRootType ("Vellichordium");

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

// Runs while the base class is being constructed, before the members exist, so it must not rely on
// any member the constructor sets up.
juce::AudioProcessor::BusesProperties VLAudioProcessor::makeBusesProperties()
{
    auto properties = BusesProperties().withOutput ("Main Output", juce::AudioChannelSet::stereo(), true);

    for (int number = 1; number <= numAuxOutputs; ++number)
        properties = properties.withOutput ("Aux Output " + juce::String (number), juce::AudioChannelSet::stereo(), false);

    return properties;
}

VLAudioProcessor::VLAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameterTree (*this, nullptr, presetRootType, {}),
      instrument (this, &undoManager, parameterTree.state),
      fileManager (*this, &pluginSettings)
{
    VLLogger::getInstance()->logDebug ("VLAudioProcessor constructor called.");

    settings = pluginSettings.getUserSettings();

    instrument.bindSectionTrees();
    applyStoredSettings();
}

VLAudioProcessor::~VLAudioProcessor()
{
    // No loading task may outlive the instrument, the sampler and the cache it works on.
    fileManager.cancelSampleLoading (1000);
}

// The main output must be mono or stereo, while an aux output may also be disabled: stereo main
// with aux 1 disabled passes, a disabled main does not.
bool VLAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty() || ! isMonoOrStereo (layouts.getChannelSet (false, 0)))
        return false;

    for (int bus = 1; bus <= numAuxOutputs && bus < layouts.outputBuses.size(); ++bus)
    {
        const auto& set = layouts.getChannelSet (false, bus);

        if (! set.isDisabled() && ! isMonoOrStereo (set))
            return false;
    }

    return true;
}

void VLAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    sampler.prepare (sampleRate, maximumBlockSize);
    refreshSampleBuffers();
    tempoManager.setSampleRate (sampleRate);
}

void VLAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Cleared before the loading check, so the early return leaves silence and not stale samples.
    buffer.clear();

    // While a preset loads, the engine's zones and chains are being rebuilt.
    if (fileManager.progress.loading)
        return;

    sampler.renderNextBlockWithBuses (buffer, midiMessages, buffer.getNumSamples());
}

void VLAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void VLAudioProcessor::setStateInformation (const void*, int)
{
}
