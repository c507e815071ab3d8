/*
 * Renders a loaded preset's engine block by block and works out which wave players each block
 * started. The constructor prepares the sampler and records its start counter as a mark. After
 * rendering, block() collects the bound players whose start serial lies above the mark, then moves
 * the mark on, so a start is reported by one call only. The player queries read the pool as the
 * last block left it.
 */
#include "VLEngineBlockDriver.h"

#include "support/VLAllocationCounter.h"

#include <algorithm>

namespace vltest
{
juce::String fileOf (const VLWavePlayer& player)
{
    if (auto* zone = dynamic_cast<VLSamplerSound*> (player.sound.get()))
        return zone->getFileName();

    return {};
}

EngineBlockDriver::EngineBlockDriver (RenderFixture& f, int size)
    : fixture (f), sampler (f.renderer->getProcessor().sampler), blockSize (size)
{
    sampler.prepare (f.sampleRate, blockSize);
    f.renderer->getProcessor().refreshSampleBuffers();
    output.setSize (2, blockSize);
    lastSerial = sampler.playerStartCounter;
}

std::vector<PlayerStart> EngineBlockDriver::block (const std::vector<juce::MidiMessage>& messages)
{
    midi.clear();
    int position = 0;

    for (const auto& m : messages)
        midi.addEvent (m, position++);

    output.clear();

    {
        // The inner scope ends the count right after the render, so the vectors built below are
        // not charged to the engine.
        const ScopedAllocationCounter counter;
        sampler.renderNextBlockWithBuses (output, midi, blockSize);
        audioAllocations += counter.getAllocations();
    }

    std::vector<std::pair<int, PlayerStart>> started;

    // Looks at the pool after the render, so a player that started and was unbound within the same
    // block is not listed.
    for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
        if (auto* player = sampler.getWavePlayer (i); player->isBoundToNote() && player->startSerial > lastSerial)
            started.push_back ({ player->startSerial, { fileOf (*player), player->note, blocksRendered } });

    // Pool order is not start order, so the serials decide.
    std::sort (started.begin(), started.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    lastSerial = sampler.playerStartCounter;
    ++blocksRendered;

    std::vector<PlayerStart> result;

    for (const auto& s : started)
        result.push_back (s.second);

    return result;
}

juce::StringArray EngineBlockDriver::startedFiles (const std::vector<juce::MidiMessage>& messages)
{
    juce::StringArray files;

    for (const auto& start : block (messages))
        files.add (start.file);

    return files;
}

std::vector<VLWavePlayer*> EngineBlockDriver::playersOf (const juce::String& file) const
{
    std::vector<VLWavePlayer*> players;

    for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
        if (auto* player = sampler.getWavePlayer (i); player->isBoundToNote() && (file.isEmpty() || fileOf (*player) == file))
            players.push_back (player);

    return players;
}

int EngineBlockDriver::countBound (const juce::String& file) const
{
    return (int) playersOf (file).size();
}

int EngineBlockDriver::countReleasing (const juce::String& file) const
{
    int count = 0;

    for (auto* player : playersOf (file))
        if (player->ampEnvelope.getState() == VLCurveEnvelope::release)
            ++count;

    return count;
}
} // namespace vltest
