// The plug-in's state inside a VST3 host: what the host saves brings back the same
// instrument in a fresh instance, state given during the start-up deferral waits for it,
// and a state names its library so that this machine finds it.

#include "VLPluginHost.h"
#include "support/VLTestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
using vltest::PluginHost;

juce::File userDataFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).getChildFile ("Hartwynne/Vellichordium");
}

juce::File libraryFolder()
{
    return userDataFolder().getChildFile ("Sample Libraries");
}

constexpr int toneFrames = 2 * 44100;

const char* const presetText =
    "<Vellichordium tuningSclFile='quarter.scl' tuningKbmFile='map.kbm'><groups><group>"
    "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
    "</group></groups><ui><tab><labeled-knob label='Cutoff' value='0.25'/></tab></ui></Vellichordium>";

/** A library bundle: one preset over one generated sample, with a scale and a keyboard mapping. */
void writeBundle (const juce::File& bundle)
{
    ASSERT_TRUE (bundle.createDirectory().wasOk());
    vltest::AudioFileSpec spec;
    spec.frames = toneFrames;
    ASSERT_TRUE (vltest::writeAudioFile (bundle.getChildFile ("tone.wav"), spec));
    bundle.getChildFile ("quarter.scl").replaceWithText ("! quarter.scl\nQuarter tones\n 1\n!\n 50.0\n");
    bundle.getChildFile ("map.kbm").replaceWithText ("0\n0\n127\n60\n69\n415.0\n0\n");
    bundle.getChildFile ("Piano.vlpreset").replaceWithText (presetText);
}

/** The user's curve defaults in the plug-in-wide settings, read by each new instance. */
void writeUserCurves (int outLow, double timbreMax)
{
    juce::XmlElement properties ("PROPERTIES");

    const auto add = [&] (const char* name, const juce::String& value)
    {
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", name);
        entry->setAttribute ("val", value);
    };

    add ("velocityPreprocessorOutLow", juce::String (outLow));
    add ("mpeTimbreMax", juce::String (timbreMax));
    ASSERT_TRUE (properties.writeTo (userDataFolder().getChildFile ("Vellichordium.xml")));
}

/** The plug-in's own state inside the host's state record (the component's state, base64).
    JUCE's VST3 client appends data of its own (bypass, program) after the plug-in's bytes. */
juce::MemoryBlock pluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto* component = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;

    if (component != nullptr)
        componentState.fromBase64Encoding (component->getAllSubText());

    return componentState;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& instance)
{
    return xmlOf (pluginState (instance));
}

/** A note held for a while: what the instance plays. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance)
{
    constexpr int blockSize = 256, blocks = 8;
    juce::AudioBuffer<float> out (2, blockSize * blocks);

    for (int block = 0; block < blocks; ++block)
    {
        auto buffer = PluginHost::makeOutputBuffer (instance, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 17);

        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
    }

    // The note ends and dies away, so the next render starts from silence. Rendered faster
    // than real time, the stream's fills can come late and leave silent blocks while the
    // note still sounds, so a silent block counts only once the whole tone has gone by
    // (the note plays it at its own pitch or above) - unless the note never sounded.
    const auto sounded = out.getMagnitude (0, 0, out.getNumSamples()) > 0.0f;
    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 64), 0);

    for (int block = blocks; block < 2000; ++block)
    {
        auto buffer = PluginHost::makeOutputBuffer (instance, blockSize);
        buffer.clear();
        instance.processBlock (buffer, noteOff);
        noteOff.clear();

        if ((! sounded || block * blockSize > toneFrames) && buffer.getMagnitude (0, blockSize) == 0.0f)
            break;
    }

    return out;
}

bool startsWith (const juce::MemoryBlock& block, const juce::MemoryBlock& start)
{
    return block.getSize() >= start.getSize() && std::memcmp (block.getData(), start.getData(), start.getSize()) == 0;
}

/** Whether two renders of the note are the same sound. */
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest < 1.0e-6f;
}

