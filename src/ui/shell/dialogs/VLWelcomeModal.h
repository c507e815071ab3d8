#pragma once

#include "ui/shell/modals/VLModal.h"
#include "ui/shell/widgets/VLLabel.h"

#include <functional>
#include <memory>

/** The first-run dialog: a welcome text and "NEXT". It must be answered (a click on the
    dimmed area does not close it), and however it closes it opens the account dialog on
    top, 400 wide, 150 high in an editor less than 180 high and 180 otherwise. */
class VLWelcomeModal : public VLModal,
                       private juce::Button::Listener
{
public:
    /** Makes the account dialog that follows this one. */
    using LoginModalFactory = std::function<std::shared_ptr<VLModal>()>;

    explicit VLWelcomeModal (LoginModalFactory makeLoginModal);

    void modalDismissed() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static const juce::String welcomeText;

    VLLabel textLabel;
    juce::TextButton nextButton { "NEXT" };

private:
    void buttonClicked (juce::Button*) override;

    LoginModalFactory makeLoginModal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLWelcomeModal)
};
