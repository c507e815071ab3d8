#include "VLSampleEditorSampleMapperTestSupport.h"

#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

using namespace vltest;

namespace
{
class VLSampleEditorSampleMapperStageTest : public SampleMapperTest
{
};
} // namespace

TEST_F (VLSampleEditorSampleMapperStageTest, theGridsFollowTheKeyboardsKeysAndTheStagesHeight)
{
    show ({});
    auto& s = stage();
    auto& keys = mapper.keyboard;

    EXPECT_FLOAT_EQ (s.getSemitoneWidth(), (keys.getKeyStartPosition (12) - keys.getKeyStartPosition (0)) / 12.0f);
    ASSERT_EQ (s.keyX.size(), 129);
    ASSERT_EQ (s.velY.size(), 128);
    EXPECT_EQ (s.getHeight(), 300);
    EXPECT_FLOAT_EQ (s.velY[0], 300.0f);
    EXPECT_FLOAT_EQ (s.velY[127], 0.0f);

    // Every C line sits half a pixel right of its key; the key in the middle of a column is that key.
    for (const auto key : { 0, 11, 12, 59, 60, 61, 116, 127 })
    {
        if (key % 12 == 0)
        {
            EXPECT_FLOAT_EQ (s.keyX[key], keys.getKeyStartPosition (key) + 0.5f) << key;
        }

        EXPECT_EQ (s.noteAtX (s.keyX[key] + 0.5f * s.getSemitoneWidth()), key) << key;
    }

    EXPECT_EQ (s.noteAtX (-10.0f), 0);
    EXPECT_EQ (s.noteAtX (1.0e6f), 127);

    for (const auto velocity : { 0, 1, 64, 126, 127 })
        EXPECT_EQ (s.velocityAtY (s.velY[velocity]), velocity) << velocity;

    EXPECT_EQ (s.velocityAtY (1.0e6f), 0);
    EXPECT_EQ (s.velocityAtY (-5.0f), 127);

    // Without grids (a keyboard never laid out, a stage never sized) lookups say so.
    VLSampleEditorSampleMapperStage bare (keys);
    EXPECT_EQ (bare.noteAtX (10.0f), -1);
    EXPECT_EQ (bare.velocityAtY (10.0f), -1);
}

TEST_F (VLSampleEditorSampleMapperStageTest, regionsArePlacedFromTheirRangesAndMalformedOnesStayOnTheStage)
{
    const struct { const char* what; Region region; } cases[] = {
        { "one key, all velocities", { "C4", 1, 127, 60, 60 } },
        { "velocity 0 has no band", { "zero", 0, 0, 60, 60 } },
        { "an octave, soft half", { "soft", 1, 64, 48, 59 } },
        { "the top key", { "top", 1, 127, 127, 127 } },
        { "keys the wrong way round", { "reversed", 1, 127, 70, 65 } },
        { "past the last key", { "far", 1, 127, 120, 300 } },
        { "negative keys and velocities", { "negative", -20, -5, -40, -30 } },
        { "velocities past 127", { "loud", 100, 400, 30, 31 } },
    };

    std::vector<Region> regions;

    for (const auto& c : cases)
        regions.push_back (c.region);

    show (regions);
    auto& s = stage();
    const auto height = s.getHeight();

    EXPECT_EQ (region (0).getBounds(), juce::Rectangle<int> ((int) s.keyX[60], 0, (int) (s.keyX[61] - s.keyX[60] + 1.0f), height));
    EXPECT_EQ (region (1).getHeight(), 0);
    EXPECT_EQ (region (2).getBounds(), juce::Rectangle<int> ((int) s.keyX[48], (int) s.velY[64],
                                                             (int) (s.keyX[60] - s.keyX[48] + 1.0f),
                                                             (int) (s.velY[0] - s.velY[64])));
    EXPECT_EQ (region (3).getRight(), (int) (s.keyX[128] - s.keyX[127] + 1.0f) + (int) s.keyX[127]);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        const auto bounds = region ((int) i).getBounds();
        EXPECT_GE (bounds.getX(), 0);
        EXPECT_GE (bounds.getY(), 0);
        EXPECT_GE (bounds.getWidth(), 0);
        EXPECT_GE (bounds.getHeight(), 0);
        EXPECT_LE (bounds.getX(), s.getWidth());
        EXPECT_LE (bounds.getBottom(), height);
        EXPECT_EQ (region ((int) i).text, cases[i].region.name);
        EXPECT_EQ (region ((int) i).index, (int) i);
    }

    // Placing is not writing: nothing went back to the table.
    EXPECT_TRUE (data.written.empty());
}

