#pragma once

#include <cstdint>

/** How a modulation value combines with the running value of its parameter
    (a binding's "modBehavior"). */
namespace VLModulationMode
{
constexpr int set = 0;
constexpr int add = 1;
constexpr int multiply = 2;
constexpr int modulate = 3; // an offset: added like 'add'
} // namespace VLModulationMode

/** What a modulation value is aimed at, copied from the binding that produced it. */
struct VLModulationTarget
{
    static constexpr int maxTags = 128;

    std::int32_t level = 0;
    std::int32_t type = 0;
    std::int32_t parameter = 0;
    std::int32_t groupIndex = -1;
    std::int32_t effectIndex = -1;
    std::int32_t tags[maxTags] {};
    std::int32_t tagCount = 0;

    /** Whether a reader asking for this combination is addressed by this target:
        type, level and parameter must be equal; then, when the query has tags or a
        group, a shared tag or an equal group index; last, a query effect index below 0
        accepts any effect, otherwise the indices must be equal. */
    bool matches (int queryType, int queryLevel, int queryParameter, int queryGroupIndex,
                  int queryEffectIndex, const int* queryTags, int queryTagCount) const noexcept;

    /** Equal in every field, tags compared position by position up to the tag count. */
    bool isSameAs (const VLModulationTarget& other) const noexcept;

    int getClampedTagCount() const noexcept { return tagCount < 0 ? 0 : (tagCount > maxTags ? maxTags : tagCount); }
};

/** One modulation value of one binding for one 64-sample slice. */
struct VLModulationValue
{
    VLModulationTarget target;
    int mode = VLModulationMode::set;
    double value = 0.0;

    /** Folds this value into the running value of a parameter by its mode;
        unknown modes leave it unchanged. */
    double applyTo (double running) const noexcept
    {
        switch (mode)
        {
            case VLModulationMode::set:      return value;
            case VLModulationMode::add:
            case VLModulationMode::modulate: return running + value;
            case VLModulationMode::multiply: return running * value;
            default:                         return running;
        }
    }
};
