/*
 * Exercises the modulatable processor base class through a probe effect: how it cuts blocks into
 * slices, takes over setting changes and honours its enabled flag. The probe adds its current
 * parameter value to the samples, so a cleared buffer reads back the value in force at that
 * sample. A changed setting first lands in a pending field, and a later processing call moves it
 * into the base value that modulation is folded from. The fixture runs one block with fixed
 * addressing and keeps a copy of the output for the checks.
 */
#include "VLEffectTestSupport.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

using namespace vltest;

namespace
{
// Used both when a value is stored and when a block is processed; the two must agree or the value
// does not match.
constexpr int instrumentLevel = 3;
constexpr int probeParameter = VLBindingParameter::FX_MIX;

/** An effect that records what the base asks of it and adds its parameter to every sample. */
class ProbeEffect : public VLModulatableProcessorBase
{
public:
    explicit ProbeEffect (std::shared_ptr<VLEffectSetting> effectSetting)
    {
        // Called from this body because the members are initialised and the overrides below can be
        // reached by then. A virtual call from the base constructor would not arrive here.
        setEffectSetting (std::move (effectSetting));
    }

    void updateFromEffectSetting() override
    {
        // Counting calls lets a test tell an ignored notification from one that was read and
        // happened to give the same value.
        ++updates;

        if (const auto* s = getWatchedSetting())
        {
            setEnabledFromSetting (s->enabled);
            // Only the pending copy is written, because this runs on the thread that changed the
            // setting while base and value are used by processing.
            pendingBase = s->mix;
        }

        markSettingChanged();
    }

    bool hasNoTail() const override { return true; }

    // The answer picks how a block runs: in slices with applyModulation before them, or as one
    // undivided range.
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex, int position,
                              const int* tagIds, int tagCount) const override
    {
        return isAnyParameterTargeted (modulation, { probeParameter }, levelCode, groupIndex, position, tagIds, tagCount);
    }

    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex, int position,
                          const int* tagIds, int tagCount) override
    {
        // Folding starts from base, not from value, so slices do not build on one another: with
        // base 0.5, adding 0.1 in two slices gives 0.6 both times.
        value = (float) foldParameter (slice, base, probeParameter, levelCode, groupIndex, position, tagIds, tagCount);
        appliedValues.push_back (value);
    }

    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        ranges.push_back ({ startSample, numSamples });

        // The channel count is asked for rather than assumed, which keeps the loop inside a mono
        // buffer and inside a one-channel effect's share of a stereo one.
        for (int channel = 0; channel < getNumChannelsToProcess (buffer); ++channel)
            for (int i = startSample; i < startSample + numSamples; ++i)
                buffer.getWritePointer (channel)[i] += value;
    }

    void applySettingChanges() override
    {
        base = pendingBase;
        // An unmodulated block never calls applyModulation, so without this line it would go on
        // adding the old value.
        value = base;
    }

    int updates = 0;
    float pendingBase = 0.0f, base = 0.0f, value = 0.0f;
    std::vector<float> appliedValues;
    std::vector<std::pair<int, int>> ranges;
};

std::shared_ptr<VLModulationData> makeModulation (int numSlices, std::initializer_list<std::pair<int, VLModulationValue>> values)
{
    // The second argument is the room for values per slice; the tests here store at most three in
    // one.
    auto data = std::make_shared<VLModulationData> (numSlices, 4);

    for (const auto& [slice, value] : values)
        data->addValue (slice, value);

    return data;
}

VLModulationValue mixValue (int mode, double value)
{
    // Group -1 and effect position 0 match what the fixture passes when it processes. Mode 0 sets,
    // 1 adds, 2 multiplies and 3 offsets.
    return makeEffectValue (instrumentLevel, probeParameter, -1, 0, mode, value);
}

class ModulatableProcessorBaseTest : public EffectTest
{
protected:
    void process (ProbeEffect& effect, int numSamples, const std::shared_ptr<VLModulationData>& modulation)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        // Starting from silence makes an output sample equal to the value the probe added there.
        buffer.clear();
        juce::MidiBuffer midi;
        effect.processBlockWithModulation (buffer, midi, modulation, instrumentLevel, -1, 0, nullptr, 0);
        lastOutput = buffer;
    }

    juce::AudioBuffer<float> lastOutput;
};
} // namespace

