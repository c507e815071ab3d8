/*
 * Hands the engine the processor's wave cache and preset files by reference, and passes velocity,
 * timbre and pressure through its curve objects.
 */
#include "processor/core/VLAudioProcessor.h"

// The processor as the engine sees it: thin reads of the processor's own members.

VLWaveCache& VLAudioProcessor::getWaveCache() noexcept      { return waveCache; }
VLPresetFiles& VLAudioProcessor::getPresetFiles() noexcept  { return fileManager; }

int VLAudioProcessor::applyVelocityCurve (int velocity) const noexcept  { return velocityPreprocessor.process (velocity); }
int VLAudioProcessor::applyTimbreCurve (int timbre) const noexcept      { return mpeCurveSettings.applyTimbreCurve (timbre); }
int VLAudioProcessor::applyPressureCurve (int pressure) const noexcept  { return mpeCurveSettings.applyPressureCurve (pressure); }

bool VLAudioProcessor::isMpeEnabled() const noexcept
{
    // Relaxed order is enough for a lone flag: the read is atomic but orders no other memory, so
    // data written beside it needs its own synchronisation.
    return mpeEnabled.load (std::memory_order_relaxed);
}

bool VLAudioProcessor::selectsSamplesByAdjustedTuning() const noexcept
{
    return selectSamplesBasedOnAdjustedTuning.load (std::memory_order_relaxed);
}
