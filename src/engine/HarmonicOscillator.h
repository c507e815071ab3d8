#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** An additive oscillator of up to 64 harmonics, each a recursive sine/cosine pair.

    Partial levels take effect at once; the spectral shape (partial count, tilt, odd/even
    balance, normalisation) glides over about 8 ms so that moving it does not click. Partials
    close to Nyquist fade out and those above it are silent.
*/
class HarmonicOscillator
{
public:
    static constexpr int numPartials = 64;

    HarmonicOscillator();

    void setFrequency (float newFrequency, float newSampleRate);
    void reset();
    float getNextSample();
    int getNumChannels() const { return 1; }
    void advance (int numSamples);
    void noteOn (float) {}
    void noteOff() {}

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

    std::array<float, numPartials> partialLevels {};
    std::array<float, numPartials> sines {}, cosines {};
    std::array<float, numPartials> rotationSin {}, rotationCos {};
    std::array<bool, numPartials> active {};
    std::array<float, numPartials> taper {};
    std::array<float, numPartials> weights {};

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
