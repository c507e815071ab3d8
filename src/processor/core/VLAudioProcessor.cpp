#include "processor/core/VLAudioProcessor.h"
#include "effects/parameters/VLHostParameters.h"
#include "foundation/logging/VLLogger.h"

namespace
{
const juce::Identifier presetRootType ("Vellichordium");

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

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

    for (auto& parameter : VLHostParameters::create())
    {
        hostParameters.add (parameter.get());
        addParameter (parameter.release());
    }

    settings = pluginSettings.getUserSettings();

    instrument.bindSectionTrees();
    applyStoredSettings();
}

VLAudioProcessor::~VLAudioProcessor()
{
    // No loading task may outlive the instrument, the sampler and the cache it works on.
    fileManager.cancelSampleLoading (1000);
}

juce::AudioProcessorEditor* VLAudioProcessor::createEditor()
{
    // JUCE's generic editor stands in until the instrument's own editor exists.
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::String VLAudioProcessor::getTitleText() const
{
    return juce::String ("Vellichordium ") + VL_VERSION_STRING + " (" + getWrapperTypeDescription (wrapperType) + ")";
}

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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    VLLogger::getInstance()->setLogLevel (VLLogger::detailLevel);
    return new VLAudioProcessor();
}
