#pragma once

#include "engine/samples/VLZoneReadSettings.h"

/** Where a zone's loop crossfade lies and how one frame of it is blended.

    The frames at the end of the loop are blended with the frames just before the
    loop start, so that the jump from the loop end back to the loop start continues
    the audio that the loop start follows in the file. At the first frame of the fade
    the loop's own audio sounds alone; at the loop end the audio before the loop start
    has taken over.

    Every reader of looped frames (preload, stream refills, memory-mode playback)
    blends through this, so they all give the same frames. */
struct VLLoopCrossfade
{
    juce::int64 sourceStart = 0;    // first frame before the loop start that fades in
    juce::int64 length = 0;         // frames; 0 = no crossfade
    juce::int64 fadeStart = 0;      // first frame of the fade at the loop end

    /** The fade of these settings. The fade is shortened so that it neither reaches
        before frame 0 nor is longer than the loop (a longer one would blend frames
        before the loop start on the first pass and break the seam at every wrap). */
    static VLLoopCrossfade of (const VLZoneReadSettings& settings) noexcept
    {
        VLLoopCrossfade fade;

        if (! settings.loopEnabled || settings.loopCrossfade <= 0)
            return fade;

        const auto loopStart = (juce::int64) settings.loopStart;
        const auto reachable = loopStart - juce::jmax ((juce::int64) 0, loopStart - settings.loopCrossfade);
        fade.length = juce::jmin (reachable, (juce::int64) settings.getLoopLength());
        fade.sourceStart = loopStart - fade.length;
        fade.fadeStart = settings.loopEnd - fade.length + 1;
        return fade;
    }

    bool isActive() const noexcept                          { return length > 0; }
    bool contains (juce::int64 frame) const noexcept        { return length > 0 && frame >= fadeStart && frame < fadeStart + length; }
    juce::int64 getSourceFrame (juce::int64 frame) const noexcept  { return sourceStart + (frame - fadeStart); }

    /** One blended value: loopTail is the frame inside the fade, beforeLoop the frame
        getSourceFrame gives for it, offset the frame's distance from fadeStart. */
    float blend (float loopTail, float beforeLoop, juce::int64 offset, bool equalPower) const noexcept;
};
