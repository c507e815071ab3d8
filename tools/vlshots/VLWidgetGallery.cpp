/*
 * Builds the named pictures that show widgets in their various states, and lays finished pictures
 * out on one sheet. makeWidgetGallery calls the add functions in turn, and each appends shots
 * whose render functions hold their settings by value, so no widget exists until a shot is
 * rendered. Most shots go through the shot template, which creates a component, sets it up and
 * passes it to picture or pictureDisabled; the menu, tooltip and tab shots bring their own render
 * functions. makeContactSheet needs only names and images and keeps their order.
 */
#include "VLWidgetGallery.h"

#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLOutlineButton.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/shell/widgets/VLNumericInput.h"
#include "ui/shell/widgets/VLSlider.h"
#include "ui/shell/widgets/VLWebLinkButton.h"

#include <memory>

namespace
{
// Opaque, so translucent widget colours such as the 0x8c000000 label background blend with a known
// colour.
const juce::Colour backdrop (0xff30363e);

/** Draws a component (and its children) over the backdrop, with some margin. */
juce::Image picture (juce::Component& component, int margin = 10)
{
    // The margin is added on both sides: a 110 by 110 slider gives a 130 by 130 image. The
    // component must have its size by now, or only the margins are left.
    juce::Image image (juce::Image::ARGB, component.getWidth() + 2 * margin, component.getHeight() + 2 * margin, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    // Moves the component's own (0, 0) inside the margin, after the fill has covered the whole
    // image.
    g.setOrigin (margin, margin);
    // Paints straight into the image, so the component needs no window. The false keeps the
    // component's own alpha in effect.
    component.paintEntireComponent (g, false);
    return image;
}

/** A parent whose enabled flag stands for a disabled screen. */
juce::Image pictureDisabled (juce::Component& component)
{
    // A component reports itself as disabled when its parent is, even though its own flag stays
    // on. The widget is therefore drawn as it would be on a disabled screen, without changing its
    // own state.
    juce::Component parent;
    // The same size as the component, so the disabled picture matches the enabled one pixel for
    // pixel in its dimensions.
    parent.setSize (component.getWidth(), component.getHeight());
    parent.addAndMakeVisible (component);
    parent.setEnabled (false);
    auto image = picture (parent);
    // The component belongs to the caller and outlives this parent, so it is detached first.
    parent.removeChildComponent (&component);
    return image;
}

// Wraps a set-up function into a shot. The component type must be default-constructible and is
// named explicitly by callers, since it cannot be deduced from a lambda. setUp has to give the
// component a size, because nothing else here does.
template <typename ComponentType>
VLGalleryShot shot (const juce::String& name, std::function<void (ComponentType&)> setUp, bool disabled = false)
{
    // Captured by value, because the render function runs long after this call has returned. Each
    // render makes a fresh component, so shots share no state and can be drawn in any order or
    // more than once.
    return { name, [setUp, disabled]
    {
        ComponentType component;
        setUp (component);
        return disabled ? pictureDisabled (component) : picture (component);
    } };
}

//==============================================================================
void addLabels (std::vector<VLGalleryShot>& shots)
{
    // Returns a set-up function rather than a label, so shots that differ only in weight and text
    // share the rest.
    const auto label = [] (int weight, const juce::String& text)
    {
        return [weight, text] (VLLabel& l)
        {
            l.setText (text, juce::dontSendNotification);
            l.setFontWeight (weight);
            l.setColour (juce::Label::textColourId, juce::Colours::white);
            l.setSize (220, 30);
        };
    };

    shots.push_back (shot<VLLabel> ("label-regular", label (VLLabel::regular, "Regular Work Sans")));
    shots.push_back (shot<VLLabel> ("label-light", label (VLLabel::light, "Light Work Sans")));
    shots.push_back (shot<VLLabel> ("label-bold", label (VLLabel::bold, "Bold Work Sans")));
    shots.push_back (shot<VLLabel> ("label-disabled", label (VLLabel::regular, "Disabled label"), true));

    shots.push_back (shot<VLLabel> ("label-styled", [] (VLLabel& l)
    {
        l.setText ("Styled: fixed 22, outline", juce::dontSendNotification);
        l.setFixedFontHeight (22.0f);
        l.setJustificationType (juce::Justification::centred);
        l.setColour (juce::Label::textColourId, juce::Colour (0xffffd27f));
        l.setColour (juce::Label::backgroundColourId, juce::Colour (0x8c000000));
        l.setColour (juce::Label::outlineColourId, juce::Colour (0xffffd27f));
        l.setSize (280, 40);
    }));

    // The casts to int and the decay of the names to const char* give both pairs one type, which
    // the braced list needs.
    for (const auto& [name, orientation] : { std::pair { "label-reads-upward", (int) VLLabel::readsUpward },
                                             std::pair { "label-reads-downward", (int) VLLabel::readsDownward } })
    {
        // The orientation is copied under a new name because a structured binding cannot be
        // captured directly before C++20.
        shots.push_back (shot<VLLabel> (name, [o = orientation] (VLLabel& l)
        {
            l.setText ("CUTOFF", juce::dontSendNotification);
            l.setFontWeight (VLLabel::bold);
            l.setJustificationType (juce::Justification::centred);
            l.setColour (juce::Label::textColourId, juce::Colours::white);
            l.setOrientation (o);
            // Tall and narrow, as the text runs along the height.
            l.setSize (24, 110);
        }));
    }
}

void addSliders (std::vector<VLGalleryShot>& shots)
{
    // Set-up for a dial in the range 0 to 1. The shots made with it differ in scale or value
    // alone, so comparing "slider-rotary" with "slider-rotary-scale-0.5" shows just what drawScale
    // does.
    const auto rotary = [] (float scale, double value)
    {
        return [scale, value] (VLSlider& s)
        {
            s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // The range goes before the value, because setValue limits the value to the current
            // range.
            s.setRange (0.0, 1.0);
            s.setValue (value);
            s.drawScale = scale;
            s.setSize (110, 110);
        };
    };

    shots.push_back (shot<VLSlider> ("slider-rotary", rotary (1.0f, 0.65)));
    shots.push_back (shot<VLSlider> ("slider-rotary-disabled", rotary (1.0f, 0.65), true));
    shots.push_back (shot<VLSlider> ("slider-rotary-scale-0.5", rotary (0.5f, 0.65)));
    shots.push_back (shot<VLSlider> ("slider-rotary-styled", [rotary] (VLSlider& s)
    {
        // Applies the shared set-up at once, then adds colours on top. The helper is captured by
        // value since it is a local of addSliders.
        rotary (1.0f, 0.3) (s);
        s.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff4fc3f7));
        s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    }));

