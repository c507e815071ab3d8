/*
 * Loads the log file into logText while the object is built, then copies that text into the box
 * the base frame has already set up.
 */
#include "ui/shell/dialogs/VLConsoleLogModal.h"

#include "foundation/logging/VLLogger.h"

VLConsoleLogModal::VLConsoleLogModal()
    : VLConsoleLogModal (VLLogger::getInstance()->getLogFile())
{
}

VLConsoleLogModal::VLConsoleLogModal (const juce::File& logFile)
    : VLReportFrameModal ("CONSOLE"),
      logText (logFile.existsAsFile() ? logFile.loadFileAsString() : juce::String())
{
    textBox.setText (logText, true);
}
