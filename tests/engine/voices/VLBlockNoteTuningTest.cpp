#include <engine/voices/VLBlockNoteTuning.h>

#include <gtest/gtest.h>

namespace
{
/** A tuning that counts the questions and answers with an offset the test moves. */
struct CountingTuning : VLNoteTuning
{
    float getTunedNoteNumber (int midiNote) const noexcept override
    {
        ++asked;
        return (float) midiNote + offset;
    }

    float offset = 0.0f;
    mutable int asked = 0;
};
} // namespace

TEST (VLBlockNoteTuning, AsksOncePerNoteAndBlockAndFollowsChangesAtTheNextBlock)
{
    CountingTuning tuning;
    VLBlockNoteTuning perBlock (tuning);

    perBlock.startBlock();
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.0f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.0f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (64), 64.0f);
    EXPECT_EQ (tuning.asked, 2);

    // A retuning inside a block reaches the notes at the next one.
    tuning.offset = 0.5f;
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.0f);
    perBlock.startBlock();
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.5f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (64), 64.5f);
    EXPECT_EQ (tuning.asked, 4);

    // Notes outside the MIDI range are passed on every time.
    EXPECT_EQ (perBlock.getTunedNoteNumber (-1), -0.5f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (128), 128.5f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (128), 128.5f);
    EXPECT_EQ (tuning.asked, 7);
}