    const auto linear = [] (juce::Slider::SliderStyle style, int width, int height)
    {
        return [style, width, height] (VLSlider& s)
        {
            s.setSliderStyle (style);
            s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s.setRange (0.0, 10.0);
            s.setValue (6.5);
            // The answer depends on the style set above. setValue does not move the two outer
            // thumbs, so they get their own values: 2.0 and 7.5 of 10 put them at 20 and 75
            // percent of the track.
            if (s.isTwoValue())
            {
                s.setMinAndMaxValues (2.0, 7.5);
                s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
            }
            s.setColour (juce::Slider::trackColourId, juce::Colour (0xff808080));
            s.setSize (width, height);
        };
    };

    shots.push_back (shot<VLSlider> ("slider-linear-horizontal", linear (juce::Slider::LinearHorizontal, 200, 30)));
    shots.push_back (shot<VLSlider> ("slider-linear-horizontal-disabled", linear (juce::Slider::LinearHorizontal, 200, 30), true));
    shots.push_back (shot<VLSlider> ("slider-linear-vertical", linear (juce::Slider::LinearVertical, 30, 140)));
    shots.push_back (shot<VLSlider> ("slider-two-value", linear (juce::Slider::TwoValueHorizontal, 200, 30)));
    shots.push_back (shot<VLSlider> ("slider-bar", linear (juce::Slider::LinearBar, 160, 24)));

