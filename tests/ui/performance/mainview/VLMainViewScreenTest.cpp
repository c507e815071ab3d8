#include "ui/performance/mainview/VLMainViewScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/modals/VLModalManager.h"

#include "../VLPerformanceTestFixture.h"

namespace
{
class VLMainViewScreenTest : public VLPerformanceTest
{
protected:
    VLAudioProcessor processor;
    VLModalManager modalManager;
    // The screen only keeps the editor's address until it calls the editor.
    VLAudioProcessorEditor& editor = *reinterpret_cast<VLAudioProcessorEditor*> (&modalManager);
};
} // namespace

TEST_F (VLMainViewScreenTest, ConstructsWithTheKeyboardAndNoBarebonesLayout)
{
    VLMainViewScreen screen (processor, processor.instrument, editor, modalManager, lookAndFeel);

    EXPECT_FALSE (screen.isBarebonesLayout());
    EXPECT_EQ (screen.getKeyboard().getParentComponent(), &screen);

    screen.setBackgroundScrollOffset ({ 3, 4 });
    EXPECT_EQ (screen.getBackgroundScrollOffset(), juce::Point<int> (3, 4));
}
