/*
 * Builds the list of subcommands once, on the first call, by running the makers in turn; the order
 * written here is the order callers get.
 */
#include "VLDevCommand.h"

const std::vector<VLDevCommand>& getVLDevCommands()
{
    // The reference returned stays valid between calls.
    static const std::vector<VLDevCommand> commands
    {
        makeSettingsCommand(),
        makeTranslateCommand(),
        makeSnapshotCommand(),
        makeZonesCommand(),
        makeRenderOscillatorCommand(),
        makeRenderZoneCommand(),
        makeUnrollCommand(),
        makeTuningCommand(),
        makeOpenCommand(),
        makeInstallCommand(),
        makeImportSfzCommand(),
        makeExportSfzCommand(),
        makeImportExsCommand(),
        makeSaveBundleCommand(),
        makeValidateCommand()
    };

    return commands;
}