    shots.push_back (shot<VLSlider> ("slider-image-strip", [] (VLSlider& s)
    {
        // A generated strip of 32 frames: a dial whose needle turns with the frame.
        constexpr int frames = 32, size = 64;
        // One column of square frames, 64 wide and 64 * 32 = 2048 high; frame i starts at y = i *
        // 64.
        juce::Image strip (juce::Image::ARGB, size, size * frames, true);
        {
            // The inner block ends this Graphics, and with it the drawing, before the strip is
            // handed to the slider.
            juce::Graphics g (strip);
            for (int i = 0; i < frames; ++i)
            {
                // Taking 6 off each side leaves a dial 52 across, so its radius of 26 holds the
                // needle of length 24 and nothing spills into the next frame.
                const auto area = juce::Rectangle<float> (0.0f, (float) (i * size), (float) size, (float) size).reduced (6.0f);
                g.setColour (juce::Colour (0xff505860));
                g.fillEllipse (area);
                // Divides by frames - 1 so that both ends are reached: frame 0 gives -2.4 radians
                // and frame 31 gives 2.4.
                const auto angle = juce::jmap ((float) i / (frames - 1), -2.4f, 2.4f);
                const auto centre = area.getCentre();
                g.setColour (juce::Colour (0xffffb74d));
                // Angle 0 points straight up and positive angles turn clockwise, as y grows
                // downwards: hence sin for x and -cos for y.
                g.drawLine ({ centre, centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 24.0f }, 4.0f);
            }
        }

        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setRange (0.0, 1.0);
        s.setValue (0.7);
        s.useImageStrip = true;
        // juce::Image is a reference-counted handle, so the pixels outlive the local variable.
        s.stripImage = strip;
        // Must match the number of frames drawn into the strip.
        s.stripFrames = frames;
        s.setSize (96, 96);
    }));
}

void addNumericInputs (std::vector<VLGalleryShot>& shots)
{
    // Builds the set-up for an input from -24 to 24 in steps of 0.01. The range is set before the
    // value, so that -3.5 is judged against it.
    const auto input = [] (const juce::String& caption, int width, int height, bool row)
    {
        return [caption, width, height, row] (VLNumericInput& n)
        {
            n.setNormalisableRange ({ -24.0, 24.0, 0.01 });
            n.setValue (-3.5, juce::dontSendNotification);
            n.setTextValueSuffix (" st");
            n.setCaptionText (caption);
            if (row)
                n.setRowLayout();
            n.setSize (width, height);
        };
    };

    shots.push_back (shot<VLNumericInput> ("numeric-input-stacked", input ("TUNE", 90, 44, false)));
    shots.push_back (shot<VLNumericInput> ("numeric-input-row", input ("MAIN TUNING", 260, 36, true)));
    shots.push_back (shot<VLNumericInput> ("numeric-input-disabled", input ("TUNE", 90, 44, false), true));
    shots.push_back (shot<VLNumericInput> ("numeric-input-styled", [input] (VLNumericInput& n)
    {
        // The returned set-up is called straight away, and the colours and caption height then go
        // over its result.
        input ("VOLUME", 110, 50, false) (n);
        n.setBackgroundColour (juce::Colour (0xcc1d3557));
        n.setCaptionColour (juce::Colour (0xffa8dadc));
        n.setCaptionFontHeight (12.0f);
    }));
}

void addButtons (std::vector<VLGalleryShot>& shots)
{
    // The width is fixed at 140, so "text-button-tall" differs from "text-button" in height and
    // caption only.
    const auto text = [] (const juce::String& caption, int height)
    {
        return [caption, height] (juce::TextButton& b)
        {
            b.setButtonText (caption);
            b.setSize (140, height);
        };
    };

    shots.push_back (shot<juce::TextButton> ("text-button", text ("CHOOSE LOCATION", 30)));
    shots.push_back (shot<juce::TextButton> ("text-button-tall", text ("NEXT", 40)));
    shots.push_back (shot<juce::TextButton> ("text-button-disabled", text ("CHOOSE LOCATION", 30), true));
    shots.push_back (shot<juce::TextButton> ("text-button-toggled", [text] (juce::TextButton& b)
    {
        text ("TOGGLED ON", 30) (b);
        b.setClickingTogglesState (true);
        // Sets the state directly, without a click and without telling listeners. The on colour
        // below is the one used while a button is toggled on.
        b.setToggleState (true, juce::dontSendNotification);
        b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2e7d32));
    }));

    shots.push_back (shot<VLOutlineButton> ("outline-button", [] (VLOutlineButton& b)
    {
        b.setButtonText ("OUTLINED");
        // The alpha of 0xb3 is 179 of 255, so about 70 percent white over the backdrop.
        b.setColour (VLOutlineButton::outlineColourId, juce::Colour (0xb3ffffff));
        b.setSize (140, 30);
    }));

    shots.push_back (shot<VLWebLinkButton> ("web-link-button", [] (VLWebLinkButton& b)
    {
        b.setButtonText ("Forgot your password?");
        b.setSize (180, 24);
    }));
}

