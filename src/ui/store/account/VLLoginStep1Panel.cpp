/*
 * Asks whether the user has an account and turns the answer into a panel switch on the modal. The
 * welcomeFlow flag is used only in the constructor, where it picks the title and decides whether
 * the close button becomes a child. The flag is not stored: resized reads the decision back from
 * the button's parent.
 */
#include "ui/store/account/VLLoginStep1Panel.h"

#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/store/account/VLAccountPanelLook.h"
#include "ui/store/account/VLLoginModal.h"

const juce::String VLLoginStep1Panel::explanation { "In order to download samples within Vellichordium, you must have a free "
                                                    "Vellichordium account. Do you already have an account?" };

VLLoginStep1Panel::VLLoginStep1Panel (VLLoginModal& modalToUse, bool welcomeFlow)
    : modal (modalToUse)
{
    VLAccountPanelLook::styleTitle (titleLabel, welcomeFlow ? "WELCOME - STEP 1/2" : "ACCOUNT");
    textLabel.setText (explanation, juce::dontSendNotification);
    textLabel.setJustificationType (juce::Justification::centred);
    textLabel.setColour (juce::Label::textColourId, VLDialogPainting::titleColour());

    // In the welcome flow the close button gets neither its look nor a parent, so it is not drawn
    // and cannot be clicked.
    if (! welcomeFlow)
    {
        VLDialogPainting::makeCloseButton (closeButton);
        addAndMakeVisible (closeButton);
    }

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &textLabel, &yesButton, &signUpButton })
        addAndMakeVisible (child);

    // The close button is registered in both flows, even when it is not a child, so this list
    // matches the one in the destructor.
    for (auto* button : std::initializer_list<juce::Button*> { &closeButton, &yesButton, &signUpButton })
        button->addListener (this);
}

VLLoginStep1Panel::~VLLoginStep1Panel()
{
    for (auto* button : std::initializer_list<juce::Button*> { &closeButton, &yesButton, &signUpButton })
        button->removeListener (this);
}

void VLLoginStep1Panel::buttonClicked (juce::Button* button)
{
    // Either answer makes this panel the modal's previous one, which is how the login form's back
    // button finds its way here.
    if (button == &yesButton)
        modal.showPanel (VLLoginModal::loginPanelNumber);
    else if (button == &signUpButton)
        modal.showPanel (VLLoginModal::registerPanelNumber);
    else if (button == &closeButton)
        modal.close();  // may destroy this panel: nothing after it
}

void VLLoginStep1Panel::resized()
{
    // Without the close button its slot stays empty, so the title stays centred.
    juce::FlexBox header, text, buttons;
    // The parent shows whether the constructor added the button. Both choices are 46 wide, the
    // same as the empty slot at the other end, so the title gets the same bounds in both flows.
    header.items.add (closeButton.getParentComponent() != nullptr ? juce::FlexItem (closeButton).withWidth (46.0f)
                                                                  : juce::FlexItem().withWidth (46.0f));
    header.items.add (juce::FlexItem (titleLabel).withFlex (1.0f).withMargin ({ 0.0f, 5.0f, 0.0f, 5.0f }));
    header.items.add (juce::FlexItem().withWidth (46.0f));

    text.items.add (juce::FlexItem (textLabel).withFlex (1.0f));

    // This gap and the one at the end have the same weight, which keeps the pair of buttons
    // centred; the fixed item between them holds them 20 apart. The buttons take twice the gaps'
    // share of spare width and ask for at least 100 each.
    buttons.items.add (juce::FlexItem().withFlex (0.5f));
    buttons.items.add (juce::FlexItem (yesButton).withFlex (1.0f).withMinWidth (100.0f));
    buttons.items.add (juce::FlexItem().withWidth (20.0f));
    buttons.items.add (juce::FlexItem (signUpButton).withFlex (1.0f).withMinWidth (100.0f));
    buttons.items.add (juce::FlexItem().withFlex (0.5f));

    // The rows take 36 + 70 + 30 and the last margin 10, so 146 in all. The header and text rows
    // have no margin, so they follow each other directly.
    VLAccountPanelLook::layOutColumn (*this, { VLAccountPanelLook::makeRow (header, 36.0f, 0.0f),
                                               VLAccountPanelLook::makeRow (text, 70.0f, 0.0f),
                                               VLAccountPanelLook::makeRow (buttons, 30.0f, 10.0f) });
}
