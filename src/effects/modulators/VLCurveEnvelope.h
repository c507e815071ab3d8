#pragma once

#include "effects/modulators/VLEnvelopeParameters.h"

#include <algorithm>
#include <array>

/** Attack, decay, sustain, release envelope whose timed segments follow a curve between
    -100 and 100. The amplitude envelope of every player, and the source of envelope
    modulators. Allocates nothing; one table interpolation per sample. */
class VLCurveEnvelope
{
public:
    enum State
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    static constexpr int holdCount = 0xFFFF; // samples left while idle or sustaining
    static constexpr float releaseFloor = 0.001f;

    /** One 101-point shape over the positions 0, 0.01 .. 1. */
    struct CurveTable
    {
        static constexpr int numPoints = 101;

        float k = 1.0f;
        float step = 10.0f;
        std::array<float, numPoints> values {};
        bool rising = true;
    };

    /** Builds a shape from the constant k: rising tables bend towards a slow start as k
        grows, falling ones are the rising shape mirrored into a fast start. */
    static CurveTable buildCurveTable (float k, bool rising);

    /** The curve value at a position 0..1: curve 0 is a straight line, 100 the slow-start
        shape, -100 the fast-start shape, values between blend; curves beyond +-100 act as
        the nearest bound. */
    static float lookupCurve (float curve, float position) noexcept;

    VLCurveEnvelope();

    /** A rate of 0 or less (or not a number) is ignored. */
    void setSampleRate (double newSampleRate);
    void setParameters (const VLEnvelopeParameters& newParameters);
    void setDecayTime (float milliseconds);
    void setReleaseTime (float milliseconds);

    void noteOn() noexcept;
    void noteOff() noexcept;

    /** Returns to idle at level 0. */
    void forceIdle() noexcept;

    float getNextValue() noexcept;
    void skipSamples (int numSamples) noexcept;

    /** getNextValue, then skipSamples (numSamples - 1): the level at the first of
        numSamples (at least 1) samples, with the envelope moved past all of them. A
        sustaining envelope, where most notes spend their time, only reads its level:
        inline, so that the players' slices make no calls for it. */
    float getValueAndSkip (int numSamples) noexcept
    {
        if (state != sustain)
        {
            const auto value = getNextValue();
            skipSamples (numSamples - 1);
            return value;
        }

        level = std::min (effectiveSustain, 1.0f);
        samplesLeft = std::max (0, samplesLeft - numSamples);
        return level;
    }

    void advanceStage() noexcept;

    State getState() const noexcept                       { return state; }
    bool isActive() const noexcept                        { return state != idle; }
    float getCurrentValue() const noexcept                { return level; }
    int getSamplesLeft() const noexcept                   { return samplesLeft; }
    int getAttackLength() const noexcept                  { return attackLength; }
    int getDecayLength() const noexcept                   { return decayLength; }
    int getReleaseLength() const noexcept                 { return releaseLength; }
    double getSampleRate() const noexcept                 { return sampleRate; }
    float getReleaseStartLevel() const noexcept           { return releaseStartLevel; }
    float getSustainLevel() const noexcept                { return effectiveSustain; }
    const VLEnvelopeParameters& getParameters() const noexcept { return parameters; }

private:
    void update() noexcept;
    int lengthInSamples (float seconds) const noexcept;

    State state = idle;
    VLEnvelopeParameters parameters;
    int samplesLeft = holdCount;
    int attackLength = 1, decayLength = 1, releaseLength = 1;
    double sampleRate = 44100.0;
    float level = 0.0f;
    float attackCurve = -100.0f, decayCurve = 100.0f, releaseCurve = 100.0f;
    float peak = 1.0f;
    float releaseStartLevel = 0.0f;
    float effectiveSustain = 1.0f;
};
