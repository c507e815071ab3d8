/*
 * Paints a red, clickable bar over a document window and keeps its place and visibility current.
 * The constructor, a device change and a window resize all lead to update(), which works out both
 * afresh from the window and the device manager, so no copy of their state can go stale. The two
 * listeners stay registered until the destructor takes them off.
 */
#include "app/application/VLNoAudioDeviceNotice.h"

namespace
{
// Right of JUCE's options button (8 px in, 60 wide), short of the centred title.
constexpr int leftInTitleBar = 76;
constexpr int widthWanted = 240;
constexpr int margin = 4;
} // namespace

VLNoAudioDeviceNotice::VLNoAudioDeviceNotice (juce::DocumentWindow& w, juce::AudioDeviceManager& manager,
                                              std::function<void()> openSettings)
    : window (w), deviceManager (manager), openAudioSettings (std::move (openSettings))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (getNoticeText());

    // Added hidden: the listeners report later changes but not the present state, so update()
    // below decides whether it shows.
    window.addChildComponent (this);
    window.addComponentListener (this);
    deviceManager.addChangeListener (this);
    update();
}

VLNoAudioDeviceNotice::~VLNoAudioDeviceNotice()
{
    deviceManager.removeChangeListener (this);
    window.removeComponentListener (this);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void VLNoAudioDeviceNotice::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xffc0392b));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ((float) juce::jmin (14, getHeight() - 4), juce::Font::bold));
    g.drawFittedText (getNoticeText(), getLocalBounds().reduced (6, 0), juce::Justification::centred, 1, 0.8f);
}

void VLNoAudioDeviceNotice::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, so letting go outside the notice
    // cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && openAudioSettings != nullptr)
        openAudioSettings();
}

void VLNoAudioDeviceNotice::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void VLNoAudioDeviceNotice::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Bounds are relative to the window, so a mere move changes nothing here.
    if (wasResized)
        update();
}

void VLNoAudioDeviceNotice::update()
{
    const auto titleBar = window.getTitleBarArea();

    if (titleBar.getHeight() > 2 * margin)
    {
        // Keeps to the left half of the bar: 500 wide gives min (240, 250 - 76) = 174, and below
        // 152 the negative width becomes 0.
        const auto width = juce::jmin (widthWanted, titleBar.getWidth() / 2 - leftInTitleBar);
        setBounds (titleBar.getX() + leftInTitleBar, titleBar.getY() + margin, juce::jmax (0, width),
                   titleBar.getHeight() - 2 * margin);
    }
    else
    {
        const auto content = window.getContentComponent() != nullptr ? window.getContentComponent()->getBounds()
                                                                      : window.getLocalBounds();
        setBounds (content.getX() + margin, content.getY() + margin, widthWanted, 22);
    }

    setVisible (deviceManager.getCurrentAudioDevice() == nullptr);
    // Raised without taking the keyboard focus.
    toFront (false);
}
