#pragma once

#include <juce_core/juce_core.h>

/** What the store client's library installation needs of the file manager above it:
    the sample-library folder, the folder a product's installation directory names, and
    the one guarded unpacker of library archives. */
class VLLibraryInstallHost
{
public:
    virtual ~VLLibraryInstallHost() = default;

    virtual juce::File getSampleLibraryFolder() const = 0;

    /** The folder strictly inside the sample-library folder that installationDirectory
        names; an empty File for an absolute path, a drive letter or a ".." step. */
    virtual juce::File findInstallationFolder (const juce::String& installationDirectory) const = 0;

    /** Unpacks a zip archive into folder; what was unpacked before a failure stays. */
    virtual juce::Result unpackDownloadedArchive (juce::InputStream& archive, const juce::File& folder) = 0;
};
