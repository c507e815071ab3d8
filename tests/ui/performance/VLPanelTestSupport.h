#pragma once

#include "ui/performance/background/VLMainViewBackground.h"
#include "ui/performance/elements/VLUIElement.h"
#include "ui/performance/view/VLPerformanceView.h"
#include "ui/performance/view/VLPerformanceViewHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VLAudioProcessor;
class VLPerformanceViewTab;

namespace vltest::panel
{
/** A panel node's attributes, in the order they are set. */
using NodeProperties = std::vector<std::pair<juce::Identifier, juce::var>>;

/** A node of the type with the attributes, as a preset's "ui" section holds it. */
juce::ValueTree elementNode (const juce::Identifier& type, const NodeProperties& properties);

/** What the performance view asked of its screen. */
struct HostCalls
{
    std::vector<juce::Point<int>> scrollOffsets;
    int repaints = 0;
    std::vector<std::pair<int, juce::ValueTree>> midiLearnMenus;
};

/** A screen for the performance view: the main view's rows (a 50-pixel top bar, the panel,
    a 100-pixel keyboard row with a 10-pixel margin), its background, and a record of what
    the view asked of it. */
class TestScreen : public juce::Component,
                   public VLPerformanceViewHost
{
public:
    explicit TestScreen (VLAudioProcessor& processor);
    ~TestScreen() override;

    bool isBarebonesLayout() const override     { return barebones; }
    void setBackgroundScrollOffset (juce::Point<int> offset) override;
    void showMidiLearnMenu (int target, const juce::ValueTree& node) override;

    /** The preset load's steps for the panel and the background. */
    void refreshForPreset();

    void paint (juce::Graphics&) override;
    void resized() override;

    VLAudioProcessor& processor;
    bool barebones = false;
    HostCalls calls;
    VLMainViewBackground background;
    VLPerformanceView view;
};

/** An element that only paints its bounding box and a thin outline: the tests' builder. */
class StubElement : public VLUIElement
{
public:
    StubElement (const bool* flag, juce::ValueTree elementNode);
    void paint (juce::Graphics&) override;
};

/** The tab's element built for the node, or nullptr. */
VLUIElement* elementFor (const VLPerformanceViewTab& tab, const juce::ValueTree& node);

/** Adopts a stub element for every child of the tab that names an element kind and has no
    built element yet, standing in for the builders still to be written, and puts every
    element in child order, later children above. */
void adoptStubElements (VLPerformanceViewTab& tab);

/** Copies the gallery preset's folder into the folder and writes its images there:
    "Images/background.png" (an ARGB gradient backgroundHeight pixels high whose alpha
    falls to the right), "Images/panel.png" and "Images/frames.png", the image buttons'
    faces, badge and frame strip, and the knob skins "Images/knob-strip.png" and
    "Images/fader-strip.png". Returns the preset. */
juce::File makeGallery (const juce::File& folder, int backgroundHeight = 300);

/** Writes an image as PNG; false when it could not be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** A knob skin: frames of the size, stacked or side by side, each filled in proportion
    to its position in the strip. */
juce::Image makeSkinStrip (int frames, juce::Point<int> frameSize, bool horizontal);

/** A gradient image of the format and size with varied values in every channel. */
juce::Image makeGradientImage (juce::Image::PixelFormat format, int width, int height);

/** Loads the preset file through the file manager as the program opens one. */
bool loadPreset (VLAudioProcessor& processor, const juce::File& preset);
} // namespace vltest::panel
