// Samples per second of every oscillator kind, rendered the way the oscillator
// player drives them: the frequency is set once per 64-sample slice (with a slow
// vibrato so that pitch-dependent work is not skipped) and the kind's per-slice
// settings are applied where it has them.

#include "VLBenchSupport.h"

#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/GayageumPluckOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/HarmonicSnapshotOscillator.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "engine/oscillators/UserWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "engine/oscillators/WhiteNoiseOscillator.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

namespace
{
// Times each oscillator on its own, with no player or engine around it. make() builds the one
// chosen by index together with a callback for its slice settings, and renderOscillator() starts a
// note and fills each block in four slices, setting the frequency, running the callback and then
// pulling samples one at a time. The registration at the end runs during static initialisation and
// adds one benchmark per entry of kindNames.
constexpr int blockSize = 256;
// Must divide blockSize: the render loop writes a full slice from each start and would otherwise
// run past the end of the buffers.
constexpr int sliceSize = 64;

// perSlice may hold a raw pointer to the oscillator, so it can be called only while the oscillator
// is alive. keepAlive is a shared_ptr<void> so that one field can own either a table or a settings
// object.
struct OscillatorUnderTest
{
    std::unique_ptr<VLOscillator> oscillator;
    std::function<void()> perSlice; // the kind's slice settings, if any
    std::shared_ptr<void> keepAlive; // tables the oscillator reads
};

// Frame f is a sine plus partial f + 2 at level 0.3 * f / 16, so frame 0 is a pure sine and frame
// 15 adds partial 17 at about 0.28. Each frame therefore differs from its neighbours, and moving
// the position changes the waveform.
std::shared_ptr<VLWavetable> makeUserWavetable()
{
    constexpr int frameSize = 2048, frames = 16;
    std::vector<float> data ((size_t) frameSize * frames);

    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < frameSize; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * i / frameSize;
            data[(size_t) (f * frameSize + i)] = (float) (std::sin (phase) + 0.3 * f / frames * std::sin (phase * (f + 2)));
        }

    return VLWavetable::build (data.data(), (int) data.size(), frameSize);
}

// Fills 200 frames per channel with slowly moving partial levels. Partial k stays between 0 and 1
// / (k + 1), and adding c to the sine's phase makes the channels differ. numChannels must not
// exceed the size of the channels array, which is indexed directly.
std::shared_ptr<VLHarmonicSnapshotData> makeSnapshot (int numChannels)
{
    auto snapshot = std::make_shared<VLHarmonicSnapshotData>();
    snapshot->frameCount = 200;
    snapshot->loopStart = 50;
    snapshot->loopEnd = 150;
    snapshot->releaseStart = 150;
    snapshot->numChannels = numChannels;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& frames = snapshot->channels[(size_t) c];
        frames.resize ((size_t) snapshot->frameCount);

        for (int f = 0; f < snapshot->frameCount; ++f)
            for (int k = 0; k < VLHarmonicSnapshotData::numPartials; ++k)
                frames[(size_t) f][(size_t) k] = (0.5f + 0.5f * (float) std::sin (f * 0.05 + k + c)) / (float) (k + 1);
    }

    return snapshot;
}

