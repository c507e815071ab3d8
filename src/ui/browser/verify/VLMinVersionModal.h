#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;

/** Tells the user that the loaded preset asks for a newer program version and offers the
    program's product page. "Download" and "Ignore" both let the file manager go on with
    the rest of its checks of the loaded preset; a click outside closes the dialog and
    skips them. Message thread only. */
class VLMinVersionModal : public VLModal
{
public:
    explicit VLMinVersionModal (VLAudioProcessor& processor);

    /** Fills in the texts and answers true when the version asked for is above the
        running one; an empty one is logged and answered false. */
    bool setRequiredVersion (const juce::String& minVersion);

    /** However it went (a button, a click outside, another dialog shown alone), a
        dialog taken away counts as answered: a late click does nothing. */
    void modalDismissed() override      { dismissed = true; }

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel line1Label, line2Label, line3Label;
    juce::TextButton downloadButton { "Download" };
    juce::TextButton ignoreButton { "Ignore" };

private:
    void download();
    void ignore();

    VLAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLMinVersionModal)
};
