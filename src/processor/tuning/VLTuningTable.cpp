/*
 * Turns a scale and a keyboard mapping into one frequency ratio per table entry. The constructor
 * does all the work: it checks that the two fit, repeats the scale if the mapping reaches past its
 * end, finds how far the reference key lies above the root, and then gives each note a period
 * count and a tone. Pitches are added up in octaves and become ratios in a final power of two. A
 * mismatch throws, so a table that exists is complete, and afterwards it is only read.
 */
#include "processor/tuning/VLTuningTable.h"

#include <algorithm>
#include <cmath>

namespace Tunings
{
namespace
{
// Rounds towards minus infinity, where C++ division rounds towards zero: -1 / 12 gives -1 here,
// not 0. The divisor must be positive, as only the sign of the value is tested.
int64_t floorDivide (int64_t value, int64_t divisor)
{
    const auto quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

int64_t floorModulo (int64_t value, int64_t divisor)
{
    // For a positive divisor the result lies in 0 to divisor - 1: -1 modulo 12 is 11, so keys
    // below the root wrap to the top of the mapping.
    return value - floorDivide (value, divisor) * divisor;
}

/** The pitches of the scale in octaves plus one, repeated period by period until
    the largest degree the mapping names is covered. */
std::vector<double> extendedToneValues (const ScaleDefinition& scale, int64_t repetitions)
{
    std::vector<double> values;
    values.reserve ((size_t) (scale.tones.size() * (size_t) repetitions));

    for (const auto& tone : scale.tones)
        values.push_back (tone.value);

    // The scale must have a tone here; the constructor checks that before calling.
    const auto periodCents = scale.tones.back().cents;

    for (int64_t repetition = 1; repetition < repetitions; ++repetition)
        for (const auto& tone : scale.tones)
            values.push_back ((tone.cents + (double) repetition * periodCents) / 1200.0 + 1.0);

    return values;
}
} // namespace

TuningTable::TuningTable (const ScaleDefinition& scaleToUse, const KeyMapping& mappingToUse)
    : scale (scaleToUse), keyMapping (mappingToUse)
{
    const auto& mapping = keyMapping;
    int64_t scaleSize = scale.noteCount;

    if (scaleSize < 1)
        throw TuningError ("Unable to tune to a scale with no notes. Your scale provided " + std::to_string (scaleSize) + " notes.");

    // Scales and mappings built in code rather than read skip the readers' checks.
    if ((int64_t) scale.tones.size() != scaleSize)
        throw TuningError ("Read fewer notes than count in file. Count = " + std::to_string (scaleSize)
                           + " notes. Array size = " + std::to_string (scale.tones.size()));

    // Without a key list, successive keys take successive scale degrees.
    const bool linear = mapping.mapSize <= 0;

    if (! linear && (int64_t) mapping.keys.size() != mapping.mapSize)
        throw TuningError ("Different number of keys than mapping file indicates. Count is " + std::to_string (mapping.mapSize)
                           + " and we parsed " + std::to_string (mapping.keys.size()) + " keys.");

    // Keys beyond the scale reach into the next periods: repeat the scale that often.
    int64_t repetitions = 1;

    for (const auto key : mapping.keys)
    {
        if (key > maxMappedScaleDegree)
            throw TuningError ("Scale degree " + std::to_string (key) + " is above the largest supported degree, "
                               + std::to_string (maxMappedScaleDegree) + ".");

        // Division rounded up: degree 15 in a 12-note scale needs (15 + 11) / 12 = 2 repetitions.
        // Degree 0 is the root and negative keys are unmapped, so neither needs more.
        if (key > 0)
            repetitions = std::max (repetitions, ((int64_t) key + scaleSize - 1) / scaleSize);
    }

    const auto toneValues = extendedToneValues (scale, repetitions);
    int64_t octaveDegree = mapping.octaveDegree;

    if (repetitions > 1)
    {
        // Multiplying would leave a zero at zero, so it takes the extended size directly. From
        // here on scaleSize counts the extended scale, matching toneValues.
        octaveDegree = octaveDegree == 0 ? scaleSize * repetitions : octaveDegree * repetitions;
        scaleSize *= repetitions;
    }

    // The octave degree is used as an index into toneValues below, so it may not pass the end.
    if (octaveDegree > scaleSize)
        throw TuningError ("Unable to apply mapping of size " + std::to_string (octaveDegree)
                           + " to smaller scale of size " + std::to_string (scaleSize));

    const auto period = toneValues.back() - 1.0;                       // in octaves
    // The reference pitch is a ratio to MIDI note 0. The 1 taken off here cancels the 1 that every
    // tone value carries.
    const auto referenceOctaves = std::log2 (mapping.referencePitch) - 1.0;

    // The reference key's degree, and its pitch above the root in octaves.
    int64_t degree = (int64_t) mapping.referenceNote - mapping.scaleZeroNote;

    if (! linear)
    {
        const auto key = floorModulo (degree, mapping.mapSize);
        degree = mapping.keys[(size_t) key];

        if (degree < 0)
            throw TuningError ("Keyboard mapping is tuning an unmapped key. Your tuning mapping is mapping key "
                               + std::to_string (mapping.referenceNote) + " as the tuning constant note, but that is scale note "
                               + std::to_string (key) + " given your scale root of " + std::to_string (mapping.scaleZeroNote)
                               + " which your mapping does not assign. Please set your tuning constant note to a mapped key.");
    }

    double referenceOffset = 0.0;

    if (degree != 0)
    {
        // Bring the degree into 0..scaleSize a whole period at a time.
        double shift = 0.0;

        if (degree < 0)
        {
            // Rounded up to whole periods: in a 12-note scale, degree -3 needs (3 + 11) / 12 = 1
            // period and becomes 9, with the shift remembering the move.
            const auto periods = (-degree + scaleSize - 1) / scaleSize;
            degree += periods * scaleSize;
            shift += (double) periods * period;
        }

        if (degree > scaleSize)
        {
            const auto periods = (degree - scaleSize + scaleSize - 1) / scaleSize;
            degree -= periods * scaleSize;
            shift -= (double) periods * period;
        }

        // Undoes the shift. For degree -3 in equal temperament that is 0.75 - 1 = -0.25 octaves.
        // Degree 0 has no entry in toneValues, which starts at degree 1, so it is handled apart.
        referenceOffset = degree == 0 ? -shift : toneValues[(size_t) (degree - 1)] - 1.0 - shift;
    }

    for (int i = 0; i < numEntries; ++i)
    {
        const int64_t note = i + lowestNote;
        const int64_t position = note - mapping.scaleZeroNote;

        if (note == mapping.referenceNote)
        {
            // Stored directly, so the reference note is free of rounding from the logarithm and
            // power.
            ratios[(size_t) i] = mapping.referencePitch;
            continue;
        }

        bool mapped = true;
        int64_t periods = 0, tone = 0;

        if (linear)
        {
            // Degree 1 sits at index 0, hence the 1 taken off. Position 13 in a 12-note scale
            // gives period 1, tone 0; position 0 gives tone -1, which is corrected below.
            periods = (position - 1) / scaleSize;
            tone = (position - 1) % scaleSize;
        }
        else
        {
            const auto key = floorModulo (position, mapping.mapSize);
            const auto repetition = floorDivide (position, mapping.mapSize);
            const int64_t mappedDegree = mapping.keys[(size_t) key];

            if (mappedDegree < 0)
            {
                mapped = false;
            }
            else if (mappedDegree > scaleSize)
            {
                throw TuningError ("Mapping KBM note longer than scale; key=" + std::to_string (mappedDegree)
                                   + " scale count=" + std::to_string (scaleSize));
            }
            else if (octaveDegree > 0 && octaveDegree != mapping.mapSize)
            {
                tone = mappedDegree - 1;
                periods = repetition;

                if (mappedDegree == 0)
                {
                    // The root has no tone of its own, so it is reached as the octave tone one
                    // period down. With 7 keys over a 12-note octave, position 7 is repetition 1,
                    // degree 0, and becomes tone 11 in period 0: one octave up.
                    tone = octaveDegree - 1;
                    periods = repetition - 1;
                }
            }
            else
            {
                // Counts degrees straight through the repeats: position 14 in a 12-key mapping
                // that names degree 2 gives 12 + 2 = 14, then period 1, tone 1.
                const auto absoluteDegree = repetition * mapping.mapSize + mappedDegree;
                periods = (absoluteDegree - 1) / scaleSize;
                tone = (absoluteDegree - 1) % scaleSize;
            }
        }

        // An unmapped key keeps this 0 and so still gets a usable ratio, half the reference pitch.
        double octaves = 0.0;

        if (mapped)
        {
            if (tone < 0)
            {
                // Division truncated towards zero, so a negative remainder is moved up one period:
                // tone -1 in period 0 becomes tone 11 in period -1 for 12 notes.
                tone += scaleSize;
                --periods;
            }

            octaves = period * (double) periods + toneValues[(size_t) tone] - referenceOffset;
        }

        ratios[(size_t) i] = std::pow (2.0, octaves + referenceOctaves);

        // Extreme periods can meet as infinity minus infinity, or leave a frequency out of
        // a double's range altogether.
        if (! std::isfinite (ratios[(size_t) i]) || ! (ratios[(size_t) i] > 0.0))
            throw TuningError ("Unable to tune MIDI note " + std::to_string (note)
                               + ": the scale and mapping give it no frequency.");
    }
}

double TuningTable::getFrequency (int midiNote) const noexcept
{
    // Subtracting in 64 bits keeps extreme note numbers from overflowing before the clamp.
    const auto index = std::clamp<int64_t> ((int64_t) midiNote - lowestNote, 0, numEntries - 1);
    return ratios[(size_t) index] * midiNoteZeroFrequency;
}
} // namespace Tunings
