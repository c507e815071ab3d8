#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

/** The product's name, version and the maker's credit line; a click outside closes it. */
class VLAboutBoxModal : public VLModal
{
public:
    VLAboutBoxModal();

    /** "Version " and the version string, then the build suffix (empty in this build). */
    static juce::String versionText();

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel nameLabel, versionLabel, creditLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAboutBoxModal)
};
