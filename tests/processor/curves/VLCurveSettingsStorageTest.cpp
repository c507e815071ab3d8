/*
 * Checks how velocity and MPE curve settings travel between the live objects and two stores: a
 * property set with plain keys, and an XML state whose attribute names start with an underscore.
 * The two differ on absent values: loading from the property set restores the factory value, while
 * loading from the state leaves the current value alone. Both clamp what they read. The tests
 * write or save, load into another pair of objects and compare.
 */
#include <processor/curves/VLCurveSettingsStorage.h>

#include <gtest/gtest.h>

namespace
{
// Holds the neutral values in one place: full output range, no drive, compression, scatter or
// sensitivity, and curve limits of 0 and 1.
void expectFactoryValues (const VLVelocityPreprocessor& velocity, const VLMPECurveSettings& mpe)
{
    EXPECT_EQ (velocity.outLow.load(), 0);
    EXPECT_EQ (velocity.outHigh.load(), 127);
    EXPECT_EQ (velocity.drive.load(), 0.0f);
    EXPECT_EQ (velocity.compression.load(), 0.0f);
    EXPECT_EQ (velocity.random.load(), 0);
    EXPECT_EQ (mpe.timbreSensitivity.load(), 0.0f);
    EXPECT_EQ (mpe.timbreMin.load(), 0.0f);
    EXPECT_EQ (mpe.timbreMax.load(), 1.0f);
    EXPECT_EQ (mpe.pressureSensitivity.load(), 0.0f);
    EXPECT_EQ (mpe.pressureMin.load(), 0.0f);
    EXPECT_EQ (mpe.pressureMax.load(), 1.0f);
}
} // namespace

TEST (VLCurveSettingsStorage, MissingKeysGiveTheFactoryValues)
{
    VLVelocityPreprocessor velocity;
    VLMPECurveSettings mpe;
    // Moves three values away from the factory setting first, so the load has to overwrite them
    // and cannot pass by doing nothing.
    velocity.outHigh = 50;
    velocity.drive = 0.5f;
    mpe.timbreMax = 0.2f;

    const juce::PropertySet empty;
    VLCurveSettingsStorage::loadVelocitySettings (velocity, empty);
    VLCurveSettingsStorage::loadMpeSettings (mpe, empty);

    expectFactoryValues (velocity, mpe);
}

TEST (VLCurveSettingsStorage, StoredValuesAreClampedToTheirRanges)
{
    juce::PropertySet settings;
    // Integers are held to the limits of their own setting: -4 becomes 0 and 200 becomes 127,
    // while a scatter of 100 becomes 64.
    settings.setValue ("velocityPreprocessorOutLow", -4);
    settings.setValue ("velocityPreprocessorOutHigh", 200);
    settings.setValue ("velocityPreprocessorDrive", 1.7);
    settings.setValue ("velocityPreprocessorCompression", -3.0);
    settings.setValue ("velocityPreprocessorRandom", 100);
    // Sensitivities run from -100 to 100, unlike drive and compression, which run from -1 to 1.
    settings.setValue ("mpeTimbreSensitivity", 250.0);
    settings.setValue ("mpePressureSensitivity", -101.0);
    settings.setValue ("mpeTimbreMin", -0.5);
    settings.setValue ("mpePressureMax", 2.0);
    // Text that reads as not-a-number cannot be clamped by ordinary comparisons; the load is
    // expected to end at 1, which is also the factory value of timbreMax.
    settings.setValue ("mpeTimbreMax", "nan");

    VLVelocityPreprocessor velocity;
    VLMPECurveSettings mpe;
    VLCurveSettingsStorage::loadVelocitySettings (velocity, settings);
    VLCurveSettingsStorage::loadMpeSettings (mpe, settings);

    EXPECT_EQ (velocity.outLow.load(), 0);
    EXPECT_EQ (velocity.outHigh.load(), 127);
    EXPECT_EQ (velocity.drive.load(), 1.0f);
    EXPECT_EQ (velocity.compression.load(), -1.0f);
    EXPECT_EQ (velocity.random.load(), 64);
    EXPECT_EQ (mpe.timbreSensitivity.load(), 100.0f);
    EXPECT_EQ (mpe.pressureSensitivity.load(), -100.0f);
    EXPECT_EQ (mpe.timbreMin.load(), 0.0f);
    EXPECT_EQ (mpe.pressureMax.load(), 1.0f);
    EXPECT_EQ (mpe.timbreMax.load(), 1.0f);
}

