#pragma once

#include "engine/oscillators/VLModulatableOscillator.h"

#include <juce_core/juce_core.h>
#include <array>

/** An additive oscillator of up to 64 harmonics, each a recursive sine/cosine pair.

    Partial levels take effect at once; the spectral shape (partial count, tilt, odd/even
    balance, normalisation) glides over about 8 ms so that moving it does not click. Partials
    close to Nyquist fade out and those above it are silent.
*/
class HarmonicOscillator : public VLModulatableOscillator
{
public:
    static constexpr int maxPartials = 64;

    /** What an oscillator sound gives a note; copied at note start and at every slice. */
    struct Settings
    {
        float numPartials = 8.0f;
        float tilt = 0.0f;
        float oddEvenBalance = 0.5f;
        float normalization = 0.0f;
        std::array<float, maxPartials> partialLevels { 1.0f };
    };

    HarmonicOscillator();

    /** Takes every setting through the clamping setters; changed shape values glide. */
    void applySettings (const Settings& settings);

    void setFrequency (float newFrequency, float newSampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;

    /** Any modulation at all may move the shape or the levels, so every slice is applied. */
    bool hasActiveModulation (const VLModulationData& data, int level, int groupIndex, int targetIndex,
                              const int* tags, int tagCount) const override;
    void applyModulation (const VLModulationSlice* slice, int level, int groupIndex, int targetIndex,
                          const int* tags, int tagCount) override;

    // Ids of the modulatable parameters.
    static constexpr int generalBindingType = 6;
    static constexpr int numPartialsParameter = 65;     // OSCILLATOR_HARMONIC_NUM_PARTIALS
    static constexpr int tiltParameter = 66;            // OSCILLATOR_HARMONIC_TILT
    static constexpr int oddEvenBalanceParameter = 67;  // OSCILLATOR_HARMONIC_ODD_EVEN_BALANCE
    static constexpr int normalizationParameter = 68;   // OSCILLATOR_HARMONIC_NORMALIZATION
    static constexpr int firstPartialLevelParameter = 76; // OSCILLATOR_HARMONIC_PARTIAL_1_LEVEL .. _64_LEVEL (139)

    /** Shape and level setters clamp to their ranges; a changed value starts the shape glide. */
    void setNumPartials (float count);
    void setTilt (float tilt);
    void setOddEvenBalance (float balance);
    void setNormalization (float amount);
    void setPartialLevel (int partialIndex, float level);

    float getNumPartials() const noexcept { return target.numPartials; }
    float getTilt() const noexcept { return target.tilt; }
    float getOddEvenBalance() const noexcept { return target.balance; }
    float getNormalization() const noexcept { return target.normalization; }
    float getPartialLevel (int partialIndex) const noexcept { return partialLevels[(size_t) partialIndex]; }

    /** The anti-alias taper of partial k (1..64), 0 for an inactive partial. */
    float getTaper (int partialNumber) const noexcept { return taper[(size_t) partialNumber - 1]; }
    bool isPartialActive (int partialNumber) const noexcept { return active[(size_t) partialNumber - 1]; }

private:
    struct Shape
    {
        float numPartials = 8.0f;
        float tilt = 0.0f;
        float balance = 0.5f;
        float normalization = 0.0f;
    };

    void smoothShape();
    void computeWeights();
    void renormalise();
    bool setShapeValue (float& value, float newValue);

    std::array<float, maxPartials> partialLevels {};
    std::array<float, maxPartials> sines {}, cosines {};
    std::array<float, maxPartials> rotationSin {}, rotationCos {};
    std::array<bool, maxPartials> active {};
    std::array<float, maxPartials> taper {};
    std::array<float, maxPartials> weights {};

    Shape target, smoothed;
    float weightsTilt = -99.0f, weightsBalance = -99.0f, weightsNumPartials = -99.0f;

    float frequency = 440.0f;
    float lastFrequency = -1.0f;
    float sampleRate = 44100.0f;
    bool forceFrequencyUpdate = true;
    bool weightsDirty = true;
    bool shapeDirty = true;
    int renormCounter = 0;

    static constexpr float smoothingTimeSeconds = 0.008f;
    static constexpr float taperFraction = 0.08f;
    float smoothingCoefficient = 0.0f;
};
