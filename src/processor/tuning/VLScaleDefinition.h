#pragma once

#include "processor/tuning/VLTuningError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tunings
{
/** One pitch of a scale, above the scale's root. */
struct ScaleTone
{
    enum Kind : int32_t
    {
        givenInCents = 0,
        givenAsRatio = 1
    };

    int32_t kind = givenAsRatio;
    double cents = 0.0;
    int64_t numerator = 1;      // 1 and 1 for tones given in cents
    int64_t denominator = 1;
    std::string text = "1/1";   // the line the tone was read from
    double value = 1.0;         // 1 + cents / 1200: the pitch in octaves, plus one
    int32_t lineNumber = -1;
};

/** A scale as a ".scl" file gives it. The last tone is the period (often 2/1). */
struct ScaleDefinition
{
    std::string name = "empty scale";
    std::string description;
    std::string rawText;        // every line read, comments too, each ending in "\n"
    int32_t noteCount = 0;
    std::vector<ScaleTone> tones;
};

/** Reads one tone line: cents when it contains ".", a ratio otherwise.
    A lineNumber of -1 leaves the line out of the error message. Throws TuningError. */
ScaleTone parseTone (const std::string& line, int32_t lineNumber);

/** Reads the text of a ".scl" file. Throws TuningError. */
ScaleDefinition parseScaleText (const std::string& text);

/** Twelve-tone equal temperament. */
ScaleDefinition defaultScale();
} // namespace Tunings