TEST_F (ModulatableProcessorBaseTest, ModulatedBlocksRunInSlicesOfAtMost64WithTheSliceAppliedBeforeEachPiece)
{
    ProbeEffect effect (makeSetting ("type=\"chorus\" mix=\"0.5\""));
    using Ranges = std::vector<std::pair<int, int>>;

    // 150 samples split into 64 + 64 + 22. Samples 63 and 64 sit on either side of the first
    // boundary, so an off-by-one in the split would swap their values.
    process (effect, 150, makeModulation (3, { { 0, mixValue (0, 0.1) }, { 1, mixValue (0, 0.2) }, { 2, mixValue (0, 0.3) } }));
    EXPECT_EQ (effect.ranges, (Ranges { { 0, 64 }, { 64, 64 }, { 128, 22 } }));
    EXPECT_EQ (effect.appliedValues, (std::vector<float> { 0.1f, 0.2f, 0.3f }));
    EXPECT_FLOAT_EQ (lastOutput.getSample (1, 63), 0.1f);
    EXPECT_FLOAT_EQ (lastOutput.getSample (1, 64), 0.2f);
    EXPECT_FLOAT_EQ (lastOutput.getSample (1, 149), 0.3f);

    // With two slices held, the third piece keeps the second slice's value.
    effect.ranges.clear();
    effect.appliedValues.clear();
    process (effect, 150, makeModulation (2, { { 0, mixValue (0, 0.1) }, { 1, mixValue (0, 0.2) } }));
    EXPECT_EQ (effect.ranges, (Ranges { { 0, 64 }, { 64, 64 }, { 128, 22 } }));
    // Two entries for three pieces: nothing is applied for the third, which goes on with the 0.2
    // already held.
    EXPECT_EQ (effect.appliedValues, (std::vector<float> { 0.1f, 0.2f }));
    EXPECT_FLOAT_EQ (lastOutput.getSample (0, 149), 0.2f);
}

TEST_F (ModulatableProcessorBaseTest, UnmodulatedBlocksRunInOnePiece)
{
    ProbeEffect effect (makeSetting ("type=\"chorus\" mix=\"0.5\""));
    using Ranges = std::vector<std::pair<int, int>>;

    process (effect, 150, nullptr);
    EXPECT_EQ (effect.ranges, (Ranges { { 0, 150 } }));

    // Values for another parameter, another effect position or another level do not count.
    effect.ranges.clear();
    // These values each differ from a match in one field only, so a comparison that skipped that
    // field would cut the block into slices.
    process (effect, 150, makeModulation (3, { { 0, makeEffectValue (instrumentLevel, VLBindingParameter::FX_MOD_RATE, -1, 0, 0, 1.0) },
                                               { 0, makeEffectValue (instrumentLevel, probeParameter, -1, 1, 0, 1.0) },
                                               { 0, makeEffectValue (2, probeParameter, -1, 0, 0, 1.0) } }));
    EXPECT_EQ (effect.ranges, (Ranges { { 0, 150 } }));
    EXPECT_TRUE (effect.appliedValues.empty());
    EXPECT_FLOAT_EQ (lastOutput.getSample (0, 0), 0.5f);
}

TEST_F (ModulatableProcessorBaseTest, EachSliceFoldsItsValuesInOrderFromTheBaseValue)
{
    ProbeEffect effect (makeSetting ("type=\"chorus\" mix=\"0.5\""));

    // Traced from the base of 0.5: setting 0.2 and adding 0.1 gives 0.3, while adding first is
    // wiped out by the set. Likewise (0.5 + 0.25) * 2 is 1.5, but 0.5 * 2 + 0.25 is 1.25.
    const struct { std::vector<VLModulationValue> values; float expected; } cases[] = {
        { { mixValue (0, 0.2), mixValue (1, 0.1) }, 0.3f },   // set, then add
        { { mixValue (1, 0.1), mixValue (0, 0.2) }, 0.2f },   // add, then set
        { { mixValue (1, 0.25), mixValue (2, 2.0) }, 1.5f },  // add, then multiply
        { { mixValue (2, 2.0), mixValue (1, 0.25) }, 1.25f },
        { { mixValue (3, -0.1) }, 0.4f },                     // an offset adds
        { { mixValue (7, 9.0) }, 0.5f },                      // an unknown mode leaves the value
    };

    for (const auto& c : cases)
    {
        auto data = std::make_shared<VLModulationData> (1, 4);
        for (const auto& value : c.values)
            data->addValue (0, value);

        effect.appliedValues.clear();
        // 64 samples fill exactly one slice, hence one applied value. The effect is shared by the
        // cases, so a fold that altered base would spoil the next one.
        process (effect, 64, data);
        ASSERT_EQ (effect.appliedValues.size(), 1u);
        EXPECT_FLOAT_EQ (effect.appliedValues[0], c.expected);
    }
}

