#pragma once

#include "foundation/presetsettings/VLResourcePathResolver.h"

#include <juce_core/juce_core.h>

/** Where the loaded preset lives, as zones and groups need it: the folders a
    relative sample path is looked for in, and the sample-loading run a group
    starts for a zone added while the preset plays. The processor's file
    manager implements it. */
class VLPresetFiles : public VLResourcePathResolver
{
public:
    /** The folder of the preset being loaded. Safe on any thread. */
    virtual juce::File getPresetFolder() const = 0;

    /** The sample folder. */
    virtual juce::String getSamplePath() const = 0;

    /** What the current preset was loaded from. Safe on any thread. */
    virtual juce::URL getCurrentPresetUrl() const = 0;

    /** A sample file opened in this folder, which becomes the sample folder. Safe on any thread. */
    virtual void sampleFolderFound (const juce::File& folder) = 0;

    /** Loads the samples of every zone waiting for them. */
    virtual void beginSampleLoading() = 0;
};
