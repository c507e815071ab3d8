#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VLModalManager;

/** The base of every dialog: a plain component that the editor's VLModalManager shows
    centred over the dimmed editor, at a size its caller chooses. No dialog opens a window
    of its own. The manager owns shown dialogs by shared pointer; a dialog reaches its
    manager only through the back-pointer that showModal sets. Message thread only. */
class VLModal : public juce::Component
{
public:
    VLModal() = default;
    ~VLModal() override;

    /** Whether a click on the dimmed area may close this dialog (with all others). */
    virtual bool dismissesOnOutsideClick()          { return dismissOnOutsideClick; }

    /** Called once the dialog is visible on top; dialogs with a text field take the focus here. */
    virtual void modalShown() {}

    /** Called when the manager takes the dialog away, after it was hidden and before it
        leaves the overlay. A dialog may open a follow-up dialog from here. */
    virtual void modalDismissed() {}

    /** Only the account dialog of the store answers true. */
    virtual bool isLoginModal()                     { return false; }

    /** Shows a message above this dialog through its manager; nothing without a manager. */
    void showMessage (const juce::String& text);

    /** Set by the manager's dismissModal and by the destructor; button handlers test it so
        that a dialog is never dismissed twice. */
    bool dismissed = false;

    /** The manager that showed the dialog; null until then, and again once that manager is gone. */
    VLModalManager* manager = nullptr;

    /** Dialogs that must be answered clear it. */
    bool dismissOnOutsideClick = true;

protected:
    /** The common close rule of the dialogs' buttons: dismiss through the manager, only when
        the dialog has one and is not dismissed yet. */
    void closeThroughManager();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLModal)
};