TEST_F (ModulatableProcessorBaseTest, ADisabledEffectLeavesTheBufferAsItWas)
{
    auto setting = makeSetting ("type=\"chorus\" mix=\"0.5\" enabled=\"false\"");
    ProbeEffect effect (setting);

    process (effect, 100, nullptr);
    EXPECT_TRUE (effect.ranges.empty());
    // Modulation must not bring a disabled effect back to life, so the sliced path is tried as
    // well.
    process (effect, 100, makeModulation (2, { { 0, mixValue (0, 0.1) } }));
    EXPECT_TRUE (effect.ranges.empty());
    EXPECT_EQ (lastOutput.getMagnitude (0, 100), 0.0f);

    juce::AudioBuffer<float> buffer (2, 10);
    buffer.clear();
    juce::MidiBuffer midi;
    // The plain entry point without modulation has to respect the flag too.
    effect.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 10), 0.0f);

    // Enabling the node reaches the effect through the setting.
    setting->node.setProperty (VLIds::enabled, true, nullptr);
    process (effect, 10, nullptr);
    EXPECT_FLOAT_EQ (lastOutput.getSample (0, 0), 0.5f);
}

TEST_F (ModulatableProcessorBaseTest, SettingChangesArriveAtTheNextSliceAndOnlyFromTheWatchedSetting)
{
    auto watched = makeSetting ("type=\"chorus\" mix=\"0.5\"");
    auto other = makeSetting ("type=\"chorus\" mix=\"0.9\"");
    ProbeEffect effect (watched);
    // Construction has already caused updates, so later counts are taken relative to this one.
    const auto updatesAtStart = effect.updates;

    watched->node.setProperty (VLIds::mix, 0.25, nullptr);
    EXPECT_EQ (effect.updates, updatesAtStart + 1);
    EXPECT_FLOAT_EQ (effect.base, 0.5f) << "the processing thread takes the change over, not the message thread";

    process (effect, 10, nullptr);
    EXPECT_FLOAT_EQ (effect.base, 0.25f);

    // Calls the listener directly with a setting the effect does not watch; the count must stay
    // where it was.
    effect.effectSettingChanged (other.get());
    EXPECT_EQ (effect.updates, updatesAtStart + 1);

    // A new setting is watched from then on, the old one no longer.
    effect.setEffectSetting (other);
    // Swapping the setting takes effect at once, with no block processed in between, unlike a
    // change inside a watched setting.
    EXPECT_FLOAT_EQ (effect.base, 0.9f);
    const auto updatesAfterSwap = effect.updates;
    watched->node.setProperty (VLIds::mix, 0.1, nullptr);
    EXPECT_EQ (effect.updates, updatesAfterSwap);
}

TEST_F (ModulatableProcessorBaseTest, AnEffectLeavesItsSettingsListenersWhenDestroyed)
{
    auto setting = makeSetting ("type=\"chorus\" mix=\"0.5\"");
    {
        ProbeEffect effect (setting);
        // The list is read directly because a leftover entry would be a dangling pointer that the
        // property change below would call.
        EXPECT_EQ (setting->listeners.size(), 1);
    }
    EXPECT_EQ (setting->listeners.size(), 0);
    setting->node.setProperty (VLIds::mix, 0.1, nullptr); // must not reach the destroyed effect
}

TEST_F (ModulatableProcessorBaseTest, MonoBuffersAndEffectsWithOneChannelTouchOnlyWhatTheyHave)
{
    ProbeEffect effect (makeSetting ("type=\"chorus\" mix=\"0.5\""));
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> mono (1, 32);
    mono.clear();
    effect.processBlockWithModulation (mono, midi, nullptr, instrumentLevel, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (mono.getSample (0, 31), 0.5f);

    // The buffer has two channels but the effect claims one, so channel 0 receives the 0.5 and
    // channel 1 keeps its silence.
    effect.setNumChannels (1);
    juce::AudioBuffer<float> stereo (2, 32);
    stereo.clear();
    effect.processBlockWithModulation (stereo, midi, nullptr, instrumentLevel, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (stereo.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 0), 0.0f);
}
