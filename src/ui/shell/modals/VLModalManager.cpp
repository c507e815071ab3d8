#include "ui/shell/modals/VLModalManager.h"

#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"

#include <algorithm>

VLModalManager::VLModalManager()
{
    setVisible (false);
    setAlwaysOnTop (true);
}

VLModalManager::~VLModalManager()
{
    // Dialogs that outlive the manager (kept by other owners) must not reach back to it.
    for (auto& entry : entries)
        if (entry.modal->manager == this)
            entry.modal->manager = nullptr;

    if (currentQuestion != nullptr && currentQuestion->manager == this)
        currentQuestion->manager = nullptr;

    removeAllChildren();
}

void VLModalManager::showModal (std::shared_ptr<VLModal> modal, int width, int height, bool stack)
{
    if (modal == nullptr)
        return;

    active = true;
    modal->manager = this;

    if (! stack)
        dismissAll();

    entries.push_back ({ modal, width, height, nextSerial++, false });

    addAndMakeVisible (modal.get());
    resized();
    setVisible (true);

    modal->modalShown();
}

void VLModalManager::takeAway (juce::uint64 serial, bool markDismissed)
{
    const auto found = std::find_if (entries.begin(), entries.end(), [serial] (const Entry& e) { return e.serial == serial; });

    if (found == entries.end() || found->leaving)
        return;

    // Marked first, so a walk started from its modalDismissed passes this entry by.
    found->leaving = true;
    const auto modal = found->modal;

    modal->setVisible (false);
    modal->modalDismissed();

    if (markDismissed)
        modal->dismissed = true;

    removeChildComponent (modal.get());

    entries.erase (std::remove_if (entries.begin(), entries.end(), [serial] (const Entry& e) { return e.serial == serial; }),
                   entries.end());
}

void VLModalManager::dismissModal (VLModal* modal)
{
    if (! active)
        return;

    for (;;)
    {
        const auto top = std::find_if (entries.rbegin(), entries.rend(),
                                       [modal] (const Entry& e) { return e.modal.get() == modal && ! e.leaving; });

        if (top == entries.rend())
            break;

        takeAway (top->serial, true);
    }

    hideIfEmpty();
}

void VLModalManager::dismissAll()
{
    // The entries shown now, top first; dialogs opened during the walk are not among them.
    std::vector<juce::uint64> walked;

    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        walked.push_back (it->serial);

    for (const auto serial : walked)
        takeAway (serial, false);

    // A dialog opened by a modalDismissed keeps the overlay it needs to be seen.
    hideIfEmpty();
}

void VLModalManager::hideIfEmpty()
{
    if (entries.empty())
        setVisible (false);
}

void VLModalManager::showMessage (const juce::String& text)
{
    showMessageModal (text, 320, 150);
}

void VLModalManager::showMessageModal (const juce::String& text, int width, int height)
{
    // The action closes its own dialog; a weak pointer, so the dialog does not keep itself alive.
    auto self = std::make_shared<std::weak_ptr<VLModal>>();

    auto message = std::make_shared<VLSimpleMessageModal> (text, "OK", [self]
    {
        if (const auto shown = self->lock())
            if (! shown->dismissed && shown->manager != nullptr)
                shown->manager->dismissModal (shown.get());
    });

    *self = message;
    showModal (message, width, height, true);
}

void VLModalManager::showYesNo (const juce::String& question, const juce::String& yesText, const juce::String& noText,
                                std::function<void (bool)> callback, int width, int height, bool stack)
{
    currentQuestion = std::make_shared<VLYesNoModal> (question, yesText, noText, std::move (callback));
    currentQuestion->dismissOnOutsideClick = false;
    showModal (currentQuestion, width, height, stack);
}

std::vector<VLModal*> VLModalManager::getShownModals() const
{
    std::vector<VLModal*> shown;

    for (const auto& entry : entries)
        if (! entry.leaving)
            shown.push_back (entry.modal.get());

    return shown;
}

void VLModalManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 128));
}

void VLModalManager::resized()
{
    for (const auto& entry : entries)
        entry.modal->centreWithSize (entry.width, entry.height);
}

void VLModalManager::mouseDown (const juce::MouseEvent& e)
{
    if (e.originalComponent != this)
        return;

    // Copies: asking a dialog must not change what is walked.
    const auto shown = entries;

    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (! it->modal->dismissesOnOutsideClick())
            return;

    dismissAll();
}
