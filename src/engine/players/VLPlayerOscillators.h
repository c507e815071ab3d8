#pragma once

#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/GayageumPluckOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "engine/oscillators/UserWavetableOscillator.h"
#include "engine/oscillators/VLOscillatorSound.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "engine/oscillators/WhiteNoiseOscillator.h"

#include <optional>

/** An oscillator player's own room for one oscillator of every kind.

    Each note plays a freshly built oscillator of the kind its sound's waveform
    names. Building it here, in storage the player got when it was made, gives the
    note a new oscillator without touching the heap on the audio thread. */
class VLPlayerOscillators
{
public:
    explicit VLPlayerOscillators (const VLWaveformTables& tables);

    /** Builds the oscillator for the sound's waveform and set-up in place of the
        previous one: a sine for waveforms without an oscillator of their own and
        for a wavetable sound whose table did not load. Allocates nothing; the
        random source seeds noise and is not used otherwise. */
    VLOscillator& build (const VLOscillatorSound& sound, juce::Random& random);

    /** The oscillator built last; a sine over the shared table before the first note. */
    VLOscillator& getCurrent() noexcept                 { return *current; }

    /** The current oscillator as a kind a note updates per slice, or null. */
    UserWavetableOscillator* getUserWavetable() noexcept { return currentIs (userWavetable) ? &*userWavetable : nullptr; }
    FM6OperatorOscillator* getFm() noexcept              { return currentIs (fm) ? &*fm : nullptr; }
    HarmonicOscillator* getHarmonic() noexcept           { return currentIs (harmonic) ? &*harmonic : nullptr; }
    VLModulatableOscillator* getModulatable() noexcept;

private:
    template <typename Kind>
    bool currentIs (const std::optional<Kind>& slot) const noexcept
    {
        return slot.has_value() && current == &*slot;
    }

    const VLWaveformTables& tables;

    std::optional<WavetableOscillator> sine;
    std::optional<SteppedWavetableOscillator> stepped;
    std::optional<WhiteNoiseOscillator> noise;
    std::optional<GayageumPluckOscillator> pluck;
    std::optional<UserWavetableOscillator> userWavetable;
    std::optional<FM6OperatorOscillator> fm;
    std::optional<HarmonicOscillator> harmonic;
    std::optional<HarmonicSnapshotOscillator> snapshot;

    VLOscillator* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VLPlayerOscillators)
};
