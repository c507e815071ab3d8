#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

class VLAudioProcessor;

/** Tells the user which sample library a restored instrument cannot find and offers to
    locate it: the chosen file opens in its place with the instrument's settings kept.
    A click outside closes it like "Abort loading". Message thread only. */
class VLFindMissingSampleLibraryModal : public VLModal,
                                        private juce::Button::Listener
{
public:
    VLFindMissingSampleLibraryModal (VLAudioProcessor& processor, const juce::URL& libraryUrl);

    /** However it went (a button, a click outside, another dialog shown alone), a
        dialog taken away counts as answered: a late click does nothing. */
    void modalDismissed() override      { dismissed = true; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The library's name without extension, and the folder that holds it, read after the
        last "/" or "\" so that an address written on another system reads sensibly too.
        The folder is empty when the address names none on this system. */
    static juce::String getLibraryName (const juce::URL& libraryUrl);
    static juce::File getLibraryFolder (const juce::URL& libraryUrl);

    VLLabel messageLabel;
    juce::TextButton locateButton { "Locate Sample Library" };
    juce::TextButton abortButton { "Abort loading" };

private:
    void buttonClicked (juce::Button*) override;
    void locate();

    VLAudioProcessor& processor;
    const juce::URL libraryUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFindMissingSampleLibraryModal)
};
