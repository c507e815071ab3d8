/*
 * Blurs by sliding a weighted window along each line, with running sums in place of a full kernel
 * per pixel. blur picks a variant by pixel format, the variant fixes the channel count for
 * blurImage, and blurImage sends the rows and then the columns through blurLine. The pixels are
 * changed behind the image handle, so a caller that shares them must duplicate the image first.
 */
#include "ui/performance/background/VLImageBlur.h"

#include <array>
#include <cstdint>

namespace VLImageBlur
{
namespace
{
constexpr int stackSize = 2 * radius + 1;
// The kernel's weights add up to 101 * 101 = 10201; (sum * 412) >> 22 divides by it
// closely enough that a uniform image stays unchanged, and 255 * 10201 * 412 fits 32 bits.
constexpr std::uint32_t divideMultiplier = 412;
constexpr int divideShift = 22;

/** One pass along a line of `length` pixels, `step` bytes apart, in place. */
template <int numChannels>
void blurLine (std::uint8_t* line, int length, int step)
{
    // A ring of the window's original values. Because they are copies, the line can be overwritten
    // while old values are still needed.
    std::array<std::uint8_t, (size_t) (stackSize * numChannels)> stack;
    // sum is the weighted total, sumOut the plain total of the centre and everything left of it,
    // sumIn that of everything right of it.
    std::array<std::uint32_t, (size_t) numChannels> sum {}, sumIn {}, sumOut {};
    const auto last = length - 1;
    auto pixel = [line, step] (int index) { return line + (std::ptrdiff_t) index * step; };

    // Fills the left half and the centre with the first pixel, at weights 1 to 101, as if the edge
    // went on to the left.
    for (int i = 0; i <= radius; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            const auto value = pixel (0)[c];
            stack[(size_t) (i * numChannels + c)] = value;
            sum[(size_t) c] += value * (std::uint32_t) (i + 1);
            sumOut[(size_t) c] += value;
        }

    for (int i = 1; i <= radius; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            // A line shorter than the radius repeats its last pixel: with 3 pixels, steps 2 to 100
            // all read index 2.
            const auto value = pixel (juce::jmin (i, last))[c];
            stack[(size_t) ((i + radius) * numChannels + c)] = value;
            sum[(size_t) c] += value * (std::uint32_t) (radius + 1 - i);
            sumIn[(size_t) c] += value;
        }

    int stackPointer = radius;
    int readIndex = juce::jmin (radius, last);

    for (int x = 0; x < length; ++x)
    {
        auto* out = pixel (x);
        // The oldest slot, which is the left end of the window: at first (100 + 201 - 100) % 201 =
        // 0.
        const auto start = (stackPointer + stackSize - radius) % stackSize;

        if (readIndex < last)
            ++readIndex;

        // Everything read ahead lies right of x, so it has not been written yet.
        const auto* incoming = pixel (readIndex);
        const auto nextPointer = (stackPointer + 1) % stackSize;

        for (int c = 0; c < numChannels; ++c)
        {
            out[c] = (std::uint8_t) ((sum[(size_t) c] * divideMultiplier) >> divideShift);
            // Moving one pixel on takes one weight from the centre and all left of it; adding
            // sumIn below gives one to all right of it, the incoming pixel included. The outgoing
            // slot must leave sumOut before it is overwritten.
            sum[(size_t) c] -= sumOut[(size_t) c];

            auto& slot = stack[(size_t) (start * numChannels + c)];
            sumOut[(size_t) c] -= slot;
            slot = incoming[c];
            sumIn[(size_t) c] += slot;
            sum[(size_t) c] += sumIn[(size_t) c];

            // The next centre changes sides: from now on it loses weight with each step.
            const auto next = stack[(size_t) (nextPointer * numChannels + c)];
            sumOut[(size_t) c] += next;
            sumIn[(size_t) c] -= next;
        }

        stackPointer = nextPointer;
    }
}

template <int numChannels>
void blurImage (juce::Image& image, juce::Image::PixelFormat format)
{
    if (! image.isValid() || image.getFormat() != format)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // The step is the image's own pixel stride, so padding between pixels is skipped. The columns
    // below work on the result of the rows, which makes the blur two-dimensional.
    for (int y = 0; y < data.height; ++y)
        blurLine<numChannels> (data.getLinePointer (y), data.width, data.pixelStride);

    for (int x = 0; x < data.width; ++x)
        blurLine<numChannels> (data.getPixelPointer (x, 0), data.height, data.lineStride);
}
} // namespace

void blur (juce::Image& image)
{
    if (! image.isValid())
        return;

    switch (image.getFormat())
    {
        case juce::Image::ARGB:             blurARGB (image); break;
        case juce::Image::RGB:              blurRGB (image); break;
        case juce::Image::SingleChannel:    blurSingleChannel (image); break;
        case juce::Image::UnknownFormat:
        default:                            break;
    }
}

void blurARGB (juce::Image& image)          { blurImage<4> (image, juce::Image::ARGB); }
void blurRGB (juce::Image& image)           { blurImage<3> (image, juce::Image::RGB); }
void blurSingleChannel (juce::Image& image) { blurImage<1> (image, juce::Image::SingleChannel); }
} // namespace VLImageBlur
