#pragma once

/** One 64-sample slice of the block a wave player renders: its increment, and where its
    left and right gain ramps start and how far they move per sample (sample k of the
    slice has the gain VLSliceGainRamp::gainAt (from, step, k)). The render loops keep
    these in registers instead of reading per-sample arrays. */
struct VLSliceControls
{
    int start = 0, length = 0;
    float increment = 0.0f;
    float leftFrom = 0.0f, leftStep = 0.0f;
    float rightFrom = 0.0f, rightStep = 0.0f;
};
