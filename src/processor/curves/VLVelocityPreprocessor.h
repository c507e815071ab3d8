#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** The user's velocity curve: maps every incoming 7-bit note-on velocity to a
    new 7-bit velocity through drive, compression, an output range and random
    scatter.

    The settings screens write the fields on the message thread while the voices
    read them on the audio thread, so each field is its own lock-free atomic; a
    note that starts during an edit may see a mix of old and new fields, which
    is harmless. The two compression tables are built in the constructor and
    never written again. */
struct VLVelocityPreprocessor
{
    VLVelocityPreprocessor();

    /** Any integer is accepted and held to 0..127 first. Allocates nothing and
        takes no lock; draws a random number only when random is above 0. */
    int process (int velocity) const noexcept;

    std::atomic<int> outLow { 0 };          // 0..127, output for the softest input
    std::atomic<int> outHigh { 127 };       // 0..127, may be below outLow to invert the response
    std::atomic<float> drive { 0.0f };      // -1..1: above 0 saturates (tanh), below 0 expands (atanh)
    std::atomic<float> compression { 0.0f }; // -1..1: blends towards the positive or negative curve
    std::atomic<int> random { 0 };          // 0..64, width of the scatter in velocity steps

    juce::dsp::LookupTableTransform<float> positiveCompressionCurve;
    juce::dsp::LookupTableTransform<float> negativeCompressionCurve;

    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<float>::is_always_lock_free);

private:
    JUCE_DECLARE_NON_COPYABLE (VLVelocityPreprocessor)
};
