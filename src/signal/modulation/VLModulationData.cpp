/*
 * Stores modulation values by slice, along with a list of the distinct targets they address, so
 * that a query can search that list instead of the values. Storage is set up by resize(); after
 * that, a block is cleared, filled through addValue() or copyFrom(), and read. The used-slice
 * count bounds clearing and copying, which relies on slices past it being empty.
 */
#include "signal/modulation/VLModulationData.h"

#include <algorithm>

VLModulationData::VLModulationData (int numSlices, int capacity)
{
    resize (numSlices, capacity);
}

void VLModulationData::resize (int numSlices, int capacity)
{
    if (numSlices < 0 || capacity < 0)
        return;

    // Surplus slices go first, so none is rebuilt at the new capacity only to be dropped.
    if (static_cast<int> (slices.size()) > numSlices)
        slices.erase (slices.begin() + numSlices, slices.end());

    if (capacity != entriesPerSlice)
        for (auto& slice : slices)
            if (slice.getCapacity() != capacity)
                slice = VLModulationSlice (capacity);

    slices.reserve (static_cast<size_t> (numSlices));

    while (static_cast<int> (slices.size()) < numSlices)
        slices.emplace_back (capacity);

    entriesPerSlice = capacity;
    numUsedSlices = std::min (numUsedSlices, numSlices);
    reserveTargets();
}

void VLModulationData::reserveTargets()
{
    // One target per value slot: 8 slices of 16 entries reserve room for 128 targets.
    const auto needed = static_cast<size_t> (slices.size()) * static_cast<size_t> (entriesPerSlice);

    if (targets.size() > needed)
        targets.resize (needed);

    targets.reserve (needed);
}

void VLModulationData::addValue (int sliceIndex, const VLModulationValue& value)
{
    if (sliceIndex < 0)
        return;

    // Index 5 with 4 slices grows the data to 6. The capacity stays, so existing slices keep their
    // values.
    if (sliceIndex >= getNumSlices())
        resize (sliceIndex + 1, entriesPerSlice);

    slices[static_cast<size_t> (sliceIndex)].add (value);
    recordTarget (value.target);
    // Slices skipped over count as used too: a first value in slice 3 makes the count 4, with
    // slices 0 to 2 empty.
    numUsedSlices = std::max (numUsedSlices, sliceIndex + 1);
}

void VLModulationData::recordTarget (const VLModulationTarget& target) noexcept
{
    for (const auto& t : targets)
        if (t.isSameAs (target))
            return;

    // Pushing only within the reserved capacity means the vector cannot reallocate, which keeps
    // this function free of allocation and able to be noexcept.
    if (targets.size() < targets.capacity())
        targets.push_back (target);
}

void VLModulationData::clear() noexcept
{
    for (int i = 0; i < numUsedSlices; ++i)
        slices[static_cast<size_t> (i)].clear();

    numUsedSlices = 0;
    targets.clear();
}

void VLModulationData::reset() noexcept
{
    for (int i = 0; i < numUsedSlices; ++i)
        slices[static_cast<size_t> (i)].resetValues();

    numUsedSlices = 0;
    targets.clear();
}

void VLModulationData::copyFrom (const std::shared_ptr<VLModulationData>& other) noexcept
{
    // Copying from itself would lose the targets, as the list is cleared before it is read.
    if (other == nullptr || other.get() == this)
        return;

    // Kept for the last loop, since the count is overwritten next. Going from 8 used slices to 3
    // leaves slices 3 to 7 to be emptied.
    const auto previouslyUsed = numUsedSlices;
    numUsedSlices = std::min (getNumSlices(), other->numUsedSlices);

    targets.clear();

    for (const auto& t : other->targets)
    {
        // The other data may have more targets than fit here; the first ones are kept and the rest
        // left out.
        if (targets.size() >= targets.capacity())
            break;

        targets.push_back (t);
    }

    for (int i = 0; i < numUsedSlices; ++i)
        slices[static_cast<size_t> (i)].copyFrom (other->slices[static_cast<size_t> (i)]);

    // Slices past the used ones stay empty, so readers may walk every slice.
    for (int i = numUsedSlices; i < previouslyUsed; ++i)
        slices[static_cast<size_t> (i)].clear();
}

bool VLModulationData::hasTarget (int type, int level, int parameter, int groupIndex, int effectIndex,
                                  const int* tags, int tagCount) const noexcept
{
    // Answers at once for a block without values.
    if (numUsedSlices == 0)
        return false;

    return std::any_of (targets.begin(), targets.end(), [&] (const VLModulationTarget& t)
    {
        return t.matches (type, level, parameter, groupIndex, effectIndex, tags, tagCount);
    });
}
