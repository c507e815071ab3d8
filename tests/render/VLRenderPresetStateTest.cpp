// The renderer opens presets the way the plug-in does: the root note, the preset's own
// tuning files and the reference pitch it carries all reach the pitch that sounds.

#include "VLRenderTestSupport.h"
#include "support/VLLogCapture.h"

#include <cmath>

using namespace vltest;

// Each case loads a fresh preset over the same 440 Hz file, so a pitch can only come from that
// case's root note, tuning attribute and played note. With root 57 and key 69 the sample plays 12
// semitones up, twice its pitch, hence 880 Hz.
TEST (RenderPresetState, TheRootNoteTuningAndReferencePitchOfThePresetAreHeard)
{
    struct Case
    {
        const char* description;
        int rootNote;
        const char* rootAttributes;
        int playedNote;
        double expectedHz;      // 0: where the scale puts the note
    };

    const Case cases[] =
    {
        { "the sample's own pitch at its root", 69, "", 69, 440.0 },
        { "an octave above the root", 69, "", 81, 880.0 },
        { "a root an octave lower", 57, "", 69, 880.0 },
        { "A4 at 441 Hz", 69, "_tuningA69Frequency=\"441\"", 69, 441.0 },
        { "A4 at 440.4 Hz is left at 440", 69, "_tuningA69Frequency=\"440.4\"", 69, 440.0 },
        { "a quarter-tone scale beside the samples", 69, "tuningSclFile=\"quarter.scl\"", 70, 0.0 },
    };

    for (const auto& c : cases)
    {
        RenderFixture fixture;
        fixture.writeTone ("sine.wav", 440.0, 0.5f);
        // A scale of one 50-cent step, so neighbouring keys lie a quarter tone apart. It is
        // written for every case, but only the last preset names it, by bare file name.
        fixture.folder.getChildFile ("quarter.scl").replaceWithText ("! quarter.scl\nQuarter tones\n 1\n!\n 50.0\n");

        // Made before the load, and anew for each case, so the count below covers this preset's
        // load alone.
        LogCapture log (VLLogger::errorLevel);
        fixture.loadPreset ("<Vellichordium " + juce::String (c.rootAttributes) + "><groups attack=\"0\" release=\"0.01\"><group>"
                            "<sample path=\"sine.wav\" rootNote=\"" + juce::String (c.rootNote) + "\" loopEnabled=\"1\"/>"
                            "</group></groups></Vellichordium>");

        int completions = 0;

        for (const auto& message : log.getNewMessages())
            completions += message.startsWith ("initializeSynthBasedonPreset(): Samples loading took ") ? 1 : 0;

        EXPECT_EQ (completions, 1) << c.description;

        auto expectedHz = c.expectedHz;

        if (expectedHz == 0.0)
        {
            expectedHz = fixture.renderer->getProcessor().tuningManager.getTuningTable().getFrequency (c.playedNote);
            // Equal temperament puts key 70 at about 466.16 Hz. Without this check, a scale file
            // that was ignored would still match its own table and pass.
            EXPECT_GT (std::abs (expectedHz - 440.0 * std::pow (2.0, (c.playedNote - 69) / 12.0)), 1.0) << c.description;
        }

        const auto audio = fixture.render (makeSequence ({ { 0.0, c.playedNote, 100, 0.9 } }), 1.0);
        // The 0.1 Hz tolerance is tight enough to tell 440.4 Hz from 440 Hz.
        EXPECT_NEAR (measureFrequency (audio, 0, 0.2, 0.7, fixture.sampleRate), expectedHz, 0.1) << c.description;
    }
}
