#pragma once

#include "engine/host/VLNoteTuning.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

/** The tuning as the sampler's wave players read it: a note's tuned pitch is asked of the
    tuning once per sub-block, however many players sound that note, and kept until the
    next one starts. Asking takes the tuning's shared record and its counts each time, so
    while the tuning is standard (as the sub-block starts) no note is asked at all.

    Audio thread only: what it was told it keeps in plain members. */
class VLBlockNoteTuning final : public VLNoteTuning
{
public:
    explicit VLBlockNoteTuning (const VLNoteTuning& tuningToAsk) noexcept : tuning (tuningToAsk) {}

    /** What was asked before is asked again. */
    void startBlock() noexcept
    {
        standard = tuning.isStandardTuning();

        if (++block == 0)
        {
            askedIn.fill (0);
            block = 1;
        }
    }

    forcedinline float getTunedNoteNumber (int midiNote) const noexcept override
    {
        return standard ? (float) midiNote : askTuning (midiNote);
    }

private:
    static constexpr int numNotes = 128;

    // Kept out of line: every player asks every block, and while the tuning is standard
    // (nearly always) the answer is the note itself, which the inlined check gives without a call.
    [[gnu::noinline]] float askTuning (int midiNote) const noexcept
    {
        if (midiNote < 0 || midiNote >= numNotes)
            return tuning.getTunedNoteNumber (midiNote);

        const auto index = (std::size_t) midiNote;

        if (askedIn[index] != block)
        {
            tuned[index] = tuning.getTunedNoteNumber (midiNote);
            askedIn[index] = block;
        }

        return tuned[index];
    }

    const VLNoteTuning& tuning;
    std::uint32_t block = 1;
    bool standard = false;
    mutable std::array<float, numNotes> tuned {};
    mutable std::array<std::uint32_t, numNotes> askedIn {};
};
