#pragma once

#include "engine/players/VLWavePlayer.h"
#include "engine/players/VLWavePlayerSliceControls.h"

/*  A streamed block of a wave player: its controls, then its pieces, each of which fits
    the scratch and is found here, beside the controls it sums. Inlined into the player's
    render, as the memory-mode block is: every streamed note renders one every block. Only
    the player's render file includes this. */

/** The whole frame a stream position lies in: its floor, without the library call that
    std::floor is on targets without SSE4.1. */
forcedinline juce::int64 vlStreamFrameOf (double position) noexcept
{
    const auto truncated = (juce::int64) position;
    return truncated - ((double) truncated > position ? 1 : 0);
}

forcedinline VLWavePlayer::StreamPiece VLWavePlayer::findStreamPiece (int from, int count, int maxFrames) const noexcept
{
    // The frames of samples from..count. The render sums its positions sample by sample;
    // one product per slice differs from that sum by far less than the frames left spare.
    const auto firstFrame = vlStreamFrameOf (streamPosition);
    const auto intoFirstFrame = streamPosition - (double) firstFrame;
    StreamPiece piece { from, count, firstFrame, intoFirstFrame };
    auto budget = (double) (maxFrames - streamExtraFrames) - intoFirstFrame;

    for (int s = 0; s < numSlices; ++s)
    {
        const auto& slice = slices[(size_t) s];
        const auto lo = juce::jmax (from, slice.start);
        const auto hi = slice.start + slice.length;

        if (hi <= lo)
            continue;

        const auto increment = (double) slice.increment;
        const auto frames = increment * (double) (hi - lo);

        if (frames <= budget)
        {
            budget -= frames;
            piece.span += frames;
            continue;
        }

        // The scratch holds a sample's frames at the highest pitch, so a piece has at least one.
        piece.to = juce::jmax (from + 1, lo + (int) (budget / increment));

        if (piece.to > lo)
            piece.span += increment * (double) (piece.to - lo);

        break;
    }

    return piece;
}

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
        written += renderStreamedPiece (out, piece.from, piece.to, piece.firstFrame, piece.span, maxFrames, ended);
        from = piece.to;
    }

    endModeBlock (written, ended);
    return written;
}
