#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How the program asks the user for files and folders. Every chooser of the program goes
    through the current VLChooser and runs synchronously on the message thread. The
    standard one shows the operating system's dialog (juce::FileChooser); tests install
    their own, which answers with paths they choose and opens nothing. */
class VLChooser
{
public:
    /** What to ask for, as juce::FileChooser takes it. */
    struct Request
    {
        juce::String title;
        juce::File initialLocation;
        juce::String filePatterns { "*" };
        int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        bool useNativeDialog = true;
        juce::Component* parent = nullptr;
    };

    /** A request for one existing folder. */
    static Request folderRequest (const juce::String& title, const juce::File& initialLocation, juce::Component* parent);

    virtual ~VLChooser() = default;

    /** Asks and waits for the answer: the chosen items, first chosen first; empty when the
        user cancelled. */
    virtual juce::Array<juce::URL> choose (const Request&) = 0;

    /** The chooser in use: the one installed last, else the operating system's. */
    static VLChooser& getCurrent();

    /** Puts a chooser in use for its own lifetime, then the one before. */
    class ScopedInstall
    {
    public:
        explicit ScopedInstall (VLChooser&);
        ~ScopedInstall();

    private:
        VLChooser* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedInstall)
    };
};

/** The operating system's file and folder dialogs, run modally; where the desktop has none,
    JUCE's own chooser in a window of its own, at its default size. */
class VLNativeChooser : public VLChooser
{
public:
    juce::Array<juce::URL> choose (const Request&) override;
};
