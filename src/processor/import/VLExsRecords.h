#pragma once

#include <juce_core/juce_core.h>

/*  The plain records an EXS24 instrument file is read into. They carry the file's
    values without interpreting them; fields the converter has no use for are kept so
    that nothing the file says is lost on the way. */

struct VLExsZoneRecord
{
    juce::int32 id = 0;
    juce::String name;
    bool pitch = true;          // the zone follows the played key
    bool oneShot = false;
    bool reverse = false;
    juce::int16 rootKey = 0;
    juce::int16 fineTune = 0;   // cents
    juce::int16 pan = 0;
    float volume = 0.0f;        // dB
    juce::int16 coarseTune = 0; // semitones
    juce::int16 keyLow = 0, keyHigh = 0;
    bool velocityRangeOn = false;
    juce::int16 velocityLow = 0, velocityHigh = 0;
    juce::int32 sampleStart = 0, sampleEnd = 0;
    juce::int32 loopStart = 0, loopEnd = 0;
    juce::int32 loopCrossfade = 0;  // milliseconds
    bool loopOn = false;
    bool loopEqualPower = false;
    juce::int16 output = -1;
    juce::int32 groupIndex = -1;    // -1: the zone belongs to no group
    juce::int32 sampleIndex = 0;
    juce::int32 extra188 = 0, extra192 = 0;
};

struct VLExsGroupRecord
{
    juce::String name;
    juce::int16 volume = 0;
    juce::int16 pan = 0;
    juce::int16 extra86 = 0, extra89 = 0, extra90 = 0, extra157 = 0, extra158 = 0;
    juce::int32 link = 0;               // the group this one follows in a round robin, or -1
    juce::int32 sequencePosition = 0;   // 1-based place in its round robin; 0 in none
};

struct VLExsSampleRecord
{
    juce::int32 id = 0;
    juce::String name;
    juce::int32 length = 0;
    juce::int32 sampleRate = 0;
    juce::int8 bitDepth = 0;
    juce::int32 type = 0;
    juce::String folderPath;    // where the sample lay on the machine that wrote the file
    juce::String fileName;
};
