/*
 * Shows a preset's XML as read-only, coloured text in a dialog with a title and a close button.
 * The constructor turns the XML into text once and does not keep the pointer, so later changes to
 * the preset do not appear. Once shown, the dialog takes the keyboard focus so that its keys work;
 * button and keys both leave through close.
 */
#include "ui/shell/dialogs/VLCodeViewerModal.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/shell/fonts/VLFontLibrary.h"

VLCodeViewerModal::VLCodeViewerModal (const juce::XmlElement* presetState)
{
    document.setNewLineCharacters ("\r\n");

    codeEditor.setReadOnly (true);
    codeEditor.setColourScheme (makeColourScheme());
    codeEditor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff555555).darker (0.4f));
    codeEditor.setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xffd3d3d3));
    codeEditor.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xff000000));
    codeEditor.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (18.0f));
    codeEditor.loadContent (presetText (presetState));
    addAndMakeVisible (codeEditor);

    VLDialogPainting::makeCloseButton (closeButton);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    titleLabel.setText ("XML VIEWER", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.setFixedFontHeight (20.0f);
    titleLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());
    addAndMakeVisible (titleLabel);

    // Needed for grabKeyboardFocus in modalShown to have an effect, and with it for keyPressed to
    // hear the closing keys.
    setWantsKeyboardFocus (true);
}

VLCodeViewerModal::~VLCodeViewerModal()
{
    VLLogger::getInstance()->logDebug ("VLCodeViewModal got destroyed");
}

juce::String VLCodeViewerModal::presetText (const juce::XmlElement* presetState)
{
    // Without a preset the viewer opens with an empty text.
    if (presetState == nullptr)
        return {};

    return presetState->toString (juce::XmlElement::TextFormat());
}

juce::CodeEditorComponent::ColourScheme VLCodeViewerModal::makeColourScheme()
{
    // The editor colours a token by its type's index in the scheme, so the scheme starts from
    // the tokeniser's own list of types (an XML header is its "Preprocessor Text", the ninth)
    // and each colour replaces its type's entry; types the tokeniser lacks go after them.
    auto scheme = juce::XmlTokeniser().getDefaultColourScheme();

    const struct { const char* name; juce::uint32 argb; } types[] = {
        { "Error", 0xffe60000 },
        { "Comment", 0xff72d20c },
        { "Keyword", 0xffee6f6f },
        { "Operator", 0xffc4eb19 },
        { "Identifier", 0xffcfcfcf },
        { "Integer", 0xff42c8c4 },
        { "Float", 0xff885500 },
        { "String", 0xffbc45dd },
        { "Bracket", 0xff058202 },
        { "Punctuation", 0xffcfbeff },
        { "Preprocessor Text", 0xfff8f631 },
    };

    // Entries are matched by name, so the table's order does not disturb the indices of types the
    // tokeniser already has.
    for (const auto& type : types)
        scheme.set (type.name, juce::Colour (type.argb));

    return scheme;
}

void VLCodeViewerModal::modalShown()
{
    // Done here and not in the constructor, as a component can take the focus only while it is
    // showing.
    grabKeyboardFocus();
}

bool VLCodeViewerModal::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::F11Key)
    {
        close();
        return true;
    }

    // Other keys are reported as unused, so they can pass on to the parent.
    return false;
}

void VLCodeViewerModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLCodeViewerModal::resized()
{
    closeButton.setBounds (7, 7, 46, 36);
    // Centred by the dialog's width alone; it stays clear of the close button, which ends at x 53,
    // from a width of 306 up.
    titleLabel.setBounds ((getWidth() - 200) / 2, 7, 200, 36);
    // The 57 is the top of 50 plus a bottom margin of 7: a dialog of 600 by 400 gives an editor of
    // 586 by 343.
    codeEditor.setBounds (7, 50, getWidth() - 14, getHeight() - 57);
}

// The argument can be ignored, since closeButton is the only button this dialog listens to.
void VLCodeViewerModal::buttonClicked (juce::Button*)
{
    close();
}

void VLCodeViewerModal::close()
{
    // Set before the hand-over to the manager, on both the button's and the keys' way out.
    dismissOnOutsideClick = true;
    closeThroughManager();
}
