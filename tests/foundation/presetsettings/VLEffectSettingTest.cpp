/*
 * Checks how a VLEffectSetting turns the properties of its effect node into typed fields, both at
 * construction and when the node changes later. Tests write the node as XML attribute text, build
 * a setting over it with the processor's file manager and read the public fields. Properties are
 * taken in the order of the text, except that levelUnit is known before level is read, so swapping
 * two attributes can change a result. Fields still at -1 after construction has read the node take
 * a default that depends on the effect type. The later tests change the node through a shared
 * handle and watch the fields and the listeners.
 */
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Type = VLEffectSetting::EffectType;

// The attributes become properties in the order in which they are written, which several tests
// rely on. Their values arrive as text, so the setting has to parse numbers and booleans itself.
juce::ValueTree effectNode (const juce::String& attributes)
{
    return juce::ValueTree::fromXml ("<effect " + attributes + "/>");
}

// GoogleTest builds a new fixture for each test, so each one starts with its own processor. The
// processor must stay declared ahead of the reference, since members are initialised in that
// order.
class EffectSettingTest : public ::testing::Test
{
protected:
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
};

TEST_F (EffectSettingTest, TypeKeywordsGiveTheirCodesAndAnythingElseGivesNone)
{
    // Keywords are case-sensitive, and some share a code: lowpass_4pl is the same as lowpass, and
    // notch the same as peak, so the type alone cannot tell them apart afterwards. lowpass_1pl has
    // a code of its own.
    const std::pair<const char*, int> cases[] =
    {
        { "type=\"chorus\"", Type::chorus },             { "type=\"convolution\"", Type::convolution },
        { "type=\"delay\"", Type::delay },               { "type=\"gain\"", Type::gain },
        { "type=\"lowpass\"", Type::lowpass },           { "type=\"lowpass_4pl\"", Type::lowpass },
        { "type=\"lowpass_1pl\"", Type::lowpassOnePole }, { "type=\"bandpass\"", Type::bandpass },
        { "type=\"highpass\"", Type::highpass },         { "type=\"phaser\"", Type::phaser },
        { "type=\"reverb\"", Type::reverb },             { "type=\"wave_folder\"", Type::waveFolder },
        { "type=\"wave_shaper\"", Type::waveShaper },    { "type=\"notch\"", Type::peak },
        { "type=\"peak\"", Type::peak },                 { "type=\"pitch_shift\"", Type::pitchShift },
        { "type=\"stereo_simulator\"", Type::stereoSimulator }, { "type=\"bit_crusher\"", Type::bitCrusher },
        { "type=\"Chorus\"", Type::none },               { "type=\"limiter\"", Type::none },
        { "type=\"\"", Type::none },                     { "", Type::none }
    };

    for (const auto& [attributes, expected] : cases)
        EXPECT_EQ (VLEffectSetting (fileManager, effectNode (attributes)).type, expected) << attributes;
}

TEST_F (EffectSettingTest, AbsentParametersTakeTheTypeDefaultsAndTheRestStayUnset)
{
    // Pointers to members let one loop check different fields for each type. An expected -1 means
    // that the type has no default for this field, which then keeps its unset mark.
    struct Case { const char* type; std::vector<std::pair<float VLEffectSetting::*, float>> expected; };
    using S = VLEffectSetting;
    // 1 / sqrt(2), the Q of a second-order Butterworth filter, which has no resonant peak.
    const float r = 0.70710677f;

    // Similar types do not share their defaults: lowpass opens at 22000 while lowpass_1pl leaves
    // its frequency unset, and peak starts at 22040.
    const Case cases[] =
    {
        { "chorus", { { &S::mix, 0.5f }, { &S::modDepth, 0.2f }, { &S::modRate, 0.2f }, { &S::frequency, -1.0f } } },
        { "convolution", { { &S::mix, 0.5f }, { &S::wetLevel, -1.0f } } },
        { "delay", { { &S::wetLevel, 0.5f }, { &S::delayTime, 0.5f }, { &S::stereoOffset, -0.02f }, { &S::feedback, 0.5f } } },
        { "gain", { { &S::level, 0.5f } } },
        { "lowpass", { { &S::frequency, 22000.0f }, { &S::resonance, r } } },
        { "lowpass_1pl", { { &S::frequency, -1.0f }, { &S::resonance, -1.0f } } },
        { "bandpass", { { &S::frequency, 3000.0f }, { &S::resonance, r } } },
        { "highpass", { { &S::frequency, 60.0f }, { &S::resonance, r } } },
        { "phaser", { { &S::mix, 0.8f }, { &S::modDepth, 0.2f }, { &S::modRate, 0.2f }, { &S::centerFrequency, 400.0f }, { &S::feedback, 0.7f } } },
        { "reverb", { { &S::damping, 0.3f }, { &S::roomSize, 0.7f }, { &S::wetLevel, 0.0f } } },
        { "wave_folder", { { &S::drive, 1.0f }, { &S::threshold, 0.25f } } },
        { "wave_shaper", { { &S::drive, 1.0f }, { &S::outputLevel, 0.1f }, { &S::driveBoost, 0.0f } } },
        { "peak", { { &S::gain, 0.0f }, { &S::frequency, 22040.0f }, { &S::q, r } } },
        { "pitch_shift", { { &S::pitchShift, 0.0f }, { &S::mix, 1.0f } } },
        { "stereo_simulator", { { &S::delayTime, 0.005f }, { &S::width, 0.5f }, { &S::modRate, 0.5f }, { &S::modDepth, 0.3f } } },
        { "bit_crusher", { { &S::bitDepth, 24.0f }, { &S::sampleRateReduction, 1.0f }, { &S::mix, 1.0f } } },
        { "unknown", { { &S::mix, -1.0f }, { &S::level, -1.0f }, { &S::frequency, -1.0f } } }
    };

    for (const auto& c : cases)
    {
        VLEffectSetting setting (fileManager, effectNode ("type=\"" + juce::String (c.type) + "\""));

        for (const auto& [field, value] : c.expected)
            EXPECT_FLOAT_EQ (setting.*field, value) << c.type;

        // These fields start the same for every type in the table, the unknown one included.
        EXPECT_TRUE (setting.enabled);
        EXPECT_FALSE (setting.highQuality);
        // An absent algorithm means adt, whereas an unknown word in the attribute gives 0.
        EXPECT_EQ (setting.algorithm, VLEffectSetting::ReverbAlgorithm::adt);
        EXPECT_EQ (setting.levelUnit, 0);
        EXPECT_EQ (setting.delayTimeFormat, 0);
        EXPECT_TRUE (setting.irFile.isEmpty());
    }
}