void addComboBoxes (std::vector<VLGalleryShot>& shots)
{
    const auto combo = [] (juce::Justification justification, bool select)
    {
        return [justification, select] (juce::ComboBox& c)
        {
            // Ids count up from 1, as 0 stands for no selection in a ComboBox: "Whole numbers" is
            // 1, "Tenths" 2 and "Stop points" 3.
            c.addItemList ({ "Whole numbers", "Tenths", "Stop points" }, 1);
            c.setTextWhenNothingSelected ("Snap mode...");
            // Picks "Tenths". When skipped, the box shows the placeholder text set above.
            if (select)
                c.setSelectedId (2, juce::dontSendNotification);
            c.setJustificationType (justification);
            c.setSize (180, 26);
        };
    };

    shots.push_back (shot<juce::ComboBox> ("combo-box", combo (juce::Justification::centredLeft, true)));
    shots.push_back (shot<juce::ComboBox> ("combo-box-right-aligned", combo (juce::Justification::centredRight, true)));
    shots.push_back (shot<juce::ComboBox> ("combo-box-nothing-selected", combo (juce::Justification::centredLeft, false)));
    shots.push_back (shot<juce::ComboBox> ("combo-box-disabled", combo (juce::Justification::centredLeft, true), true));
}

void addMenuTooltipAndTabs (std::vector<VLGalleryShot>& shots)
{
    // A PopupMenu is not a component, so picture cannot draw it. The look and feel's own drawing
    // methods are called instead, with a layout worked out here.
    shots.push_back ({ "popup-menu", []
    {
        // Looked up when the shot is rendered, so it is the look and feel installed at that time.
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        juce::PopupMenu subMenu;
        subMenu.addItem (10, "Inside");

        std::vector<juce::PopupMenu::Item> items;
        const auto add = [&items] (const juce::String& text, bool enabled, bool ticked, const juce::String& shortcut = {})
        {
            juce::PopupMenu::Item item (text);
            // Taken before the item is added, so the first gets 1. The separator takes a place
            // too, which makes "Sub-menu" 6.
            item.itemID = (int) items.size() + 1;
            item.isEnabled = enabled;
            item.isTicked = ticked;
            item.shortcutKeyDescription = shortcut;
            items.push_back (std::move (item));
        };

        add ("Open Preset...", true, false, "Ctrl+O");
        add ("Highlighted item", true, false);
        add ("Ticked item", true, true);
        add ("Disabled item", false, false);
        items.push_back (juce::PopupMenu::Item().setID (0));
        items.back().isSeparator = true;
        add ("Sub-menu", true, false);
        // The item owns its sub-menu, so it gets a copy on the heap.
        items.back().subMenu = std::make_unique<juce::PopupMenu> (subMenu);

        constexpr int width = 240, itemHeight = 24;
        // Six items of 24 plus 8 give 152; the 8 is split into 4 above the first row and 4 below
        // the last. The separator takes a full row like the others.
        const auto height = (int) items.size() * itemHeight + 8;
        juce::Image image (juce::Image::ARGB, width + 20, height + 20, true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.setOrigin (10, 10);

        const juce::PopupMenu::Options options;
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, width, height, options);

        // Index 1 is drawn as highlighted, which is "Highlighted item"; adding an entry before it
        // would move the highlight to another one.
        for (size_t i = 0; i < items.size(); ++i)
            lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 4 + (int) i * itemHeight, width, itemHeight }, i == 1, items[i], options);

        return image;
    } });

    shots.push_back ({ "tooltip", []
    {
        const juce::String tip ("A tooltip wraps by word once its text is wider than four hundred pixels, "
                                "and stays centred line by line.");
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        // Only the size of the result is used, not its position. The large area leaves room for
        // the tooltip's natural size.
        const auto bounds = lookAndFeel.getTooltipBounds (tip, {}, { 0, 0, 2000, 2000 });
        juce::Image image (juce::Image::ARGB, bounds.getWidth() + 20, bounds.getHeight() + 20, true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.setOrigin (10, 10);
        lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        return image;
    } });

    for (const auto& [name, orientation] : { std::pair { "tabs-top", juce::TabbedButtonBar::TabsAtTop },
                                             std::pair { "tabs-left", juce::TabbedButtonBar::TabsAtLeft } })
    {
        // TabbedButtonBar needs its orientation when constructed, so it cannot go through the shot
        // template, which default-constructs.
        shots.push_back ({ name, [o = orientation]
        {
            juce::TabbedButtonBar bar (o);
            // The -1 appends, so the tabs get indices 0, 1 and 2 in this order, and the calls
            // below rely on that.
            bar.addTab ("SAMPLE STORE", juce::Colour (0xff3a3f47), -1);
            bar.addTab ("FILE BROWSER", juce::Colour (0xff3a3f47), -1);
            bar.addTab ("DISABLED", juce::Colour (0xff3a3f47), -1);
            bar.setTabBackgroundColour (0, juce::Colour (0xff5c6bc0));
            bar.getTabButton (2)->setEnabled (false);
            bar.setCurrentTabIndex (0, false);
            // The long side follows the tabs: 420 by 36 along the top, 36 by 360 down the left.
            bar.setSize (o == juce::TabbedButtonBar::TabsAtTop ? 420 : 36, o == juce::TabbedButtonBar::TabsAtTop ? 36 : 360);
            return picture (bar);
        } });
    }
}
} // namespace

