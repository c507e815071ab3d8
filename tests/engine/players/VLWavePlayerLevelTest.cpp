/*
 * Checks the factors of a note's gain one at a time: fade-in, envelope, pan, velocity, held time,
 * volumes and modulation. Tests that go through several cases load a new preset and make a new
 * player for each, so no state carries over. The known constant and, where pan isn't the subject,
 * the centred pan gain are divided out or built into the expected value, which leaves the factor
 * under test. Where one player is rendered twice, the second render continues from the first
 * unless a note is started between them.
 */
#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>
#include <foundation/bindings/VLBindingParameterIds.h>

#include <map>

namespace
{
using vltest::WavePlayerTest;

// A power of two, so dividing by it adds no rounding error.
constexpr float dcLevel = 0.5f;
// Each centred stage gives cos 45 degrees; the three together come to about 0.354, so a plain note
// settles at about 0.177.
constexpr float centredPan = 0.70710677f * 0.70710677f * 0.70710677f;   // zone, group and instrument

/** A level test plays a constant: the output is the gain itself, times the constant. */
class WavePlayerLevelTest : public WavePlayerTest
{
protected:
    // Both attribute strings are pasted into the XML as they stand, so they must be well formed.
    // Root note 60 matches the default note of start, so the file plays untransposed, and its two
    // seconds outlast the renders made here.
    void loadConstant (const juce::String& sampleAttributes, const juce::String& groupAttributes = {},
                       const juce::String& extraSections = {})
    {
        writeSample ("dc.wav", 48000, 1, 48000 * 2, [] (int, int) { return dcLevel; });
        ASSERT_TRUE (preset.load ("<Vellichordium>" + extraSections + "<groups><group " + groupAttributes
                                  + "><sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\" "
                                  + sampleAttributes + "/></group></groups></Vellichordium>"));
    }

    /** The steady level of the main bus's channel after the fade-in, as a gain. */
    float steadyGain (VLWavePlayer& player, int channel = 0, int numSamples = 1024)
    {
        // The last sample is read, so numSamples must reach past the 64-sample fade-in. The render
        // also leaves the other channel in renderedBuses.
        const auto rendered = render (player, numSamples);
        return rendered.getSample (channel, numSamples - 1) / dcLevel;
    }
};
} // namespace

TEST_F (WavePlayerLevelTest, EveryNoteFadesInOverItsFirst64Samples)
{
    loadConstant ("");
    auto player = makePlayer();
    start (*player, zone());

    const auto rendered = render (*player, 256);
    // The two ramps multiply, so the rise is quadratic: at k = 32 the level is 33/64 * 32/64,
    // about 0.26 of this value.
    const auto steady = dcLevel * centredPan;

    // The output gains and the group gain both rise from silence over one slice.
    for (int k = 0; k < 64; ++k)
        EXPECT_NEAR (rendered.getSample (0, k), steady * (float) (k + 1) / 64.0f * (float) k / 64.0f, 1.0e-6f) << k;

    for (int k = 64; k < 256; ++k)
        EXPECT_NEAR (rendered.getSample (0, k), steady, 1.0e-6f) << k;

    // A second note on the same player fades in again.
    start (*player, zone());
    const auto again = render (*player, 64);
    EXPECT_EQ (again.getSample (0, 0), 0.0f);
    // The product of the ramps is about 0.26 here, so a limit of 0.3 fails if either ramp is left
    // out.
    EXPECT_LT (again.getSample (0, 32), steady * 0.3f);
}