/** The attributes of two root elements that differ, as "name: a | b" lines. */
juce::String differingAttributes (const juce::XmlElement& a, const juce::XmlElement& b)
{
    juce::StringArray names, lines;

    for (const auto* element : { &a, &b })
        for (int i = 0; i < element->getNumAttributes(); ++i)
            names.addIfNotAlreadyThere (element->getAttributeName (i));

    for (const auto& name : names)
        if (a.getStringAttribute (name) != b.getStringAttribute (name) || a.hasAttribute (name) != b.hasAttribute (name))
            lines.add (name + ": " + a.getStringAttribute (name) + " | " + b.getStringAttribute (name));

    if (lines.isEmpty() && ! a.isEquivalentTo (&b, false))
        lines.add ("the children differ:\n" + a.toString() + "\n---\n" + b.toString());

    return lines.joinIntoString ("\n");
}

/** Until the instance's state names the preset (and is the expected state, when one is
    given), its sample plays and the state has settled. A host slow to give its state may
    see the default library load first, so the name alone does not say the state has been
    applied. The sample can sound before the plug-in's message thread has written what
    its file told it into the tree ("_fileLength" and the like), and a host thread gets the
    copy that thread refreshes ten times a second, so the state counts only once it has
    stayed the same for several of those refreshes. */
::testing::AssertionResult waitUntilPlaying (juce::AudioPluginInstance& instance, const juce::String& presetName,
                                             const juce::XmlElement* expectedState = nullptr)
{
    constexpr int timeoutMs = 20000, settlingMs = 500;
    juce::String lastProblem = "no state yet";

    const auto playingState = [&]() -> std::unique_ptr<juce::XmlElement>
    {
        auto state = pluginStateXml (instance);

        if (state == nullptr)
            return nullptr;

        if (state->getStringAttribute ("_presetName") != presetName)
        {
            lastProblem = "the preset is \"" + state->getStringAttribute ("_presetName") + "\"";
            return nullptr;
        }

        if (expectedState != nullptr && ! state->isEquivalentTo (expectedState, false))
        {
            lastProblem = "the state differs (the instance's | the expected):\n" + differingAttributes (*state, *expectedState);
            return nullptr;
        }

        const auto level = render (instance).getMagnitude (0, 0, 256 * 8);
        lastProblem = "the note's level is " + juce::String (level);
        return level > 0.01f ? std::move (state) : nullptr;
    };

    const auto settled = PluginHost::pumpUntil ([&]
    {
        const auto before = playingState();

        if (before == nullptr)
            return false;

        PluginHost::pump (settlingMs);

        const auto after = playingState();

        if (after == nullptr)
            return false;

        if (! after->isEquivalentTo (before.get(), false))
        {
            lastProblem = "the state was still changing";
            return false;
        }

        return true;
    }, timeoutMs);

    if (settled)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "not playing after " << timeoutMs / 1000 << " s: " << lastProblem;
}

