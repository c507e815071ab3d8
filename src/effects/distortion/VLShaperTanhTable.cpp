/*
 * Computes the shared tanh curve once in a lambda, which lets the finished array be const.
 */
#include "effects/distortion/VLShaperTanhTable.h"

namespace VLShaperTanhTable
{
const std::array<float, size> entries = []
{
    std::array<float, size> table {};

    for (int i = 0; i < size; ++i)
        table[(size_t) i] = std::tanh ((float) i * 0.0390625f - 20.0f);

    return table;
}();
} // namespace VLShaperTanhTable
