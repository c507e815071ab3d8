#pragma once

#include "signal/modulation/VLModulationValue.h"

#include <memory>

/** The modulation values of one 64-sample slice: fixed storage made once, filled in
    the order the values arrive. A value offered to a full slice is dropped. */
class VLModulationSlice
{
public:
    explicit VLModulationSlice (int capacity);

    int getCapacity() const noexcept   { return capacity; }
    int size() const noexcept          { return count; }
    bool isEmpty() const noexcept      { return count == 0; }

    const VLModulationValue& operator[] (int index) const noexcept { return values[static_cast<size_t> (index)]; }
    const VLModulationValue* begin() const noexcept { return values.get(); }
    const VLModulationValue* end() const noexcept   { return values.get() + count; }

    /** Appends the value; returns false (and stores nothing) when the slice is full. */
    bool add (const VLModulationValue& value) noexcept;

    /** Copies the first values of another slice, as many as fit. */
    void copyFrom (const VLModulationSlice& other) noexcept;

    void clear() noexcept { count = 0; }

    /** Overwrites the stored values with an unaddressed default before emptying. */
    void resetValues() noexcept;

    /** Starts from a parameter's own setting and folds in, in stored order, every value
        aimed at the query. The caller limits the result to the parameter's range. */
    double applyTo (double baseValue, int type, int level, int parameter, int groupIndex,
                    int effectIndex, const int* tags, int tagCount) const noexcept;

private:
    std::unique_ptr<VLModulationValue[]> values;
    int capacity = 0;
    int count = 0;
};
