/*
 * Runs a staged envelope on a fixed-point level counted in octaves and turns it into linear gain.
 * After start(), getNextValue() is called once per sample; it recomputes the level every
 * samplesPerUpdate samples and repeats the output in between. A stage ends when the level reaches
 * its target or, where there is nothing to move, when a hold time runs out. Stages 0 to 2 follow
 * one another by themselves, while in stage 3 the level moves only after release().
 */
#include "engine/oscillators/FM6DX7Envelope.h"

#include <cmath>

namespace
{
constexpr int unityLevelShift = 24; // 2^24 in the level domain is one octave of gain
constexpr double outputOffsetOctaves = 11.5;
constexpr int referenceSampleRate = 44100;

// Scaled output levels for level settings 0..19; above 19 the setting plus 28.
constexpr std::array<int, 20> levelTable { 0, 5, 9, 13, 17, 20, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 42, 43, 45, 46 };

// How long (samples at 44100 Hz) a stage whose level does not change waits, for rates 0..76.
constexpr std::array<int, 77> holdCounts {
    1764000, 1764000, 1411200, 1411200, 1190700, 1014300, 992250, 882000, 705600, 705600,
    584325, 507150, 502740, 441000, 418950, 352800, 308700, 286650, 253575, 220500,
    220500, 176400, 145530, 145530, 125685, 110250, 110250, 88200, 88200, 74970,
    61740, 61740, 55125, 48510, 44100, 37485, 31311, 30870, 27562, 27562,
    22050, 18522, 17640, 15435, 14112, 13230, 11025, 9261, 9261, 7717,
    6615, 6615, 5512, 5512, 4410, 3969, 3969, 3439, 2866, 2690,
    2249, 1984, 1896, 1808, 1411, 1367, 1234, 1146, 926, 837,
    837, 705, 573, 573, 529, 441, 441
};
} // namespace

int FM6DX7Envelope::targetLevelFor (int level) noexcept
{
    level = juce::jlimit (0, 99, level);
    const auto scaled = level >= 20 ? level + 28 : levelTable[(size_t) level];
    // Level 99 gives 127, then (63 - 17) * 64 = 2944, which is 11.5 octaves after the shift and so
    // a gain of 1.0. Level 50 gives 1408, or 5.5 octaves, a gain of 1/64. Levels 0 to 12 all land
    // on the floor of 16.
    const auto outputLevel = juce::jmax (16, ((scaled >> 1) - 17) * 64);
    return outputLevel << 16;
}

void FM6DX7Envelope::start (const std::array<int, numStages>& newRates, const std::array<int, numStages>& newLevels, double sampleRate) noexcept
{
    for (size_t i = 0; i < (size_t) numStages; ++i)
    {
        rates[i] = juce::jlimit (0, 99, newRates[i]);
        levels[i] = juce::jlimit (0, 99, newLevels[i]);
    }

    // A rate of 0 or less falls back to 44100, and a fraction below 1 becomes 1, so the division
    // below never meets 0.
    const auto rate = sampleRate > 0.0 ? juce::jmax ((juce::int64) 1, (juce::int64) sampleRate) : (juce::int64) referenceSampleRate;
    // 2^24 stands for 1.0, the value at 44100 Hz. At 88200 Hz it is half, which halves the
    // increments and doubles the hold counts.
    rateScale = ((juce::int64) referenceSampleRate << unityLevelShift) / rate;
    currentLevel = 0;
    held = true;
    // One short of the limit, so the first getNextValue() updates at once.
    blockCounter = samplesPerUpdate - 1;
    // Needs the rates, levels, rateScale and currentLevel set above.
    enterStage (0);
    updateOutput();
}

