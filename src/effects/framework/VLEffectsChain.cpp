/*
 * Turns a list of effect settings into a row of processors and runs them over one buffer, each
 * working on what the one before it left. Building and preparing may come in either order: prepare
 * remembers its rate and block size, and rebuild uses them for processors made later. Until both
 * have happened, process returns at once.
 */
#include "effects/framework/VLEffectsChain.h"
#include "effects/framework/VLEffectFactory.h"

VLEffectsChain::VLEffectsChain (VLTempoManager* tempoManagerToUse)
    : tempoManager (tempoManagerToUse)
{
}

VLEffectsChain::~VLEffectsChain()
{
    clear();
}

void VLEffectsChain::rebuild (const juce::Array<std::shared_ptr<VLEffectSetting>>& settings)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < maxEffects; ++i)
    {
        auto setting = i < settings.size() ? settings.getReference (i) : std::shared_ptr<VLEffectSetting>();
        auto* existing = processors[i];

        if (setting == nullptr)
        {
            if (existing != nullptr)
                processors.set (i, nullptr, true);

            continue;
        }

        // A kept processor is not prepared again, as that could clear the state it was kept for.
        if (existing != nullptr && VLEffectFactory::isProcessorForType (*existing, setting->type))
        {
            existing->setEffectSetting (std::move (setting));
            existing->setDisableWhenNotInUse (disableWhenNotInUse);
            continue;
        }

        auto created = VLEffectFactory::create (std::move (setting), tempoManager);

        if (created != nullptr)
        {
            // The channel count comes before prepareToPlay, where VLFilterProcessor, for one,
            // sizes its states by it.
            created->setNumChannels (channelCount);

            if (prepared)
                created->prepareToPlay (sampleRate, blockSize);

            created->setDisableWhenNotInUse (disableWhenNotInUse);
        }

        // A type without a processor still takes its slot (null), so later
        // effects keep their positions. Slots fill in order, so set() either
        // replaces slot i or appends it.
        processors.set (i, created.release(), true);
    }

    recountActive();
}

void VLEffectsChain::prepare (double newSampleRate, int newBlockSize, int numChannels, bool force)
{
    if (newSampleRate <= 0.0 || newBlockSize <= 0)
        return;

    if (! force && newSampleRate == sampleRate && newBlockSize == blockSize && numChannels == channelCount)
        return;

    const juce::ScopedLock sl (lock);

    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    channelCount = 2;
    prepared = true;

    for (auto* processor : processors)
    {
        if (processor != nullptr)
        {
            processor->setNumChannels (channelCount);
            processor->prepareToPlay (sampleRate, blockSize);
        }
    }
}

void VLEffectsChain::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                              const std::shared_ptr<VLModulationData>& modulation)
{
    if (! hasWork())
        return;

    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return;

    // Group 0 is a real group and gives level 2; the default of -1 gives level 3.
    const auto levelCode = groupIndex >= 0 ? groupLevel : instrumentLevel;

    // Null slots are skipped but still counted: with slot 1 empty, the third effect reports
    // position 2.
    for (int i = 0; i < processors.size(); ++i)
        if (auto* processor = processors.getUnchecked (i))
            processor->processBlockWithModulation (buffer, midi, modulation, levelCode, groupIndex, i, tagIds, tagCount);
}

void VLEffectsChain::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    const juce::ScopedLock sl (lock);
    disableWhenNotInUse = shouldDisable;

    for (auto* processor : processors)
        if (processor != nullptr)
            processor->setDisableWhenNotInUse (shouldDisable);
}

void VLEffectsChain::reset()
{
    const juce::ScopedLock sl (lock);

    for (auto* processor : processors)
        if (processor != nullptr)
            processor->reset();
}

void VLEffectsChain::clear()
{
    const juce::ScopedLock sl (lock);
    // Deletes the processors as well; the zero count then lets process return before it tries the
    // lock.
    processors.clear (true);
    activeCount = 0;
}

// The lock covers only the lookup. The chain still owns the processor, and a later rebuild or
// clear may delete it, so a caller on another thread has to hold getLock() while using it. An
// index out of range gives null.
VLModulatableProcessorBase* VLEffectsChain::getProcessor (int index) const noexcept
{
    const juce::ScopedLock sl (lock);
    return processors[index];
}

void VLEffectsChain::recountActive() noexcept
{
    // Counted locally and stored once, so the audio thread never reads a partial count.
    int count = 0;

    for (auto* processor : processors)
        if (processor != nullptr)
            ++count;

    activeCount = count;
}
