/*
 * Each value is limited to its range before it is stored, whether it comes from the groups section
 * through readGlobalProperties or from a setter. The tuning and volume setters can also write back
 * to the tree, leaving this instrument's own listener out so that it doesn't read its own write
 * again. The pan and bend range setters change the member alone.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

#include <cmath>

// The instrument-wide values kept on the groups section: gain, pan, tuning and pitch-bend range.

namespace
{
// A float that is exactly equal compares unchanged; NaN counts as a change.
bool differs (float a, float b) noexcept
{
    return ! (a == b);
}

// The audio thread multiplies by these: a value that is not a number becomes the neutral one.
float clampOrNeutral (float value, float minimum, float maximum, float neutral) noexcept
{
    return std::isnan (value) ? neutral : juce::jlimit (minimum, maximum, value);
}

constexpr float maximumTuning = 36.0f, maximumGain = 16.0f, silenceDecibels = -100.0f;
constexpr int maximumBendRange = 48;
} // namespace

// Reads the one property named and ignores others. A missing attribute gives the default: no
// tuning, centre pan, a bend range of 2 and a volume of "1".
void VLInstrument::readGlobalProperties (const juce::Identifier& property)
{
    if (property == VLIds::globalTuning)
    {
        const auto tuning = clampOrNeutral ((float) parseNumber (groupsTree.getProperty (VLIds::globalTuning, 0.0)),
                                            -maximumTuning, maximumTuning, 0.0f);

        if (differs (tuning, globalTuning))
            globalTuning = tuning;
    }
    else if (property == VLIds::globalPan)
    {
        // The tree keeps pan in percent and the member in -1 to 1: -50 becomes -0.5, and 150 is
        // limited to 1.
        const auto pan = clampOrNeutral ((float) parseNumber (groupsTree.getProperty (VLIds::globalPan, 0.0)) / 100.0f, -1.0f, 1.0f, 0.0f);

        if (differs (pan, globalPan))
            globalPan = pan;
    }
    else if (property == VLIds::pitchBendRange)
    {
        const auto range = (int) groupsTree.getProperty (VLIds::pitchBendRange, 2);

        if (range != pitchBendRange)
            pitchBendRange = juce::jlimit (0, maximumBendRange, range);
    }
    else if (property == VLIds::volume)
    {
        const auto gain = parseLinearGain (groupsTree.getProperty (VLIds::volume, "1").toString());
        masterGain = clampOrNeutral ((float) gain, 0.0f, maximumGain, 1.0f);
    }
}

void VLInstrument::setGlobalTuning (float semitones, bool writeToTree)
{
    if (! differs (semitones, globalTuning))
        return;

    const auto tuning = clampOrNeutral (semitones, -maximumTuning, maximumTuning, 0.0f);
    globalTuning = tuning;

    // Written without an undo manager, so a tuning change made here can't be undone, unlike the
    // volume below.
    if (writeToTree)
        groupsTree.setPropertyExcludingListener (this, VLIds::globalTuning, (double) tuning, nullptr);
}

void VLInstrument::setGlobalVolume (float gain, bool writeToTree)
{
    const auto clamped = clampOrNeutral (gain, 0.0f, maximumGain, 1.0f);
    masterGain = clamped;

    if (writeToTree)
    {
        // The logarithm of 0 is minus infinity, so silence is written as -100 dB, and very small
        // gains stop there too. A gain of 0.5 gives about -6.02 dB.
        const auto decibels = clamped > 0.0f ? juce::jmax (silenceDecibels, 20.0f * std::log10 (clamped)) : silenceDecibels;
        groupsTree.setPropertyExcludingListener (this, VLIds::volume, juce::String (decibels) + "dB", undoManager);
    }
}

void VLInstrument::setPitchBendRange (int semitones)
{
    if (semitones != pitchBendRange)
        pitchBendRange = juce::jlimit (0, maximumBendRange, semitones);
}

void VLInstrument::setGlobalPan (float pan)
{
    // Takes the -1 to 1 scale, not the percent kept in the tree.
    if (differs (pan, globalPan))
        globalPan = clampOrNeutral (pan, -1.0f, 1.0f, 0.0f);
}
