#include "app/application/VLApplication.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A component shown modally that remembers the result it was dismissed with. */
struct ModalProbe : public juce::Component
{
    void show()
    {
        enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
    }

    int result = -1;
};

// The application object runs here without a window; quit() only posts the message that
// would end JUCE's loop, which this test then finds sent.
TEST (ApplicationQuit, ShownModalComponentsAreDismissedAndTheQuitComesBackUntilNoneIsLeft)
{
    VLApplication app;
    auto* messageManager = juce::MessageManager::getInstance();

    ModalProbe earlier, topmost, openedMeanwhile;
    earlier.show();
    topmost.show();

    app.systemRequestedQuit();
    EXPECT_FALSE (earlier.isCurrentlyModal());
    EXPECT_FALSE (topmost.isCurrentlyModal());
    EXPECT_FALSE (messageManager->hasStopMessageBeenSent());

    // One opened before the request comes back is dismissed in turn, and the quit waits again.
    openedMeanwhile.show();
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return ! openedMeanwhile.isCurrentlyModal(); }));
    EXPECT_FALSE (messageManager->hasStopMessageBeenSent());

    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return messageManager->hasStopMessageBeenSent(); }));
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return openedMeanwhile.result == 0; }));
    EXPECT_EQ (earlier.result, 0);
    EXPECT_EQ (topmost.result, 0);
}
} // namespace
