/*
 * Checks that a note start picks the right oscillator kind from a sound's waveform text and sets
 * it up afresh. Attribute lists become nodes in a small preset tree, the group turns them into
 * sounds, and build replaces the current oscillator from such a sound. Unknown waveforms and
 * failed wavetables fall back to sine. Building must reuse storage already there, so switching
 * kinds costs no heap work, and it must carry no phase over from the previous note.
 */
#include "engine/voices/VLGroup.h"
#include "engine/players/VLPlayerOscillators.h"
#include "foundation/ids/VLIds.h"
#include "processor/instrument/VLInstrument.h"
#include "support/VLAllocationCounter.h"
#include "support/VLTestSupport.h"
#include "oscillators/VLWavetableTestFiles.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
/** One group whose oscillator sounds are made from attribute lists. */
struct OneGroupPreset
{
    // The tree is joined up before the group is made on it, so the group sees its node in place
    // under the preset.
    OneGroupPreset()
    {
        preset.appendChild (groups, nullptr);
        groups.appendChild (groupNode, nullptr);
        group = std::make_unique<VLGroup> (nullptr, nullptr, &instrument, groupNode, &groups, 0);
    }

    // Properties are set before the node is appended, because appending is what makes the group
    // create the sound, which is then the last in its list. The returned reference belongs to the
    // group.
    VLOscillatorSound& add (std::initializer_list<std::pair<juce::Identifier, juce::var>> attributes)
    {
        juce::ValueTree node (VLIds::oscillator);

        for (const auto& [name, value] : attributes)
            node.setProperty (name, value, nullptr);

        groupNode.appendChild (node, nullptr);
        return *group->oscillatorSounds.getLast();
    }

    // The order of members matters: the instrument is built from the preset tree and the group
    // from both, and destruction runs in reverse, so the group goes first.
    juce::ValueTree preset { "Vellichordium" };
    juce::ValueTree groups { VLIds::groups }, groupNode { VLIds::group };
    VLInstrument instrument { nullptr, nullptr, preset };
    std::unique_ptr<VLGroup> group;
};
} // namespace

TEST (VLPlayerOscillators, EachWaveformBuildsItsKindAndTheRestPlaySine)
{
    using namespace vlwavetabletest;
    vltest::ScopedTempFolder folder;
    const auto tableFile = writeFile (folder.getChildFile ("table.wav"), makeFloatWav (makeFrames (2048, 2, { { 1, 0.5f } })));

    OneGroupPreset preset;
    VLPlayerOscillators oscillators (VLWaveformTables::getInstance());
    juce::Random random;

    // A valid oscillator exists before the first build: a sine.
    EXPECT_EQ (typeid (oscillators.getCurrent()), typeid (WavetableOscillator));

    // The waveform text is case-sensitive, as "Saw" shows. A wavetable sound needs a file that
    // loads; with a missing or empty path it plays sine, whereas a harmonic snapshot keeps its own
    // kind without one.
    const struct
    {
        const char* waveform;
        const std::type_info& kind;
        const char* file = "";
    } cases[] = {
        { "saw", typeid (SteppedWavetableOscillator) },
        { "square", typeid (SteppedWavetableOscillator) },
        { "triangle", typeid (SteppedWavetableOscillator) },
        { "white_noise", typeid (WhiteNoiseOscillator) },
        { "pluck1", typeid (GayageumPluckOscillator) },
        { "fm6op", typeid (FM6OperatorOscillator) },
        { "harmonic", typeid (HarmonicOscillator) },
        { "harmonic_snapshot", typeid (HarmonicSnapshotOscillator) }, // no file: silent
        { "wavetable", typeid (UserWavetableOscillator), "table.wav" },
        { "wavetable", typeid (WavetableOscillator), "missing.wav" },  // the table failed: sine
        { "wavetable", typeid (WavetableOscillator) },
        { "formant", typeid (WavetableOscillator) },
        { "sine", typeid (WavetableOscillator) },
        { "Saw", typeid (WavetableOscillator) },                       // unknown text
        { "", typeid (WavetableOscillator) },
    };

    std::vector<VLOscillatorSound*> sounds;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.waveform) + " " + c.file);
        // An empty file name must stay an empty path; joined to the folder it would become the
        // folder's own path.
        auto& sound = preset.add ({ { VLIds::waveform, c.waveform },
                                    { VLIds::wavetableFile, juce::String (c.file).isEmpty() ? juce::String() : folder.getChildFile (c.file).getFullPathName() },
                                    { VLIds::wavetablePosition, 0.75 } });
        sounds.push_back (&sound);
        auto& built = oscillators.build (sound, random);
        EXPECT_EQ (&built, &oscillators.getCurrent());
        EXPECT_EQ (typeid (built), c.kind);
        // getModulatable has to agree with the real type: non-null for a modulatable oscillator,
        // null otherwise, with no pointer left from the kind built before.
        EXPECT_EQ (oscillators.getModulatable() != nullptr, dynamic_cast<VLModulatableOscillator*> (&built) != nullptr);

        // Reached just for the loaded table, whose position must come from the sound and not from
        // a default.
        if (auto* user = oscillators.getUserWavetable())
        {
            EXPECT_EQ (user->getPosition(), 0.75f);
        }
    }

    // Every kind again, in place: no note start touches the heap.
    for (int round = 0; round < 2; ++round)
    {
        // The sounds were prepared in the first loop, so this measures the note start alone. A
        // second round also covers the change from the last kind back to the first.
        for (auto* sound : sounds)
        {
            vltest::ScopedAllocationCounter counter;
            oscillators.build (*sound, random);
            EXPECT_EQ (counter.getAllocations(), 0u) << sound->getOscillatorTree().toXmlString();
            EXPECT_EQ (counter.getDeallocations(), 0u);
        }
    }
}

TEST (VLPlayerOscillators, AFreshOscillatorForEveryNote)
{
    OneGroupPreset preset;
    auto& sine = preset.add ({ { VLIds::waveform, "sine" } });
    auto& formant = preset.add ({ { VLIds::waveform, "formant" } });

    VLPlayerOscillators oscillators (VLWaveformTables::getInstance());
    juce::Random random;

    // Builds anew for each call, as a note start does, then sets the frequency, which build does
    // not know.
    auto render = [&] (VLOscillatorSound& sound, int numSamples)
    {
        auto& oscillator = oscillators.build (sound, random);
        oscillator.setFrequency (440.0f, 48000.0f);
        std::vector<float> samples;

        for (int i = 0; i < numSamples; ++i)
            samples.push_back (oscillator.getNextSample());

        return samples;
    };

    // A note that stopped mid-cycle leaves nothing behind: the next starts at phase 0,
    // and "formant" sounds exactly like "sine".
    const auto first = render (sine, 100);
    // At 440 Hz and 48 kHz a cycle lasts about 109 samples, so 37 samples stop roughly a third of
    // the way through it.
    render (sine, 37);
    // Samples are compared exactly, so even a tiny leftover phase would fail.
    EXPECT_EQ (render (sine, 100), first);
    EXPECT_EQ (render (formant, 100), first);
}
