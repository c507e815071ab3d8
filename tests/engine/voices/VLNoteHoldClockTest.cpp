/*
 * Checks a clock that measures how long a note has been held by counting rendered samples instead
 * of reading real time. Held time is the samples advanced since noteOn divided by the sample rate,
 * so a test sets the rate, presses a note and advances.
 */
#include <engine/voices/VLNoteHoldClock.h>

#include <gtest/gtest.h>

TEST (VLNoteHoldClock, CountsHeldTimeInRenderedSamples)
{
    VLNoteHoldClock clock;
    clock.setSampleRate (48000.0);

    clock.advance (1000);
    clock.noteOn (60);
    EXPECT_EQ (clock.getHeldSeconds (60), 0.0f);

    // However fast or slow the blocks come, 96000 rendered samples are 2 seconds.
    for (int block = 0; block < 375; ++block)
        clock.advance (256);

    EXPECT_FLOAT_EQ (clock.getHeldSeconds (60), 2.0f);

    clock.noteOn (64);
    clock.advance (24000);
    EXPECT_FLOAT_EQ (clock.getHeldSeconds (64), 0.5f);
    EXPECT_FLOAT_EQ (clock.getHeldSeconds (60), 2.5f);

    // Pressing again starts the count again.
    clock.noteOn (60);
    clock.advance (4800);
    EXPECT_FLOAT_EQ (clock.getHeldSeconds (60), 0.1f);
}

TEST (VLNoteHoldClock, UnknownNotesWereNotHeld)
{
    VLNoteHoldClock clock;
    clock.advance (44100);

    EXPECT_EQ (clock.getHeldSeconds (61), 0.0f);
    EXPECT_EQ (clock.getHeldSeconds (-1), 0.0f);
    EXPECT_EQ (clock.getHeldSeconds (128), 0.0f);

    // Invalid input is ignored: the position stays at 44100, and note 200 is not clamped to 127.
    clock.noteOn (200);
    clock.advance (-50);
    clock.setSampleRate (0.0);
    EXPECT_EQ (clock.getPosition(), 44100);
    EXPECT_EQ (clock.getHeldSeconds (127), 0.0f);
}
