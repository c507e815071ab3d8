/*
 * Plays one whole note on four kinds of oscillator while a counter watches the heap, and expects
 * no allocation and no release of memory. What needs the heap, the shared snapshot and the
 * modulation values, is set up before the counter starts. The oscillators are built and destroyed
 * while it runs, so their constructors and destructors are held to the same rule as the sample
 * loop.
 */
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/GayageumPluckOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "signal/modulation/VLModulationData.h"
#include "support/VLAllocationCounter.h"

#include <gtest/gtest.h>

// A note's whole life on the audio thread, from construction to release, with modulation
// prepared beforehand, must not touch the heap.
namespace
{
void playNote (VLOscillator& oscillator, const VLModulationData& data)
{
    oscillator.setFrequency (220.0f, 48000.0f);
    oscillator.reset();
    oscillator.noteOn (0.8f);

    for (int block = 0; block < 64; ++block)
    {
        if (auto* modulatable = dynamic_cast<VLModulatableOscillator*> (&oscillator))
            if (modulatable->hasActiveModulation (data, 2, -1, -1, nullptr, 0))
                modulatable->applyModulation (&data.getSlice (0), 2, -1, -1, nullptr, 0);

        // The pitch climbs by 1 Hz per block, from 220 to 283 Hz, so the work done on a frequency
        // change is counted too.
        oscillator.setFrequency (220.0f + (float) block, 48000.0f);

        for (int n = 0; n < 64; ++n)
        {
            float left, right;
            oscillator.getNextStereoSample (left, right);
        }

        // Releasing after block 40 leaves 23 blocks, or 1472 samples, for the release stage to run
        // inside the counted span.
        if (block == 40)
            oscillator.noteOff();
    }

    oscillator.advance (100);
}

VLModulationValue modulationOf (int parameter)
{
    VLModulationValue v;
    v.target.type = 6;
    v.target.level = 2;
    v.target.parameter = parameter;
    v.mode = 1;
    v.value = 0.1;
    return v;
}
} // namespace

TEST (SoundSourceAllocation, notesAllocateNothing)
{
    auto snapshot = std::make_shared<VLHarmonicSnapshotData>();
    snapshot->frameCount = 8;
    snapshot->loopStart = 2;
    snapshot->loopEnd = 6;
    snapshot->channels[0].assign (8, VLHarmonicSnapshotData::Frame {});
    snapshot->channels[0][3][0] = 1.0f;

    VLModulationData data (1, 8);

    for (int parameter : { 140, 141, 147, 159, 65, 66, 76 })
        data.addValue (0, modulationOf (parameter));

    vltest::ScopedAllocationCounter counter;

    {
        FM6OperatorOscillator fm;
        fm.setOperatorDx7Envelope (2, true);
        playNote (fm, data);
    }
    {
        HarmonicOscillator harmonic;
        playNote (harmonic, data);
    }
    {
        HarmonicSnapshotOscillator snapshotOscillator (snapshot, false);
        playNote (snapshotOscillator, data);
    }
    {
        GayageumPluckOscillator pluck;
        playNote (pluck, data);
    }

    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (counter.getDeallocations(), 0u);
}
