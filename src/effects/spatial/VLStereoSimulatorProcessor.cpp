/*
 * Replaces both channels of a buffer with a stereo image computed from the left input alone. The
 * three algorithms share one circular history, its write index and the smoothed delay time; adt
 * also uses an oscillator phase and two more ramps. Settings travel through atomics to base
 * values, and modulation moves the ramp targets away from those bases. prepareToPlay must run
 * before any sound is made, because processRange leaves the buffer alone while the history is
 * empty.
 */
#include "effects/spatial/VLStereoSimulatorProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

VLStereoSimulatorProcessor::VLStereoSimulatorProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    delayMs.setCurrentAndTargetValue (delayMsBase);
    modRate.setCurrentAndTargetValue (modRateBase);
    modDepth.setCurrentAndTargetValue (modDepthBase);
    setEffectSetting (std::move (effectSetting));
}

VLStereoSimulatorProcessor::~VLStereoSimulatorProcessor() = default;

void VLStereoSimulatorProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (! (newSampleRate > 0.0) || maximumBlockSize <= 0)
        return;

    // Brings the base values up to date first, since the ramps are set from them at the end.
    applyPendingSettingChanges();
    sampleRate = newSampleRate;

    // At 48000 Hz with blocks of 512 this is 48512 samples.
    const auto length = maximumBlockSize + (int) newSampleRate;

    if (history.getNumChannels() != 2 || history.getNumSamples() != length)
        history.setSize (2, length);

    history.clear();
    writeIndex = 0;
    lfoPhase = 0.0f;

    // At 48000 Hz the ramps last 2400 samples. Setting current and target together afterwards
    // makes playback start on the base values instead of gliding to them.
    const auto rampSamples = (int) std::floor (sampleRate * rampSeconds);
    delayMs.reset (rampSamples);
    modRate.reset (rampSamples);
    modDepth.reset (rampSamples);
    delayMs.setCurrentAndTargetValue (delayMsBase);
    modRate.setCurrentAndTargetValue (modRateBase);
    modDepth.setCurrentAndTargetValue (modDepthBase);
}

void VLStereoSimulatorProcessor::reset()
{
    applyPendingSettingChanges();
    history.clear();
    writeIndex = 0;
    lfoPhase = 0.0f;
}

void VLStereoSimulatorProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingAlgorithm.store (s->algorithm, std::memory_order_relaxed);
        // The setting holds seconds and the ramp milliseconds: 0.005 becomes 5. Neither end is
        // limited here; delaySamples and adtReadOffset keep the delay inside the history.
        settingDelayMs.store (s->delayTime * 1000.0f, std::memory_order_relaxed);
        settingWidth.store (vlSafeClamp (s->width, 0.0f, 1.0f), std::memory_order_relaxed);
        settingModRate.store (s->modRate, std::memory_order_relaxed);
        settingModDepth.store (s->modDepth, std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLStereoSimulatorProcessor::applySettingChanges()
{
    algorithm = settingAlgorithm.load (std::memory_order_relaxed);
    delayMsBase = settingDelayMs.load (std::memory_order_relaxed);
    // Width is overwritten along with its base, so a modulated width lasts only until settings are
    // applied; the next applyModulation folds it again.
    widthBase = width = settingWidth.load (std::memory_order_relaxed);
    modRateBase = settingModRate.load (std::memory_order_relaxed);
    modDepthBase = settingModDepth.load (std::memory_order_relaxed);
    delayMs.setTargetValue (delayMsBase);
    modRate.setTargetValue (modRateBase);
    modDepth.setTargetValue (modDepthBase);
}

bool VLStereoSimulatorProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                                      int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    return isAnyParameterTargeted (modulation, { FX_WIDTH, FX_DELAY_TIME, FX_MOD_RATE, FX_MOD_DEPTH },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLStereoSimulatorProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                                  int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    auto fold = [&] (float base, int parameter)
    {
        return (float) foldParameter (slice, base, parameter, levelCode, groupIndex, position, tagIds, tagCount);
    };

    // Width has no ramp and changes at once, whereas the other three values glide to their
    // targets.
    width = vlSafeClamp (fold (widthBase, FX_WIDTH), 0.0f, 1.0f);

    auto moveRamp = [] (Ramp& ramp, float target)
    {
        if (target != ramp.getTargetValue())
            ramp.setTargetValue (target);
    };

    moveRamp (delayMs, fold (delayMsBase, FX_DELAY_TIME));
    moveRamp (modRate, fold (modRateBase, FX_MOD_RATE));
    moveRamp (modDepth, fold (modDepthBase, FX_MOD_DEPTH));
}

void VLStereoSimulatorProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The history check covers calls made before prepareToPlay, when wrap and the read positions
    // would have no valid slot to point at.
    if (! isEnabled() || buffer.getNumChannels() < 2 || numSamples <= 0 || history.getNumSamples() == 0)
        return;

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);

    // Only the chosen method advances its ramps: Lauridsen and Schroeder step the delay alone, so
    // the rate and depth ramps stand still meanwhile.
    switch (algorithm)
    {
        case lauridsen: processLauridsen (left, right, numSamples); break;
        case schroeder: processSchroeder (left, right, numSamples); break;
        case adt:       processAdt (left, right, numSamples); break;
        default:        break;
    }
}

