/*
 * Turns a validation report into plain text and shows it in the frame's text box. The dialog keeps
 * its own copy of the report, and reportText() is static, so the text can be made without a
 * dialog.
 */
#include "ui/shell/dialogs/VLValidatePresetModal.h"

VLValidatePresetModal::VLValidatePresetModal (const VLPresetValidationReport& reportToShow)
    : VLReportFrameModal ("PRESET VALIDATION"),
      report (reportToShow)
{
    textBox.setText (reportText (report), false);
}

juce::String VLValidatePresetModal::reportText (const VLPresetValidationReport& report)
{
    // A severity other than 0 and 1 is labelled as a warning but counted in neither total.
    int errors = 0, warnings = 0;

    for (const auto& issue : report.issues)
    {
        if (issue.severity == 0)
            ++errors;
        else if (issue.severity == 1)
            ++warnings;
    }

    juce::String text;
    text << "Preset file: " << (report.presetFile.isEmpty() ? juce::String ("(none)") : report.presetFile) << "\n"
         << "XML: " << (report.xmlValid ? "VALID" : "INVALID") << "\n"
         << "Errors: " << errors << "\n"
         << "Warnings: " << warnings << "\n\n";

    if (report.issues.isEmpty())
        return text + "Validation passed. No issues were found.";   // the embedded faces have no check-mark sign

    int number = 1;

    for (const auto& issue : report.issues)
        text << number++ << ". [" << (issue.severity == 0 ? "ERROR" : "WARNING") << "] " << issue.message << "\n";

    return text;
}
