#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

/** One bundle save's copies of the files a preset refers to: samples into "Samples",
    impulse responses into "IR", pictures into "Images", with the attributes rewritten to
    the bundle-relative values ("Samples/a.wav").

    Copies are keyed by their source file: every reference to one source shares one
    copy, and a different source with a name already taken (now or by an earlier save
    into the same bundle) gets a numbered name (a_1.wav, a_2.wav, ...). A copy that fails
    leaves its attribute unchanged and is listed in getFailedCopies(). Nothing already in
    the bundle is ever overwritten; a file already in its sub-folder (a bundle saved into
    itself) is used where it is. */
class VLBundleResourceCollector
{
public:
    /** Finds the file a path written in the preset names, or an empty File. */
    using PresetFileResolver = std::function<juce::File (const juce::String& path)>;

    /** One sub-folder of the bundle and what was copied into it during this save. */
    struct Folder
    {
        juce::File folder;
        juce::String name;
        std::map<juce::String, juce::String> valueBySource;     // full source path -> "Name/file"
    };

    VLBundleResourceCollector (const juce::File& bundleFolder, PresetFileResolver resolver);

    /** Copies what the element and all its descendants refer to and rewrites their
        attributes: "path" (whatever the element), "irFile", the image attributes, and
        a "translationValue" that names a picture. Nothing happens for null. */
    void collectBundleResources (juce::XmlElement* element);

    /** The bundle-relative value of the source's copy in the folder, copying it first
        when this save has not; empty when the source is no file or the copy failed. */
    juce::String copyIntoBundleFolder (const juce::File& source, Folder& target);

    /** The source files that could not be copied, in the order they were tried. */
    const juce::StringArray& getFailedCopies() const noexcept  { return failedCopies; }

    Folder samples, impulseResponses, images;

private:
    void collectAttribute (juce::XmlElement& element, const juce::Identifier& attribute, Folder& target);

    PresetFileResolver resolvePresetFile;
    juce::StringArray failedCopies;
};
