/*
 * Decides whether a modulation value's target answers a query, and whether two targets are
 * identical, clamping tag counts to 0..128 so that neither loop runs past the fixed tag array.
 */
#include "signal/modulation/VLModulationValue.h"

namespace
{
int clampTagCount (int count) noexcept
{
    return count < 0 ? 0 : (count > VLModulationTarget::maxTags ? VLModulationTarget::maxTags : count);
}
} // namespace

bool VLModulationTarget::matches (int queryType, int queryLevel, int queryParameter, int queryGroupIndex,
                                  int queryEffectIndex, const int* queryTags, int queryTagCount) const noexcept
{
    if (type != queryType || level != queryLevel || parameter != queryParameter)
        return false;

    // A null tag array counts as no tags, whatever count comes with it.
    const auto numQueryTags = queryTags != nullptr ? clampTagCount (queryTagCount) : 0;

    // A query with no tags and a negative group skips this test, so it accepts targets of any
    // group. With group 2, a target in group 5 passes only through a shared tag.
    if (numQueryTags > 0 || queryGroupIndex >= 0)
    {
        bool sharesTag = false;
        const auto numOwnTags = getClampedTagCount();

        for (int q = 0; q < numQueryTags && ! sharesTag; ++q)
            for (int t = 0; t < numOwnTags; ++t)
                if (tags[t] == queryTags[q])
                {
                    sharesTag = true;
                    break;
                }

        // Without a shared tag the group decides, also when both sides name no group.
        if (! sharesTag && groupIndex != queryGroupIndex)
            return false;
    }

    return queryEffectIndex < 0 || effectIndex == queryEffectIndex;
}

bool VLModulationTarget::isSameAs (const VLModulationTarget& other) const noexcept
{
    if (tagCount != other.tagCount || level != other.level || type != other.type
        || parameter != other.parameter || groupIndex != other.groupIndex || effectIndex != other.effectIndex)
        return false;

    // The raw counts are equal here, so one clamped count serves both arrays.
    for (int i = 0, n = getClampedTagCount(); i < n; ++i)
        if (tags[i] != other.tags[i])
            return false;

    return true;
}
