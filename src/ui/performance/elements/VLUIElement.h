#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every control and decoration a preset's panel places on the performance
    view: a component that mirrors one element node of the panel's "tab".

    Conventions every element follows:
    - Its paint starts with paintBoundingBox, so the view's bounding-box switch shows
      every element's bounds.
    - An element that follows its node calls followNode from setState. Property changes of
      that node (not of its children) reach takePendingProperty on the thread that made
      them; the element copies the value into a pending field there, and the base then
      applies the pending fields through applyPendingProperties on the message thread: at
      once when the change was made there, else through one asynchronous update. Both run
      under one lock, so the pending fields need no guard of their own.
    - A user gesture writes only the element's own node; the instrument turns node values
      into parameter changes.
    - Passive elements (labels, images, shapes, the oscilloscope) call ignoreMouseClicks
      so that clicks reach the controls beneath them. */
class VLUIElement : public juce::Component,
                    public juce::ReferenceCountedObject,
                    private juce::ValueTree::Listener,
                    private juce::AsyncUpdater
{
public:
    /** The flag is the performance view's; it outlives every element. */
    explicit VLUIElement (const bool* showBoundingBoxes);
    ~VLUIElement() override;

    /** Stores the factor; nothing is re-laid out or repainted. */
    virtual void setScaleFactor (float newScaleFactor);

    /** Replaces the node; elements that follow their node override this to call followNode
        and read their attributes. */
    virtual void setState (juce::ValueTree newNode);

    /** The node this element mirrors; the tab reads the element's geometry from it. */
    virtual juce::ValueTree getState() const;

    /** Pushes the stored value into the element's inner control; nothing here. */
    virtual void refreshValue();

    float getScaleFactor() const noexcept   { return scaleFactor; }
    int getKind() const noexcept            { return kind; }

    /** Whether the view currently shows bounding boxes. */
    bool isShowingBoundingBoxes() const noexcept    { return showBoundingBoxes != nullptr && *showBoundingBoxes; }

    /** The bounding-box fill: half-transparent red over the whole element. */
    static constexpr juce::uint32 boundingBoxColour = 0x80ff0000;

protected:
    /** Fills the element with the bounding-box colour while the view's switch is on. */
    void paintBoundingBox (juce::Graphics& g) const;

    /** Stops following the previous node, takes the new one and follows it. */
    void followNode (juce::ValueTree newNode);

    /** Copies a changed property of the node into a pending field; false for properties
        the element does not handle. Runs on the thread that changed the tree. */
    virtual bool takePendingProperty (const juce::Identifier& property);

    /** Applies every pending field to the component. Message thread. */
    virtual void applyPendingProperties();

    /** The element as its node's listener, for writes the element itself need not hear. */
    juce::ValueTree::Listener* asNodeListener() noexcept    { return this; }

    /** For passive elements: clicks go through them and their children. */
    void ignoreMouseClicks()    { setInterceptsMouseClicks (false, false); }

    float scaleFactor = 1.0f;
    juce::ValueTree node;
    int kind = 0;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;
    void stopFollowingNode();

    const bool* showBoundingBoxes;
    juce::CriticalSection pendingLock;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLUIElement)
};
