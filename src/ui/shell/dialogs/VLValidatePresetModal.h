#pragma once

#include "processor/loading/VLPresetValidationReport.h"
#include "ui/shell/dialogs/VLReportFrameModal.h"

/** "PRESET VALIDATION": the result of checking the current preset file (there or not,
    valid XML or not, numbered errors and warnings), a snapshot taken when it was built. */
class VLValidatePresetModal : public VLReportFrameModal
{
public:
    explicit VLValidatePresetModal (const VLPresetValidationReport& report);

    /** The text shown for a report. */
    static juce::String reportText (const VLPresetValidationReport& report);

    const VLPresetValidationReport report;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLValidatePresetModal)
};
