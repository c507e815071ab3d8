#pragma once

#include "engine/players/VLWavePlayer.h"
#include "engine/players/VLWavePlayerSliceControls.h"

/*  A streamed block of a wave player: its controls, then its pieces, each of which fits
    the scratch. Inlined into the player's render, as the memory-mode block is: every
    streamed note renders one every block. Only the player's render file includes this. */

forcedinline int VLWavePlayer::renderStreaming (const VLPlayerOutput& out, int count, const std::shared_ptr<VLModulationData>& modulation)
{
    loader.prefetchReadState();
    computeSliceControls (count, modulation);

    // At pitches far above the file's a block may need more frames than the scratch
    // holds: it renders in pieces that each fit, instead of growing it here.
    const auto maxFrames = scratch->getStreamCapacity();
    auto written = 0;
    auto ended = false;

    for (int from = 0; from < count && ! ended;)
    {
        const auto piece = findStreamPiece (from, count, maxFrames);
        written += renderStreamedPiece (out, piece, maxFrames, ended);
        from = piece.to;
    }

    endModeBlock (written, ended);
    return written;
}
