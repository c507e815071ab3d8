/*
 * Ties a pooled player to its engine links and pool index for life; note state starts from the
 * member defaults.
 */
#include "engine/players/VLSoundPlayer.h"

VLSoundPlayer::VLSoundPlayer (VLMPESampler* samplerToUse, VLNoteTuning* tuningManagerToUse,
                              VLTempoManager* tempoManagerToUse, int indexInPool)
    : sampler (samplerToUse),
      tuningManager (tuningManagerToUse),
      tempoManager (tempoManagerToUse),
      playerIndex (indexInPool)
{
}

VLSoundPlayer::~VLSoundPlayer() = default;
