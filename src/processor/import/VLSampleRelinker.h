#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <iostream>

/** The passes that make an imported instrument's sample paths usable. An EXS file names
    its samples by bare file name and gives crossfades in milliseconds; these passes find
    each file on disk, turn the crossfades into frames with each file's sample rate, and
    store the found paths relative to the imported file's folder.

    Each sample is handled on its own: a missing or unreadable file is reported and left
    as it was, and the others are still found. Reports go to the two streams (standard
    output and error unless given), one line each. Runs on the calling thread. */
class VLSampleRelinker
{
public:
    /** The converter's crossfade attribute, replaced by "loopCrossfade" in frames. */
    static inline const juce::Identifier loopCrossfadeMilliseconds { "loopCrossfadeMilliseconds" };

    /** Works on the preset's "groups" element, its "group" children and their "sample" children. */
    VLSampleRelinker (juce::ValueTree preset, juce::AudioFormatManager& formats,
                      std::ostream& out = std::cout, std::ostream& err = std::cerr);

    /** Points the node's "path" at the file it names: below folder/subfolder, then below
        folder/"Samples", then relative to the working folder (an absolute path stands for
        itself). False, with "path" unchanged, when none of them is a file. */
    bool relinkSamplePath (juce::ValueTree node, const juce::File& folder, const juce::String& subfolder);

    /** relinkSamplePath over the whole tree; true when every sample was found. */
    bool relinkSamples (const juce::File& folder, const juce::String& subfolder);

    /** Replaces the node's "loopCrossfadeMilliseconds" (or the inherited milliseconds when
        it has none) with "loopCrossfade" in frames of its file. False, leaving the node as
        it was, when the file is missing or unreadable. */
    bool convertLoopCrossfade (juce::ValueTree node, int inheritedMilliseconds);

    /** convertLoopCrossfade over the whole tree; groups pass their milliseconds on to
        their samples. True when every node was converted. */
    bool convertLoopCrossfades();

    /** Stores the node's "path" relative to folder. False, path unchanged, when it names no file. */
    bool makeSamplePathRelative (juce::ValueTree node, const juce::File& folder);

    /** makeSamplePathRelative over the whole tree; true when every node was made relative. */
    bool makeSamplePathsRelative (const juce::File& folder);

private:
    /** Runs the pass on "groups", then on each "group" and each of its "sample" children
        in order, whatever the earlier ones gave; true when it succeeded for every one. */
    bool forEachNode (const std::function<bool (juce::ValueTree node)>& pass);

    /** The sample rate of an audio file, or 0 when no registered format reads it. */
    double readSampleRate (const juce::File& file);

    void reportFound (const juce::String& path);
    void reportChanged (const juce::String& path);
    void reportNotFound (const juce::String& path);

    juce::ValueTree preset;
    juce::AudioFormatManager& formats;
    std::ostream& out;
    std::ostream& err;
};