TEST_F (WavePlayerLevelTest, EnvelopeFollowsItsSegmentsAndCurves)
{
    loadConstant ("attack=\"0.1\" attackCurve=\"0\" decay=\"0.1\" decayCurve=\"0\" sustain=\"0.5\" release=\"0.05\" releaseCurve=\"0\"");
    auto player = makePlayer();
    start (*player, zone());

    const auto rendered = render (*player, 24000);
    const auto level = [&rendered] (int sample) { return rendered.getSample (0, sample) / (dcLevel * centredPan); };

    // The tolerance of 0.02 is a little more than the attack moves in one 64-sample slice, 64 /
    // 4800 or about 0.013.
    EXPECT_NEAR (level (1200), 0.25f, 0.02f);   // attack: linear over 4800 samples
    EXPECT_NEAR (level (2400), 0.5f, 0.02f);
    EXPECT_NEAR (level (4800), 1.0f, 0.02f);
    // Sample 7200 is 2400 samples into the decay, halfway from 1 to 0.5.
    EXPECT_NEAR (level (7200), 0.75f, 0.02f);   // decay: linear to the sustain over 4800 samples
    EXPECT_NEAR (level (12000), 0.5f, 0.002f);
    EXPECT_NEAR (level (23999), 0.5f, 0.002f);

    // The note is stopped between renders, so sample 0 of the next buffer is the start of the
    // release.
    player->stopNote (true, 0.0f);
    const auto released = render (*player, 4800);
    const auto releasedLevel = [&released] (int sample) { return released.getSample (0, sample) / (dcLevel * centredPan); };

    EXPECT_NEAR (releasedLevel (1200), 0.25f, 0.02f);   // release: linear from 0.5 over 2400 samples
    // The release ends at 2400, so 200 samples later the output must be exactly zero, not merely
    // small.
    EXPECT_EQ (releasedLevel (2600), 0.0f);
    EXPECT_EQ (player->note, -1) << "the player frees itself when the envelope has ended";
    EXPECT_TRUE (player->isFree (false));
}

TEST_F (WavePlayerLevelTest, EnvelopeCurvesBendTheAttack)
{
    // Halfway through a 4800-sample attack, each curve gives its own level.
    std::map<juce::String, float> halfway;

    for (const auto* curve : { "-100", "0", "100" })
    {
        loadConstant (juce::String ("attack=\"0.1\" attackCurve=\"") + curve + "\"");
        auto player = makePlayer();
        start (*player, zone());

        const auto rendered = render (*player, 4800);
        const auto level = rendered.getSample (0, 2400) / (dcLevel * centredPan);
        // The expected level comes from the envelope's own curve function, so this shows that the
        // player applies the curve it was given. The comparisons after the loop check the
        // direction of the bend without relying on that function.
        EXPECT_NEAR (level, VLCurveEnvelope::lookupCurve (juce::String (curve).getFloatValue(), 0.5f), 0.04f) << "curve " << curve;
        halfway[curve] = level;
    }

    // A curve of -100 rises early and lies above the straight line at halfway; 100 rises late and
    // lies below it.
    EXPECT_GT (halfway["-100"], halfway["0"] + 0.1f);
    EXPECT_LT (halfway["100"], halfway["0"] - 0.1f);
}

TEST_F (WavePlayerLevelTest, PanFollowsTheConstantPowerLaw)
{
    struct Case
    {
        const char* zonePan;
        const char* groupPan;
        float left, right;
    };

    const float c = 0.70710677f;
    // A pan of 50 is three quarters of the way across, 67.5 degrees, so left is cos 67.5 = 0.383
    // and right is sin 67.5 = 0.924. A hard pan gives 1 on its own side, which drops one factor of
    // c. With the zone hard right and the group hard left, each silences what the other lets
    // through.
    const Case cases[] = {
        { "0", "0", c * c * c, c * c * c },
        { "-100", "0", c * c, 0.0f },
        { "100", "0", 0.0f, c * c },
        { "50", "0", 0.38268343f * c * c, 0.92387953f * c * c },
        { "100", "-100", 0.0f, 0.0f },
        { "0", "100", 0.0f, c * c },
    };

    for (const auto& p : cases)
    {
        loadConstant (juce::String ("pan=\"") + p.zonePan + "\"", juce::String ("groupPan=\"") + p.groupPan + "\"");
        auto player = makePlayer();
        start (*player, zone());

        EXPECT_NEAR (steadyGain (*player, 0), p.left, 1.0e-5f) << "zone " << p.zonePan << ", group " << p.groupPan;
        // This reads the right channel of the render that steadyGain has just made, so it must
        // follow that call; 1023 is the last of its default 1024 samples.
        EXPECT_NEAR (renderedBuses[0].getSample (1, 1023) / dcLevel, p.right, 1.0e-5f) << "zone " << p.zonePan << ", group " << p.groupPan;
    }
}

