#pragma once

#include "signal/modulation/VLModulationSlice.h"

#include <memory>
#include <vector>

/** The modulation values of one audio block, cut into 64-sample slices.

    The global instance is filled once per block by the global modulation engine; each
    voice's instance holds a copy of the global values followed by its own. Everything
    is sized when the data is made or resized (off the audio thread); clearing, copying,
    storing and matching allocate nothing. No lock: one thread uses it at a time.
*/
class VLModulationData
{
public:
    static constexpr int samplesPerSlice = 64;

    /** The number of slices a block of the given length needs. */
    static int getNumSlicesForBlock (int blockSize) noexcept
    {
        return blockSize > 0 ? (blockSize + samplesPerSlice - 1) / samplesPerSlice : 0;
    }

    /** With a negative argument the data has no slices and all counts are 0. */
    VLModulationData (int numSlices, int entriesPerSlice);

    /** Sets the number of slices and their capacity; negative arguments do nothing.
        Slices of another capacity are replaced by empty ones. Allocates: call it where
        allocation is allowed. */
    void resize (int numSlices, int entriesPerSlice);

    /** Appends a value to slice sliceIndex (dropped when that slice is full) and records
        its target. A negative index does nothing; an index at or beyond the number of
        slices resizes the data first, so writers on the audio thread stay below
        getNumSlices(). */
    void addValue (int sliceIndex, const VLModulationValue& value);

    /** Empties the used slices and the target list; keeps all storage. */
    void clear() noexcept;

    /** Like clear(), and also overwrites the stored values with a default target. */
    void reset() noexcept;

    /** Makes this data a copy of another one, as far as it fits: slices beyond this data's
        number and values beyond its capacity are left out. Never resizes, so it is safe on
        the audio thread; owners size a voice's data to hold the global data's values.
        An empty pointer does nothing. */
    void copyFrom (const std::shared_ptr<VLModulationData>& other) noexcept;

    /** Whether any recorded target matches the query (VLModulationTarget::matches). */
    bool hasTarget (int type, int level, int parameter, int groupIndex, int effectIndex,
                    const int* tags, int tagCount) const noexcept;

    bool hasData() const noexcept            { return numUsedSlices > 0; }
    int getNumUsedSlices() const noexcept    { return numUsedSlices; }
    int getNumSlices() const noexcept        { return static_cast<int> (slices.size()); }
    int getEntriesPerSlice() const noexcept  { return entriesPerSlice; }

    /** No range check: callers stay below getNumSlices(). */
    const VLModulationSlice& getSlice (int index) const noexcept { return slices[static_cast<size_t> (index)]; }

    /** The slice of this block at index, or null when there is no data or the block used fewer slices. */
    static const VLModulationSlice* findUsedSlice (const std::shared_ptr<VLModulationData>& data, int index) noexcept
    {
        if (data == nullptr || index >= data->getNumUsedSlices() || index >= data->getNumSlices())
            return nullptr;

        return &data->getSlice (index);
    }

    /** The distinct targets of the values added since the last clearing, in order of first appearance. */
    const std::vector<VLModulationTarget>& getTargets() const noexcept { return targets; }

private:
    void recordTarget (const VLModulationTarget& target) noexcept;
    void reserveTargets();

    std::vector<VLModulationSlice> slices;
    // Storage for one target per slot of every slice, reserved with the slices; a target
    // that does not fit (only possible when more values arrive than the slices hold) is
    // not recorded, so the list never grows while in use.
    std::vector<VLModulationTarget> targets;
    int numUsedSlices = 0;
    int entriesPerSlice = 0;
};
