/*
 * Checks how modulation values move the frame position of a user wavetable oscillator. Each case
 * fills a data slice, asks whether any value applies to the oscillator, applies the slice and
 * reads the position back. The sample content plays no part, so a silent table of two frames is
 * enough.
 */
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/modulation/VLModulationData.h"

#include <gtest/gtest.h>

namespace
{
// The defaults describe a value that the oscillator accepts; each rejected case below changes just
// one of group, parameter or type.
VLModulationValue positionValue (int mode, double value, int groupIndex = 0, int parameter = 63, int type = 6)
{
    VLModulationValue v;
    v.target.level = 2;
    v.target.type = type;
    v.target.parameter = parameter;
    v.target.groupIndex = groupIndex;
    v.mode = mode;
    v.value = value;
    return v;
}

std::shared_ptr<const VLWavetable> twoFrames()
{
    std::vector<float> samples (128, 0.0f);
    return VLWavetable::build (samples.data(), 128, 64);
}
} // namespace

TEST (UserWavetableOscillator, PositionFollowsMatchingModulationInOrderAndStaysInRange)
{
    struct Case
    {
        const char* name;
        std::vector<VLModulationValue> values;
        bool expectActive;
        float expectedPosition;
    };

    // Starting from 0.5, values act in the order they were added: (0.5 + 0.25) x 0.5 = 0.375, but
    // 0.5 x 0.5 + 0.25 = 0.5. Results outside 0 to 1 are clamped.
    const Case cases[] = {
        { "add", { positionValue (VLModulationMode::add, 0.25) }, true, 0.75f },
        { "add then multiply", { positionValue (VLModulationMode::add, 0.25), positionValue (VLModulationMode::multiply, 0.5) }, true, 0.375f },
        { "multiply then add", { positionValue (VLModulationMode::multiply, 0.5), positionValue (VLModulationMode::add, 0.25) }, true, 0.5f },
        { "set above the range", { positionValue (VLModulationMode::set, 2.0) }, true, 1.0f },
        { "modulate below the range", { positionValue (VLModulationMode::modulate, -3.0) }, true, 0.0f },
        { "other group", { positionValue (VLModulationMode::set, 0.9, 3) }, false, 0.5f },
        { "other parameter", { positionValue (VLModulationMode::set, 0.9, 0, 64) }, false, 0.5f },
        { "effect binding", { positionValue (VLModulationMode::set, 0.9, 0, 63, 5) }, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        VLModulationData data (1, 4);
        for (const auto& v : c.values)
            data.addValue (0, v);

        UserWavetableOscillator osc (twoFrames());
        osc.setPosition (0.5f);
        EXPECT_EQ (osc.hasActiveModulation (data, 2, 0, -1, nullptr, 0), c.expectActive) << c.name;

        osc.applyModulation (&data.getSlice (0), 2, 0, -1, nullptr, 0);
        EXPECT_FLOAT_EQ (osc.getPosition(), c.expectedPosition) << c.name;

        // A null slice means no modulation data and must leave the last position in place, not
        // restore 0.5.
        osc.applyModulation (nullptr, 2, 0, -1, nullptr, 0);
        EXPECT_FLOAT_EQ (osc.getPosition(), c.expectedPosition) << c.name;
    }

    VLModulationData empty (1, 4);
    UserWavetableOscillator osc (twoFrames());
    EXPECT_FALSE (osc.hasActiveModulation (empty, 2, 0, -1, nullptr, 0));
}