//==============================================================================
TEST (Vst3State, ALoadedPresetsStateRestoredIntoAFreshInstanceIsTheSameInstrumentAndSoundsTheSame)
{
    writeBundle (libraryFolder().getChildFile ("Quillmere.vlbundle"));
    writeUserCurves (12, 0.5);

    // The first instance opens the default library after its start-up deferral.
    auto first = PluginHost::createInstance (44100.0, 256);
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (waitUntilPlaying (*first, "Piano"));

    const auto saved = pluginState (*first);
    const auto savedXml = xmlOf (saved);
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getStringAttribute ("_samplePath"), "{instrumentLibraryRoot}/Quillmere.vlbundle");
    EXPECT_EQ (savedXml->getIntAttribute ("_velocityPreprocessorOutLow"), 12);
    EXPECT_TRUE (savedXml->getStringAttribute ("_tuningKbmFile").endsWith ("map.kbm"));
    EXPECT_TRUE (savedXml->getStringAttribute ("_tuningSclFile").endsWith ("quarter.scl"));

    // The user's defaults have changed since: the state's own values win.
    writeUserCurves (30, 0.75);

    // A state with another reference pitch, as an instance whose user set one saves it.
    auto pitched = std::make_unique<juce::XmlElement> (*savedXml);
    pitched->setAttribute ("_tuningA69Frequency", 432.0);
    pitched->removeAttribute ("_tuningKbmFile");

    const std::pair<const char*, juce::MemoryBlock> cases[] =
    {
        { "as saved", saved },
        { "with a reference pitch of 432 Hz", PluginHost::bytesOf (*pitched) },
    };

    const auto firstAudio = render (*first);

    for (const auto& [what, state] : cases)
    {
        SCOPED_TRACE (what);
        auto second = PluginHost::createInstance (44100.0, 256);
        ASSERT_NE (second, nullptr);
        PluginHost::givePluginState (*second, state);
        ASSERT_TRUE (waitUntilPlaying (*second, "Piano", xmlOf (state).get()));

        // Saved again by a third instance: the same state, the same sound.
        const auto secondState = pluginState (*second);
        auto third = PluginHost::createInstance (44100.0, 256);
        ASSERT_NE (third, nullptr);
        PluginHost::givePluginState (*third, secondState);
        ASSERT_TRUE (waitUntilPlaying (*third, "Piano", xmlOf (secondState).get()));

        const auto secondXml = xmlOf (secondState);
        const auto thirdXml = pluginStateXml (*third);
        ASSERT_NE (secondXml, nullptr);
        ASSERT_NE (thirdXml, nullptr);
        EXPECT_TRUE (thirdXml->isEquivalentTo (secondXml.get(), false));
        EXPECT_TRUE (secondXml->isEquivalentTo (xmlOf (state).get(), false))
            << xmlOf (state)->toString() << "\n---\n" << secondXml->toString();

        const auto secondAudio = render (*second);
        EXPECT_TRUE (sameAudio (secondAudio, render (*third)));
        EXPECT_EQ (sameAudio (secondAudio, firstAudio), state == saved);
    }
}

juce::MemoryBlock stateWithMarker (const juce::String& marker)
{
    juce::XmlElement state ("Vellichordium");
    state.setAttribute ("marker", marker);
    state.setAttribute ("_presetName", marker);
    state.setAttribute ("_samplePath", "{instrumentLibraryRoot}/My Library.vlbundle");
    state.addChildElement (new juce::XmlElement (*juce::parseXML (presetText)->getChildByName ("groups")));
    return PluginHost::bytesOf (state);
}

