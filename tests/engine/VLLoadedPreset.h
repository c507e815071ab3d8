#pragma once

#include "support/VLTestAudioFiles.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <memory>

namespace vltest
{
/** A processor with a preset folder of its own: write sample files into it, load
    preset XML as the loader does (engine emptied, instrument built, one loading run)
    and wait until every zone has finished its file set-up on the message thread. */
class LoadedPreset
{
public:
    LoadedPreset();
    ~LoadedPreset();

    juce::File getFolder() const { return folder.getFolder(); }

    /** Writes an audio file (relative path below the preset folder). */
    juce::File writeSample (const juce::String& relativePath, const AudioFileSpec& spec = {});

    /** Loads the preset and runs its sample loading to the end. Returns false on a timeout. */
    bool load (const juce::String& presetXml);

    /** Waits until the loading thread has finished and every message it posted was handled. */
    bool waitForLoading();

    /** Lets the message thread handle what has been posted so far. */
    static void settle();

    VLGroup& group (int index) const;
    VLSamplerSound& zone (int groupIndex, int zoneIndex) const;
    juce::ValueTree groupNode (int index) const;
    juce::ValueTree sampleNode (int groupIndex, int sampleIndex) const;

    juce::StringArray takeLoadingMessages();

    ScopedTempFolder folder;
    std::unique_ptr<VLAudioProcessor> processor;
};
} // namespace vltest
