#pragma once

#include "store/client/VLOnlineManager.h"
#include "ui/shell/modals/VLModal.h"
#include "ui/store/account/VLForgotPasswordPanel.h"
#include "ui/store/account/VLLoginPanel.h"
#include "ui/store/account/VLLoginStep1Panel.h"
#include "ui/store/account/VLRegisterPanel.h"

#include <memory>

class VLAudioProcessor;

/** The account dialog: signing in or creating an account, one panel at a time, opened on
    the question whether the user has an account. The welcome dialog opens it stacked as
    the first step of the first run, the main menu's "Login..." and the store's download
    otherwise. It follows the store client: a login closes it (in the first run without a
    library folder the folder question takes its place), a refused one is shown over it. */
class VLLoginModal : public VLModal,
                     private VLOnlineManager::Listener
{
public:
    enum PanelNumber
    {
        step1PanelNumber = 0,
        registerPanelNumber = 1,
        loginPanelNumber = 2,
        forgotPasswordPanelNumber = 3
    };

    VLLoginModal (VLAudioProcessor& processor, VLOnlineManager& onlineManager, bool welcomeFlow);
    ~VLLoginModal() override;

    bool isLoginModal() override                { return true; }

    /** Whether the dialog is a step of the first-run welcome. */
    bool isWelcomeFlow() const noexcept         { return welcomeFlow; }

    /** Makes this panel the visible one; the one shown so far becomes the previous panel. */
    void showPanel (int panel);

    int getCurrentPanel() const noexcept        { return currentPanel; }
    int getPreviousPanel() const noexcept       { return previousPanel; }

    /** Dismisses the dialog through its manager, once. It may be destroyed inside the call. */
    void close()                                { closeThroughManager(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLoginStep1Panel step1Panel;
    std::unique_ptr<VLLoginPanel> loginPanel;
    VLRegisterPanel registerPanel;
    VLForgotPasswordPanel forgotPasswordPanel;

private:
    void userLoggedIn() override;
    void loginFailed (const juce::String& message) override;

    VLAudioProcessor& processor;
    VLOnlineManager& onlineManager;
    const bool welcomeFlow;
    int currentPanel = step1PanelNumber;
    int previousPanel = step1PanelNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLoginModal)
};
