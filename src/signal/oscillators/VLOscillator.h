#pragma once

/** A sound source that an oscillator player (one per note) or an LFO asks for one
    sample at a time. The base does nothing and sounds silent. */
class VLOscillator
{
public:
    virtual ~VLOscillator() = default;

    virtual void setFrequency (float /*frequencyHz*/, float /*sampleRate*/) {}
    virtual void reset() {}
    virtual float getNextSample() { return 0.0f; }
    virtual int getNumChannels() const { return 1; }

    virtual void getNextStereoSample (float& left, float& right)
    {
        left = right = getNextSample();
    }

    virtual void advance (int /*numSamples*/) {}
    virtual void noteOn (float /*velocity*/) {}
    virtual void noteOff() {}
};
