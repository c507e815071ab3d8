/*
 * Loads a preset into a real processor for tests and waits until the result can be inspected. load
 * empties the engine, points the file manager at the temporary folder, builds the instrument from
 * XML and starts a loading run; waitForLoading then pumps messages until the run has ended, and
 * settle lets the remaining ones through. The accessors below are meant for use after that.
 */
#include "VLLoadedPreset.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"

namespace vltest
{
LoadedPreset::LoadedPreset()
    : processor (std::make_unique<VLAudioProcessor>())
{
}

LoadedPreset::~LoadedPreset()
{
    // Destroyed while the folder and its sample files still exist.
    processor.reset();
}

juce::File LoadedPreset::writeSample (const juce::String& relativePath, const AudioFileSpec& spec)
{
    auto file = getFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    writeAudioFile (file, spec);
    return file;
}

bool LoadedPreset::load (const juce::String& presetXml)
{
    auto& fileManager = processor->fileManager;
    // Comes first, since the sampler, instrument and cache are emptied next.
    fileManager.cancelSampleLoading (10000);

    processor->sampler.clearAll();
    processor->instrument.clear();
    processor->waveCache.clear();

    fileManager.presetFolder = getFolder();
    fileManager.samplePath = getFolder();
    // Only a name for the preset: the XML comes from the argument, and no such file is written
    // here.
    fileManager.libraryUrl = juce::URL (getFolder().getChildFile ("preset.vlpreset"));
    // Set before the run starts. Otherwise a complete status left by an earlier load would end the
    // wait at once.
    fileManager.progress.loading = true;

    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    processor->instrument.loadFromValueTree (&processor->sampler, juce::ValueTree::fromXml (presetXml));
    processor->sampler.rebuildFromInstrument();
    fileManager.beginSampleLoading();
    fileManager.queueSynthInitialisation (startTime);
    return waitForLoading();
}

bool LoadedPreset::waitForLoading()
{
    // Pumps instead of blocking, because the zones finish their set-up through messages on this
    // thread.
    const auto done = pumpMessagesUntil ([this]
    {
        auto& progress = processor->fileManager.progress;
        return progress.status == VLLoadingProgress::statusComplete && ! progress.loading;
    }, 20000);

    settle();
    return done;
}

void LoadedPreset::settle()
{
    // Messages are handled in the order they were posted, so once this one has run,
    // everything posted before it (zone set-ups, the run's completion) has run too.
    auto handled = std::make_shared<std::atomic<bool>> (false);
    // The callback shares ownership of the flag, so it may still run after the wait below has
    // timed out and this function has returned.
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    pumpMessagesUntil ([handled] { return handled->load(); }, 5000);
}

VLGroup& LoadedPreset::group (int index) const
{
    // The element is dereferenced at once, so index must name a loaded group.
    return *processor->instrument.groups[index];
}

VLSamplerSound& LoadedPreset::zone (int groupIndex, int zoneIndex) const
{
    return *group (groupIndex).samplerSounds[zoneIndex];
}

juce::ValueTree LoadedPreset::groupNode (int index) const
{
    return getChildOfTypeAtIndex (processor->instrument.groupsTree, VLIds::group, index);
}

juce::ValueTree LoadedPreset::sampleNode (int groupIndex, int sampleIndex) const
{
    return getChildOfTypeAtIndex (groupNode (groupIndex), VLIds::sample, sampleIndex);
}

juce::StringArray LoadedPreset::takeLoadingMessages()
{
    juce::StringArray lines;

    for (const auto& message : processor->fileManager.progress.popMessages())
        lines.add (message.text);

    return lines;
}
} // namespace vltest