TEST_F (EffectSettingTest, AGivenValueIsKeptButExactlyMinusOneCountsAsUnset)
{
    // -1 doubles as the unset mark, so a written mix of -1 cannot be told from a missing one and
    // becomes the chorus default of 0.5. Any other negative number, such as -1.5, is kept.
    VLEffectSetting setting (fileManager, effectNode ("type=\"chorus\" mix=\"-1\" modDepth=\"0.9\" modRate=\"-1.5\""));

    EXPECT_FLOAT_EQ (setting.mix, 0.5f);
    EXPECT_FLOAT_EQ (setting.modDepth, 0.9f);
    EXPECT_FLOAT_EQ (setting.modRate, -1.5f);
}

TEST_F (EffectSettingTest, GainLevelFollowsTheUnitAndTheOrderOfTypeAndLevel)
{
    // For the gain type a bare number is in decibels unless the unit is linear: -6 gives 10 to the
    // power (-6 / 20), about 0.501187. Linear gain levels are limited to 0..8, so 9 becomes 8 and
    // -2 becomes 0. Other types take a bare number as a factor, and a dB suffix means decibels for
    // them too. A level written ahead of the type is read before the type is known, so there -6
    // stays -6.
    const std::pair<const char*, float> cases[] =
    {
        { "type=\"gain\" level=\"-6dB\"", 0.501187f },
        { "type=\"gain\" level=\"-6\"", 0.501187f },             // decibels without the suffix
        { "type=\"gain\" level=\"-6 dB\"", 0.501187f },
        { "type=\"gain\" level=\"-100\"", 0.0f },
        { "type=\"gain\" level=\"-150dB\"", 0.0f },
        { "type=\"gain\" level=\"30\"", 15.848932f },            // clamped to +24 dB
        { "type=\"gain\" level=\"loud\"", 1.0f },                // no number: 0 dB
        { "type=\"gain\" levelUnit=\"linear\" level=\"9\"", 8.0f },
        { "type=\"gain\" level=\"0.25\" levelUnit=\"Linear\"", 0.25f },  // the unit is read first
        { "type=\"gain\" levelUnit=\"LINEAR\" level=\"-2\"", 0.0f },
        { "level=\"-6\" type=\"gain\"", -6.0f },                 // level before type: a plain factor
        { "level=\"-6dB\" type=\"gain\"", 0.501187f },
        { "type=\"reverb\" level=\"2\"", 2.0f },
        { "type=\"reverb\" level=\"+30dB\"", 15.848932f }
    };

    for (const auto& [attributes, expected] : cases)
        EXPECT_NEAR (VLEffectSetting (fileManager, effectNode (attributes)).level, expected, 1.0e-5f) << attributes;
}

