/*
 * Stacks the account panels at full size and keeps one of them visible. The panels ask for a
 * switch through showPanel, while the outcome of a login arrives from the online manager through
 * the listener callbacks. A login closes or replaces the dialog, and a failure leaves it open with
 * a message. The dialog listens from construction to destruction.
 */
#include "ui/store/account/VLLoginModal.h"

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/dialogs/VLDialogPainting.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/modals/VLModalManager.h"

VLLoginModal::VLLoginModal (VLAudioProcessor& processorToUse, VLOnlineManager& onlineManagerToUse, bool isWelcomeFlow)
    : step1Panel (*this, isWelcomeFlow),
      loginPanel (std::make_unique<VLLoginPanel> (onlineManagerToUse, *this)),
      registerPanel (onlineManagerToUse, *this),
      processor (processorToUse),
      onlineManager (onlineManagerToUse),
      welcomeFlow (isWelcomeFlow)
{
    onlineManager.addListener (this);

    for (auto* panel : std::initializer_list<juce::Component*> { &step1Panel, loginPanel.get(), &registerPanel, &forgotPasswordPanel })
        addChildComponent (panel);

    // Shown directly, because currentPanel already starts at step1PanelNumber and showPanel would
    // return at once.
    step1Panel.setVisible (true);
}

VLLoginModal::~VLLoginModal()
{
    onlineManager.removeListener (this);
    VLLogger::getInstance()->logDebug ("VLLoginModal got destroyed");
}

void VLLoginModal::showPanel (int panel)
{
    // Without this, asking twice for the same panel would make it its own previous panel, and the
    // login form's back button would no longer lead anywhere.
    if (panel == currentPanel)
        return;

    // One step of history is kept: going from panel 0 to 2 stores 0, and going back to 0 stores 2.
    previousPanel = std::exchange (currentPanel, panel);

    step1Panel.setVisible (currentPanel == step1PanelNumber);
    registerPanel.setVisible (currentPanel == registerPanelNumber);
    loginPanel->setVisible (currentPanel == loginPanelNumber);
    forgotPasswordPanel.setVisible (currentPanel == forgotPasswordPanelNumber);
}

void VLLoginModal::userLoggedIn()
{
    // A login can be reported when the dialog is already dismissed or has no manager; there is
    // then nothing to close or replace.
    if (dismissed || manager == nullptr)
        return;

    // In the first run the library folder is asked for next, in the login dialog's place.
    const auto folderStatus = processor.fileManager.progress.sampleLibraryFolderStatus;

    if (welcomeFlow && folderStatus != 0)
    {
        // Showing the next modal removes this dialog, so the manager is copied to a local first
        // and no member is used after the call.
        auto* modalManager = manager;
        modalManager->showModal (VLSpecifySampleLibraryLocationModal::forProcessor (processor, true), getWidth(), getHeight(), false);
        return;     // this dialog has gone
    }

    close();
}

void VLLoginModal::loginFailed (const juce::String& message)
{
    showMessage (message);
}

void VLLoginModal::paint (juce::Graphics& g)
{
    VLDialogPainting::fillBackground (g, *this, VLDialogPainting::lightBackground);
}

void VLLoginModal::resized()
{
    for (auto* panel : std::initializer_list<juce::Component*> { &step1Panel, loginPanel.get(), &registerPanel, &forgotPasswordPanel })
        panel->setBounds (getLocalBounds());
}
