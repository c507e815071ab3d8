#pragma once

#include "engine/players/VLSliceGainRamp.h"

#include <juce_core/juce_core.h>

#include <type_traits>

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

        // Positions are never negative, so truncation is the floor.
        for (int k = kFrom; k < kTo; ++k)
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