TEST_F (EffectSettingTest, KeywordsOfUnitFormatAndAlgorithm)
{
    // The time format must match in case, unlike the "Linear" of levelUnit and the algorithm names
    // below. None of these nodes has a type, so the properties are read without one.
    EXPECT_EQ (VLEffectSetting (fileManager, effectNode ("delayTimeFormat=\"musical_time\"")).delayTimeFormat, 1);
    EXPECT_EQ (VLEffectSetting (fileManager, effectNode ("delayTimeFormat=\"Musical_Time\"")).delayTimeFormat, 0);
    EXPECT_EQ (VLEffectSetting (fileManager, effectNode ("levelUnit=\"decibels\"")).levelUnit, 0);

    // Text that is no known name is read as a number and cut to an int, so 3.9 gives 3 and "plate"
    // gives 0, the same as lauridsen. Numbers are not checked against the known algorithms: 7
    // stays 7.
    const std::pair<const char*, int> algorithms[] =
    {
        { "lauridsen", 0 }, { "Schroeder", 1 }, { "ADT", 2 }, { "7", 7 }, { "3.9", 3 }, { "plate", 0 }
    };

    for (const auto& [text, expected] : algorithms)
        EXPECT_EQ (VLEffectSetting (fileManager, effectNode ("algorithm=\"" + juce::String (text) + "\"")).algorithm, expected) << text;
}

TEST_F (EffectSettingTest, ClampedParametersAndPlainNumbers)
{
    // The ranges are 0..1 for width, 1..24 for bitDepth and 1..32 for sampleRateReduction; this
    // node exceeds their upper ends and the next one their lower ends.
    VLEffectSetting high (fileManager, effectNode ("width=\"1.5\" bitDepth=\"30\" sampleRateReduction=\"40\" frequency=\"99999\" feedback=\"2.5\""));
    EXPECT_FLOAT_EQ (high.width, 1.0f);
    EXPECT_FLOAT_EQ (high.bitDepth, 24.0f);
    EXPECT_FLOAT_EQ (high.sampleRateReduction, 32.0f);
    EXPECT_FLOAT_EQ (high.frequency, 99999.0f);     // not clamped
    EXPECT_FLOAT_EQ (high.feedback, 2.5f);

    VLEffectSetting low (fileManager, effectNode ("width=\"-3\" bitDepth=\"0\" sampleRateReduction=\"0.5\" q=\"abc\" mix=\"0.3x\""));
    EXPECT_FLOAT_EQ (low.width, 0.0f);
    EXPECT_FLOAT_EQ (low.bitDepth, 1.0f);
    EXPECT_FLOAT_EQ (low.sampleRateReduction, 1.0f);
    EXPECT_FLOAT_EQ (low.q, 0.0f);                  // no number reads as 0
    EXPECT_FLOAT_EQ (low.mix, 0.3f);                // leading number is read
}

// Only dryWet is limited to 1. The same 1.7 written as wetLevel is stored as it is, so the two
// names are not interchangeable.
TEST_F (EffectSettingTest, DryWetAndWetLevelShareAFieldAndTheLaterOneWins)
{
    EXPECT_FLOAT_EQ (VLEffectSetting (fileManager, effectNode ("wetLevel=\"0.2\" dryWet=\"0.7\"")).wetLevel, 0.7f);
    EXPECT_FLOAT_EQ (VLEffectSetting (fileManager, effectNode ("dryWet=\"0.7\" wetLevel=\"0.2\"")).wetLevel, 0.2f);
    EXPECT_FLOAT_EQ (VLEffectSetting (fileManager, effectNode ("dryWet=\"1.7\"")).wetLevel, 1.0f);
    EXPECT_FLOAT_EQ (VLEffectSetting (fileManager, effectNode ("wetLevel=\"1.7\"")).wetLevel, 1.7f);
}

// Writes its name into a log shared with other listeners, which makes the order of calls across
// all of them visible.
struct RecordingListener : public VLEffectSetting::Listener
{
    RecordingListener (juce::StringArray& logToUse, juce::String nameToUse) : log (logToUse), name (std::move (nameToUse)) {}

    void effectSettingChanged (VLEffectSetting* setting) override
    {
        log.add (name);
        lastSetting = setting;

        // Removal happens while the setting is still going through its listeners, the case in
        // which a plain index loop would skip the next one.
        if (removeSelfOnCall)
            setting->removeListener (this);
    }

    // Held by reference, so the array must outlive the listener.
    juce::StringArray& log;
    juce::String name;
    VLEffectSetting* lastSetting = nullptr;
    bool removeSelfOnCall = false;
};

