/*
 * Builds a wavetable of 16-bit frames at several lengths from float samples. build checks the
 * input and fixes frameSize and frameCount, which both fill functions rely on. Level 0 then
 * receives the samples at full length, and the upper levels are derived from each frame's
 * spectrum, halving the length every time.
 */
#include "engine/oscillators/VLWavetable.h"

#include "signal/realtime/VLFftwPlan.h"

#include <algorithm>
#include <cmath>

bool VLWavetable::isLoaded() const noexcept
{
    return levels[0].samples != nullptr && levels[0].frameLength > 0 && frameCount > 0;
}

int VLWavetable::getHighestUsableLevel() const noexcept
{
    // Short frames run out of levels: 64 samples shift down to 1 at level 6 and to 0 at level 7,
    // so 6 is returned. The result is also 0 for an empty table, which isLoaded tells apart.
    for (int i = numLevels - 1; i > 0; --i)
        if (levels[(size_t) i].samples != nullptr && levels[(size_t) i].frameLength > 0)
            return i;

    return 0;
}

int16_t VLWavetable::toInt16 (float x) noexcept
{
    // Clamping lets NaN through, and converting that to an integer is undefined.
    if (! std::isfinite (x))
        return 0;

    const auto scaled = std::clamp (x * 32767.0f, -32767.0f, 32767.0f);
    return (int16_t) scaled; // conversion truncates toward zero
}

namespace
{
std::unique_ptr<int16_t[]> makeZeroedSamples (int count)
{
    // At least one element is allocated, and the trailing parentheses zero them all, so a level
    // that cannot be computed stays silent.
    return std::unique_ptr<int16_t[]> (new int16_t[(size_t) std::max (count, 1)]());
}

void fillLevelZero (VLWavetableLevel& level, const float* data, int frameSize, int frameCount)
{
    level.frameLength = frameSize;
    level.totalLength = frameSize * frameCount;
    level.samples = makeZeroedSamples (level.totalLength);

    for (int k = 0; k < level.totalLength; ++k)
        level.samples[(size_t) k] = VLWavetable::toInt16 (data[k]);
}

/** Band-limits every frame into levels 1..8. A frame's spectrum is computed once;
    level i keeps the bins up to its own Nyquist bin (L / 2 for L = frameSize >> i)
    and is resynthesised directly at L points, which equals band-limiting at full
    length and keeping every 2^i-th sample. */
void fillUpperLevels (VLWavetable& table, const float* data)
{
    const int frameSize = table.frameSize;
    const int frameCount = table.frameCount;
    const int numBins = frameSize / 2 + 1;

    VLFftw::Buffer<float> frame ((size_t) frameSize);
    VLFftw::Buffer<fftwf_complex> spectrum ((size_t) numBins);
    VLFftw::Buffer<fftwf_complex> levelBins ((size_t) numBins);
    VLFftw::Buffer<float> levelFrame ((size_t) frameSize);

    // Without work buffers the upper levels stay empty and level 0 remains usable.
    if (! (frame.isValid() && spectrum.isValid() && levelBins.isValid() && levelFrame.isValid()))
        return;

    auto forward = VLFftw::Plan::realForward (frameSize, frame.get(), spectrum.get());

    std::array<VLFftw::Plan, VLWavetable::numLevels> inverse;
    for (int i = 1; i < VLWavetable::numLevels; ++i)
    {
        auto& level = table.levels[(size_t) i];
        level.frameLength = frameSize >> i;
        level.totalLength = level.frameLength * frameCount;

        if (level.frameLength > 0)
        {
            level.samples = makeZeroedSamples (level.totalLength);
            inverse[(size_t) i] = VLFftw::Plan::realInverse (level.frameLength, levelBins.get(), levelFrame.get());
        }
    }

    // FFTW does not normalise. The factor depends on the forward length alone, so a partial keeps
    // its amplitude at every level length.
    const float scale = 1.0f / (float) frameSize;

    for (int m = 0; m < frameCount; ++m)
    {
        std::copy (data + (size_t) m * (size_t) frameSize, data + (size_t) (m + 1) * (size_t) frameSize, frame.get());
        forward.execute();

        for (int i = 1; i < VLWavetable::numLevels; ++i)
        {
            auto& level = table.levels[(size_t) i];
            const int length = level.frameLength;

            if (length <= 0 || ! inverse[(size_t) i].isValid())
                continue;

            const int levelBinCount = length / 2 + 1;
            const int keptBins = std::min (levelBinCount, numBins);

            // The bins are copied afresh for each level, because FFTW's real inverse overwrites
            // its input by default.
            for (int b = 0; b < levelBinCount; ++b)
            {
                const float weight = b < keptBins ? scale : 0.0f;
                levelBins.get()[b][0] = spectrum.get()[b][0] * weight;
                levelBins.get()[b][1] = spectrum.get()[b][1] * weight;
            }

            // At L points the Nyquist bin stands for itself and its mirror image.
            if (length % 2 == 0 && length / 2 < numBins - 1)
            {
                levelBins.get()[length / 2][0] *= 2.0f;
                levelBins.get()[length / 2][1] *= 2.0f;
            }

            inverse[(size_t) i].execute();

            auto* destination = level.samples.get() + (size_t) m * (size_t) length;
            for (int k = 0; k < length; ++k)
                destination[k] = VLWavetable::toInt16 (levelFrame.get()[k]);
        }
    }
}
} // namespace

std::shared_ptr<VLWavetable> VLWavetable::build (const float* data, int numSamples, int frameSize)
{
    if (data == nullptr || frameSize < 1 || numSamples < frameSize)
        return nullptr;

    auto table = std::make_shared<VLWavetable>();
    table->frameSize = frameSize;
    // A partial last frame is dropped: 5000 samples at 2048, if within the cap, give 2 frames. As
    // the cap applies first, a frame longer than the cap gives 0, which the next test rejects.
    table->frameCount = std::min (numSamples, maxTotalSamples) / frameSize;

    if (table->frameCount < 1)
        return nullptr;

    fillLevelZero (table->levels[0], data, frameSize, table->frameCount);

    // A frame of one sample cannot be halved.
    if (frameSize > 1)
        fillUpperLevels (*table, data);

    return table;
}
