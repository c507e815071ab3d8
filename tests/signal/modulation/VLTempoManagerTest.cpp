/*
 * Checks how a tempo manager follows the host's play head and tells listeners about tempo and
 * transport changes. A fake play head supplies the position that updateFromPlayHead reads, and
 * listeners record their callbacks in order of arrival. Most tests run on one thread and cover
 * fallbacks, derived timing and notification on change, while the last two let updates meet a held
 * listener lock and concurrent registration. Listeners are declared after the manager and die
 * before it, so they have to be removed before a test ends.
 */
#include <signal/modulation/VLTempoManager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Until set is called the position is empty, which stands for a host that reports no position at
// all. Passing nullopt as the tempo is a different case: a position that exists but carries no
// tempo.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (juce::Optional<double> bpm, bool playing)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        position = info;
    }

    juce::Optional<PositionInfo> position;
};

// The vectors have no lock, so tests read them only when no other thread can be notifying.
struct RecordingListener final : VLTempoManager::Listener
{
    void tempoChanged (float bpm, float samplesPerBeat) override { tempos.push_back ({ bpm, samplesPerBeat }); }
    void playStateChanged (bool isPlaying) override { playStates.push_back (isPlaying); }

    std::vector<std::pair<float, float>> tempos;
    std::vector<bool> playStates;
};
} // namespace

TEST (VLTempoManager, StartsAt120BpmAnd44100Hz)
{
    VLTempoManager tempo;
    EXPECT_EQ (tempo.getBpm(), 120.0f);
    EXPECT_EQ (tempo.getSampleRate(), 44100.0f);
    // At 120 BPM a beat lasts 60 / 120 = 0.5 s, which is 22050 samples at 44100 Hz. It equals half
    // the sample rate only because of this tempo.
    EXPECT_EQ (tempo.getSamplesPerBeat(), 22050.0f);
    EXPECT_EQ (tempo.getHalfSampleRate(), 22050.0f);
    EXPECT_EQ (tempo.getSecondsPerBeat(), 0.5f);
    EXPECT_FALSE (tempo.isPlaying());
}

TEST (VLTempoManager, HostTempoSetsDerivedValuesAndNotifiesOnlyOnChange)
{
    VLTempoManager tempo;
    // Set before the listener is added, as a new sample rate is also reported as a tempo change
    // and would add an entry.
    tempo.setSampleRate (48000.0);

    RecordingListener listener;
    tempo.addListener (&listener);

    FakePlayHead host;
    host.set (128.0, false);
    tempo.updateFromPlayHead (&host);

    EXPECT_EQ (tempo.getBpm(), 128.0f);
    // 60 / 128 = 0.46875 s per beat, and 0.46875 * 48000 = 22500 samples.
    EXPECT_FLOAT_EQ (tempo.getSecondsPerBeat(), 0.46875f);
    EXPECT_FLOAT_EQ (tempo.getSamplesPerBeat(), 22500.0f);
    EXPECT_FLOAT_EQ (tempo.getHalfSampleRate(), 24000.0f);
    ASSERT_EQ (listener.tempos.size(), 1u);
    EXPECT_EQ (listener.tempos[0].first, 128.0f);
    EXPECT_FLOAT_EQ (listener.tempos[0].second, 22500.0f);

    // The same position again changes nothing, so no second callback comes. The host never played,
    // so the play state has nothing to report either.
    tempo.updateFromPlayHead (&host);
    EXPECT_EQ (listener.tempos.size(), 1u);
    EXPECT_TRUE (listener.playStates.empty());

    tempo.removeListener (&listener);
}

