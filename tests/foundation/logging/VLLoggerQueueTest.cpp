/*
 * Checks the bounded queue that holds log lines and their times until they are written. Lines come
 * out in the order they went in, a line over maxLineBytes is shortened, and a push into a full
 * queue is refused and counted. Everything here runs on one thread; pushing from several threads
 * is covered by the logger's own tests.
 */
#include <foundation/logging/VLLogLineQueue.h>

#include <gtest/gtest.h>

namespace
{
// Pops one line for its text alone, and fails the test if there is none.
juce::String popText (VLLogLineQueue& queue)
{
    juce::int64 timeMs = 0;
    juce::String text;
    EXPECT_TRUE (queue.pop (timeMs, text));
    return text;
}
} // namespace

TEST (VLLogLineQueue, KeepsOrderTimeAndTextOfShortLines)
{
    VLLogLineQueue queue;
    EXPECT_FALSE (queue.hasLines());

    EXPECT_TRUE (queue.push (1000, "first"));
    // An empty text is still a line: it takes a place in the queue and pops successfully.
    EXPECT_TRUE (queue.push (2000, ""));
    EXPECT_TRUE (queue.push (3000, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xe2\x99\xaa"))));
    EXPECT_TRUE (queue.hasLines());

    juce::int64 timeMs = 0;
    juce::String text;
    ASSERT_TRUE (queue.pop (timeMs, text));
    EXPECT_EQ (timeMs, 1000);
    EXPECT_EQ (text, "first");
    EXPECT_EQ (popText (queue), "");
    EXPECT_EQ (popText (queue), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xe2\x99\xaa")));
    EXPECT_FALSE (queue.pop (timeMs, text));
}

TEST (VLLogLineQueue, CutsOverlongLinesAtACharacterBoundary)
{
    struct Case { int asciiBefore; const char* tail; };

    // Multi-byte characters placed so that the cut falls inside one of them.
    const Case cases[] = {
        { VLLogLineQueue::maxLineBytes,     "" },                 // exactly fits
        { VLLogLineQueue::maxLineBytes,     "x" },                // one byte too many
        { VLLogLineQueue::maxLineBytes - 4, "\xc3\xa9\xc3\xa9\xc3\xa9" },
        { VLLogLineQueue::maxLineBytes - 5, "\xe2\x99\xaa\xe2\x99\xaa\xe2\x99\xaa" },
        { VLLogLineQueue::maxLineBytes - 6, "\xf0\x9f\x8e\xb9\xf0\x9f\x8e\xb9" },
    };

    for (const auto& c : cases)
    {
        const auto original = juce::String::repeatedString ("a", c.asciiBefore) + juce::String (juce::CharPointer_UTF8 (c.tail));
        VLLogLineQueue queue;
        ASSERT_TRUE (queue.push (0, original));

        const auto text = popText (queue);
        const auto bytes = (int) text.getNumBytesAsUTF8();
        EXPECT_LE (bytes, VLLogLineQueue::maxLineBytes);
        // The extra byte is the terminating zero.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), bytes + 1));

        if (original.getNumBytesAsUTF8() <= (size_t) VLLogLineQueue::maxLineBytes)
        {
            EXPECT_EQ (text, original);
        }
        else
        {
            EXPECT_TRUE (text.endsWith ("..."));
            EXPECT_TRUE (original.startsWith (text.dropLastCharacters (3)));
            EXPECT_GE (bytes, VLLogLineQueue::maxLineBytes - 3); // at most one partial character given up
        }
    }
}

TEST (VLLogLineQueue, CountsDropsWhenFullAndReusesSlotsAfterPopping)
{
    VLLogLineQueue queue;

    for (int i = 0; i < VLLogLineQueue::capacity; ++i)
        ASSERT_TRUE (queue.push (i, juce::String (i)));

    EXPECT_FALSE (queue.push (0, "one too many"));
    EXPECT_FALSE (queue.push (0, "two too many"));
    // Taking the count also resets it, so a loss is reported once.
    EXPECT_EQ (queue.takeDroppedCount(), 2);
    EXPECT_EQ (queue.takeDroppedCount(), 0);

    // One pop frees one slot. The next line goes into it, yet must come out after all the older
    // ones.
    EXPECT_EQ (popText (queue), "0");
    EXPECT_TRUE (queue.push (0, "wrapped"));

    for (int i = 1; i < VLLogLineQueue::capacity; ++i)
        ASSERT_EQ (popText (queue), juce::String (i));

    EXPECT_EQ (popText (queue), "wrapped");
    EXPECT_FALSE (queue.hasLines());
}
