#pragma once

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

/** The loops' writer for one way of putting samples, chosen once per block. */
template <bool adds>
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
            left[k] += (leftSample * groupGain) * volume;
            right[k] += (rightSample * groupGain) * volume;
        }
        else
        {
            left[k] = leftSample;
            right[k] = rightSample;
        }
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
