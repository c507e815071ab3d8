/*
 * Checks how an envelope modulator turns the attributes of its node into a running curve envelope.
 * The node supplies times in seconds, curves, a sustain level and an amount; missing attributes
 * get defaults and changed ones reach a note that is already sounding. Two readings have to be
 * told apart: the next value is the bare envelope level, while the current value has the amount
 * applied.
 */
#include <effects/modulators/VLEnvelopeModulator.h>
#include <foundation/ids/VLIds.h>

#include <gtest/gtest.h>

namespace
{
juce::ValueTree envelopeNode (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> attributes)
{
    // A ValueTree is a handle to shared data, so a test that keeps the returned node can change
    // what the modulator listens to.
    juce::ValueTree node (VLIds::envelope);

    for (const auto& [id, value] : attributes)
        node.setProperty (*id, value, nullptr);

    return node;
}
} // namespace

TEST (VLEnvelopeModulator, ReadsItsNodeWithDefaults)
{
    VLEnvelopeModulator modulator (nullptr, nullptr, juce::ValueTree (VLIds::envelope));
    EXPECT_EQ (modulator.getTypeName(), "envelope");
    EXPECT_EQ (modulator.getCurrentValue(), 0.0f);

    modulator.setSampleRate (1000.0);
    modulator.noteStarted();
    modulator.getNextValue();

    // No attack and no decay: straight to the sustain of 1; release 0.5 s.
    const auto& env = modulator.getEnvelope();
    EXPECT_EQ (env.getState(), VLCurveEnvelope::sustain);
    EXPECT_EQ (modulator.getCurrentValue(), 1.0f);
    EXPECT_EQ (env.getReleaseLength(), 500);
    // The default curves are the outermost shapes, not straight lines, so tests that expect even
    // steps have to set a curve of 0.
    EXPECT_EQ (env.getParameters().attackCurve, -100.0f);
    EXPECT_EQ (env.getParameters().decayCurve, 100.0f);
    EXPECT_EQ (env.getParameters().releaseCurve, 100.0f);
}

TEST (VLEnvelopeModulator, OutOfRangeAttributesAreHeld)
{
    struct Case { const juce::Identifier* id; juce::var given; float sustainAfter, valueAfter; };
    // The amount scales only the output: with -1.0 it is held at 0 and silences the modulator,
    // while the envelope's sustain remains 1. The text "0.4" shows that attributes stored as
    // strings are converted.
    const Case cases[] = {
        { &VLIds::sustain,   1.5,  1.0f, 1.0f },
        { &VLIds::sustain,  -0.2,  0.0f, 0.0f },
        { &VLIds::sustain,  "0.4", 0.4f, 0.4f },
        { &VLIds::modAmount, 3.0,  1.0f, 1.0f },
        { &VLIds::modAmount, -1.0, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        VLEnvelopeModulator modulator (nullptr, nullptr, envelopeNode ({ { c.id, c.given } }));
        modulator.noteStarted();
        modulator.getNextValue();
        EXPECT_EQ (modulator.getEnvelope().getSustainLevel(), c.sustainAfter) << c.id->toString() << " " << c.given.toString();
        EXPECT_EQ (modulator.getCurrentValue(), c.valueAfter) << c.id->toString() << " " << c.given.toString();
    }

    // A negative attack counts as none: the note starts at the sustain level.
    VLEnvelopeModulator negative (nullptr, nullptr, envelopeNode ({ { &VLIds::attack, -1.0 }, { &VLIds::sustain, 0.6 } }));
    negative.noteStarted();
    EXPECT_EQ (negative.getNextValue(), 0.6f);
}

TEST (VLEnvelopeModulator, AttributeChangesReachTheRunningEnvelope)
{
    // 0.1 s is 100 samples at the rate set below, and the curve of 0 makes the attack a straight
    // line with steps of 0.01.
    auto node = envelopeNode ({ { &VLIds::attack, 0.1 }, { &VLIds::attackCurve, 0 }, { &VLIds::sustain, 0.5 } });
    VLEnvelopeModulator modulator (nullptr, nullptr, node);
    modulator.setSampleRate (1000.0);
    modulator.noteStarted();
    // Skipping 49 samples uses up positions 0 to 48, so the next value is 49 / 100.
    modulator.skipSamples (49);
    EXPECT_NEAR (modulator.getNextValue(), 0.49f, 1e-6f);

    // Stage and level are kept; the new amount applies at once.
    node.setProperty (VLIds::modAmount, 0.5, nullptr);
    node.setProperty (VLIds::release, 0.02, nullptr);
    // 0.49 * 0.5 = 0.245, without a further value being drawn.
    EXPECT_NEAR (modulator.getCurrentValue(), 0.245f, 1e-6f);
    // The attack moves on to 50 / 100 as if nothing had changed, and the amount of 0.5 is not part
    // of this return value.
    EXPECT_NEAR (modulator.getNextValue(), 0.5f, 1e-6f);
    EXPECT_EQ (modulator.getEnvelope().getState(), VLCurveEnvelope::attack);

    modulator.noteReleased();
    EXPECT_EQ (modulator.getEnvelope().getReleaseLength(), 20);
    // The release begins by repeating the bare level of 0.5. Starting it from the scaled 0.25
    // would apply the amount twice.
    EXPECT_NEAR (modulator.getNextValue(), 0.5f, 1e-6f);

    // A binding child's change is not the modulator's own.
    node.appendChild (juce::ValueTree (VLIds::binding), nullptr);
    node.getChild (0).setProperty (VLIds::sustain, 0.9, nullptr);
    EXPECT_EQ (modulator.getEnvelope().getSustainLevel(), 0.5f);
}

TEST (VLEnvelopeModulator, RateChangesKeepTheNodesCurves)
{
    VLEnvelopeModulator modulator (nullptr, nullptr, envelopeNode ({ { &VLIds::attackCurve, 40 }, { &VLIds::decayCurve, -60 },
                                                                     { &VLIds::releaseCurve, 250 }, { &VLIds::decay, 0.5 } }));
    modulator.setSampleRate (48000.0);
    // The negative rate is ignored, so the decay stays at 0.5 * 48000 = 24000 samples.
    modulator.setSampleRate (-1.0);
    modulator.getNextValue();

    const auto& parameters = modulator.getEnvelope().getParameters();
    EXPECT_EQ (parameters.attackCurve, 40.0f);
    EXPECT_EQ (parameters.decayCurve, -60.0f);
    // 250 is stored as given; the limit of 100 applies only when a curve is looked up.
    EXPECT_EQ (parameters.releaseCurve, 250.0f);
    EXPECT_EQ (modulator.getEnvelope().getDecayLength(), 24000);
    EXPECT_EQ (modulator.getEnvelope().getSampleRate(), 48000.0);
}

TEST (VLEnvelopeModulator, RetriggerSilences)
{
    VLEnvelopeModulator modulator (nullptr, nullptr, envelopeNode ({ { &VLIds::sustain, 0.8 } }));
    modulator.noteStarted();
    modulator.getNextValue();
    ASSERT_EQ (modulator.getCurrentValue(), 0.8f);

    // Unlike a release, which would fade from 0.8 over its default half second, this drops the
    // level to 0 at once and leaves the envelope idle until the next note start.
    modulator.retrigger();
    EXPECT_EQ (modulator.getEnvelope().getState(), VLCurveEnvelope::idle);
    EXPECT_EQ (modulator.getCurrentValue(), 0.0f);
}
