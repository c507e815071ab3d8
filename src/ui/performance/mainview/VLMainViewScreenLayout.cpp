/*
 * Lays out the main screen as a column of three rows: a top bar of fixed height, the preset's
 * panel taking the spare height, and the keyboard with its strips. Nested flex boxes are filled
 * first and placed together by one performLayout() call, after which the voice count overlay is
 * positioned from the panel's final bounds. The parent's width decides between the full layout and
 * a narrow one without TUNE and the strips.
 */
#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"
#include "ui/performance/view/VLPanelGeometry.h"

namespace
{
juce::FlexItem leftOfNeighbour (juce::Component& component)
{
    // Margins run top, right, bottom, left, so this is a gap of one pixel on the component's left
    // side.
    return juce::FlexItem (component).withMargin ({ 0.0f, 0.0f, 0.0f, 1.0f });
}
} // namespace

void VLMainViewScreen::resized()
{
    const auto& ui = instrument.uiTree;
    // Read as the performance view reads it, so a hand-written size never makes it absurd.
    const auto uiWidth = (float) VLPanelGeometry::readDesignWidth (ui, getWidth());
    // Measured on the parent, not on the screen itself: 812 still gives the full layout, 811 the
    // narrow one.
    const auto fullLayout = getParentWidth() >= fullLayoutWidth;

    juce::FlexBox topBar;
    topBar.flexDirection = juce::FlexBox::Direction::row;
    topBar.flexWrap = juce::FlexBox::Wrap::noWrap;
    topBar.alignItems = juce::FlexBox::AlignItems::stretch;
    topBar.items.add (juce::FlexItem (logo).withWidth (46.0f));
    topBar.items.add (leftOfNeighbour (browseButton).withMinWidth (160.0f));
    topBar.items.add (leftOfNeighbour (filenameBox).withMinWidth (100.0f).withFlex (1.0f));
    topBar.items.add (leftOfNeighbour (volumeInput).withWidth (80.0f));
    topBar.items.add (leftOfNeighbour (volumeMeter).withWidth (15.0f));

    // A component left out of the flex box keeps its old bounds, so TUNE has to be hidden as well.
    tuneInput.setVisible (fullLayout);

    if (fullLayout)
        topBar.items.add (leftOfNeighbour (tuneInput).withWidth (80.0f));

    topBar.items.add (leftOfNeighbour (fileButton).withMinWidth (100.0f));

    juce::FlexBox viewRow;
    viewRow.flexDirection = juce::FlexBox::Direction::row;

    if (performanceView.isNaturalSize())
    {
        // Two equal spacers centre a panel of fixed width: 800 in a row of 1000 leaves 100 on each
        // side.
        viewRow.items.add (juce::FlexItem().withFlex (1.0f));
        viewRow.items.add (juce::FlexItem (performanceView).withWidth (uiWidth));
        viewRow.items.add (juce::FlexItem().withFlex (1.0f));
    }
    else
    {
        viewRow.items.add (juce::FlexItem (performanceView).withWidth (uiWidth).withFlex (1.0f));
    }

    juce::FlexBox keyboardRow;
    keyboardRow.flexDirection = juce::FlexBox::Direction::row;
    keyboardRow.flexWrap = juce::FlexBox::Wrap::wrap;
    keyboardRow.justifyContent = juce::FlexBox::JustifyContent::center;
    keyboardRow.alignContent = juce::FlexBox::AlignContent::center;
    keyboardRow.alignItems = juce::FlexBox::AlignItems::stretch;

    if (fullLayout)
    {
        // As wide as a white key but at least 20: keys of 16 give strips of 20, keys of 24 give
        // 24.
        const auto stripWidth = juce::jmax (keyboard.getKeyWidth(), 20.0f);

        for (auto* strip : { static_cast<juce::Component*> (&pitchBendSlider), static_cast<juce::Component*> (&modWheelSlider) })
            keyboardRow.items.add (juce::FlexItem (*strip).withWidth (stripWidth).withMinHeight (100.0f)
                                                          .withMargin ({ 0.0f, 5.0f, 0.0f, 0.0f }));
    }
    else
    {
        // Left out of the row, the strips would stay where the last wide layout put them, over the keyboard.
        pitchBendSlider.setBounds ({});
        modWheelSlider.setBounds ({});
    }

    keyboardRow.items.add (juce::FlexItem (keyboard).withFlex (1.0f).withMinWidth (300.0f).withMaxWidth (1200.0f)
                                                    .withMinHeight (100.0f));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The items refer to the local boxes instead of copying them, so these must be complete and
    // alive until performLayout() returns. At a height of 600, the bar's 50, the keyboard's 100
    // and its margin of 10 leave 440 for the panel.
    column.items.add (juce::FlexItem (topBar).withHeight (50.0f));
    column.items.add (juce::FlexItem (viewRow).withFlex (1.0f));
    column.items.add (juce::FlexItem (keyboardRow).withMinHeight (100.0f).withMargin ({ 0.0f, 10.0f, 10.0f, 10.0f }));
    column.performLayout (getLocalBounds());

    // Valid only after performLayout(). The overlay sits 10 pixels in from the panel's left edge
    // and ends 4 above its bottom.
    const auto view = performanceView.getBounds();
    voiceCountOverlay.setBounds (view.getX() + 10, view.getBottom() - 24, 180, 20);
}
