// Settings files, read as the program reads its own at start-up.

#include "../support/VLFuzzInput.h"

#include "foundation/settings/VLSettings.h"
#include "foundation/settings/VLSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "Vellichordium.xml");

    // A refused file is kept beside it under a free name ("….bad", "…(2).bad", ...): left
    // to pile up, finding the next free name would slow every later input.
    for (const auto& kept : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bad"))
        kept.deleteFile();

    VLSettingsFile settings (file, VLSettings::makeDefaultOptions());
    settings.getAllProperties().getAllKeys();
    settings.getIntValue ("maxVoices", 100);
    return 0;
}
