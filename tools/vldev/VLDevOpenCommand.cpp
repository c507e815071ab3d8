/*
 * Opens one path or file URL through the file manager of a temporary processor and reports how
 * that went. The argument becomes a URL first, then openFile runs, and the samples are waited for
 * only if loading had begun. The status and messages are read from the shared progress object
 * after that wait, so they describe the end state rather than the moment openFile returned.
 * Results go to out, while usage errors and the timeout notice go to err.
 */
#include "VLDevCommand.h"
#include "VLDevSupport.h"

#include "processor/core/VLAudioProcessor.h"

namespace
{
constexpr const char* usage = "usage: vldev open <file, folder or file:// URL>\n";

const char* yesNo (bool value)
{
    return value ? "yes" : "no";
}

/** The loading status in words, with its number for scripts that read it. */
juce::String describeStatus (int status)
{
    const auto name = [status]
    {
        switch (status)
        {
            case VLLoadingProgress::statusNone:             return "nothing loaded";
            case VLLoadingProgress::statusBegun:            return "loading begun";
            case VLLoadingProgress::statusFailed:           return "failed";
            case VLLoadingProgress::statusSamplesLoading:   return "samples still loading";
            case VLLoadingProgress::statusComplete:         return "complete";
            // A value without a case here can still be told apart, because the caller appends its
            // number.
            default:                                        return "unknown";
        }
    }();

    return juce::String (name) + " (" + juce::String (status) + ")";
}

/** A path (relative to the working folder) or a file URL as written, escapes and all. */
juce::URL readTarget (const juce::String& text)
{
    // The prefix test is case-sensitive, and text that fails it is taken as a path.
    if (text.startsWith ("file:"))
        return juce::URL (text);

    // getChildFile returns an absolute path unchanged, so only relative ones depend on the working
    // folder.
    return juce::URL (juce::File::getCurrentWorkingDirectory().getChildFile (text));
}
} // namespace

VLDevCommand makeOpenCommand()
{
    return { "open", "<file, folder or file:// URL>",
             "Opens a preset, bundle or library folder headless as the program opens a file the user chose (a question "
             "is answered \"no\"), waits for its samples, and prints the result, the loading status and the loading "
             "messages. Exits with 1 when the open failed.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 if (arguments.size() != 1 || arguments[0].isEmpty())
                 {
                     err << usage;
                     return 2;
                 }

                 VLAudioProcessor processor;
                 auto& fileManager = processor.fileManager;
                 auto& progress = fileManager.getProgress();

                 const auto result = fileManager.openFile (readTarget (arguments[0]), true, false, VLLoadingProgress::originUser);
                 // The status is sampled right after openFile. An open that is already complete,
                 // or that loaded nothing, skips the wait below.
                 const auto began = progress.status == VLLoadingProgress::statusBegun
                                 || progress.status == VLLoadingProgress::statusSamplesLoading;

                 // Running out of time only adds a notice. The exit code still follows
                 // result.succeeded, and the status line shows how far loading got.
                 if (result.succeeded && began && ! VLDevSupport::loadSamples (processor))
                     err << "the samples did not finish loading in time\n";

                 out << "succeeded: " << yesNo (result.succeeded) << "\n"
                     << "source: " << result.sourceUrl.toString (false) << "\n"
                     << "installed library: " << result.libraryUrl.toString (false) << "\n"
                     << "temporary: " << yesNo (result.isTemporary) << "\n"
                     << "status: " << describeStatus (progress.status.load()) << "\n"
                     << "preset: " << fileManager.presetName.toString() << "\n";

                 // Messages are taken after the wait so that those posted while samples were
                 // loading can be among them.
                 for (const auto& message : progress.popMessages())
                     out << (message.isError ? "error: " : "message: ") << message.text << "\n";

                 return result.succeeded ? 0 : 1;
             } };
}
