#include "foundation/bindings/VLBinding.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Every reading gives a table whose points all carry the same output value,
// so a reader that saw half of one reading and half of another would find two
// different values in one record.
juce::String uniformTable (int value)
{
    juce::StringArray entries;

    for (int i = 0; i <= 10; ++i)
        entries.add (juce::String (i / 10.0) + "," + juce::String (value));

    return entries.joinIntoString (";");
}

TEST (BindingHandOver, AReaderAlwaysSeesOneCompleteReadingWhileTheElementChanges)
{
    auto element = juce::ValueTree::fromXml ("<binding translation=\"table\"/>");
    element.setProperty (VLIds::translationTable, uniformTable (0), nullptr);

    VLBinding binding (nullptr);
    binding.setTree (element);

    std::atomic<bool> done { false };
    std::atomic<int> inconsistentReads { 0 };
    std::atomic<int> reads { 0 };

    std::thread reader ([&]
    {
        while (! done.load())
        {
            const auto settings = binding.getSettings();
            const auto& points = settings->translationTable;
            const auto value = points.getFirst().y;

            for (const auto& point : points)
                if (point.y != value)
                    ++inconsistentReads;

            // A copy and a translation on this thread work on one reading as well.
            const VLBinding copy (binding);
            const auto translated = (double) copy.translateValue (0.45, 0.0, 1.0);
            const auto copied = copy.getSettings()->translationTable.getFirst().y;

            if (translated != (double) copied)
                ++inconsistentReads;

            ++reads;
        }
    });

    for (int generation = 1; generation <= 2000; ++generation)
        element.setProperty (VLIds::translationTable, uniformTable (generation), nullptr);

    while (reads.load() < 100)
        std::this_thread::yield();

    done = true;
    reader.join();

    EXPECT_EQ (inconsistentReads.load(), 0);
    EXPECT_EQ ((double) binding.translate (0.3), 2000.0);
}
} // namespace