void FM6DX7Envelope::enterStage (int newStage) noexcept
{
    stage = juce::jmin (newStage, (int) finished);

    // currentLevel is left alone, so the envelope stays at the level where its last stage ended.
    if (stage == finished)
        return;

    const auto index = (size_t) stage;
    targetLevel = targetLevelFor (levels[index]);
    rising = targetLevel > currentLevel;

    // Maps 0..99 to 0..63: rate 50 gives 2050 >> 6 = 32, rate 99 gives 63.
    const auto rateCode = juce::jmin (63, (rates[index] * 41) >> 6);
    // Level 0 still has a target above the starting level of 0, so without this case the first
    // stage would rise instead of waiting.
    const bool silentAttack = stage == 0 && levels[0] == 0;

    if (targetLevel == currentLevel || silentAttack)
    {
        const auto rate = juce::jmin (99, rates[index]);
        // Rates past the table use a formula: 80 waits 20 * 19 = 380 samples and 99 does not wait.
        juce::int64 count = rate < 77 ? holdCounts[(size_t) rate] : 20 * (99 - rate);

        // At rate 0 this cuts 1764000 samples to 88200, or 40 seconds to 2.
        if (rate < 77 && silentAttack)
            count /= 20;

        // The counts are samples at 44100 Hz: scale them to the same time at this rate.
        holdCount = (int) ((count << unityLevelShift) / rateScale);
    }
    else
    {
        holdCount = 0;
    }

    // The low two bits choose a factor of 4 to 7 and every four codes double it. Code 0 gives 4 <<
    // 8 = 1024 and code 63 gives 7 << 23, 3.5 octaves per update at 44100 Hz. The product with
    // rateScale needs 64 bits.
    increment = (((juce::int64) 4 + (rateCode & 3)) << (8 + (rateCode >> 2))) * rateScale >> unityLevelShift;
}

void FM6DX7Envelope::update() noexcept
{
    if (holdCount != 0)
    {
        // Holds are counted in whole updates, so a remainder of up to one update ends now.
        if (holdCount <= samplesPerUpdate)
        {
            holdCount = 0;
            enterStage (stage + 1);
        }
        else
        {
            holdCount -= samplesPerUpdate;
        }
    }

    // While the note is held, stage 3 keeps the level that stage 2 reached.
    const bool moving = stage < 3 || (stage == 3 && ! held);

    // Tested after the hold step, so a stage entered just above can start moving in this same
    // update.
    if (moving && holdCount == 0)
    {
        juce::int64 level = currentLevel;

        if (rising)
        {
            // A rise starts no lower than 1716 / 256, about 6.7 octaves or a gain near 0.036.
            level = juce::jmax (level, (juce::int64) 1716 << 16);
            // The increment is multiplied by the whole octaves left up to 17: 10 at the start of a
            // rise from the bottom, 5 near the highest target of 11.5. The rise therefore slows
            // down but cannot stall.
            level += ((((juce::int64) 17 << unityLevelShift) - level) >> unityLevelShift) * increment;

            if (level >= targetLevel)
            {
                // Set before enterStage(), which compares it with the next target to choose
                // direction or hold.
                currentLevel = targetLevel;
                enterStage (stage + 1);
            }
            else
            {
                currentLevel = (int) level;
            }
        }
        else
        {
            // A constant step in octaves makes the gain fall exponentially.
            level -= increment;

            if (level <= targetLevel)
            {
                currentLevel = targetLevel;
                enterStage (stage + 1);
            }
            else
            {
                currentLevel = (int) level;
            }
        }
    }

    updateOutput();
}

void FM6DX7Envelope::updateOutput() noexcept
{
    output = (float) std::exp2 ((double) currentLevel / (double) (1 << unityLevelShift) - outputOffsetOctaves);
}

float FM6DX7Envelope::getNextValue() noexcept
{
    if (++blockCounter > samplesPerUpdate - 1)
    {
        blockCounter = 0;
        update();
    }

    return output;
}

void FM6DX7Envelope::release() noexcept
{
    // A second release does not restart the stage.
    if (! held)
        return;

    held = false;
    // Works from any stage: the level continues from where it stands, and any hold in progress is
    // replaced.
    enterStage (3);
}

void FM6DX7Envelope::reset() noexcept
{
    stage = finished;
    currentLevel = 0;
    targetLevel = 0;
    held = false;
    holdCount = 0;
    blockCounter = 0;
    output = 0.0f;
}
