#pragma once

#include "processor/tuning/VLTuningError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tunings
{
/** The frequency of MIDI note 0 in Hz (440 * 2^(-69/12)). */
constexpr double midiNoteZeroFrequency = 8.17579891564371;

/** The largest scale degree a mapping key may name. Larger ones would make the
    table repeat the scale that many times over. */
constexpr int32_t maxMappedScaleDegree = 1024;

/** How keys map onto scale degrees, as a ".kbm" file gives it. The defaults are
    the linear mapping with the root and reference on note 60 at 261.6256 Hz. */
struct KeyMapping
{
    int32_t mapSize = 0;            // keys in one repetition; 0: every key is the next degree
    int32_t firstMidiNote = 0;      // stored only: the table covers every note
    int32_t lastMidiNote = 127;
    int32_t scaleZeroNote = 60;     // the key of the scale's root
    int32_t referenceNote = 60;     // the key whose frequency is fixed
    double referenceFrequency = 261.62556530059874;
    double referencePitch = 32.0;   // referenceFrequency / midiNoteZeroFrequency
    int32_t octaveDegree = 0;       // the degree that counts as the octave; 0: the scale's period
    std::vector<int32_t> keys;      // the degree of each key of a repetition; -1: unmapped
    std::string rawText;            // every line read, each ending in "\n"
    std::string name;
};

/** Reads the text of a ".kbm" file. Throws TuningError. */
KeyMapping parseKeyMappingText (const std::string& text);

/** The linear mapping above. */
KeyMapping defaultKeyMapping();

/** A linear mapping with its root on note 60 that pins note 69 at the frequency. */
KeyMapping keyMappingForA69 (double frequency);
} // namespace Tunings
