/*
 * Shows the engine settings in sliders and toggles and hands them back to the processor in one go.
 * The constructor fills the controls without notifications and adds the listeners after that, so
 * building the page does not count as a change. From then on a click or slider move just sets the
 * changed flag, and clicks on the mode toggles also refresh which controls are enabled. The
 * destructor looks at that flag and calls commit, which reads the final state of the controls, so
 * values in between never reach the processor.
 */
#include "ui/browser/preferences/VLEnginePreferencesScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/settings/VLSettingsScreenStyle.h"

#include <array>
#include <utility>

namespace
{
constexpr int engineModeRadioGroup = 1001;
// Both buffer sliders share this range. A slider snaps to whole steps counted from the minimum, so
// a sampler size of 5000 shows as 5120, and commit would then pass on 5120.
constexpr double minimumBufferFrames = 4096.0, maximumBufferFrames = 262144.0, bufferStepFrames = 1024.0;

// The range has to be set before the value: a new juce::Slider runs from 0 to 10 and would clip a
// larger value.
void configureSlider (juce::Slider& slider, double minimum, double maximum, double step, int value)
{
    slider.setRange (minimum, maximum, step);
    slider.setNumDecimalPlacesToDisplay (0);
    slider.setValue (value, juce::dontSendNotification);
}
} // namespace

VLEnginePreferencesScreen::VLEnginePreferencesScreen (VLAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    VLSettingsScreenStyle::configureTitle (titleLabel, "Engine Preferences");

    for (auto* label : { &effectsLabel, &maxVoicesLabel, &maxOscillatorVoicesLabel, &engineModeLabel, &preloadLabel,
                         &readBufferLabel, &ramUsageLabel })
        label->setJustificationType (juce::Justification::centredRight);

    const auto& sampler = processor.sampler;
    configureSlider (maxVoicesSlider, 1.0, 1000.0, 1.0, processor.getMaxVoices());
    configureSlider (maxOscillatorVoicesSlider, 1.0, 500.0, 1.0, processor.getMaxOscillatorVoices());
    configureSlider (preloadSlider, minimumBufferFrames, maximumBufferFrames, bufferStepFrames, sampler.getPreloadBufferSize());
    configureSlider (readBufferSlider, minimumBufferFrames, maximumBufferFrames, bufferStepFrames, sampler.getReadBufferSize());

    // The toggles copy the present state silently.
    disableEffectsToggle.setToggleState (processor.getDisableEffectsWhenNotInUse(), juce::dontSendNotification);
    autoToggle.setToggleState (sampler.isAutoEngineMode(), juce::dontSendNotification);
    // A radio group works among children of one parent, and these two have no parent yet. That is
    // why both states are set explicitly below instead of relying on one to switch off the other.
    ramToggle.setRadioGroupId (engineModeRadioGroup);
    diskStreamingToggle.setRadioGroupId (engineModeRadioGroup);
    ramToggle.setToggleState (sampler.getEngineMode() == VLMPESampler::memoryMode, juce::dontSendNotification);
    diskStreamingToggle.setToggleState (sampler.getEngineMode() == VLMPESampler::streamingMode, juce::dontSendNotification);

    // "RAM" is not listened to: switching it on turns "Disk Streaming" off with a click.
    for (auto* button : { &autoToggle, &diskStreamingToggle, &disableEffectsToggle })
        button->addListener (this);

    for (auto* slider : { &maxVoicesSlider, &maxOscillatorVoicesSlider, &preloadSlider, &readBufferSlider })
        slider->addListener (this);

    ramUsageField.setReadOnly (true);
    // The estimate is taken once, while the page is built, and the text is set without a change
    // message.
    ramUsageField.setText (memoryUsageText (processor.getEstimatedMemoryUsageMB()), false);

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &maxVoicesLabel, &maxVoicesSlider, &maxOscillatorVoicesLabel, &maxOscillatorVoicesSlider,
             &engineModeLabel, &autoToggle, &ramToggle, &diskStreamingToggle, &preloadLabel, &preloadSlider,
             &readBufferLabel, &readBufferSlider, &effectsLabel, &disableEffectsToggle, &ramUsageLabel, &ramUsageField })
        addAndMakeVisible (child);

    // Brings the enabled states in line with the toggles set above, since those sent no click.
    updateEnablement();
}

// The commit runs in the destructor body because the controls it reads are still alive there. The
// processor must therefore outlive the page.
VLEnginePreferencesScreen::~VLEnginePreferencesScreen()
{
    if (changed)
        commit();
}

