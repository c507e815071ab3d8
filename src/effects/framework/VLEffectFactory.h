#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <memory>

class VLTempoManager;

/** Which processor an effects chain makes for an effect type code. */
namespace VLEffectFactory
{
/** A new processor for the setting's type, or null for a type the chain makes
    none for (unknown, empty, "limiter"). The tempo manager goes to delays. */
std::unique_ptr<VLModulatableProcessorBase> create (std::shared_ptr<VLEffectSetting> setting,
                                                    VLTempoManager* tempoManager);

/** Whether the processor is of the class the type makes, so a chain can keep
    it (and its running state) at its position. Allocates nothing. */
bool isProcessorForType (const VLModulatableProcessorBase& processor, int effectType) noexcept;
} // namespace VLEffectFactory