// Turns milliseconds into whole samples, dropping the fraction: 5 ms at 48000 Hz is 240. The
// result may equal the full history length, so callers must reduce it further before reading.
int VLStereoSimulatorProcessor::delaySamples (float ms) const noexcept
{
    // Compared before the conversion, so that no delay (not even NaN) leaves an int's range.
    const auto samples = (double) ms * sampleRate / 1000.0;
    const auto length = history.getNumSamples();
    return samples > 0.0 ? (samples < (double) length ? (int) samples : length) : 0;
}

// Corrects by one length only, so the index must lie from -length to 2 * length - 1. With a length
// of 48512, -240 becomes 48272.
int VLStereoSimulatorProcessor::wrap (int index) const noexcept
{
    const auto length = history.getNumSamples();
    return index < 0 ? index + length : (index >= length ? index - length : index);
}

void VLStereoSimulatorProcessor::processLauridsen (float* left, float* right, int numSamples) noexcept
{
    const auto length = history.getNumSamples();
    auto* h0 = history.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = left[i];
        const auto d = delaySamples (delayMs.getNextValue());
        // An offset of 0, or of the full length, would land on the slot just written and make the
        // delayed copy equal to x, leaving the left channel silent.
        const auto offset = d <= 0 ? 1 : juce::jmin (d, length - 1);

        h0[writeIndex] = x;
        const auto delayed = h0[wrap (writeIndex - offset)];
        // With x = 0.2 and delayed = 0.6, left is 0.2 and right 0.4. The two sides add up to the
        // delayed sample and differ by x.
        left[i] = (delayed - x) / 2.0f;
        right[i] = (delayed + x) / 2.0f;
        writeIndex = wrap (writeIndex + 1);
    }
}

void VLStereoSimulatorProcessor::processSchroeder (float* left, float* right, int numSamples) noexcept
{
    const auto length = history.getNumSamples();
    auto* h0 = history.getWritePointer (0);
    auto* h1 = history.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = left[i];
        const auto d = delaySamples (delayMs.getNextValue());
        // The second stage reads 2 * h back, so h stays below half the history to keep that read
        // within one wrap.
        const auto h = d <= 0 ? 1 : juce::jmin (d, length / 2 - 1);

        const auto first = h0[wrap (writeIndex - h)];
        h0[writeIndex] = x;
        // The second history stores samples already h old, so with a steady delay this one is 3 *
        // h old: 720 samples for h = 240. Both histories are read before their slot is
        // overwritten.
        const auto second = h1[wrap (writeIndex - 2 * h)];
        h1[writeIndex] = first;
        left[i] = (2.0f * first - x - second) / 4.0f;
        right[i] = (2.0f * first + x + second) / 4.0f;
        writeIndex = wrap (writeIndex + 1);
    }
}

double VLStereoSimulatorProcessor::adtReadOffset (double phase, float depth, float ms, double rate, int historyLength) noexcept
{
    // The sine swings the delay around its centre: 5 ms at 48000 Hz with depth 0.3 moves between
    // 168 and 312 samples. A depth above 1 can turn the product negative, which the clamp below
    // holds at 0.
    const auto offset = (std::sin (phase) * (double) depth + 1.0) * (double) juce::jmax (0.0f, ms) * rate / 1000.0;
    return vlSafeClamp (offset, 0.0, (double) historyLength - 1.0);
}

void VLStereoSimulatorProcessor::processAdt (float* left, float* right, int numSamples) noexcept
{
    const auto length = history.getNumSamples();
    auto* h0 = history.getWritePointer (0);
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = left[i];
        const auto ms = delayMs.getNextValue();
        const auto rate = modRate.getNextValue();
        const auto depth = modDepth.getNextValue();

        // Stored before reading, because an offset under one sample interpolates towards this
        // slot.
        h0[writeIndex] = x;

        auto position = (double) writeIndex - adtReadOffset (lfoPhase, depth, ms, sampleRate, length);

        if (position < 0.0)
            position += length;

        // Adding the length to a tiny negative position can round to the length itself. The index
        // then stays on the last slot with a fraction of 1, which reads slot 0 as intended.
        const auto index = juce::jmin ((int) position, length - 1);
        const auto fraction = (float) (position - index);
        // Write index 100 and offset 10.25 give position 89.75: a quarter of slot 89 plus three
        // quarters of slot 90.
        const auto y = (1.0f - fraction) * h0[index] + fraction * h0[(index + 1) % length];

        // The sides add up to x whatever the width, so the delayed part cancels in a mono sum. At
        // width 0 both sides are x / 2.
        left[i] = (y * width + x) / 2.0f;
        right[i] = (x - y * width) / 2.0f;

        // A rate of 0.5 at 48000 Hz takes 96000 samples for one cycle. The single subtraction
        // below is enough while the rate stays under the sample rate.
        lfoPhase += rate * twoPi / (float) sampleRate;

        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;

        writeIndex = wrap (writeIndex + 1);
    }
}
