#pragma once

#include "effects/modulators/VLCurveEnvelope.h"
#include "engine/oscillators/FM6DX7Envelope.h"
#include "engine/oscillators/FM6OperatorAlgorithms.h"
#include "engine/oscillators/VLModulatableOscillator.h"

#include <array>

/** Six sine operators in phase-modulation, connected by one of 32 algorithms.

    Each operator runs at a ratio of the note's frequency or at a fixed frequency, with its
    own level, detune, velocity sensitivity and envelope: either a curve ADSR or the
    four-rate, four-level envelope. The operator marked as the algorithm's feedback operator
    feeds its own output back into its phase.
*/
class FM6OperatorOscillator : public VLModulatableOscillator
{
public:
    static constexpr int numOperators = 6;
    static constexpr float outputGain = 0.565f;

    using DX7Envelope = FM6DX7Envelope;

    struct Operator
    {
        float ratio = 1.0f;
        float level = 1.0f;
        float feedback = 0.0f;
        bool fixed = false;
        float fixedFrequency = 440.0f;
        // A negative release holds the operator at full level and ignores note-off.
        VLEnvelopeParameters envelope { 0.0f, 0.0f, 1.0f, -1.0f, -100.0f, 100.0f, 100.0f };
        bool dx7Envelope = false;
        int velocitySensitivity = 0;
        int detune = 0;
        std::array<int, DX7Envelope::numStages> egRates { 99, 99, 99, 99 };
        std::array<int, DX7Envelope::numStages> egLevels { 99, 99, 99, 99 };
    };

    /** What an oscillator sound gives a note: the algorithm and the six operators. */
    struct Settings
    {
        int algorithm = 1;
        std::array<Operator, numOperators> operators;
    };

    FM6OperatorOscillator();

    /** At note start: takes every setting, clamped. */
    void applyNoteSettings (const Settings& settings);

    /** At every slice: takes the algorithm and each operator's ratio, level, feedback and
        frequency mode again; envelopes, velocity sensitivity and detune stay as the note began. */
    void applySliceSettings (const Settings& settings);

    void setFrequency (float newFrequency, float newSampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;
    void noteOn (float velocity) override;
    void noteOff() override;

    bool hasActiveModulation (const VLModulationData& data, int level, int groupIndex, int targetIndex,
                              const int* tags, int tagCount) const override;
    void applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                          const int* tags, int tagCount) override;

    // Ids of the modulatable parameters.
    static constexpr int generalBindingType = 6;
    static constexpr int algorithmParameter = 140;       // OSCILLATOR_FM_ALGORITHM
    static constexpr int firstLevelParameter = 141;      // OSCILLATOR_FM_OP1_LEVEL .. OP6 (146)
    static constexpr int firstRatioParameter = 147;      // OSCILLATOR_FM_OP1_RATIO .. OP6 (152)
    static constexpr int firstFeedbackParameter = 153;   // OSCILLATOR_FM_OP1_FEEDBACK .. OP6 (158)
    static constexpr int allFeedbackParameter = 159;     // OSCILLATOR_FM_FEEDBACK

    // Parameter setters clamp what they are given; operators are numbered 0..5.
    void setAlgorithm (int newAlgorithm);
    void setOperatorRatio (int op, float ratio);
    void setOperatorLevel (int op, float level);
    void setOperatorFeedback (int op, float feedback);
    void setOperatorFixed (int op, bool fixed);
    void setOperatorFixedFrequency (int op, float frequency);
    void setOperatorEnvelope (int op, const VLEnvelopeParameters& envelope);
    void setOperatorDx7Envelope (int op, bool useDx7Envelope);
    void setOperatorVelocitySensitivity (int op, int sensitivity);
    void setOperatorDetune (int op, int detune);
    void setOperatorEgRate (int op, int stage, int rate);
    void setOperatorEgLevel (int op, int stage, int level);

    int getAlgorithm() const noexcept { return algorithm; }
    const Operator& getOperator (int op) const noexcept { return operators[(size_t) op]; }
    float getVelocityGain (int op) const noexcept { return velocityGains[(size_t) op]; }
    double getPhaseIncrement (int op) const noexcept { return phaseIncrements[(size_t) op]; }
    const DX7Envelope& getDx7Envelope (int op) const noexcept { return dx7Envelopes[(size_t) op]; }

    /** Whether the operator's envelope still sounds: an ADSR that is not idle, or a
        four-stage envelope that has not finished at a fourth level of 0. */
    bool isOperatorSounding (int op) const noexcept;

    /** True once every operator has fallen silent; the note can then end. */
    bool isSilent() const noexcept;

    /** The gain a velocity sensitivity 0..7 gives at a velocity 0..1. */
    static float velocityGainFor (int sensitivity, float velocity) noexcept;

    /** The shared 1024-point sine read with linear interpolation; 0 for a non-finite phase. */
    static float lookupSine (double phase) noexcept;

private:
    void updatePhaseIncrements();
    static bool isOperatorIndex (int op) noexcept { return op >= 0 && op < numOperators; }

    int algorithm = 1;
    std::array<Operator, numOperators> operators;
    std::array<VLCurveEnvelope, numOperators> adsrEnvelopes;
    std::array<DX7Envelope, numOperators> dx7Envelopes;
    std::array<double, numOperators> phases {}, phaseIncrements {};
    std::array<float, numOperators> lastOutputs {}, previousOutputs {};
    std::array<float, numOperators> velocityGains;

    float velocity = 0.0f;
    float frequency = 0.0f;
    float lastFrequency = -1.0f;
    bool dirty = true;
    double sampleRate = 44100.0;
};