OscillatorUnderTest make (int kind)
{
    const auto& tables = VLWaveformTables::getInstance();
    OscillatorUnderTest o;

    switch (kind)
    {
        case 0: o.oscillator = std::make_unique<WavetableOscillator> (tables.sineTable); break;
        case 1: o.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.sawBank); break;
        case 2: o.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.squareBank); break;
        case 3: o.oscillator = std::make_unique<SteppedWavetableOscillator> (tables.triangleBank); break;
        case 4:
        {
            auto table = makeUserWavetable();
            auto user = std::make_unique<UserWavetableOscillator> (table);
            // Taken before the unique_ptr is moved into o. The move hands over ownership without
            // relocating the object, so the pointer captured by perSlice stays valid.
            auto* raw = user.get();
            float position = 0.0f;
            // The lambda is mutable because it keeps its own running position. At 0.01 per slice
            // and four slices per block, it sweeps the table in about 25 blocks and then wraps to
            // stay below 1.
            o.perSlice = [raw, position]() mutable { position = std::fmod (position + 0.01f, 1.0f); raw->setPosition (position); };
            o.keepAlive = table;
            o.oscillator = std::move (user);
            break;
        }
        case 5: o.oscillator = std::make_unique<WhiteNoiseOscillator> (1234); break;
        case 6:
        {
            auto fm = std::make_unique<FM6OperatorOscillator>();
            auto settings = std::make_shared<FM6OperatorOscillator::Settings>();
            settings->algorithm = 5;

            for (int op = 0; op < FM6OperatorOscillator::numOperators; ++op)
            {
                auto& opSettings = settings->operators[(size_t) op];
                // Ratios run from 1.0 to 3.5 in steps of 0.5; only the last operator gets
                // feedback, and the odd ones set dx7Envelope.
                opSettings.ratio = 1.0f + (float) op * 0.5f;
                opSettings.level = 0.8f;
                opSettings.feedback = op == 5 ? 0.3f : 0.0f;
                opSettings.dx7Envelope = op % 2 == 1;
            }

            // Applied once here, before the caller's noteOn; the same settings object is then
            // passed to applySliceSettings for each slice.
            fm->applyNoteSettings (*settings);
            auto* raw = fm.get();
            o.perSlice = [raw, settings] { raw->applySliceSettings (*settings); };
            o.keepAlive = settings;
            o.oscillator = std::move (fm);
            break;
        }
        case 7:
        {
            auto harmonic = std::make_unique<HarmonicOscillator>();
            auto settings = std::make_shared<HarmonicOscillator::Settings>();
            settings->numPartials = 64.0f;
            settings->tilt = -3.0f;

            // Fills the whole level array with a 1 / (k + 1) roll-off, whatever numPartials says.
            for (size_t k = 0; k < settings->partialLevels.size(); ++k)
                settings->partialLevels[k] = 1.0f / (float) (k + 1);

            auto* raw = harmonic.get();
            o.perSlice = [raw, settings] { raw->applySettings (*settings); };
            o.keepAlive = settings;
            o.oscillator = std::move (harmonic);
            break;
        }
        case 8:
        {
            auto snapshot = makeSnapshot (2);
            o.oscillator = std::make_unique<HarmonicSnapshotOscillator> (snapshot, true);
            o.keepAlive = snapshot;
            break;
        }
        // Kind 9 lands here, and so would a name added to kindNames without a case of its own: it
        // would be timed as a pluck under the wrong name.
        default:
        {
            auto pluck = std::make_unique<GayageumPluckOscillator>();
            pluck->setDamping (0.2f);
            o.oscillator = std::move (pluck);
            break;
        }
    }

    return o;
}

// Indexed by the same kind number as the switch in make(), so both must keep the same order.
const char* const kindNames[] = { "sine", "saw", "square", "triangle", "userWavetable", "noise",
                                  "fm6op", "harmonic64", "snapshotStereo", "pluck" };

void renderOscillator (benchmark::State& state, int kind)
{
    auto o = make (kind);
    auto& oscillator = *o.oscillator;
    // Read once, outside the timed loop. For a mono kind the right buffer is never written and
    // stays at zero.
    const auto stereo = oscillator.getNumChannels() > 1;
    std::vector<float> left (blockSize), right (blockSize);

    oscillator.setFrequency (220.0f, (float) vlbench::sampleRate);
    oscillator.noteOn (0.8f);
    double vibratoPhase = 0.0;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        for (int start = 0; start < blockSize; start += sliceSize)
        {
            // One vibrato cycle takes about 628 slices, or 157 blocks, and moves the pitch between
            // 217.8 and 222.2 Hz.
            vibratoPhase += 0.01;
            oscillator.setFrequency (220.0f * (1.0f + 0.01f * (float) std::sin (vibratoPhase)), (float) vlbench::sampleRate);

            if (o.perSlice)
                o.perSlice();

            for (int i = start; i < start + sliceSize; ++i)
            {
                if (stereo)
                    oscillator.getNextStereoSample (left[(size_t) i], right[(size_t) i]);
                else
                    left[(size_t) i] = oscillator.getNextSample();
            }
        }

        // Exposing the buffers' addresses and then clobbering memory makes the compiler carry out
        // the sample writes, which nothing else reads.
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
        // Counts sample frames: a stereo block adds 256, not 512, so a stereo kind's rate covers
        // two channels.
        samples += blockSize;

        // Plucked strings die away and then cost nothing: pluck again now and then.
        if (samples % (blockSize * 256) == 0)
            oscillator.noteOn (0.8f);
    }

    state.SetItemsProcessed (samples);
    vlbench::setRealtimeCounters (state, blockSize);
}

// The variable exists so that its initialiser runs before main and registers the benchmarks. kind
// is captured by value because the registered lambdas run long after the loop has ended.
[[maybe_unused]] const bool registered = []
{
    for (int kind = 0; kind < (int) std::size (kindNames); ++kind)
        benchmark::RegisterBenchmark ((std::string ("Oscillator/") + kindNames[kind]).c_str(),
                                     [kind] (benchmark::State& state) { renderOscillator (state, kind); });

    return true;
}();
} // namespace
