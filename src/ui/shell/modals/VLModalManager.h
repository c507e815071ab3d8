#pragma once

#include "ui/shell/modals/VLModal.h"

#include <functional>
#include <memory>
#include <vector>

class VLYesNoModal;

/** The overlay that shows the editor's dialogs: it covers the editor, dims it with
    half-transparent black and keeps a stack of shown dialogs, each centred at the size it
    was shown at, the last one on top. A click on the dimmed area closes them all, unless
    one of them must be answered. It also offers three ready-made dialogs: a message with
    an "OK" button, a message of a given size and a yes/no question. Message thread only. */
class VLModalManager : public juce::Component
{
public:
    VLModalManager();
    ~VLModalManager() override;

    /** Shows a dialog at the given size: on top of the others when stacking, else alone
        (every shown dialog is dismissed first). The manager shares its ownership. */
    void showModal (std::shared_ptr<VLModal> modal, int width, int height, bool stack);

    /** Takes one dialog away. Unknown dialogs change nothing, except that an overlay left
        without dialogs is hidden. */
    void dismissModal (VLModal* modal);

    /** Takes every dialog away. Dialogs that a modalDismissed opens meanwhile stay. */
    void dismissAll();

    /** A message with an "OK" button at 320 x 150, stacked. */
    void showMessage (const juce::String& text);

    /** A message with an "OK" button that closes it, at the given size, stacked. */
    void showMessageModal (const juce::String& text, int width, int height);

    /** A question that must be answered; the callback gets true for the first button. The
        question stays alive as currentQuestion until the next one replaces it. */
    void showYesNo (const juce::String& question, const juce::String& yesText, const juce::String& noText,
                    std::function<void (bool)> callback, int width, int height, bool stack);

    /** Whether a dialog was ever shown. */
    bool isActive() const noexcept                      { return active; }

    /** The shown dialogs, bottom first. */
    std::vector<VLModal*> getShownModals() const;

    const std::shared_ptr<VLYesNoModal>& getCurrentQuestion() const noexcept { return currentQuestion; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    struct Entry
    {
        std::shared_ptr<VLModal> modal;
        int width = 0;
        int height = 0;
        juce::uint64 serial = 0;    // tells entries apart while a walk changes the list
        bool leaving = false;       // being taken away: nested walks pass it by
    };

    void takeAway (juce::uint64 serial, bool markDismissed);
    void hideIfEmpty();

    bool active = false;
    std::vector<Entry> entries;
    juce::uint64 nextSerial = 1;
    std::shared_ptr<VLYesNoModal> currentQuestion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLModalManager)
};
