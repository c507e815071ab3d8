#pragma once

#include "engine/players/VLSliceGainRamp.h"

#include <juce_core/juce_core.h>

#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define VL_PLAIN_LOOP_FOUR_WIDE 1
#else
 #define VL_PLAIN_LOOP_FOUR_WIDE 0
#endif

/** The wave players' tightest loop: samples kFrom..kTo - 1 of a slice whose two frames
    both lie among the frames at hand and whose gains are never silent. It does only the
    general loops' arithmetic, to the bit, and none of their checks.

    Frames are read through frames[index] with the index the frame's own position, so a
    memory-mode note passes its whole-file channels, a streamed one accessors that find
    the frame among the runs it holds. Both then do the same arithmetic on positions. */
struct VLPlainFrameLoop
{
    template <bool isStereo, bool steady, typename Writer, typename Frames>
    static void render (const Writer& out, const Frames& sourceLeft, const Frames& sourceRight, double increment,
                        float leftFrom, float leftStep, float rightFrom, float rightStep, int kFrom, int kTo,
                        double& position) noexcept
    {
        auto p = position;
        const auto leftFirst = VLSliceGainRamp::gainAt (leftFrom, leftStep, 0);
        const auto rightFirst = VLSliceGainRamp::gainAt (rightFrom, rightStep, 0);

        auto kStart = kFrom;

#if VL_PLAIN_LOOP_FOUR_WIDE
        // Four samples at a time: positions, frames and fractions one by one as below, so
        // each sample's are the same to the bit; the interpolation, the gains and the
        // writes four at once, each lane the same operations in the same order.
        {
            const auto one = _mm_set1_ps (1.0f);
            const auto leftFromV = _mm_set1_ps (leftFrom), leftStepV = _mm_set1_ps (leftStep);
            const auto rightFromV = _mm_set1_ps (rightFrom), rightStepV = _mm_set1_ps (rightStep);

            for (; kStart + 4 <= kTo; kStart += 4)
            {
                const auto next = [&]
                {
                    struct Taken { float fraction, left0, left1, right0, right1; } taken {};
                    const auto frame = (juce::int64) p;
                    taken.fraction = (float) (p - (double) frame);
                    taken.left0 = sourceLeft[frame];
                    taken.left1 = sourceLeft[frame + 1];

                    if constexpr (isStereo)
                    {
                        taken.right0 = sourceRight[frame];
                        taken.right1 = sourceRight[frame + 1];
                    }

                    p += increment;
                    return taken;
                };

                const auto s0 = next();
                const auto s1 = next();
                const auto s2 = next();
                const auto s3 = next();

                const auto fraction = _mm_setr_ps (s0.fraction, s1.fraction, s2.fraction, s3.fraction);
                const auto rest = _mm_sub_ps (one, fraction);
                const auto l = _mm_add_ps (_mm_mul_ps (rest, _mm_setr_ps (s0.left0, s1.left0, s2.left0, s3.left0)),
                                           _mm_mul_ps (fraction, _mm_setr_ps (s0.left1, s1.left1, s2.left1, s3.left1)));
                const auto r = isStereo
                                 ? _mm_add_ps (_mm_mul_ps (rest, _mm_setr_ps (s0.right0, s1.right0, s2.right0, s3.right0)),
                                               _mm_mul_ps (fraction, _mm_setr_ps (s0.right1, s1.right1, s2.right1, s3.right1)))
                                 : l;

                __m128 leftGain, rightGain;

                if constexpr (steady)
                {
                    leftGain = _mm_set1_ps (leftFirst);
                    rightGain = _mm_set1_ps (rightFirst);
                }
                else
                {
                    const auto steps = _mm_cvtepi32_ps (_mm_setr_epi32 (kStart + 1, kStart + 2, kStart + 3, kStart + 4));
                    leftGain = _mm_add_ps (leftFromV, _mm_mul_ps (steps, leftStepV));
                    rightGain = _mm_add_ps (rightFromV, _mm_mul_ps (steps, rightStepV));
                }

                out.putFour (kStart, _mm_mul_ps (l, leftGain), _mm_mul_ps (r, rightGain));
            }
        }
#endif

        // Positions are never negative, so truncation is the floor.
        for (int k = kStart; k < kTo; ++k)
        {
            const auto frame = (juce::int64) p;
            const auto fraction = (float) (p - (double) frame);
            const auto l = (1.0f - fraction) * sourceLeft[frame] + fraction * sourceLeft[frame + 1];
            const auto r = isStereo ? (1.0f - fraction) * sourceRight[frame] + fraction * sourceRight[frame + 1] : l;
            out.put (k, l * VLSliceGainRamp::gainAt<steady> (leftFrom, leftStep, leftFirst, k),
                     r * VLSliceGainRamp::gainAt<steady> (rightFrom, rightStep, rightFirst, k));
            p += increment;
        }

        position = p;
    }

    /** render for a source of one or two channels and gains that move or hold. */
    template <typename Writer, typename Frames>
    static void render (bool isStereo, const Writer& out, const Frames& sourceLeft, const Frames& sourceRight, double increment, float leftFrom, float leftStep, float rightFrom, float rightStep, int kFrom, int kTo,
                        double& position) noexcept
    {
        const auto steady = VLSliceGainRamp::isSteady (leftStep) && VLSliceGainRamp::isSteady (rightStep);
        const auto play = [&] (auto stereoTag, auto steadyTag)
        {
            render<decltype (stereoTag)::value, decltype (steadyTag)::value> (out, sourceLeft, sourceRight, increment,
                                                                              leftFrom, leftStep, rightFrom, rightStep, kFrom,
                                                                              kTo, position);
        };

        if (isStereo)
            steady ? play (std::true_type {}, std::true_type {}) : play (std::true_type {}, std::false_type {});
        else
            steady ? play (std::false_type {}, std::true_type {}) : play (std::false_type {}, std::false_type {});
    }
};
