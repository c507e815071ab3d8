#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** Where a wave player's render loops put a sample pair they have scaled by the note's gains.

    Mostly a player plays into one route with a steady group gain and no effects of its
    own: then it adds each pair straight into the route's channels, with the group gain
    and the route volume applied as the separate passes over a rendered block would
    apply them, so the sums come out the same to the bit. Otherwise it stores the pairs
    into the block the effects, the group gain and the routes then take. */
struct VLPlayerOutput
{
    float* left = nullptr;
    float* right = nullptr;
    bool adds = false;          // false: stores
    float groupGain = 1.0f;     // applied only when adding
    float volume = 1.0f;        // applied only when adding
};

/** The loops' writer for one way of putting samples, chosen once per block. A group gain
    or a route volume of exactly 1 leaves a sample as it is, so the writer made for that
    case skips the multiplication and the sums stay the same to the bit. */
template <bool adds, bool scalesByGroup = true, bool scalesByVolume = true>
struct VLPlayerOutputWriter
{
    explicit VLPlayerOutputWriter (const VLPlayerOutput& output) noexcept
        : left (output.left), right (output.right), groupGain (output.groupGain), volume (output.volume)
    {
    }

    void put (int k, float leftSample, float rightSample) const noexcept
    {
        if constexpr (adds)
        {
            left[k] += scaled (leftSample);
            right[k] += scaled (rightSample);
        }
        else
        {
            left[k] = leftSample;
            right[k] = rightSample;
        }
    }

#if defined(__SSE2__)
    /** put for samples k..k + 3, each the same to the bit. */
    void putFour (int k, __m128 leftSamples, __m128 rightSamples) const noexcept
    {
        if constexpr (adds)
        {
            _mm_storeu_ps (left + k, _mm_add_ps (_mm_loadu_ps (left + k), scaledFour (leftSamples)));
            _mm_storeu_ps (right + k, _mm_add_ps (_mm_loadu_ps (right + k), scaledFour (rightSamples)));
        }
        else
        {
            _mm_storeu_ps (left + k, leftSamples);
            _mm_storeu_ps (right + k, rightSamples);
        }
    }

    __m128 scaledFour (__m128 samples) const noexcept
    {
        if constexpr (scalesByGroup)
            samples = _mm_mul_ps (samples, _mm_set1_ps (groupGain));

        if constexpr (scalesByVolume)
            samples = _mm_mul_ps (samples, _mm_set1_ps (volume));

        return samples;
    }
#endif

    float scaled (float sample) const noexcept
    {
        if constexpr (scalesByGroup)
            sample *= groupGain;

        if constexpr (scalesByVolume)
            sample *= volume;

        return sample;
    }

    VLPlayerOutputWriter from (int sample) const noexcept
    {
        auto moved = *this;
        moved.left += sample;
        moved.right += sample;
        return moved;
    }

    float* left;
    float* right;
    float groupGain, volume;
};

/** Calls play with the writer that suits the output, and returns what it returns. */
template <typename Play>
auto withOutputWriter (const VLPlayerOutput& out, Play&& play)
{
    if (! out.adds)
        return play (VLPlayerOutputWriter<false, false, false> (out));

    if (out.groupGain == 1.0f)
        return out.volume == 1.0f ? play (VLPlayerOutputWriter<true, false, false> (out))
                                  : play (VLPlayerOutputWriter<true, false, true> (out));

    return out.volume == 1.0f ? play (VLPlayerOutputWriter<true, true, false> (out))
                              : play (VLPlayerOutputWriter<true, true, true> (out));
}
