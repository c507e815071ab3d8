#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** The waveform of one sample file, with the sample's start marker and, while it loops,
    its loop region. Two buttons zoom the amplitude, two zoom the time axis around the
    middle of the visible range, and the scroll bar moves that range. Without a file (or
    before the sample rate is known) it shows "No File Loaded". The thumbnail reads the
    file on the cache's own thread and repaints as data arrives. Message thread only. */
class VLWaveformComponent : public juce::Component,
                            private juce::ChangeListener,
                            private juce::Button::Listener,
                            private juce::ScrollBar::Listener
{
public:
    explicit VLWaveformComponent (juce::AudioFormatManager& formatManager);
    ~VLWaveformComponent() override;

    /** Shows this file (the view takes the source), or nothing; resets the vertical zoom
        and shows the whole file. */
    void setSource (juce::InputSource* newSource);

    void setStartSample (int frame);
    void setLooping (bool shouldLoop);
    void setSampleRate (double framesPerSecond);
    void setBackgroundColour (juce::Colour colour);
    /** Stored at once; repainted only while the loop region shows. */
    void setLoopStart (int frame);
    void setLoopEnd (int frame);

    float getVerticalZoom() const noexcept          { return verticalZoom; }
    float getVisibleStart() const noexcept          { return visibleStart; }
    float getVisibleEnd() const noexcept            { return visibleEnd; }
    int getStartSample() const noexcept             { return startSample; }
    int getLoopStart() const noexcept               { return loopStart; }
    int getLoopEnd() const noexcept                 { return loopEnd; }
    bool isLooping() const noexcept                 { return looping; }
    double getSampleRate() const noexcept           { return sampleRate; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    /** Whether the view draws a waveform rather than "No File Loaded". */
    bool showsWaveform() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr float maxVerticalZoom = 16.0f;
    static constexpr float minVerticalZoom = 0.1f;
    static constexpr float verticalZoomStep = 1.5f;

    juce::ImageButton verticalZoomInButton, verticalZoomOutButton;
    juce::ImageButton horizontalZoomInButton, horizontalZoomOutButton;
    juce::ScrollBar scrollBar { false };

    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail thumbnail;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    /** Narrows (factor above 1) or widens the visible time range around its middle, within the file. */
    void zoomHorizontally (double factor);
    float xOfFrame (int frame) const;

    float verticalZoom = 1.0f;
    float visibleStart = 0.0f, visibleEnd = 0.0f;
    int startSample = 0, loopStart = 0, loopEnd = 0;
    bool looping = false;
    double sampleRate = 0.0;
    juce::Colour backgroundColour { juce::Colours::black.withAlpha (0.55f) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLWaveformComponent)
};
