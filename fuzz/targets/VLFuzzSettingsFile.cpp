// Settings files, read as the program reads its own at start-up.

#include "../support/VLFuzzInput.h"

#include "foundation/settings/VLSettings.h"
#include "foundation/settings/VLSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "Vellichordium.xml");
    file.getSiblingFile ("Vellichordium.xml.bad").deleteFile();

    VLSettingsFile settings (file, VLSettings::makeDefaultOptions());
    settings.getAllProperties().getAllKeys();
    settings.getIntValue ("maxVoices", 100);
    return 0;
}
