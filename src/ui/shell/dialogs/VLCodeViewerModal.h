#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** "XML VIEWER": the current preset as XML in a read-only, coloured code view. Escape,
    F11 or the close button close it. */
class VLCodeViewerModal : public VLModal,
                          private juce::Button::Listener
{
public:
    /** Shows the preset written as an XML document; no preset gives an empty document. */
    explicit VLCodeViewerModal (const juce::XmlElement* presetState);
    ~VLCodeViewerModal() override;

    /** The text the viewer shows for a preset: the standard XML format (header, lines wrapped
        at 60, "\r\n" line ends); empty for no preset. */
    static juce::String presetText (const juce::XmlElement* presetState);

    /** The viewer's colours by token type name, as the code view uses them. */
    static juce::CodeEditorComponent::ColourScheme makeColourScheme();

    void modalShown() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::CodeDocument document;
    juce::XmlTokeniser tokeniser;
    juce::CodeEditorComponent codeEditor { document, &tokeniser };
    juce::ImageButton closeButton;
    VLLabel titleLabel;

private:
    void buttonClicked (juce::Button*) override;
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLCodeViewerModal)
};