TEST_F (WavePlayerLevelTest, VelocityScalesByItsTracking)
{
    struct Case
    {
        const char* ampVelTrack;
        float velocity;
        float expected;
    };

    // The expected gain is 1 - track * (1 - velocity): for a tracking of 0.25 at velocity 0.5 that
    // is 1 - 0.25 * 0.5 = 0.875.
    const Case cases[] = {
        { "1", 0.5f, 0.5f },
        { "1", 1.0f, 1.0f },
        { "0", 0.1f, 1.0f },
        { "0.5", 0.0f, 0.5f },
        { "0.25", 0.5f, 0.875f },
    };

    for (const auto& v : cases)
    {
        loadConstant (juce::String ("ampVelTrack=\"") + v.ampVelTrack + "\"");
        auto player = makePlayer();
        start (*player, zone(), 60, v.velocity);
        EXPECT_NEAR (steadyGain (*player) / centredPan, v.expected, 1.0e-5f) << "ampVelTrack " << v.ampVelTrack << " at " << v.velocity;
    }
}

TEST_F (WavePlayerLevelTest, ReleaseTriggeredNotesLoseLevelWithHeldTime)
{
    struct Case
    {
        const char* attributes;
        float heldSeconds;
        float expected;
    };

    // A decay of 0.5 leaves half the level after each second held, so two seconds leave 0.5 * 0.5
    // = 0.25. A decay of 6 dB leaves 10^(-6/20) = 0.501 after one second. The attack-triggered
    // zone ignores its held time.
    const Case cases[] = {
        { "trigger=\"release\" releaseTriggerDecay=\"0.5\"", 2.0f, 0.25f },
        { "trigger=\"release\" releaseTriggerDecay=\"0.5\"", 0.0f, 1.0f },
        { "trigger=\"release\" releaseTriggerDecay=\"6dB\"", 1.0f, 0.50118723f },
        { "trigger=\"release\" releaseTriggerDecay=\"3\"", 1.0f, 0.0f },     // more than all of it: silence, not NaN
        { "trigger=\"attack\" releaseTriggerDecay=\"0.5\"", 2.0f, 1.0f },
    };

    for (const auto& r : cases)
    {
        loadConstant (r.attributes);
        auto player = makePlayer();
        start (*player, zone(), 60, 1.0f, r.heldSeconds);
        // The stored factor is checked before the output, so a failure shows whether the
        // calculation or its use is wrong.
        EXPECT_NEAR (player->releaseAttenuation, r.expected, 1.0e-5f) << r.attributes;
        EXPECT_NEAR (steadyGain (*player) / centredPan, r.expected, 1.0e-5f) << r.attributes;
    }
}

TEST_F (WavePlayerLevelTest, GroupVolumeTagVolumesAndModulationMultiply)
{
    // The zone carries both tags and both of their volumes apply, giving 0.5 * 0.5 * 0.8 = 0.2
    // with the group volume.
    loadConstant ("tags=\"soft,quiet\"", "volume=\"0.5\"",
                  "<tags><tag name=\"soft\" volume=\"0.5\"/><tag name=\"quiet\" volume=\"0.8\"/></tags>");
    auto player = makePlayer();
    start (*player, zone());
    EXPECT_NEAR (steadyGain (*player) / centredPan, 0.5f * 0.5f * 0.8f, 1.0e-5f);

    // A group volume modulation of x3 on the second slice and after ramps in over that slice.
    auto modulation = std::make_shared<VLModulationData> (4, 2);
    VLModulationValue value;
    value.target.type = VLBindingType::amp;
    value.target.level = VLBindingLevel::group;
    value.target.parameter = VLBindingParameter::AMP_VOLUME;
    value.target.groupIndex = 0;
    value.mode = VLModulationMode::multiply;
    value.value = 3.0;

    // Slice 0 gets no value, so the first 64 samples show the unmodulated level and the ramp
    // starts from a known point.
    for (int slice = 1; slice < 4; ++slice)
        modulation->addValue (slice, value);

    // The block is 256 samples long to match the four 64-sample slices of the modulation data.
    const auto rendered = render (*player, 256, 256, modulation);
    const auto unmodulated = dcLevel * centredPan * 0.2f;
    EXPECT_NEAR (rendered.getSample (0, 63), unmodulated, 1.0e-6f);
    // Sample 96 is halfway through the slice from 64 to 127, where the factor has gone from 1 to 2
    // on its way to 3.
    EXPECT_NEAR (rendered.getSample (0, 96), unmodulated * 2.0f, 1.0e-3f);
    EXPECT_NEAR (rendered.getSample (0, 255), unmodulated * 3.0f, 1.0e-5f);
}