TEST (VLTempoManager, UnusableHostTempoFallsBackTo120)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The limit itself is excluded: 1000 is as unusable as 2000.
    const juce::Optional<double> cases[] = { 0.0, 1000.0, 2000.0, -5.0, nan, juce::nullopt };

    for (const auto& hostTempo : cases)
    {
        VLTempoManager tempo;
        FakePlayHead host;
        // Moves away from the initial 120 first, so the 120 expected below can only come from the
        // fallback.
        host.set (90.0, false);
        tempo.updateFromPlayHead (&host);
        ASSERT_EQ (tempo.getBpm(), 90.0f);

        host.set (hostTempo, false);
        tempo.updateFromPlayHead (&host);
        EXPECT_EQ (tempo.getBpm(), 120.0f) << (hostTempo.hasValue() ? *hostTempo : -1.0);
        EXPECT_EQ (tempo.getSamplesPerBeat(), 22050.0f);
    }

    // A host that gives no position at all carries no tempo either.
    VLTempoManager tempo;
    tempo.setBpm (90.0f);
    FakePlayHead silentHost;
    tempo.updateFromPlayHead (&silentHost);
    EXPECT_EQ (tempo.getBpm(), 120.0f);

    // Direct calls with an unusable tempo get the same treatment.
    tempo.setBpm (std::nanf (""));
    EXPECT_EQ (tempo.getBpm(), 120.0f);
    tempo.setBpm (0.0f);
    EXPECT_EQ (tempo.getSamplesPerBeat(), 22050.0f);
}

TEST (VLTempoManager, TransportChangesAreToldOnce)
{
    VLTempoManager tempo;
    RecordingListener listener;
    tempo.addListener (&listener);

    FakePlayHead host;
    // 120 is already the current tempo, so only the transport changes and the list of tempos stays
    // empty to the end.
    host.set (120.0, true);
    tempo.updateFromPlayHead (&host);
    tempo.updateFromPlayHead (&host);
    EXPECT_TRUE (tempo.isPlaying());
    EXPECT_EQ (listener.playStates, std::vector<bool> { true });

    // Without a position, or without a play head, the transport state stays.
    FakePlayHead silentHost;
    tempo.updateFromPlayHead (&silentHost);
    tempo.updateFromPlayHead (nullptr);
    EXPECT_TRUE (tempo.isPlaying());

    host.set (120.0, false);
    tempo.updateFromPlayHead (&host);
    EXPECT_EQ (listener.playStates, (std::vector<bool> { true, false }));
    EXPECT_TRUE (listener.tempos.empty());

    tempo.removeListener (&listener);
}