TEST (VLCurveSettingsStorage, SavedSettingsReadBackUnchanged)
{
    VLVelocityPreprocessor velocity;
    VLMPECurveSettings mpe;
    // Each of the eleven values differs from its factory setting, so one that was left out of
    // saving or loading would show up below.
    velocity.outLow = 20;
    velocity.outHigh = 100;
    velocity.drive = 0.3f;
    velocity.compression = -0.25f;
    velocity.random = 10;
    mpe.timbreSensitivity = 37.5f;
    mpe.timbreMin = 0.1f;
    mpe.timbreMax = 0.9f;
    mpe.pressureSensitivity = -12.0f;
    mpe.pressureMin = 0.3f;
    mpe.pressureMax = 0.7f;

    juce::PropertySet settings;
    VLCurveSettingsStorage::saveVelocitySettings (velocity, settings);
    VLCurveSettingsStorage::saveMpeSettings (mpe, settings);

    // Checks the stored text itself, so a whole number has to be kept without a decimal part.
    EXPECT_EQ (settings.getValue ("velocityPreprocessorOutHigh"), "100");
    EXPECT_EQ (settings.getValue ("velocityPreprocessorRandom"), "10");

    VLVelocityPreprocessor velocityCopy;
    VLMPECurveSettings mpeCopy;
    VLCurveSettingsStorage::loadVelocitySettings (velocityCopy, settings);
    VLCurveSettingsStorage::loadMpeSettings (mpeCopy, settings);

    EXPECT_EQ (velocityCopy.outLow.load(), 20);
    EXPECT_EQ (velocityCopy.outHigh.load(), 100);
    // Compared exactly: a float such as 0.3f must survive the trip through the store without
    // losing a bit.
    EXPECT_EQ (velocityCopy.drive.load(), 0.3f);
    EXPECT_EQ (velocityCopy.compression.load(), -0.25f);
    EXPECT_EQ (velocityCopy.random.load(), 10);
    EXPECT_EQ (mpeCopy.timbreSensitivity.load(), 37.5f);
    EXPECT_EQ (mpeCopy.timbreMin.load(), 0.1f);
    EXPECT_EQ (mpeCopy.timbreMax.load(), 0.9f);
    EXPECT_EQ (mpeCopy.pressureSensitivity.load(), -12.0f);
    EXPECT_EQ (mpeCopy.pressureMin.load(), 0.3f);
    EXPECT_EQ (mpeCopy.pressureMax.load(), 0.7f);
}

TEST (VLCurveSettingsStorage, StateReplacesOnlyTheValuesItCarries)
{
    VLVelocityPreprocessor velocity;
    VLMPECurveSettings mpe;
    // These two have no attribute in the state below and must come through the load unchanged.
    velocity.outHigh = 90;
    mpe.pressureMax = 0.5f;

    juce::XmlElement state ("Vellichordium");
    state.setAttribute ("_velocityPreprocessorDrive", 0.75);
    state.setAttribute ("_mpeTimbreMin", 3.0);
    state.setAttribute ("_velocityPreprocessorOutLow", 300);

    VLCurveSettingsStorage::loadFromState (velocity, mpe, state);

    EXPECT_EQ (velocity.drive.load(), 0.75f);
    // The attribute holds 300, so the clamp to 0..127 applies to the state as well. In the same
    // way timbreMin goes from 3 to 1.
    EXPECT_EQ (velocity.outLow.load(), 127);
    EXPECT_EQ (velocity.outHigh.load(), 90);
    EXPECT_EQ (mpe.timbreMin.load(), 1.0f);
    EXPECT_EQ (mpe.pressureMax.load(), 0.5f);
}

TEST (VLCurveSettingsStorage, WrittenStateCarriesAllElevenValues)
{
    VLVelocityPreprocessor velocity;
    VLMPECurveSettings mpe;
    velocity.random = 7;
    mpe.pressureSensitivity = 42.0f;

    juce::XmlElement state ("Vellichordium");
    VLCurveSettingsStorage::writeToState (velocity, mpe, state);

    // Five velocity values and six MPE values; those still at their factory setting are written
    // too.
    EXPECT_EQ (state.getNumAttributes(), 11);
    EXPECT_EQ (state.getIntAttribute ("_velocityPreprocessorRandom"), 7);
    EXPECT_EQ (state.getDoubleAttribute ("_mpePressureSensitivity"), 42.0);

    VLVelocityPreprocessor velocityCopy;
    VLMPECurveSettings mpeCopy;
    // Starts from 3 so that the 127 expected below can come from nowhere but the state, where it
    // was written although it is the factory value.
    velocityCopy.outHigh = 3;
    VLCurveSettingsStorage::loadFromState (velocityCopy, mpeCopy, state);

    EXPECT_EQ (velocityCopy.outHigh.load(), 127);
    EXPECT_EQ (velocityCopy.random.load(), 7);
    EXPECT_EQ (mpeCopy.pressureSensitivity.load(), 42.0f);
}
