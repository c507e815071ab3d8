/*
 * Edits an imported preset's tree in place in three passes, each resolving a relative path against
 * the program's working folder at some point. Relinking comes first and turns the paths it finds
 * into full ones; the crossfade conversion and the relative-path pass look nowhere else, so they
 * rely on that. Making paths relative belongs last, since its results resolve only from the given
 * folder. A node that fails makes its pass return false, but the remaining nodes are still
 * handled.
 */
#include "processor/import/VLSampleRelinker.h"

#include "foundation/files/VLAudioFileChunks.h"
#include "foundation/ids/VLIds.h"

namespace
{
// An absolute path comes back as itself, because getChildFile ignores the parent for one. Callers
// can therefore pass either kind.
juce::File inWorkingFolder (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

// A ValueTree is a handle to shared data, so edits made through this member show in the caller's
// tree too.
VLSampleRelinker::VLSampleRelinker (juce::ValueTree presetToEdit, juce::AudioFormatManager& formatsToUse,
                                    std::ostream& outStream, std::ostream& errStream)
    : preset (std::move (presetToEdit)), formats (formatsToUse), out (outStream), err (errStream)
{
}

void VLSampleRelinker::reportFound (const juce::String& path)
{
    out << "Sample file " << path.quoted().toStdString() << " found." << std::endl;
}

void VLSampleRelinker::reportChanged (const juce::String& path)
{
    out << "Sample file path changed to " << path.quoted().toStdString() << "." << std::endl;
}

void VLSampleRelinker::reportNotFound (const juce::String& path)
{
    err << "Sample file " << path.quoted().toStdString() << " not found." << std::endl;
}

bool VLSampleRelinker::forEachNode (const std::function<bool (juce::ValueTree node)>& pass)
{
    auto groups = preset.getChildWithName (VLIds::groups);

    // A preset without the element has nothing to do, which counts as success.
    if (! groups.isValid())
        return true;

    bool allSucceeded = pass (groups);

    for (auto group : groups)
    {
        if (! group.hasType (VLIds::group))
            continue;

        // The pass stands left of && so that it runs even after an earlier failure; swapped, the
        // first missing file would end the work for all later nodes.
        allSucceeded = pass (group) && allSucceeded;

        for (auto sample : group)
            if (sample.hasType (VLIds::sample))
                allSucceeded = pass (sample) && allSucceeded;
    }

    return allSucceeded;
}

//==============================================================================
bool VLSampleRelinker::relinkSamplePath (juce::ValueTree node, const juce::File& folder, const juce::String& subfolder)
{
    // A node may take its file from a level above, so having no path is no failure.
    if (! node.hasProperty (VLIds::path))
        return true;

    const auto path = node[VLIds::path].toString();

    // An absolute path that names no file is reported at once; its file name is not searched for
    // below the folder.
    if (juce::File::isAbsolutePath (path))
    {
        if (juce::File (path).existsAsFile())
        {
            reportFound (path);
            return true;
        }
    }
    else
    {
        // The imported file's own folders first: a sample of the same name in whatever
        // folder the program was started from must not stand in for the instrument's own.
        for (const auto& candidate : { folder.getChildFile (subfolder).getChildFile (path),
                                       folder.getChildFile ("Samples").getChildFile (path) })
        {
            if (candidate.existsAsFile())
            {
                node.setProperty (VLIds::path, candidate.getFullPathName(), nullptr);
                reportChanged (candidate.getFullPathName());
                return true;
            }
        }

        const auto inWorking = inWorkingFolder (path);

        if (inWorking.existsAsFile())
        {
            // The full path is stored so that later passes find the file without knowing which
            // folder it came from.
            node.setProperty (VLIds::path, inWorking.getFullPathName(), nullptr);
            reportFound (path);
            return true;
        }
    }

    reportNotFound (path);
    return false;
}

bool VLSampleRelinker::relinkSamples (const juce::File& folder, const juce::String& subfolder)
{
    return forEachNode ([&] (juce::ValueTree node) { return relinkSamplePath (node, folder, subfolder); });
}

//==============================================================================
double VLSampleRelinker::readSampleRate (const juce::File& file)
{
    // JUCE's readers trust chunk sizes: a damaged file is refused before one reads it.
    const auto reader = VLAudioFileChunks::createReader (formats, file);
    // 0 stands for an unreadable file, which the caller tests for.
    return reader != nullptr ? reader->sampleRate : 0.0;
}

bool VLSampleRelinker::convertLoopCrossfade (juce::ValueTree node, int inheritedMilliseconds)
{
    const int milliseconds = node.hasProperty (loopCrossfadeMilliseconds) ? (int) node[loopCrossfadeMilliseconds]
                                                                          : inheritedMilliseconds;

    // -1 means that no level gave a crossfade. Without a path there is no sample rate to convert
    // with, so the milliseconds are dropped here; a group's value still reaches its samples
    // through the caller.
    if (milliseconds == -1 || ! node.hasProperty (VLIds::path))
    {
        node.removeProperty (loopCrossfadeMilliseconds, nullptr);
        return true;
    }

    const auto path = node[VLIds::path].toString();
    const auto file = inWorkingFolder (path);

    if (! file.existsAsFile())
    {
        reportNotFound (path);
        return false;
    }

    const auto sampleRate = (int) readSampleRate (file);

    if (sampleRate <= 0)
    {
        err << "Sample file " << path.quoted().toStdString() << " could not be read; its loop crossfade is left out." << std::endl;
        return false;
    }

    // The fraction of a frame is cut off: 25 ms at 44100 Hz is 1102.5, stored as 1102.
    node.setProperty (VLIds::loopCrossfade, (int) ((double) sampleRate * (milliseconds * 0.001)), nullptr);
    node.removeProperty (loopCrossfadeMilliseconds, nullptr);
    return true;
}

bool VLSampleRelinker::convertLoopCrossfades()
{
    auto groups = preset.getChildWithName (VLIds::groups);

    if (! groups.isValid())
        return true;

    const auto ownOrInherited = [] (const juce::ValueTree& node, int inherited)
    {
        return node.hasProperty (loopCrossfadeMilliseconds) ? (int) node[loopCrossfadeMilliseconds] : inherited;
    };

    // Samples inherit from their group, and groups from this value. With 10 here, none on the
    // group and 5 on one sample, that sample uses 5 and its siblings 10.
    const int groupsMilliseconds = ownOrInherited (groups, -1);
    groups.removeProperty (loopCrossfadeMilliseconds, nullptr);
    bool allConverted = true;

    for (auto group : groups)
    {
        if (! group.hasType (VLIds::group))
            continue;

        // Must be read before the group is converted, since the conversion removes the attribute
        // and the samples would then inherit the outer value.
        const int groupMilliseconds = ownOrInherited (group, groupsMilliseconds);
        // The group gets the outer value as its fallback, and takes frames of its own only when it
        // has a path.
        allConverted = convertLoopCrossfade (group, groupsMilliseconds) && allConverted;

        for (auto sample : group)
            if (sample.hasType (VLIds::sample))
                allConverted = convertLoopCrossfade (sample, groupMilliseconds) && allConverted;
    }

    return allConverted;
}

//==============================================================================
bool VLSampleRelinker::makeSamplePathRelative (juce::ValueTree node, const juce::File& folder)
{
    if (! node.hasProperty (VLIds::path))
        return true;

    const auto path = node[VLIds::path].toString();
    const auto file = inWorkingFolder (path);

    if (! file.existsAsFile())
    {
        reportNotFound (path);
        return false;
    }

    // For the folder /a/b, the file /a/b/Samples/x.wav becomes Samples/x.wav.
    const auto relative = file.getRelativePathFrom (folder);
    node.setProperty (VLIds::path, relative, nullptr);
    reportChanged (relative);
    return true;
}

bool VLSampleRelinker::makeSamplePathsRelative (const juce::File& folder)
{
    return forEachNode ([&] (juce::ValueTree node) { return makeSamplePathRelative (node, folder); });
}
