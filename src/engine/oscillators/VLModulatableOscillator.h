#pragma once

#include "signal/oscillators/VLOscillator.h"

class VLModulationData;
class VLModulationSlice;

/** An oscillator whose own parameters modulators can move. The player passes its
    group, target and tags; a value reaches a parameter when its binding type is
    "general", it matches that query and names one of the oscillator's parameters. */
class VLModulatableOscillator : public VLOscillator
{
public:
    /** Whether any value of the data aims at one of this oscillator's parameters. */
    virtual bool hasActiveModulation (const VLModulationData& data, int level, int groupIndex, int targetIndex,
                                      const int* tags, int tagCount) const = 0;

    /** Applies the matching values of one slice (none: nothing happens), in order. */
    virtual void applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                                  const int* tags, int tagCount) = 0;
};
