/*
 * Ties effect type codes to processor classes in two matching switches: one builds a processor,
 * the other tells whether an existing one already has the class the first would build.
 * VLEffectsChain::rebuild asks the second question first and builds only when the answer is no.
 * The two switches therefore have to be changed together. A type added only to the first would get
 * a new processor, with its running state lost, on every rebuild.
 */
#include "effects/framework/VLEffectFactory.h"
#include "effects/convolution/VLConvolutionProcessor.h"
#include "effects/filters/VLEQProcessor.h"
#include "effects/filters/VLFilterProcessor.h"
#include "effects/dynamics/VLGainProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "effects/distortion/VLBitCrusherProcessor.h"
#include "effects/distortion/VLWaveFolderProcessor.h"
#include "effects/distortion/VLWaveShaperProcessor.h"
#include "effects/spatial/VLReverbProcessor.h"
#include "effects/spatial/VLStereoSimulatorProcessor.h"
#include "effects/timebased/VLChorusProcessor.h"
#include "effects/timebased/VLDelayProcessor.h"
#include "effects/timebased/VLPhaserProcessor.h"
#include "effects/timebased/VLStkPitchShiftProcessor.h"

namespace VLEffectFactory
{
// The caller owns the result, and the setting is moved on into the processor. What comes back has
// not been given a channel count, sample rate or block size here; the chain does that before it
// puts the processor in a slot.
std::unique_ptr<VLModulatableProcessorBase> create (std::shared_ptr<VLEffectSetting> setting,
                                                    VLTempoManager* tempoManager)
{
    // The switch below reads the type through the pointer, so null has to leave first.
    if (setting == nullptr)
        return {};

    // The type is read before a branch moves the setting away; after that move the local pointer
    // is empty.
    switch (setting->type)
    {
        case VLEffectSetting::EffectType::gain:             return std::make_unique<VLGainProcessor> (std::move (setting));
        // Three types share one class, which works out its mode from the setting's type. A new
        // type of this family also needs a case in VLFilterProcessor::modeForEffectType, or it
        // will run as a low-pass.
        case VLEffectSetting::EffectType::lowpass:
        case VLEffectSetting::EffectType::bandpass:
        case VLEffectSetting::EffectType::highpass:         return std::make_unique<VLFilterProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::lowpassOnePole:   return std::make_unique<VLOnePoleLowPassFilterProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::peak:             return std::make_unique<VLEQProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::bitCrusher:       return std::make_unique<VLBitCrusherProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::waveFolder:       return std::make_unique<VLWaveFolderProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::waveShaper:       return std::make_unique<VLWaveShaperProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::chorus:           return std::make_unique<VLChorusProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::delay:            return std::make_unique<VLDelayProcessor> (tempoManager, std::move (setting));
        case VLEffectSetting::EffectType::phaser:           return std::make_unique<VLPhaserProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::reverb:           return std::make_unique<VLReverbProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::stereoSimulator:  return std::make_unique<VLStereoSimulatorProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::pitchShift:       return std::make_unique<VLStkPitchShiftProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::convolution:      return std::make_unique<VLConvolutionProcessor> (std::move (setting));
        // The chain stores this null in the slot, so an effect at index 3 stays at index 3 even if
        // the one before it has no processor.
        default:                                return {};
    }
}

// Casting the address gives null on a mismatch, where casting the reference would throw, which a
// noexcept function must not do. An object of a derived class would pass as well.
bool isProcessorForType (const VLModulatableProcessorBase& processor, int effectType) noexcept
{
    switch (effectType)
    {
        case VLEffectSetting::EffectType::gain:             return dynamic_cast<const VLGainProcessor*> (&processor) != nullptr;
        // Going from low-pass to high-pass answers true, so the chain keeps the processor and only
        // hands it the new setting. The filter then switches its mode and its states carry on.
        case VLEffectSetting::EffectType::lowpass:
        case VLEffectSetting::EffectType::bandpass:
        case VLEffectSetting::EffectType::highpass:         return dynamic_cast<const VLFilterProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::lowpassOnePole:   return dynamic_cast<const VLOnePoleLowPassFilterProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::peak:             return dynamic_cast<const VLEQProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::bitCrusher:       return dynamic_cast<const VLBitCrusherProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::waveFolder:       return dynamic_cast<const VLWaveFolderProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::waveShaper:       return dynamic_cast<const VLWaveShaperProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::chorus:           return dynamic_cast<const VLChorusProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::delay:            return dynamic_cast<const VLDelayProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::phaser:           return dynamic_cast<const VLPhaserProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::reverb:           return dynamic_cast<const VLReverbProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::stereoSimulator:  return dynamic_cast<const VLStereoSimulatorProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::pitchShift:       return dynamic_cast<const VLStkPitchShiftProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::convolution:      return dynamic_cast<const VLConvolutionProcessor*> (&processor) != nullptr;
        // No processor fits a type that makes none. The chain then goes on to create, gets null
        // and so removes whatever the slot held before.
        default:                                return false;
    }
}
} // namespace VLEffectFactory
