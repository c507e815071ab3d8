#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The rows a statement returned, as the juce::Array the database's callers take. */
template <typename Record>
juce::Array<Record> toRecordArray (const std::vector<Record>& rows)
{
    juce::Array<Record> array;
    array.ensureStorageAllocated ((int) rows.size());

    for (const auto& row : rows)
        array.add (row);

    return array;
}
