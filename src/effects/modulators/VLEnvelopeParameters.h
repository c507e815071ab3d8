#pragma once

/** The settings of a VLCurveEnvelope: times in seconds, sustain as a level 0..1 and
    the three segment curves, -100 (fast start) .. 100 (slow start). */
struct VLEnvelopeParameters
{
    float attack = 0.1f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.1f;
    float attackCurve = -100.0f;
    float decayCurve = 100.0f;
    float releaseCurve = 100.0f;
};
