#pragma once

#include "ui/shell/dialogs/VLReportFrameModal.h"

/** "CONSOLE": the whole current log file, read from disk when the dialog opens. Lines
    logged while it is open show the next time. */
class VLConsoleLogModal : public VLReportFrameModal
{
public:
    /** Shows the logger's current file. */
    VLConsoleLogModal();

    /** Shows this file; a missing file or a folder gives an empty text. */
    explicit VLConsoleLogModal (const juce::File& logFile);

    /** The file's text as read. The text box shows it with "\r\n" line ends as "\n": JUCE 7's
        text editor keeps a line end as one "\n". */
    const juce::String logText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLConsoleLogModal)
};
