#include "ui/performance/mainview/VLStandaloneAudioSettings.h"

namespace
{
std::function<void()>& installedOpener()
{
    static std::function<void()> opener;
    return opener;
}
} // namespace

void VLStandaloneAudioSettings::setOpener (std::function<void()> opener)
{
    installedOpener() = std::move (opener);
}

bool VLStandaloneAudioSettings::open()
{
    // A copy, so an opener that replaces itself still runs to its end.
    auto opener = installedOpener();

    if (opener == nullptr)
        return false;

    opener();
    return true;
}
