#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** One subcommand of the vldev tool. A command writes its result to out and
    its complaints to err and returns the process exit code. */
struct VLDevCommand
{
    using Run = std::function<int (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)>;

    juce::String name;
    juce::String arguments;     // shown in the usage text after the name
    juce::String description;
    Run run;
};

/** Every subcommand, in the order the usage text lists them. */
const std::vector<VLDevCommand>& getVLDevCommands();

// Each subcommand's file provides its maker.
VLDevCommand makeSettingsCommand();
VLDevCommand makeTranslateCommand();
VLDevCommand makeSnapshotCommand();
VLDevCommand makeZonesCommand();
VLDevCommand makeRenderOscillatorCommand();
VLDevCommand makeRenderZoneCommand();
VLDevCommand makeUnrollCommand();
VLDevCommand makeTuningCommand();
VLDevCommand makeOpenCommand();
VLDevCommand makeInstallCommand();
VLDevCommand makeImportSfzCommand();
VLDevCommand makeExportSfzCommand();
VLDevCommand makeImportExsCommand();
VLDevCommand makeSaveBundleCommand();
VLDevCommand makeValidateCommand();
