/*
 * Checks how an element follows its value tree node: a change made on the message thread shows at
 * once, while changes made on another thread are gathered and applied together on the message
 * thread. The small test element takes a changed "text" in takePendingProperty, holds it in
 * pendingText and turns it into the component's name in applyPendingProperties. The tests change
 * the node and then read the name, the number of applications and the thread they ran on.
 */
#include "ui/performance/elements/VLUIElement.h"

#include "foundation/ids/VLIds.h"

#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <thread>

using namespace vltest::ui;

namespace
{
/** An element following its node's "text" (shown as its name) and "enabled". */
class FollowingElement : public VLUIElement
{
public:
    explicit FollowingElement (const bool* flag) : VLUIElement (flag) {}

    void setState (juce::ValueTree newNode) override
    {
        // The parameter is moved from here, so the text has to be read from the node member
        // afterwards, not from newNode.
        followNode (std::move (newNode));
        pendingText = node[VLIds::text].toString();
        applyPendingProperties();
    }

    void paint (juce::Graphics& g) override { paintBoundingBox (g); }

    int applications = 0;
    juce::Thread::ThreadID appliedOn {};

protected:
    bool takePendingProperty (const juce::Identifier& property) override
    {
        if (property != VLIds::text)
            return false;

        // Only the pending text is stored here; the component itself is left alone until
        // applyPendingProperties runs.
        pendingText = node[VLIds::text].toString();
        return true;
    }

    void applyPendingProperties() override
    {
        setName (pendingText);
        ++applications;
        appliedOn = juce::Thread::getCurrentThreadId();
    }

private:
    juce::String pendingText;
};

class VLUIElementTest : public VLPerformanceTest
{
protected:
    VLUIElementTest()
    {
        // setState applies the first text itself, so the count goes back to 0 and the tests see
        // only later changes.
        element.setState (labelNode);
        element.applications = 0;
    }

    // Declared before the element, which gets its address: the flag exists first and is destroyed
    // last.
    bool showBoundingBoxes = false;
    juce::ValueTree labelNode { VLIds::label, { { VLIds::text, "one" } } };
    FollowingElement element { &showBoundingBoxes };
};
} // namespace

TEST_F (VLUIElementTest, ChangesOnTheMessageThreadApplyAtOnce)
{
    EXPECT_EQ (element.getName(), "one");

    labelNode.setProperty (VLIds::text, "two", nullptr);

    EXPECT_EQ (element.getName(), "two");
    EXPECT_EQ (element.applications, 1);
    EXPECT_EQ (element.getState(), labelNode);
}

TEST_F (VLUIElementTest, ChangesOnOtherThreadsApplyOnceOnTheMessageThread)
{
    std::thread ([this] {
        labelNode.setProperty (VLIds::text, "two", nullptr);
        labelNode.setProperty (VLIds::text, "three", nullptr);
    }).join();

    // Both changes are complete after the join, but no messages have been handled since, so the
    // old name must still show.
    EXPECT_EQ (element.getName(), "one");
    ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return element.getName() == "three"; }));
    // A second application would need time to arrive; without this wait the count of 1 could be
    // read too early.
    vltest::pumpMessagesFor (20);
    EXPECT_EQ (element.applications, 1);
    EXPECT_EQ (element.appliedOn, juce::MessageManager::getInstance()->getCurrentMessageThread());
}

TEST_F (VLUIElementTest, OtherPropertiesAndChildNodesAreIgnored)
{
    juce::ValueTree child (VLIds::label, { { VLIds::text, "child" } });
    labelNode.appendChild (child, nullptr);

    // Listeners of a value tree also hear about changes in its child nodes, so the same property
    // on a child must not be mistaken for the element's own.
    child.setProperty (VLIds::text, "changed", nullptr);
    labelNode.setProperty (VLIds::tooltip, "tip", nullptr);

    EXPECT_EQ (element.getName(), "one");
    EXPECT_EQ (element.applications, 0);
}

TEST_F (VLUIElementTest, ANewNodeEndsFollowingTheOldOne)
{
    juce::ValueTree other (VLIds::label, { { VLIds::text, "other" } });
    element.setState (other);
    labelNode.setProperty (VLIds::text, "old", nullptr);
    EXPECT_EQ (element.getName(), "other");

    other.setProperty (VLIds::text, "new", nullptr);
    EXPECT_EQ (element.getName(), "new");
}

TEST_F (VLUIElementTest, TheBoundingBoxIsAHalfTransparentRedFillWhileSwitchedOn)
{
    element.setSize (40, 30);

    EXPECT_EQ (countPixels (renderComponent (element), { 0, 0, 40, 30 }, alphaAbove (0)), 0);

    showBoundingBoxes = true;
    const auto picture = renderComponent (element);
    // Red is given some room because a half-transparent pixel is stored multiplied by its alpha
    // and loses precision when read back. All 1200 pixels must match.
    EXPECT_EQ (countPixels (picture, { 0, 0, 40, 30 }, [] (juce::Colour c) { return c.getAlpha() == 0x80 && c.getRed() >= 0xf8
                                                                                     && c.getGreen() == 0 && c.getBlue() == 0; }), 40 * 30);

    // Without a switch at all (no view yet) nothing is drawn.
    FollowingElement loose (nullptr);
    loose.setSize (10, 10);
    EXPECT_EQ (countPixels (renderComponent (loose), { 0, 0, 10, 10 }, alphaAbove (0)), 0);
}
