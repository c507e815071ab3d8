#pragma once

#include <functional>

/** How the standalone program's audio settings open. Only the standalone program knows
    its audio device holder, so it installs the opener at start and removes it at the end;
    in a plug-in none is installed. Message thread only. */
namespace VLStandaloneAudioSettings
{
void setOpener (std::function<void()> opener);

/** Opens the settings when an opener is installed; whether one was. */
bool open();
} // namespace VLStandaloneAudioSettings
