// MIDI out: what a VST3 host receives from the instrument with the "midiOutputEnabled"
// setting off (nothing) and on (the played notes, at their samples).

#include "VLPluginHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vltest::PluginHost;

/** The plug-in-wide settings file of this process's user-data folder, with MIDI output on or off. */
void writeMidiOutputSetting (bool enabled)
{
    const auto file = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                          .getChildFile ("Hartwynne/Vellichordium/Vellichordium.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());

    // The file is passed explicitly below, so the options need only name the storage format and no
    // folder or application name.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);
    settings.setValue ("midiOutputEnabled", enabled);
    // Saved explicitly so that a write error fails the test and the file is complete before an
    // instance is created.
    ASSERT_TRUE (settings.save());
}

// Writes each note as sample, direction and number, such as "17 on 60", in buffer order; messages
// other than notes are left out.
std::vector<juce::String> notesOf (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> notes;
    for (const auto metadata : midi)
        if (const auto message = metadata.getMessage(); message.isNoteOnOrOff())
            notes.push_back (juce::String (metadata.samplePosition) + (message.isNoteOn() ? " on " : " off ")
                             + juce::String (message.getNoteNumber()));
    return notes;
}

TEST (Vst3MidiOutput, TheHostReceivesTheNotesOnlyWithMidiOutputOn)
{
    for (const auto enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "MIDI output on" : "MIDI output off");
        // Written before the instance is created, so each round starts a new plug-in with its own
        // setting on disk.
        writeMidiOutputSetting (enabled);

        auto instance = PluginHost::createInstance (48000.0, 256);
        ASSERT_NE (instance, nullptr);
        // Expected in both rounds: the setting governs the events, not whether the plug-in
        // declares a MIDI output.
        ASSERT_TRUE (instance->producesMidi());

        auto buffer = PluginHost::makeOutputBuffer (*instance, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
        // Samples 17 and 200 both lie inside the block of 256, so one call covers the whole note.
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
        // The buffer carries MIDI in both directions: the call replaces the input notes with the
        // plug-in's output. With the setting off it must therefore come back empty, although two
        // events went in.
        instance->processBlock (buffer, midi);

        if (enabled)
            EXPECT_EQ (notesOf (midi), (std::vector<juce::String> { "17 on 60", "200 off 60" }));
        else
            EXPECT_TRUE (midi.isEmpty()) << midi.getNumEvents() << " events reached the host";

        instance->releaseResources();
    }
}
} // namespace
