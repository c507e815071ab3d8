/*
 * Forwards a dialog's messages and close requests to its manager, and drops them when there is
 * none.
 */
#include "ui/shell/modals/VLModal.h"

#include "ui/shell/modals/VLModalManager.h"

VLModal::~VLModal()
{
    dismissed = true;
}

void VLModal::showMessage (const juce::String& text)
{
    if (manager != nullptr)
        manager->showMessage (text);
}

void VLModal::closeThroughManager()
{
    if (! dismissed && manager != nullptr)
        manager->dismissModal (this);
}
