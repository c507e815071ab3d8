/*
 * Converts between sample ranges and pixel rectangles in both directions. From the data source,
 * positionRegion looks up grid lines and sets a region's bounds; from the mouse, checkBounds snaps
 * the proposed bounds, and componentMovedOrResized then reads them back into key and velocity
 * ranges for the data source. The positioning flag separates the two paths, so that the stage's
 * own placements are not written back. Selection changes from clicks, bands and presses on empty
 * space all go through setSelection, which also refreshes the regions. The grid tables must be
 * built before anything is placed or snapped.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperStage.h"

#include "foundation/logging/VLLogger.h"
#include "ui/shell/keyboard/VLMidiKeyboardComponent.h"

#include <cmath>

namespace
{
int truncated (float value)      { return (int) value; }
// Rounds to the nearest whole number, unlike the cut towards zero above, so a span of 1.96 steps
// counts as 2.
int rounded (float value)        { return (int) std::lround (value); }
} // namespace

VLSampleEditorSampleMapperStage::VLSampleEditorSampleMapperStage (VLMidiKeyboardComponent& keyboardToFollow)
    : keyboard (&keyboardToFollow)
{
}

VLSampleEditorSampleMapperStage::~VLSampleEditorSampleMapperStage()
{
    for (auto* region : regions)
        stopWatching (*region);

    // The regions hold the stage as their constrainer and are its children, so they go while it is
    // still whole.
    regions.clear();
}

void VLSampleEditorSampleMapperStage::setDataSource (DataSource* source)
{
    // Passing the same source again does nothing, so a change in its number of entries needs a
    // call to rebuildRegions.
    if (source == dataSource)
        return;

    dataSource = source;
    rebuildRegions();
}

//==============================================================================
float VLSampleEditorSampleMapperStage::getSemitoneWidth() const
{
    // White and black keys differ in width, so the octave is averaged: an octave of 168 pixels
    // gives columns of 14.
    return (keyboard->getKeyStartPosition (12) - keyboard->getKeyStartPosition (0)) / 12.0f;
}

void VLSampleEditorSampleMapperStage::updateKeyPositions()
{
    const auto width = (float) getWidth();

    // The cached width starts at -1, so the first call builds the table even for a stage of width
    // 0.
    if (width == keyGridWidth)
        return;

    // Each octave is split into twelve equal columns from its C key; C lines sit half a
    // pixel right of the key's edge.
    const auto semitone = getSemitoneWidth();
    keyX.clearQuick();

    // With 14-pixel columns, entry 61 is the start of key 60 plus 14. The last entry, 128, is the
    // right edge of key 127.
    for (int i = 0; i < numKeyEdges; ++i)
        keyX.add (keyboard->getKeyStartPosition (12 * (i / 12)) + (float) (i % 12) * semitone + (i % 12 == 0 ? 0.5f : 0.0f));

    keyGridWidth = width;
}

void VLSampleEditorSampleMapperStage::updateVelocityPositions()
{
    const auto height = (float) getHeight();

    if (height == velGridHeight)
        return;

    velY.clearQuick();

    for (int i = 0; i < numVelocityLines; ++i)
        velY.add (height - (height / 127.0f) * (float) i);

    velGridHeight = height;
}

float VLSampleEditorSampleMapperStage::keyEdge (int i) const
{
    if (keyX.isEmpty())
        return 0.0f;

    return i < 0 ? keyX.getFirst() : (i < keyX.size() ? keyX.getUnchecked (i) : 0.0f);
}

float VLSampleEditorSampleMapperStage::velocityLine (int i) const
{
    if (velY.isEmpty())
        return 0.0f;

    return i < 0 ? velY.getFirst() : (i < velY.size() ? velY.getUnchecked (i) : 0.0f);
}

int VLSampleEditorSampleMapperStage::noteAtX (float x) const
{
    if (keyX.size() != numKeyEdges)
        return -1;

    // The first edge right of x ends the key that holds it: with edges at 14, 28 and 42 for keys 1
    // to 3, x = 30 stops at 42 and gives key 2. A point left of the first edge counts as key 0.
    for (int j = 0; j < numKeyEdges; ++j)
        if (x < keyX.getUnchecked (j))
            return juce::jmax (0, j - 1);

    return 127;
}

int VLSampleEditorSampleMapperStage::velocityAtY (float y) const
{
    if (velY.size() != numVelocityLines)
        return -1;

    for (int j = 0; j < numVelocityLines; ++j)
        if (y > velY.getUnchecked (j))
            return juce::jmax (0, j - 1);

    return 127;
}

VLSampleEditorSampleMapperStage::VelocitySpan VLSampleEditorSampleMapperStage::velocitySpanOf (float y, float height) const
{
    const auto stepHeight = (float) getHeight() / 127.0f;
    VelocitySpan span;
    span.topVel = juce::jlimit (1, 127, velocityAtY (y));
    // One step less than the height, since a region of a single velocity is already one step tall.
    // At stage height 254, y = 54 and height 42 give top 100, 20 steps and bottom 80.
    span.steps = stepHeight > 0.0f ? height / stepHeight - 1.0f : 0.0f;
    span.bottomVel = juce::jlimit (1, 127, span.topVel - rounded (span.steps));
    return span;
}

//==============================================================================
void VLSampleEditorSampleMapperStage::positionRegion (int index)
{
    if (dataSource == nullptr || ! juce::isPositiveAndBelow (index, regions.size()))
        return;

    const auto r = dataSource->getRegion (index);
    const auto w = (float) getWidth(), h = (float) getHeight();

    // Velocity v occupies the band between the lines v - 1 and v.
    const auto left = juce::jlimit (0.0f, w, keyEdge (r.loNote));
    // The region ends where the key after its highest begins; for note 127 that is the extra entry
    // 128.
    const auto right = juce::jlimit (0.0f, w, keyEdge (r.hiNote + 1));
    const auto top = juce::jlimit (0.0f, h, velocityLine (r.hiVel));
    const auto bottom = juce::jlimit (0.0f, h, velocityLine (r.loVel - 1));

    auto& region = *regions.getUnchecked (index);
    // The added pixel lets the region cover the next column's line: edges 854 and 868 give x = 854
    // and width 15.
    region.setBounds (truncated (left), truncated (top), juce::jmax (0, truncated (right - left + 1.0f)),
                      juce::jmax (0, truncated (bottom - top)));

    if (region.text != r.name)
    {
        region.text = r.name;
        region.repaint();
    }
}

void VLSampleEditorSampleMapperStage::resized()
{
    updateKeyPositions();
    updateVelocityPositions();

    if (dataSource == nullptr)
        return;

    // Setting bounds calls componentMovedOrResized at once, so the flag has to cover the whole
    // loop.
    const juce::ScopedValueSetter<bool> placing (positioning, true);

    // Should the source hold more entries than there are regions, positionRegion ignores the
    // surplus indexes.
    for (int i = 0; i < dataSource->getNumRegions(); ++i)
        positionRegion (i);
}

void VLSampleEditorSampleMapperStage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);

    const auto width = (float) getWidth(), height = (float) getHeight();

    // Columns left of the keyboard's lowest visible key are not drawn. C lines are opaque, the
    // others half transparent.
    for (int i = juce::jmax (0, firstKey); i < keyEnd; ++i)
    {
        g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) (i % 12 == 0 ? 0xff : 0x80)));
        g.drawLine (keyEdge (i), 0.0f, keyEdge (i), height, 1.0f);
    }

    for (int i = 0; i < numVelocityLines; i += 16)
    {
        g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) (i % 32 == 0 ? 0xff : 0x80)));
        g.drawLine (0.0f, velocityLine (i), width, velocityLine (i), 1.0f);
    }

    if (rubberBand.getWidth() > 0.0f && rubberBand.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::deepskyblue.withAlpha ((juce::uint8) 0x80));
        g.fillRect (rubberBand);
        g.setColour (juce::Colours::deepskyblue);
        g.drawRect (rubberBand, 1.0f);
    }
}

//==============================================================================
void VLSampleEditorSampleMapperStage::stopWatching (VLSampleEditorSampleMapperRegion& region)
{
    region.removeComponentListener (this);
    region.removeListener (this);
}

void VLSampleEditorSampleMapperStage::rebuildRegions()
{
    if (dataSource == nullptr)
        return;

    const auto wanted = juce::jmax (0, dataSource->getNumRegions());

    // Surplus regions go from the end and the rest are reused. A click arrives here from inside a
    // region's own mouse handler, so with an unchanged count that region must survive.
    while (regions.size() > wanted)
    {
        auto* last = regions.getLast();
        stopWatching (*last);
        removeChildComponent (last);
        regions.removeLast();
    }

    while (regions.size() < wanted)
    {
        auto* region = regions.add (std::make_unique<VLSampleEditorSampleMapperRegion> (this));
        region->addComponentListener (this);
        region->addListener (this);
        addAndMakeVisible (region);
    }

    for (int i = 0; i < regions.size(); ++i)
    {
        auto& region = *regions.getUnchecked (i);
        // regionClicked selects by this number, so it has to match the region's place in the
        // array.
        region.index = i;

        if (const auto isSelected = selection.contains (i); region.selected != isSelected)
        {
            region.selected = isSelected;
            region.repaint();
        }
    }

    // Called directly because the stage's size may not have changed, while the entries or the
    // number of regions may have.
    resized();
}

void VLSampleEditorSampleMapperStage::setSelection (const juce::Array<int>& indexes, bool notify)
{
    selection = indexes;

    // With current index 3, a selection of 5 and 3 keeps 3, one of 5 and 7 moves it to 5, and an
    // empty one gives -1.
    if (! selection.contains (currentIndex))
        currentIndex = selection.isEmpty() ? -1 : selection.getFirst();

    rebuildRegions();

    // The source hears of it last, when the regions already show the new selection.
    if (notify && dataSource != nullptr)
        dataSource->selectionChanged (currentIndex);
}

juce::Array<int> VLSampleEditorSampleMapperStage::selectionToExtend() const
{
    return shiftDown ? selection : juce::Array<int>();
}

void VLSampleEditorSampleMapperStage::setRubberBand (juce::Rectangle<float> band)
{
    if (band == rubberBand)
        return;

    rubberBand = band;

    if (band.getWidth() > 0.0f && band.getHeight() > 0.0f)
    {
        // Taken afresh at each drag step: without shift, a region the band has left drops out
        // again; with shift, those already added stay.
        auto newSelection = selectionToExtend();

        for (int i = 0; i < regions.size(); ++i)
        {
            const auto bounds = regions.getUnchecked (i)->getBounds().toFloat();

            // Regions without area can't be caught. The duplicate check matters only with shift,
            // as the list otherwise starts empty and meets each index once.
            if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f && bounds.intersects (band)
                && ! (shiftDown && newSelection.contains (i)))
                newSelection.add (i);
        }

        setSelection (newSelection, true);
    }

    repaint();
}

void VLSampleEditorSampleMapperStage::regionClicked (VLSampleEditorSampleMapperRegion* region)
{
    // A shift-click on a selected region keeps it selected and the current index where it is.
    auto newSelection = selectionToExtend();
    // Without shift the list starts empty, so clicking one of several selected regions leaves it
    // as the only one and makes it current.
    newSelection.addIfNotAlreadyThere (region->index);
    setSelection (newSelection, true);
}

//==============================================================================
void VLSampleEditorSampleMapperStage::mouseDown (const juce::MouseEvent& e)
{
    shiftDown = e.mods.isShiftDown();

    // A press on empty stage clears the selection and reports -1; with shift held the selection
    // stays, ready to be extended.
    if (! shiftDown && ! selection.isEmpty())
        setSelection ({}, true);
}

void VLSampleEditorSampleMapperStage::mouseDrag (const juce::MouseEvent& e)
{
    const auto start = e.getMouseDownPosition().toFloat(), now = e.position;
    // The band may be dragged in any direction: from (50, 40) to (20, 90) it starts at (20, 40)
    // and is 30 by 50.
    setRubberBand ({ juce::jmin (start.x, now.x), juce::jmin (start.y, now.y),
                     std::abs (now.x - start.x), std::abs (now.y - start.y) });
}

void VLSampleEditorSampleMapperStage::mouseUp (const juce::MouseEvent&)
{
    // An empty band has no area, so this only takes it off the screen and leaves the selection
    // alone.
    setRubberBand ({});
}

void VLSampleEditorSampleMapperStage::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    shiftDown = mods.isShiftDown();
}

//==============================================================================
void VLSampleEditorSampleMapperStage::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                   const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                                   bool isStretchingBottom, bool isStretchingRight)
{
    const auto semitone = getSemitoneWidth();
    const auto stepHeight = (float) getHeight() / 127.0f;
    const auto moving = ! (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight);

    // Looking half a column inside each edge rounds it to the nearest key boundary. With key 61
    // from 854 to 868, a left edge at 860 looks at 867 and stays on 61, while 862 looks at 869 and
    // goes to 62.
    const auto loKey = noteAtX ((float) bounds.getX() + 0.5f * semitone);
    const auto hiKey = noteAtX ((float) bounds.getRight() - 0.5f * semitone);
    // Besides a missing grid, this catches a rectangle so narrow that the two inset points cross.
    const auto keysUnknown = loKey == -1 || hiKey < loKey;
    const auto span = velocitySpanOf ((float) bounds.getY(), (float) bounds.getHeight());

    auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (isStretchingLeft)
    {
        const auto newX = keysUnknown ? previous.getX() : truncated (keyEdge (loKey));
        // The width is corrected before x is replaced, which holds the right edge: x = 860 and
        // width 48 become 854 and 54.
        w = juce::jmax (0, w + x - newX);
        x = newX;
    }

    if (isStretchingRight)
    {
        // The extra pixel matches positionRegion: key 62 starting at 868 with 14-pixel columns
        // ends at 883.
        const auto right = (hiKey == -1 || hiKey < loKey) ? previous.getRight()
                                                          : truncated ((float) truncated (keyEdge (hiKey)) + semitone + 1.0f);
        x = juce::jmin (x, right);
        w = right - x;
    }

    if (moving)
    {
        if (loKey == -1)
        {
            w = juce::jmax (0, w + x - previous.getX());
            x = previous.getX();
        }
        else
        {
            // However far it is dragged, its top key stays at or below 127.
            const auto keysSpanned = semitone > 0.0f ? rounded ((float) previous.getWidth() / semitone) : 1;
            // A region 29 pixels wide spans 2 columns of 14, so its lowest key can be at most 126.
            x = truncated (keyEdge (juce::jmin (loKey, 128 - keysSpanned)));
        }
    }

    if (isStretchingTop)
    {
        // Under two velocity steps of height the top edge stays where it was.
        const auto newY = span.steps < 1.0f ? previous.getY() : truncated (velocityLine (span.topVel));
        h = juce::jmax (0, h + y - newY);
        y = newY;
    }

    if (isStretchingBottom)
    {
        const auto bottom = span.steps < 1.0f ? previous.getBottom() : truncated (velocityLine (span.bottomVel));
        y = juce::jmin (y, bottom);
        h = bottom - y;
    }

    if (moving)
    {
        // However far it is dragged, its bottom velocity stays at or above 1.
        const auto velocitiesSpanned = (stepHeight > 0.0f ? rounded ((float) previous.getHeight() / stepHeight - 1.0f) : 0) + 1;
        // At stage height 254, a region 42 tall spans 21 velocities, so its top stops at 21, which
        // is y = 212, and its bottom lands on 254.
        const auto topVel = span.topVel >= velocitiesSpanned ? juce::jmin (span.topVel, 127) : velocitiesSpanned;
        y = truncated (velocityLine (topVel));
    }

    bounds.setBounds (x, y, w, h);
}

void VLSampleEditorSampleMapperStage::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (positioning)
        return;

    auto* region = dynamic_cast<VLSampleEditorSampleMapperRegion*> (&component);

    if (region == nullptr)
    {
        VLLogger::getInstance()->logError ("VLSampleEditorSampleMapperStage received a componentMovedOrResized() callback about a "
                                           "component that isn't a VLSampleEditorSampleMapperRegion. This should never happen.");
        return;
    }

    const auto index = regions.indexOf (region);

    if (index < 0)
    {
        VLLogger::getInstance()->logError ("VLSampleEditorSampleMapperStage received a componentMovedOrResized() callback about a "
                                           "region that isn't in its array. This should never happen.");
        return;
    }

    if (dataSource == nullptr)
        return;

    // Starts from the stored entry, so the name survives, as do the notes when the key grid is
    // missing.
    auto r = dataSource->getRegion (index);
    const auto bounds = region->getBounds();
    const auto semitone = getSemitoneWidth();
    // The same insets as in checkBounds: a region from 854 to 883 looks at 861 and 876 and reads
    // back keys 61 and 62.
    const auto lo = noteAtX ((float) bounds.getX() + 0.5f * semitone);
    const auto hi = noteAtX ((float) bounds.getRight() - 0.5f * semitone);
    const auto span = velocitySpanOf ((float) bounds.getY(), (float) bounds.getHeight());

    // Each end pushes the other along to keep the range in order. Should the two cross, the high
    // key is applied last and wins: lo 62 and hi 61 store 61 for both.
    if (lo != -1)
    {
        r.loNote = lo;
        r.hiNote = juce::jmax (r.hiNote, lo);
    }

    if (hi != -1)
    {
        r.hiNote = hi;
        r.loNote = juce::jmin (hi, r.loNote);
    }

    r.hiVel = span.topVel;
    r.loVel = juce::jmin (span.topVel, span.bottomVel);
    dataSource->setRegion (index, r);
}
