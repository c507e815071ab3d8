/*
 * Builds one oscillator per note inside the player's own optional slots. The sound's waveform
 * picks the slot, build constructs the oscillator there and points current at it, and the getters
 * compare current with their slot, so an oscillator left over from an earlier note is not taken
 * for the playing one. A reference from one build holds only until the next, which may destroy
 * that object.
 */
#include "engine/players/VLPlayerOscillators.h"

VLPlayerOscillators::VLPlayerOscillators (const VLWaveformTables& waveformTables)
    : tables (waveformTables)
{
    // Sets current before any note, so getCurrent can dereference it without a null test.
    current = &sine.emplace (tables.sineTable);
}

// At most one of these getters is non-null, since current points at a single slot; the order of
// the tests does not affect the result.
VLModulatableOscillator* VLPlayerOscillators::getModulatable() noexcept
{
    if (auto* user = getUserWavetable())
        return user;

    if (auto* operators = getFm())
        return operators;

    return getHarmonic();
}

VLOscillator& VLPlayerOscillators::build (const VLOscillatorSound& sound, juce::Random& random)
{
    const auto waveform = sound.getWaveform();
    // Fetched once, so the loaded test and the oscillator built below use the same table.
    auto table = waveform == VLOscillatorWaveform::wavetable ? sound.getWavetable() : nullptr;
    const auto tableLoaded = table != nullptr && table->isLoaded();

    // Only these two hold shared data; a note of another kind lets go of it.
    if (! tableLoaded)
        userWavetable.reset();

    if (waveform != VLOscillatorWaveform::harmonicSnapshot)
        snapshot.reset();

    // Every case must set current: it may still point at a slot emptied just above, and the return
    // dereferences it.
    switch (waveform)
    {
        case VLOscillatorWaveform::saw:       current = &stepped.emplace (tables.sawBank); break;
        case VLOscillatorWaveform::square:    current = &stepped.emplace (tables.squareBank); break;
        case VLOscillatorWaveform::triangle:  current = &stepped.emplace (tables.triangleBank); break;
        case VLOscillatorWaveform::noise:     current = &noise.emplace (random.nextInt64()); break;

        case VLOscillatorWaveform::pluck:
        {
            auto& string = pluck.emplace();
            string.getString().setRandomSeed (random.nextInt64());
            string.setDamping (sound.damping.load (std::memory_order_relaxed));
            string.setNoiseMix (juce::jlimit (0.0f, 1.0f, sound.pluckType.load (std::memory_order_relaxed)));
            current = &string;
            break;
        }

        case VLOscillatorWaveform::wavetable:
        {
            // The slot was already emptied above, so getUserWavetable gives null while this sine
            // plays.
            if (! tableLoaded)
            {
                current = &sine.emplace (tables.sineTable);
                break;
            }

            // This moves table away, which is why tableLoaded was worked out beforehand.
            auto& user = userWavetable.emplace (std::move (table));
            user.setPosition (juce::jlimit (0.0f, 1.0f, sound.wavetablePosition.load (std::memory_order_relaxed)));
            user.setFrameInterpolation (true);
            current = &user;
            break;
        }

        case VLOscillatorWaveform::fm6op:
        {
            auto& operators = fm.emplace();
            operators.applyNoteSettings (sound.getFmSettings());
            current = &operators;
            break;
        }

        case VLOscillatorWaveform::harmonic:
        {
            auto& partials = harmonic.emplace();
            partials.applySettings (sound.getHarmonicSettings());
            current = &partials;
            break;
        }

        case VLOscillatorWaveform::harmonicSnapshot:
            current = &snapshot.emplace (sound.getSnapshotData(), sound.loopDuringRelease.load (std::memory_order_relaxed));
            break;

        case VLOscillatorWaveform::sine:
        case VLOscillatorWaveform::formant:
        default:
            current = &sine.emplace (tables.sineTable);
            break;
    }

    return *current;
}
