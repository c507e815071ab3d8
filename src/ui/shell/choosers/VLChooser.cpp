#include "ui/shell/choosers/VLChooser.h"

namespace
{
VLChooser* installedChooser = nullptr;   // message thread only
}

VLChooser::Request VLChooser::folderRequest (const juce::String& title, const juce::File& initialLocation,
                                             juce::Component* parent)
{
    Request request;
    request.title = title;
    request.initialLocation = initialLocation;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    request.parent = parent;
    return request;
}

VLChooser& VLChooser::getCurrent()
{
    static VLNativeChooser nativeChooser;
    return installedChooser != nullptr ? *installedChooser : nativeChooser;
}

VLChooser::ScopedInstall::ScopedInstall (VLChooser& chooser)
    : previous (installedChooser)
{
    installedChooser = &chooser;
}

VLChooser::ScopedInstall::~ScopedInstall()
{
    installedChooser = previous;
}

juce::Array<juce::URL> VLNativeChooser::choose (const Request& request)
{
    // Without a desktop chooser (zenity or kdialog) JUCE draws its own inside the parent,
    // which a small dialog or the editor would clip: it gets a window of its own then.
    const auto usesDesktopChooser = request.useNativeDialog && juce::FileChooser::isPlatformDialogAvailable();

    juce::FileChooser chooser (request.title, request.initialLocation, request.filePatterns,
                               request.useNativeDialog, false, usesDesktopChooser ? request.parent : nullptr);

    if (! chooser.showDialog (request.flags, nullptr))
        return {};

    return chooser.getURLResults();
}
