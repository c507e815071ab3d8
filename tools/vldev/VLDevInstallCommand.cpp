/*
 * Installs a library archive through the file manager of a processor created for this one run,
 * then prints tab-separated lines: the folder first, then the presets. The installer's messages to
 * the user are read back from the shared logger, by comparing its recent lines before and after
 * the call. They go to err, which keeps out easy to parse.
 */
#include "VLDevCommand.h"

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
constexpr const char* usage = "usage: vldev install <archive.vllibrary|archive.zip> [--library <folder>]\n";
const juce::String messagePrefix ("[Message] ");

/** What the file manager told the user while installing (without an editor it logs it). */
juce::StringArray messagesSince (const juce::StringArray& linesBefore)
{
    // The growth in size tells how many lines are new, and these stand at the front. With 10 lines
    // before and 13 now, i runs 2, 1, 0, so the messages come out oldest first.
    const auto lines = VLLogger::getInstance()->getRecentLines();
    juce::StringArray messages;

    // Newest first; each line is the time, ": " and the message.
    for (int i = lines.size() - linesBefore.size(); --i >= 0;)
    {
        // Cuts at the first ": ", so later ones inside the message survive. A line without one
        // gives an empty string and is skipped.
        const auto message = lines[i].fromFirstOccurrenceOf (": ", false, false);

        if (message.startsWith (messagePrefix))
            messages.add (message.substring (messagePrefix.length()));
    }

    return messages;
}
} // namespace

VLDevCommand makeInstallCommand()
{
    return { "install",
             "<archive.vllibrary|archive.zip> [--library <folder>]",
             "Installs a library archive as opening it from the menu does: unpacked, checked and copied into the "
             "sample-library folder (the configured one unless given), registered in the library database, and its "
             "preset opened when it has exactly one. Prints the installed folder and the library's presets.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 // The option counts only in second place and with a folder after it; two
                 // arguments are a usage error.
                 const bool withLibrary = arguments.size() == 3 && arguments[1] == "--library";

                 if (arguments.size() != 1 && ! withLibrary)
                 {
                     err << usage;
                     return 2;
                 }

                 const auto cwd = juce::File::getCurrentWorkingDirectory();
                 const auto archive = cwd.getChildFile (arguments[0]);

                 VLAudioProcessor processor;
                 auto& fileManager = processor.fileManager;

                 // Has to be set before the install call, which would otherwise use the configured
                 // folder.
                 if (withLibrary)
                     fileManager.sampleLibraryFolder = cwd.getChildFile (arguments[2]);

                 auto* logger = VLLogger::getInstance();
                 const auto previousLevel = logger->getLogLevel();
                 // The logger outlives this command, so its level is put back once the messages
                 // have been read.
                 logger->setLogLevel (VLLogger::detailLevel);
                 const auto linesBefore = logger->getRecentLines();

                 const auto result = fileManager.installLibraryArchive (juce::URL (archive), true, false, VLLoadingProgress::originUser);

                 for (const auto& message : messagesSince (linesBefore))
                     err << message << "\n";

                 logger->setLogLevel (previousLevel);

                 // An empty libraryUrl alone is no failure: if presets are listed, the library is
                 // in use from a temporary folder. This test also guarantees that getFirst below
                 // has an entry.
                 if (result.libraryUrl.isEmpty() && fileManager.libraryPresetUrls.isEmpty())
                 {
                     err << "vldev install: " << archive.getFullPathName() << " was not installed\n";
                     return 1;
                 }

                 if (result.libraryUrl.isEmpty())
                     out << "temporary\t" << fileManager.libraryPresetUrls.getFirst().getLocalFile().getParentDirectory().getFullPathName() << "\n";
                 else
                     out << "installed\t" << result.libraryUrl.getLocalFile().getFullPathName() << "\n";

                 for (const auto& preset : fileManager.libraryPresetUrls)
                     out << "preset\t" << preset.getLocalFile().getFullPathName() << "\n";

                 // The folder and presets may already be printed when this returns 1, so a script
                 // has to check the exit code too.
                 return result.succeeded ? 0 : 1;
             } };
}
