#pragma once

#include "support/VLRealtimeWatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace vltest
{
/** What the watch saw of the audio thread after its warm-up. */
struct AudioThreadFindings
{
    std::uint64_t allocations = 0;
    std::uint64_t toleratedAllocations = 0;
    std::uint64_t lockAcquisitions = 0;
    std::uint64_t waits = 0;
    std::uint64_t workerSharedAcquisitions = 0;
    std::uint64_t fileReads = 0;
    int watchedBlocks = 0;
    int edits = 0;
    /** The watch's full report, symbolised when asked for (slow): stream it into
        assertion messages, which are only built when the assertion fails. Valid until
        the next run. */
    juce::String report() const { return watch != nullptr ? watch->getReport() : juce::String(); }

    std::shared_ptr<RealtimeWatch> watch;

    /** One line: what was watched and what was seen. */
    juce::String summarise() const;
};

/** The block's MIDI as a host hands it over. The audio callback gives the host its MIDI
    back in the same buffer (emptied while MIDI output is off), so a script's block is
    copied in first and stays as it was for the next pass. */
class HostMidi
{
public:
    HostMidi()                                                  { midi.ensureSize (16384); }

    juce::MidiBuffer& from (const juce::MidiBuffer& script)
    {
        midi.clear();
        midi.addEvents (script, 0, -1, 0);
        return midi;
    }

private:
    juce::MidiBuffer midi;
};

/** Renders blocks on an audio thread of its own, like a device callback, while the
    calling (message) thread keeps making edits and delivering messages.

    The audio thread renders warmUpBlocks unwatched, then watchedBlocks under a
    RealtimeWatch; it goes on until the message thread has also made at least
    minimumEdits edits, so the edits overlap the watched blocks. renderBlock gets the
    block's index; edit gets the edit's index and runs on the calling thread between
    deliveries of pending messages. */
struct AudioThreadRun
{
    std::function<void (int block)> renderBlock;
    std::function<void (int edit)> edit;
    int warmUpBlocks = 50;
    int watchedBlocks = 2000;
    int minimumEdits = 0;

    /** Library functions whose own allocations are counted apart (see RealtimeWatch). */
    juce::StringArray toleratedAllocatingFunctions;

    AudioThreadFindings run() const;
};

/** Whether a sanitizer build, which counts every allocation but cannot tolerate a
    library's own, still has to see none. */
enum class AllocationsUnderSanitizer
{
    mustBeNone,
    notChecked
};

/** Prints the run's summary and expects what every gate expects of it: no allocation
    and no lock a worker also takes on the audio thread, and at least minimumEdits edits
    made while it was watched. */
void expectCleanAudioThreadRun (const AudioThreadFindings& findings, int minimumEdits,
                                AllocationsUnderSanitizer underSanitizer = AllocationsUnderSanitizer::mustBeNone);
} // namespace vltest
