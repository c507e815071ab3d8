#pragma once

// Presets over generated samples, loaded through the file manager as the plug-in loads them.

#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace vltest
{
class LoadingRoadTest : public ::testing::Test
{
protected:
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
    VLLoadingProgress& progress { fileManager.getProgress() };
    ScopedTempFolder folder;

    /** A short sample file in the test folder. */
    void writeSample (const juce::String& name, int frames = 2000)
    {
        AudioFileSpec spec;
        spec.frames = frames;
        ASSERT_TRUE (writeAudioFile (folder.getChildFile (name), spec));
    }

    /** A preset of one group whose zones play the named sample files, one zone per key
        from note 0 on; rootAttributes go onto the root element. */
    juce::File writePreset (const juce::String& name, const juce::StringArray& samplePaths,
                            const juce::String& rootAttributes = {})
    {
        juce::String zones;

        for (int i = 0; i < samplePaths.size(); ++i)
            zones << "<sample path='" << samplePaths[i] << "' loNote='" << juce::jmin (i, 127) << "' hiNote='"
                  << juce::jmin (i, 127) << "' rootNote='60'/>";

        auto file = folder.getChildFile (name + ".vlpreset");
        file.replaceWithText ("<Vellichordium " + rootAttributes + "><groups><group>" + zones + "</group></groups></Vellichordium>");
        return file;
    }

    bool load (const juce::File& preset, int origin = VLLoadingProgress::originUser)
    {
        const juce::URL url (preset);
        return fileManager.loadPresetFromUrl (url, url, {}, false, origin).succeeded;
    }

    /** Until the run has ended and its completion has been handled on the message thread. */
    bool waitUntilSettled()
    {
        return pumpMessagesUntil ([this] { return fileManager.isLoadSettled() && progress.status == VLLoadingProgress::statusComplete; },
                                  20000);
    }

    static int countStartingWith (const juce::StringArray& lines, const juce::String& start)
    {
        int found = 0;

        for (const auto& line : lines)
            if (line.startsWith (start))
                ++found;

        return found;
    }
};
} // namespace vltest
