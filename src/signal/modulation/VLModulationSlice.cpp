/*
 * Collects modulation values in storage allocated once, with count marking how many are live, and
 * folds those matching a query over a base value.
 */
#include "signal/modulation/VLModulationSlice.h"

#include <algorithm>

VLModulationSlice::VLModulationSlice (int capacityToUse)
    : capacity (std::max (0, capacityToUse))
{
    if (capacity > 0)
        values = std::make_unique<VLModulationValue[]> (static_cast<size_t> (capacity));
}

bool VLModulationSlice::add (const VLModulationValue& value) noexcept
{
    if (count >= capacity)
        return false;

    values[static_cast<size_t> (count++)] = value;
    return true;
}

void VLModulationSlice::copyFrom (const VLModulationSlice& other) noexcept
{
    // A capacity of 0 leaves the array null, and then count is 0 and nothing is copied.
    count = std::min (other.count, capacity);
    std::copy (other.values.get(), other.values.get() + count, values.get());
}

void VLModulationSlice::resetValues() noexcept
{
    std::fill (values.get(), values.get() + count, VLModulationValue {});
    count = 0;
}

double VLModulationSlice::applyTo (double baseValue, int type, int level, int parameter, int groupIndex,
                                   int effectIndex, const int* tags, int tagCount) const noexcept
{
    auto running = baseValue;

    // Order matters: from base 2, adding 3 and then multiplying by 4 gives 20, the reverse gives
    // 11, and a set discards what came before.
    for (const auto& v : *this)
        if (v.target.matches (type, level, parameter, groupIndex, effectIndex, tags, tagCount))
            running = v.applyTo (running);

    return running;
}