TEST_F (EffectSettingTest, ChangesAreReadAndToldToListenersInTheOrderTheyWereAdded)
{
    auto node = effectNode ("type=\"delay\" feedback=\"0.3\"");
    // The setting and the local node are handles to the same data, so setProperty on the local one
    // reaches the setting before the call returns.
    VLEffectSetting setting (fileManager, node);

    juce::StringArray calls;
    RecordingListener first (calls, "first"), second (calls, "second"), third (calls, "third");
    setting.addListener (&first);
    setting.addListener (&second);
    setting.addListener (&third);
    second.removeSelfOnCall = true;

    node.setProperty (VLIds::feedback, 0.9, nullptr);
    EXPECT_FLOAT_EQ (setting.feedback, 0.9f);
    // The third listener is still told although the second removed itself during this very call.
    EXPECT_EQ (calls.joinIntoString (","), "first,second,third");
    EXPECT_EQ (first.lastSetting, &setting);

    calls.clear();
    node.setProperty (VLIds::mix, 0.4, nullptr);
    EXPECT_EQ (calls.joinIntoString (","), "first,third");

    // Changes below the node are not the setting's own.
    calls.clear();
    node.appendChild (juce::ValueTree (VLIds::binding), nullptr);
    // JUCE reports property changes in child nodes to listeners of the parent as well. The setting
    // has to compare the changed tree with its own node, or this 0.1 would overwrite its mix of
    // 0.4.
    node.getChild (0).setProperty (VLIds::mix, 0.1, nullptr);
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_FLOAT_EQ (setting.mix, 0.4f);

    // The listeners are declared after the setting and so are destroyed before it; they must be
    // taken out first, or it would keep dangling pointers. The second one has already removed
    // itself.
    setting.removeListener (&first);
    setting.removeListener (&third);
}

TEST_F (EffectSettingTest, RemovedPropertiesReadAsEmptyValuesWithoutDefaults)
{
    auto node = effectNode ("type=\"bit_crusher\" mix=\"0.6\" bitDepth=\"8\" sampleRateReduction=\"4\" enabled=\"false\" highQuality=\"1\"");
    VLEffectSetting setting (fileManager, node);
    EXPECT_FALSE (setting.enabled);
    EXPECT_TRUE (setting.highQuality);

    // The type goes last, so the other properties disappear while the effect is still a bit
    // crusher.
    for (auto* property : { &VLIds::mix, &VLIds::bitDepth, &VLIds::sampleRateReduction, &VLIds::enabled, &VLIds::highQuality, &VLIds::type })
        node.removeProperty (*property, nullptr);

    // A removed property reads as 0 or false and then passes through the usual limits. So bitDepth
    // becomes 1 and not its default of 24, and enabled turns false although a node that never had
    // it gives true.
    EXPECT_FLOAT_EQ (setting.mix, 0.0f);
    EXPECT_FLOAT_EQ (setting.bitDepth, 1.0f);
    EXPECT_FLOAT_EQ (setting.sampleRateReduction, 1.0f);
    EXPECT_FALSE (setting.enabled);
    EXPECT_FALSE (setting.highQuality);
    EXPECT_EQ (setting.type, Type::none);

    // An empty level holds no number and counts as 0 dB, a factor of 1, not the gain default of
    // 0.5.
    auto gainNode = effectNode ("type=\"gain\" level=\"-6dB\"");
    VLEffectSetting gain (fileManager, gainNode);
    gainNode.removeProperty (VLIds::level, nullptr);
    EXPECT_FLOAT_EQ (gain.level, 1.0f);             // 0 dB
}

TEST_F (EffectSettingTest, ImpulseResponsePathResolvesToAnExistingFileOrNothing)
{
    // room.wav exists only under the sample path and hall.wav only in the preset folder, so both
    // places have to be searched. Folder.wav is a directory with a file's name, which shows that
    // existing is not enough.
    vltest::ScopedTempFolder presets, samples;
    ASSERT_TRUE (presets.getChildFile ("IR/hall.wav").create().wasOk());
    ASSERT_TRUE (presets.getChildFile ("IR/Folder.wav").createDirectory().wasOk());
    ASSERT_TRUE (samples.getChildFile ("room.wav").create().wasOk());
    fileManager.presetFolder = presets.getFolder();
    fileManager.samplePath = samples.getFolder();

    // A backslash works as a separator too. The empty path must give nothing, although it would
    // resolve to the folder itself.
    const std::pair<const char*, juce::String> cases[] =
    {
        { "IR/hall.wav", presets.getChildFile ("IR/hall.wav").getFullPathName() },
        { "IR\\hall.wav", presets.getChildFile ("IR/hall.wav").getFullPathName() },
        { "room.wav", samples.getChildFile ("room.wav").getFullPathName() },
        { "IR/Folder.wav", {} },
        { "IR/missing.wav", {} },
        { "", {} }
    };

    for (const auto& [path, expected] : cases)
    {
        auto node = effectNode ("type=\"convolution\"");
        node.setProperty (VLIds::irFile, juce::String (path), nullptr);
        EXPECT_EQ (VLEffectSetting (fileManager, node).irFile, expected) << path;
    }
}
} // namespace