// Two decimals are kept even for round values: 512.5 gives "512.50 MB".
juce::String VLEnginePreferencesScreen::memoryUsageText (float megabytes)
{
    return juce::String (megabytes, 2) + " MB";
}

// Reads every setting from its control, changed or not. The casts lose nothing, as the sliders
// hold whole numbers. In the call the read buffer comes before the preload buffer, the reverse of
// their order on the page.
void VLEnginePreferencesScreen::commit()
{
    changed = false;

    // With "Auto" the processor stores the sampler's own mode and buffer sizes instead.
    processor.setEngineSettings ((int) maxVoicesSlider.getValue(), (int) maxOscillatorVoicesSlider.getValue(),
                                 autoToggle.getToggleState(),
                                 ramToggle.getToggleState() ? VLMPESampler::memoryMode : VLMPESampler::streamingMode,
                                 (int) readBufferSlider.getValue(), (int) preloadSlider.getValue());
    processor.setDisableEffectsWhenNotInUse (disableEffectsToggle.getToggleState());
}

// Disabled controls keep their values, and commit still passes them on. With "Auto" off and "RAM"
// on, the two mode toggles are open and both buffer sliders are locked.
void VLEnginePreferencesScreen::updateEnablement()
{
    const auto manual = ! autoToggle.getToggleState();
    const auto editable = manual && diskStreamingToggle.getToggleState();

    ramToggle.setEnabled (manual);
    diskStreamingToggle.setEnabled (manual);
    preloadSlider.setEnabled (editable);
    readBufferSlider.setEnabled (editable);
}

void VLEnginePreferencesScreen::buttonClicked (juce::Button* button)
{
    // Only a click counts for the effects toggle: the pointer passing over it or a press
    // that is let go elsewhere changes nothing, so it must not cost a rebuild of the buffers.
    changed = true;

    // The effects toggle has no bearing on which controls are open. A switch to "RAM" arrives here
    // as the click of diskStreamingToggle going off.
    if (button != &disableEffectsToggle)
        updateEnablement();
}

// Which slider moved does not matter, because commit reads them all.
void VLEnginePreferencesScreen::sliderValueChanged (juce::Slider*)
{
    changed = true;
}

// The title takes 45 pixels with its margins and each of the six rows 35, so the page needs 45 + 6
// * 35 = 255 pixels in height.
void VLEnginePreferencesScreen::resized()
{
    using juce::FlexBox;
    using juce::FlexItem;

    const auto labelItem = [] (VLLabel& label) { return FlexItem (label).withWidth (200.0f).withMargin (FlexItem::Margin (0.0f, 5.0f, 0.0f, 0.0f)); };
    const auto rowItem = [] (FlexBox& row) { return FlexItem (row).withHeight (30.0f).withMargin (FlexItem::Margin (0.0f, 0.0f, 5.0f, 0.0f)); };

    // A FlexItem made from a FlexBox keeps a pointer to it, so the rows must stay in place until
    // performLayout has run.
    std::array<FlexBox, 6> rows;
    const std::pair<VLLabel*, juce::Component*> labelledRows[] = {
        { &maxVoicesLabel, &maxVoicesSlider }, { &maxOscillatorVoicesLabel, &maxOscillatorVoicesSlider },
        { &engineModeLabel, nullptr },         { &preloadLabel, &preloadSlider },
        { &readBufferLabel, &readBufferSlider }, { &effectsLabel, &disableEffectsToggle },
    };

    // Row and table entry are matched by index, so the array size and the number of entries must
    // stay equal.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        rows[i].items.add (labelItem (*labelledRows[i].first));

        if (labelledRows[i].second != nullptr)
            rows[i].items.add (FlexItem (*labelledRows[i].second).withFlex (1.0f));
    }

    // Index 2 is the engine mode entry, whose null control made the loop add the label alone.
    // Moving that entry in the table means changing this index too.
    auto& modeRow = rows[2];
    modeRow.items.add (FlexItem (autoToggle).withWidth (70.0f));
    modeRow.items.add (FlexItem (ramToggle).withWidth (70.0f));
    modeRow.items.add (FlexItem (diskStreamingToggle).withWidth (140.0f));
    modeRow.items.add (FlexItem().withFlex (1.0f));

    FlexBox column;
    column.flexDirection = FlexBox::Direction::column;
    column.items.add (FlexItem (titleLabel).withHeight (25.0f).withMargin (FlexItem::Margin (5.0f, 0.0f, 15.0f, 0.0f)));

    for (auto& row : rows)
        column.items.add (rowItem (row));

    // The empty item takes up whatever height is left under the rows.
    column.items.add (FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds());
}