TEST (VLTempoManager, SampleRateChangesReachListenersAsTempoChanges)
{
    VLTempoManager tempo;
    RecordingListener listener;
    tempo.addListener (&listener);

    // The tempo stays at 120, but samples per beat become 0.5 * 96000 = 48000, which is why
    // listeners hear of it. The repeated call changes nothing and stays silent.
    tempo.setSampleRate (96000.0);
    tempo.setSampleRate (96000.0);
    ASSERT_EQ (listener.tempos.size(), 1u);
    EXPECT_EQ (listener.tempos[0], (std::pair { 120.0f, 48000.0f }));
    EXPECT_EQ (tempo.getHalfSampleRate(), 48000.0f);

    // An unusable sample rate is ignored and the last good one stays, whereas an unusable tempo is
    // replaced by 120.
    for (auto bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
        tempo.setSampleRate (bad);

    EXPECT_EQ (tempo.getSampleRate(), 96000.0f);
    EXPECT_EQ (listener.tempos.size(), 1u);

    tempo.removeListener (&listener);
}

TEST (VLTempoManager, ListenerMayLeaveDuringItsCallback)
{
    VLTempoManager tempo;

    // Removes itself while the manager is still notifying, so removal must neither deadlock on the
    // same thread nor disturb the other listeners.
    struct LeavingListener final : VLTempoManager::Listener
    {
        explicit LeavingListener (VLTempoManager& t) : owner (t) {}
        void tempoChanged (float, float) override { ++calls; owner.removeListener (this); }
        VLTempoManager& owner;
        int calls = 0;
    };

    RecordingListener stays;
    LeavingListener leaves (tempo);
    tempo.addListener (&stays);
    tempo.addListener (&leaves);

    // The first change reaches both listeners, the second only the one that stayed.
    tempo.setBpm (100.0f);
    tempo.setBpm (110.0f);

    EXPECT_EQ (leaves.calls, 1);
    EXPECT_EQ (stays.tempos.size(), 2u);
    tempo.removeListener (&stays);
}

// While another thread holds the listener lock (here: it is telling a listener about a
// new sample rate), the audio thread's update does not wait; its notification follows
// with the next block.
TEST (VLTempoManager, ContendedNotificationIsDeliveredWithTheNextBlock)
{
    VLTempoManager tempo;

    // Only the first call blocks, because the list of calls is still empty then. The two atomics
    // are the handshake between the threads; the list itself is read by the test only after the
    // other thread has been joined.
    struct BlockingListener final : VLTempoManager::Listener
    {
        void tempoChanged (float bpm, float samplesPerBeat) override
        {
            if (calls.empty())
            {
                inside = true;

                while (! release.load())
                    std::this_thread::yield();
            }

            calls.push_back ({ bpm, samplesPerBeat });
        }

        std::atomic<bool> inside { false }, release { false };
        std::vector<std::pair<float, float>> calls;
    };

    BlockingListener listener;
    tempo.addListener (&listener);

    std::thread preparing ([&] { tempo.setSampleRate (48000.0); });

    // Once the callback has started, the preparing thread holds the lock, so the update below is
    // sure to meet it.
    while (! listener.inside.load())
        std::this_thread::yield();

    FakePlayHead host;
    host.set (128.0, false);
    tempo.updateFromPlayHead (&host); // returns although the lock is taken
    // The new tempo is in force at once; only telling the listeners is put off.
    EXPECT_EQ (tempo.getBpm(), 128.0f);

    listener.release = true;
    preparing.join();
    ASSERT_EQ (listener.calls.size(), 1u);
    // The blocked callback keeps the values it was called with, 120 BPM and 0.5 * 48000 = 24000
    // samples, although the tempo became 128 meanwhile.
    EXPECT_EQ (listener.calls[0], (std::pair { 120.0f, 24000.0f }));

    // The host reports nothing new, so this second call can only be the notification left over
    // from the previous block.
    tempo.updateFromPlayHead (&host);
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[1], (std::pair { 128.0f, 22500.0f }));

    tempo.removeListener (&listener);
}

// Listeners come and go on another thread while the audio thread notifies; a removed
// listener is never called (ASan would see the dead stack object), and nothing is lost:
// a notification that met a registration is delivered with a later block.
TEST (VLTempoManager, RegistrationFromAnotherThreadWhileNotifying)
{
    VLTempoManager tempo;
    RecordingListener permanent;
    tempo.addListener (&permanent);

    std::atomic<bool> stop { false };

    std::thread registrar ([&]
    {
        while (! stop.load())
        {
            RecordingListener temporary;
            tempo.addListener (&temporary);
            std::this_thread::yield();
            tempo.removeListener (&temporary);
        }
    });

    FakePlayHead host;
    float lastTempo = 0.0f;

    for (int block = 0; block < 20000; ++block)
    {
        // The tempo runs from 100 to 149 and differs in each block, while the transport flips
        // every 100 blocks. The last block, 19999, leaves 149 BPM and a stopped transport.
        lastTempo = 100.0f + static_cast<float> (block % 50);
        host.set (lastTempo, (block / 100) % 2 == 0);
        tempo.updateFromPlayHead (&host);
    }

    stop = true;
    registrar.join();

    // With the registrar joined, nothing competes for the lock any more, so this update can
    // deliver what the last block had to put off.
    tempo.updateFromPlayHead (&host); // same values: only delivers what is still pending

    ASSERT_FALSE (permanent.tempos.empty());
    // Only the final state is compared, as changes put off during contention need not arrive one
    // by one.
    EXPECT_EQ (permanent.tempos.back().first, lastTempo);
    ASSERT_FALSE (permanent.playStates.empty());
    EXPECT_EQ (permanent.playStates.back(), tempo.isPlaying());

    tempo.removeListener (&permanent);
}
