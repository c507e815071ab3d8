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

    bool isStandardTuning() const noexcept override    { return standard; }

    float offset = 0.0f;
    bool standard = false;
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

TEST (VLBlockNoteTuning, AsksNoNoteWhileTheTuningIsStandardAsTheBlockStarts)
{
    CountingTuning tuning;
    tuning.standard = true;
    VLBlockNoteTuning perBlock (tuning);

    perBlock.startBlock();

    for (int note : { 0, 60, 127, -1, 128 })
        EXPECT_EQ (perBlock.getTunedNoteNumber (note), (float) note) << note;

    EXPECT_EQ (tuning.asked, 0);

    // A tuning loaded inside a block reaches the notes at the next one, asked note by note.
    tuning.standard = false;
    tuning.offset = 0.25f;
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.0f);
    perBlock.startBlock();
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.25f);
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.25f);
    EXPECT_EQ (tuning.asked, 1);

    // Notes asked while the tuning was custom are not kept past its return to standard.
    tuning.standard = true;
    tuning.offset = 0.0f;
    perBlock.startBlock();
    EXPECT_EQ (perBlock.getTunedNoteNumber (60), 60.0f);
    EXPECT_EQ (tuning.asked, 1);
}