TEST (Vst3State, StateGivenDuringTheDeferralWaitsForItAndTheLastGivenWins)
{
    writeBundle (libraryFolder().getChildFile ("My Library.vlbundle"));

    auto instance = PluginHost::createInstance (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    const auto start = juce::Time::getMillisecondCounter();

    const auto first = stateWithMarker ("first"), second = stateWithMarker ("second");
    PluginHost::givePluginState (*instance, first);
    PluginHost::givePluginState (*instance, second);

    // Held: a host saving now keeps what it gave, and nothing plays yet. (The instance was
    // made before start, so only a quick host is sure to be inside the deferral here.)
    if (juce::Time::getMillisecondCounter() - start < 100)
    {
        EXPECT_TRUE (startsWith (pluginState (*instance), second));
        EXPECT_EQ (render (*instance).getMagnitude (0, 0, 256 * 8), 0.0f);
    }

    ASSERT_TRUE (waitUntilPlaying (*instance, "second"));

    const auto applied = pluginStateXml (*instance);
    ASSERT_NE (applied, nullptr);
    EXPECT_EQ (applied->getStringAttribute ("marker"), "second");
    EXPECT_EQ (applied->getStringAttribute ("_libraryBookmark"), "0.");    // the instrument's own state now
}

TEST (Vst3State, AStateSavedOnWindowsPlaysFromThisMachinesLibrary)
{
    writeBundle (libraryFolder().getChildFile ("My Library.vlbundle"));

    auto state = juce::parseXML (presetText);
    state->setAttribute ("_presetName", "Piano");
    state->setAttribute ("_samplePath", "C:\\Users\\someone\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\My Library.vlbundle");
    state->setAttribute ("_libraryUrl", "file:///C:/Users/someone/AppData/Roaming/Hartwynne/Vellichordium/Sample%20Libraries/My%20Library.vlbundle/Piano.vlpreset");
    state->setAttribute ("_libraryCanonicalUrl", "file://{instrumentLibraryRoot}/My Library.vlbundle");

    auto instance = PluginHost::createInstance (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    PluginHost::givePluginState (*instance, PluginHost::bytesOf (*state));
    ASSERT_TRUE (waitUntilPlaying (*instance, "Piano"));

    const auto saved = pluginStateXml (*instance);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("_samplePath"), "{instrumentLibraryRoot}/My Library.vlbundle");
    EXPECT_EQ (saved->getStringAttribute ("_libraryUrl"), "file://{instrumentLibraryRoot}/My Library.vlbundle/Piano.vlpreset");
    EXPECT_EQ (saved->getStringAttribute ("_tuningSclFile"),
               libraryFolder().getChildFile ("My Library.vlbundle/quarter.scl").getFullPathName());
}

TEST (Vst3State, ALibraryWhoseTemporaryFolderWasCleanedIsUnpackedAgain)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vst3-state-scratch");
    writeBundle (scratch);

    juce::ZipFile::Builder builder;

    for (const auto* name : { "tone.wav", "quarter.scl", "map.kbm", "Piano.vlpreset" })
        builder.addFile (scratch.getChildFile (name), 0, juce::String ("Strings/") + name);

    const auto archive = userDataFolder().getChildFile ("Downloads/Strings.vllibrary");
    ASSERT_TRUE (archive.getParentDirectory().createDirectory().wasOk());
    {
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    // Saved while the library was used from a temporary folder that has been removed since.
    const auto productTemp = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Vellichordium");
    const auto cleaned = productTemp.getChildFile ("temp_0badcafe");
    ASSERT_FALSE (cleaned.exists());

    auto state = juce::parseXML (presetText);
    state->setAttribute ("_presetName", "Piano");
    state->setAttribute ("_samplePath", cleaned.getFullPathName());
    state->setAttribute ("_libraryUrl", juce::URL (cleaned.getChildFile ("Piano.vlpreset")).toString (false));
    state->setAttribute ("_libraryCanonicalUrl", juce::URL (archive).toString (false));

    auto instance = PluginHost::createInstance (44100.0, 256);
    ASSERT_NE (instance, nullptr);
    PluginHost::givePluginState (*instance, PluginHost::bytesOf (*state));
    ASSERT_TRUE (waitUntilPlaying (*instance, "Piano"));

    const auto saved = pluginStateXml (*instance);
    ASSERT_NE (saved, nullptr);
    const juce::File again (saved->getStringAttribute ("_samplePath"));
    EXPECT_NE (again, cleaned);
    EXPECT_EQ (again.getParentDirectory(), productTemp);
    EXPECT_TRUE (again.getFileName().startsWith ("temp_"));
    EXPECT_TRUE (again.getChildFile ("tone.wav").existsAsFile());
    EXPECT_EQ (saved->getStringAttribute ("_libraryUrl"), juce::URL (again.getChildFile ("Piano.vlpreset")).toString (false));
    EXPECT_EQ (saved->getStringAttribute ("_libraryCanonicalUrl"), juce::URL (archive).toString (false));

    instance.reset();
    again.deleteRecursively();
    scratch.deleteRecursively();
}
} // namespace
