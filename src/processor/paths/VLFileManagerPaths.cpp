// The file manager's library-relative paths and the bundle collection.

#include "processor/loading/VLFileManager.h"

#include "processor/paths/VLBundleResources.h"
#include "processor/paths/VLLibraryRelativePaths.h"

juce::String VLFileManager::toLibraryRelativeUrl (const juce::File& root, const juce::String& urlText)
{
    // The leading :: selects the free function; without it the name would find this member again
    // and recurse without end.
    return ::toLibraryRelativeUrl (root, urlText);
}

juce::String VLFileManager::toLibraryRelativePath (const juce::File& root, const juce::String& path)
{
    return ::toLibraryRelativePath (root, path);
}

juce::String VLFileManager::rewriteForeignLibraryPath (const juce::String& path) const
{
    return ::rewriteForeignLibraryPath (path, sampleLibraryFolder);
}

juce::File VLFileManager::resolvePresetFile (const juce::String& path) const
{
    // An absolute path is taken as it stands, whether or not the file exists; only other paths go
    // through resolveResourcePath.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return resolveResourcePath (path);
}

juce::StringArray VLFileManager::collectBundleResources (juce::XmlElement* presetXml, const juce::File& bundleFolder) const
{
    // Capturing this is sound because the collector, and the resolver it holds, live only until
    // this call returns.
    VLBundleResourceCollector collector (bundleFolder, [this] (const juce::String& path) { return resolvePresetFile (path); });
    collector.collectBundleResources (presetXml);
    // Returned as a copy, since the collector's own list ends with it.
    return collector.getFailedCopies();
}
