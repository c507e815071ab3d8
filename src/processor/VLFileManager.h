#pragma once

#include <juce_core/juce_core.h>

class VLAudioProcessor;
class VLInstrument;
class VLSettings;

/** Turns preset files and stored state into a loaded instrument and knows
    where the loaded preset lives: the folder relative sample and resource
    paths resolve against, the sample folder and the URL it was loaded from.
    One exists per processor. */
class VLFileManager
{
public:
    VLFileManager (VLAudioProcessor& processor, VLSettings* settings);

    /** The sample folder: the value saved in the host state as "_samplePath". */
    juce::String getSamplePath() const;

    /** Makes the folder the sample folder and records it, undoably, as
        "_samplePath" of the processor's state tree. */
    void setSamplePath (const juce::String& folder);

    /** The existing file a resource path of the preset (an impulse response,
        an image) names: looked up below the preset folder, then below the
        sample folder; an empty File when neither holds it. Backslashes count
        as separators. */
    juce::File resolveResourcePath (const juce::String& relativePath) const;

    juce::File samplePath;
    juce::File presetFolder;    // the working folder until the first load
    VLAudioProcessor& processor;
    VLInstrument& instrument;
    VLSettings* settings;
    juce::URL libraryUrl;           // the file the current preset was loaded from
    juce::URL libraryCanonicalUrl;  // the URL the preset's library is known under

private:
    JUCE_DECLARE_NON_COPYABLE (VLFileManager)
};
