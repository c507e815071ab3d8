#include "foundation/threads/VLMessageThread.h"

#include <atomic>
#include <memory>

namespace
{
/** What the waiting thread and the posted call share. */
struct Handover
{
    juce::WaitableEvent done;
    std::atomic<bool> ran { false };
};

/** Ends the wait when the last copy of the posted call goes, whether it ran or the
    message queue was cleared with it still in it. */
class SignalWhenGone
{
public:
    explicit SignalWhenGone (std::shared_ptr<Handover> handoverToSignal) : handover (std::move (handoverToSignal)) {}
    ~SignalWhenGone()     { handover->done.signal(); }

    Handover& get() const noexcept  { return *handover; }

private:
    std::shared_ptr<Handover> handover;

    SignalWhenGone (const SignalWhenGone&) = delete;
    SignalWhenGone& operator= (const SignalWhenGone&) = delete;
};
} // namespace

namespace VLMessageThread
{
bool runAndWait (const std::function<void()>& work)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    // Without a message manager there is no message thread to work beside. The lock test
    // is true on the message thread too; a thread holding the lock has the message thread
    // parked, so a posted call would wait for it for ever.
    if (manager == nullptr || manager->currentThreadHasLockedMessageManager())
    {
        work();
        return true;
    }

    const auto handover = std::make_shared<Handover>();
    auto signal = std::make_shared<SignalWhenGone> (handover);

    // The work stays alive in the caller's frame until the signal, which comes only
    // once the posted call is gone.
    const auto posted = juce::MessageManager::callAsync ([signal, &work]
    {
        work();
        signal->get().ran = true;
    });

    // From here on only the posted call holds the signal.
    signal.reset();

    if (! posted)
        return false;

    handover->done.wait();
    return handover->ran.load();
}
} // namespace VLMessageThread