TEST_F (VLSampleEditorSampleMapperStageTest, dragsSnapToWholeKeysAndVelocitiesAndStopAtTheEnds)
{
    show ({ { "one", 1, 20, 60, 60 }, { "octave", 30, 50, 36, 47 } });
    auto& s = stage();
    const auto semitone = s.getSemitoneWidth();

    // Key by key to the right: each snapped step is written once.
    auto at = centreOf (0);
    window->mouseDown (at);

    for (int step = 1; step <= 3; ++step)
        window->mouseDrag (at + juce::Point<float> (semitone * (float) step, 0.0f));

    EXPECT_EQ (data.written, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (data.regions[0].loNote, 63);
    EXPECT_EQ (data.regions[0].hiNote, 63);

    // Far right: a one-key region stops at 127, its velocities kept.
    window->mouseDrag (at + juce::Point<float> ((float) s.getWidth(), 0.0f));
    window->mouseUp (at + juce::Point<float> ((float) s.getWidth(), 0.0f));
    EXPECT_EQ (data.regions[0].loNote, 127);
    EXPECT_EQ (data.regions[0].hiNote, 127);
    EXPECT_EQ (data.regions[0].loVel, 1);
    EXPECT_EQ (data.regions[0].hiVel, 20);

    // A twelve-key region stops with its lowest key at 116.
    at = centreOf (1);
    window->mouseDown (at);
    window->mouseDrag (at + juce::Point<float> ((float) s.getWidth(), 0.0f));
    window->mouseUp (at + juce::Point<float> ((float) s.getWidth(), 0.0f));
    EXPECT_EQ (data.regions[1].loNote, 116);
    EXPECT_EQ (data.regions[1].hiNote, 127);
    EXPECT_EQ (data.regions[1].hiVel - data.regions[1].loVel, 20);

    // Down: stops when the lowest velocity reaches 1; up: stops at 127, the span kept.
    at = centreOf (1);
    window->mouseDown (at);
    window->mouseDrag (at + juce::Point<float> (0.0f, 2000.0f));
    EXPECT_EQ (data.regions[1].loVel, 1);
    EXPECT_EQ (data.regions[1].hiVel, 21);
    window->mouseDrag (at + juce::Point<float> (0.0f, -2000.0f));
    window->mouseUp (at + juce::Point<float> (0.0f, -2000.0f));
    EXPECT_EQ (data.regions[1].hiVel, 127);
    EXPECT_EQ (data.regions[1].loVel, 107);
    EXPECT_EQ (data.regions[1].loNote, 116);
}

TEST_F (VLSampleEditorSampleMapperStageTest, resizingKeepsAnEdgeThatWouldCrossOrShrinkBelowTwoSteps)
{
    show ({ { "wide", 40, 80, 48, 59 } });
    auto& s = stage();
    const auto before = region (0).getBounds();
    const auto step = (float) s.getHeight() / 127.0f;

    // The top edge pulled down to less than two velocity steps above the bottom: the top stays.
    const juce::Point<float> topEdge ((float) before.getCentreX(), (float) before.getY() + 1.0f);
    window->mouseDown (topEdge);
    window->mouseDrag (topEdge + juce::Point<float> (0.0f, (float) before.getHeight() - 1.5f * step));
    EXPECT_EQ (region (0).getY(), before.getY());
    EXPECT_EQ (data.regions[0].hiVel, 80);
    window->mouseUp (topEdge);

    // The top edge pulled up a few steps snaps onto a velocity line.
    window->mouseDown (topEdge);
    window->mouseDrag (topEdge + juce::Point<float> (0.0f, -5.2f * step));
    window->mouseUp (topEdge + juce::Point<float> (0.0f, -5.2f * step));
    EXPECT_EQ (data.regions[0].hiVel, 85);
    EXPECT_EQ (data.regions[0].loVel, 40);

    // The left edge dragged past the right edge: the left edge stays.
    const auto now = region (0).getBounds();
    const juce::Point<float> leftEdge ((float) now.getX() + 1.0f, (float) now.getCentreY());
    window->mouseDown (leftEdge);
    window->mouseDrag (leftEdge + juce::Point<float> ((float) now.getWidth() + 5.0f * s.getSemitoneWidth(), 0.0f));
    window->mouseUp (leftEdge);
    EXPECT_EQ (region (0).getX(), now.getX());
    EXPECT_EQ (data.regions[0].loNote, 48);
    EXPECT_LE (data.regions[0].loNote, data.regions[0].hiNote);
}

TEST_F (VLSampleEditorSampleMapperStageTest, clicksShiftClicksAndRubberBandsSelect)
{
    show ({ { "a", 1, 60, 40, 44 }, { "b", 61, 127, 40, 44 }, { "c", 1, 127, 70, 72 } });
    auto& s = stage();
    const auto empty = juce::Point<float> (s.keyX[100], 10.0f);

    window->click (centreOf (1));
    EXPECT_EQ (s.selection, (juce::Array<int> { 1 }));
    EXPECT_EQ (s.currentIndex, 1);
    EXPECT_TRUE (region (1).selected);

    // Shift-click adds; shift-click on a selected region keeps it and the current index.
    setShift (true);
    window->click (centreOf (2), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (s.selection, (juce::Array<int> { 1, 2 }));
    window->click (centreOf (1), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (s.selection, (juce::Array<int> { 1, 2 }));
    EXPECT_EQ (s.currentIndex, 1);

    // An empty-stage click with shift keeps the selection, without it clears it.
    window->click (empty, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (s.selection, (juce::Array<int> { 1, 2 }));
    setShift (false);
    window->click (empty);
    EXPECT_TRUE (s.selection.isEmpty());
    EXPECT_EQ (s.currentIndex, -1);
    EXPECT_EQ (data.notifiedIndexes.back(), -1);

    // A band over a and b selects both; with shift, a band over b and c adds c only once.
    const auto bandStart = juce::Point<float> (s.keyX[38], 5.0f);
    window->mouseDown (bandStart);
    window->mouseDrag (juce::Point<float> (s.keyX[46], (float) s.getHeight() - 5.0f));
    EXPECT_EQ (s.selection, (juce::Array<int> { 0, 1 }));
    EXPECT_FALSE (s.rubberBand.isEmpty());
    window->mouseUp (juce::Point<float> (s.keyX[46], (float) s.getHeight() - 5.0f));
    EXPECT_TRUE (s.rubberBand.isEmpty());
    EXPECT_EQ (s.selection, (juce::Array<int> { 0, 1 }));

    setShift (true);
    const auto shifted = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    window->mouseDown (juce::Point<float> (s.keyX[75], 5.0f), shifted);
    window->mouseDrag (juce::Point<float> (s.keyX[43], 40.0f), shifted);
    window->mouseUp (juce::Point<float> (s.keyX[43], 40.0f));
    EXPECT_EQ (s.selection, (juce::Array<int> { 0, 1, 2 }));
    EXPECT_EQ (s.currentIndex, 0);
}

TEST_F (VLSampleEditorSampleMapperStageTest, withoutADataSourceOrASizeNothingIsNotifiedOrPlaced)
{
    auto& s = stage();
    s.setSelection ({ 3, 4 }, true);
    EXPECT_EQ (s.currentIndex, 3);
    EXPECT_TRUE (s.regions.isEmpty());
    EXPECT_TRUE (data.notifiedIndexes.empty());

    // A stage of zero size places its regions at the origin, with nothing to write back.
    data.regions = { { "x", 1, 127, 60, 64 } };
    s.setDataSource (&data);
    ASSERT_EQ (s.regions.size(), 1);
    EXPECT_EQ (region (0).getBounds().getWidth() >= 0 && region (0).getHeight() >= 0, true);
    EXPECT_TRUE (data.written.empty());
}

TEST_F (VLSampleEditorSampleMapperStageTest, boundsChangesOfForeignComponentsAreLoggedAndIgnored)
{
    show ({ { "a", 1, 127, 60, 60 } });
    LogCapture log;

    juce::Component stranger;
    stranger.addComponentListener (&stage());
    stranger.setBounds (1, 2, 3, 4);
    stranger.removeComponentListener (&stage());

    VLSampleEditorSampleMapperRegion orphan (&stage());
    orphan.addComponentListener (&stage());
    orphan.setBounds (1, 2, 3, 4);
    orphan.removeComponentListener (&stage());

    EXPECT_TRUE (data.written.empty());
    EXPECT_EQ (log.count ("VLSampleEditorSampleMapperStage received a componentMovedOrResized() callback about a component "
                          "that isn't a VLSampleEditorSampleMapperRegion. This should never happen."), 1);
    EXPECT_EQ (log.count ("VLSampleEditorSampleMapperStage received a componentMovedOrResized() callback about a region "
                          "that isn't in its array. This should never happen."), 1);
}

TEST_F (VLSampleEditorSampleMapperStageTest, theStageFollowsTheKeyboardsScrollPosition)
{
    show ({});
    mapper.setSize (400, 400);   // narrower than the keyboard: it scrolls
    mapper.keyboard.setLowestVisibleKey (36);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stage().firstKey == 36; }));

    // Scrolled to its end: the stage draws the last keys' lines and nothing past them.
    mapper.keyboard.setLowestVisibleKey (127);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return stage().firstKey == (int) mapper.keyboard.getLowestVisibleKey(); }));
    EXPECT_GT (stage().firstKey, 36);
    EXPECT_FALSE (ui::renderComponent (stage()).isNull());
}