// The order of these calls is the order of the pictures in the listing and on the sheet.
std::vector<VLGalleryShot> makeWidgetGallery()
{
    std::vector<VLGalleryShot> shots;
    addLabels (shots);
    addSliders (shots);
    addNumericInputs (shots);
    addButtons (shots);
    addComboBoxes (shots);
    addMenuTooltipAndTabs (shots);
    return shots;
}

juce::Image makeContactSheet (const std::vector<std::pair<juce::String, juce::Image>>& pictures)
{
    // A cell just holds the 420 wide tab bar with its two margins of 10. Pictures are neither
    // scaled nor clipped to their cell, so a wider one would run into the next column.
    constexpr int columns = 4, cellWidth = 440, captionHeight = 20, gap = 12;

    // Rows as tall as their tallest picture.
    std::vector<int> rowHeights;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        // Opens a row at every fourth picture, the first included, so back() below has an element.
        if (i % columns == 0)
            rowHeights.push_back (0);
        rowHeights.back() = juce::jmax (rowHeights.back(), pictures[i].second.getHeight() + captionHeight);
    }

    // Starts with the gap above the first row, and each row adds the one below it. An empty list
    // gives a sheet 12 high.
    int totalHeight = gap;
    for (auto h : rowHeights)
        totalHeight += h + gap;

    juce::Image sheet (juce::Image::ARGB, columns * (cellWidth + gap) + gap, totalHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1e2227));
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (13.0f));

    int y = gap;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const auto row = i / columns;
        // Picture 5 lies in row 1, column 1, so x is 12 + 452 = 464.
        const auto x = gap + (int) (i % columns) * (cellWidth + gap);

        // Moves down by the row just finished when a new one begins. Picture 0 is left out because
        // no row precedes it.
        if (i > 0 && i % columns == 0)
            y += rowHeights[row - 1] + gap;

        g.setColour (juce::Colour (0xffc8ccd2));
        // The final true shortens a name that is too long with an ellipsis.
        g.drawText (pictures[i].first, x, y, cellWidth, captionHeight, juce::Justification::centredLeft, true);
        g.drawImageAt (pictures[i].second, x, y + captionHeight);
    }

    return sheet;
}
