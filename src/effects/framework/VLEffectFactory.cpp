#include "effects/framework/VLEffectFactory.h"
#include "effects/filters/VLEQProcessor.h"
#include "effects/filters/VLFilterProcessor.h"
#include "effects/dynamics/VLGainProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "effects/distortion/VLBitCrusherProcessor.h"
#include "effects/distortion/VLWaveFolderProcessor.h"
#include "effects/distortion/VLWaveShaperProcessor.h"

namespace VLEffectFactory
{
std::unique_ptr<VLModulatableProcessorBase> create (std::shared_ptr<VLEffectSetting> setting,
                                                    VLTempoManager* tempoManager)
{
    juce::ignoreUnused (tempoManager);

    if (setting == nullptr)
        return {};

    switch (setting->type)
    {
        case VLEffectSetting::EffectType::gain:             return std::make_unique<VLGainProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::lowpass:
        case VLEffectSetting::EffectType::bandpass:
        case VLEffectSetting::EffectType::highpass:         return std::make_unique<VLFilterProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::lowpassOnePole:   return std::make_unique<VLOnePoleLowPassFilterProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::peak:             return std::make_unique<VLEQProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::bitCrusher:       return std::make_unique<VLBitCrusherProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::waveFolder:       return std::make_unique<VLWaveFolderProcessor> (std::move (setting));
        case VLEffectSetting::EffectType::waveShaper:       return std::make_unique<VLWaveShaperProcessor> (std::move (setting));
        default:                                return {};
    }
}

bool isProcessorForType (const VLModulatableProcessorBase& processor, int effectType) noexcept
{
    switch (effectType)
    {
        case VLEffectSetting::EffectType::gain:             return dynamic_cast<const VLGainProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::lowpass:
        case VLEffectSetting::EffectType::bandpass:
        case VLEffectSetting::EffectType::highpass:         return dynamic_cast<const VLFilterProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::lowpassOnePole:   return dynamic_cast<const VLOnePoleLowPassFilterProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::peak:             return dynamic_cast<const VLEQProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::bitCrusher:       return dynamic_cast<const VLBitCrusherProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::waveFolder:       return dynamic_cast<const VLWaveFolderProcessor*> (&processor) != nullptr;
        case VLEffectSetting::EffectType::waveShaper:       return dynamic_cast<const VLWaveShaperProcessor*> (&processor) != nullptr;
        default:                                return false;
    }
}
} // namespace VLEffectFactory
