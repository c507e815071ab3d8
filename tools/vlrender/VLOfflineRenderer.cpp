/*
 * Turns a preset and a MIDI file into a WAV file by driving a plug-in processor block by block on
 * the calling thread. The static run gives the order: engine settings, preset, MIDI, length check,
 * prepare, optional note sequence, rendering, writing. currentSample is the shared clock:
 * collectMidi places events relative to it, renderBlock advances it, prepare rescales it for a new
 * rate and setMidiSequence rewinds it. Loading runs the message loop, so it has to happen on the
 * message thread. Errors travel back as text, with an empty string for success.
 */
#include "VLOfflineRenderer.h"

#include "engine/oscillators/VLOscillatorSound.h"
#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/tables/VLRandomSeeds.h"
#include "processor/curves/VLCurveSettingsStorage.h"

namespace
{
const juce::String presetRootName ("Vellichordium");
// Ten minutes, counted separately for each of the two waits in loadPreset.
constexpr double loadingTimeoutMs = 600000.0;

// Runs the message loop in slices of 2 ms until the condition holds. Loading finishes through
// messages to this same thread, so a plain sleep here would block what it waits for. The condition
// is tested before the deadline, so one that already holds succeeds without dispatching anything.
bool pumpUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

constexpr juce::int64 maxMidiFileBytes = 64 * 1024 * 1024;

/** Why the header's time division cannot place events in time; empty when it can. */
juce::String checkTimeDivision (short timeFormat)
{
    // Positive values are ticks per quarter note, for example 480, and the tempo events give them
    // a length in seconds.
    if (timeFormat > 0)
        return {};

    if (timeFormat == 0)
        return "has a time division of 0 ticks per quarter note";

    // SMPTE: the high byte is minus the frames per second, the low byte the ticks per frame.
    const auto framesPerSecond = -(int) (signed char) (timeFormat >> 8);
    // A time format of 0xE728 gives 25 frames per second, since 0xE7 is -25 as a signed char, and
    // 0x28 = 40 ticks per frame, so one tick lasts 1/1000 s.
    const auto ticksPerFrame = timeFormat & 0xff;

    if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) || ticksPerFrame == 0)
        return "has an SMPTE time division of " + juce::String (framesPerSecond) + " frames per second and "
             + juce::String (ticksPerFrame) + " ticks per frame, which places no event in time";

    return {};
}

/** Noise, plucks, random phases, round robin and sequences draw from generators
    seeded in a fixed order from here on, so every render gives the same file. */
std::unique_ptr<VLAudioProcessor> makeRepeatableProcessor()
{
    // Seeding comes before construction, so that anything the processor's constructor draws is
    // already repeatable.
    VLRandomSeeds::makeRepeatable (1);
    return std::make_unique<VLAudioProcessor>();
}
} // namespace

VLOfflineRenderer::VLOfflineRenderer()
    : processor (makeRepeatableProcessor())
{
    // The engine's own levels: the master limiter compresses and lifts them.
    processor->masterLimiter.setEnabled (false);

    // Covers use before any preset is loaded; loadPreset calls it again, because a load brings the
    // user's curves back.
    applyNeutralCurves();
    processor->mpeEnabled = false;
    processor->selectSamplesBasedOnAdjustedTuning = false;
    // A tuning master running on this machine must not retune the render.
    processor->tuningManager.setMtsClientEnabled (false);
}

void VLOfflineRenderer::applyNeutralCurves()
{
    auto& velocity = processor->velocityPreprocessor;
    velocity.outLow = 0;
    velocity.outHigh = 127;
    velocity.drive = 0.0f;
    velocity.compression = 0.0f;
    // Any random spread of velocities would also change with the order of draws, so it is off
    // altogether.
    velocity.random = 0;

    auto& mpe = processor->mpeCurveSettings;
    mpe.timbreSensitivity = 0.0f;
    mpe.pressureSensitivity = 0.0f;
    mpe.timbreMin = 0.0f;
    mpe.timbreMax = 1.0f;
    mpe.pressureMin = 0.0f;
    mpe.pressureMax = 1.0f;
}

VLOfflineRenderer::~VLOfflineRenderer()
{
    // The sequence is built on the processor's tempo manager and sequence tree, so it goes before
    // the processor does.
    noteSequence.reset();
    processor.reset();
}

//==============================================================================
juce::String VLOfflineRenderer::loadPreset (const juce::File& presetFile)
{
    // An SFZ instrument is imported as the plug-in imports it; the import says itself why it refuses one.
    const auto importing = presetFile.hasFileExtension (".sfz");

    if (! importing)
    {
        // This reading serves only the checks below; the file manager gets the file's URL and not
        // this XML.
        juce::String readError;
        const auto xml = VLGuardedFileReader::readXml (presetFile, readError);

        if (xml == nullptr)
            return readError;

        // Said here in the renderer's own words; the loading road accepts the same roots.
        if (! xml->getTagName().equalsIgnoreCase (presetRootName))
            return presetFile.getFullPathName() + " is not a preset: its root element is <" + xml->getTagName()
                 + ">, not <" + presetRootName + ">";
    }

    // The old sequence was built on the previous preset's tree. Dropping it makes startSequence
    // build a new one; a preset refused by the checks above leaves it in place.
    noteSequence.reset();

    // The same road as a preset opened in the plug-in: state attributes, tuning files,
    // host parameters, the sample-loading run and its completion.
    auto& fileManager = processor->fileManager;
    auto& progress = fileManager.getProgress();
    const juce::URL url (presetFile);

    const auto opened = importing ? fileManager.importSfz (url)
                                  : fileManager.loadPresetFromUrl (url, url, {}, false, VLLoadingProgress::originUser);

    if (! opened.succeeded)
    {
        // The first error message becomes the answer; the general sentence below serves a failure
        // that left no message.
        for (const auto& message : progress.popMessages())
            if (message.isError)
                return message.text;

        return presetFile.getFullPathName() + " could not be loaded";
    }

    // A successful opening does not mean that the samples are in. Both conditions have to hold in
    // the same check, and the message loop keeps running meanwhile.
    if (! pumpUntil ([&] { return fileManager.isLoadSettled() && progress.status == VLLoadingProgress::statusComplete; }, loadingTimeoutMs))
        return "the samples of " + presetFile.getFullPathName() + " did not finish loading";

    // Zones finish their set-up in messages posted before this one.
    auto settled = std::make_shared<bool> (false);
    // Messages are delivered in the order of posting, so the flag turns true only after those
    // already queued. The lambdas share ownership of the flag, which keeps it alive even if the
    // wait gives up before the message arrives.
    juce::MessageManager::callAsync ([settled] { *settled = true; });
    pumpUntil ([settled] { return *settled; }, loadingTimeoutMs);

    // The user's default curves gave way to neutral ones; the preset's own still apply.
    applyNeutralCurves();

    // createXml gives null for an invalid tree, and then the neutral curves stay.
    if (auto state = processor->parameterTree.state.createXml())
        VLCurveSettingsStorage::loadFromState (processor->velocityPreprocessor, processor->mpeCurveSettings, *state);

    // Every note of every channel, bent by the instrument's range: how a plain MIDI file is meant.
    VLAudioProcessor::MidiInputSetup midi;
    // The range belongs to the loaded instrument, so it can be read only after the load.
    midi.masterPitchBendRange = processor->instrument.pitchBendRange.load();
    processor->configureMidiInput (midi);
    return {};
}

juce::String VLOfflineRenderer::loadMidiFile (const juce::File& midiFile)
{
    juce::MemoryBlock data;
    juce::String readError;

    if (! VLGuardedFileReader::readBinary (midiFile, data, readError, maxMidiFileBytes))
        return readError;

    // The stream reads from the block without copying it (false), so data has to outlive it.
    juce::MemoryInputStream in (data, false);
    juce::MidiFile file;

    // With true, JUCE matches note-ons to note-offs and adds a note-off where a note is struck
    // again before its release.
    if (! file.readFrom (in, true))
        return midiFile.getFullPathName() + " is not a Standard MIDI File";

    if (const auto divisionError = checkTimeDivision (file.getTimeFormat()); divisionError.isNotEmpty())
        return midiFile.getFullPathName() + " " + divisionError;

    // The tempo changes are worked into the time stamps here, which is why setMidiSequence can
    // drop the meta events that carried them.
    file.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence merged;

    for (int track = 0; track < file.getNumTracks(); ++track)
        merged.addSequence (*file.getTrack (track), 0.0);

    merged.sort();
    setMidiSequence (merged);
    return {};
}

// Replaces the events and rewinds to time 0, so the next block plays the new sequence from its
// start.
void VLOfflineRenderer::setMidiSequence (const juce::MidiMessageSequence& sequence)
{
    events.clear();
    lastEventTime = 0.0;

    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;

        // Skipped events do not count towards lastEventTime either, so a late end-of-track mark
        // does not lengthen the render.
        if (message.isMetaEvent())
            continue;

        const auto seconds = juce::jmax (0.0, message.getTimeStamp());
        events.push_back ({ seconds, message });
        lastEventTime = juce::jmax (lastEventTime, seconds);
    }

    // collectMidi stops at the first event beyond its block and so needs ascending times. The
    // stable sort keeps simultaneous events in their given order, such as a controller change
    // ahead of its note.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    nextEvent = 0;
    currentSample = 0;
}

juce::String VLOfflineRenderer::startSequence (const juce::String& name, float playbackRate, int loopMode)
{
    if (noteSequence == nullptr)
        noteSequence = std::make_unique<VLRenderSequence> (processor->tempoManager, processor->instrument.noteSequencesTree);

    return noteSequence->start (name, playbackRate, loopMode);
}

//==============================================================================
void VLOfflineRenderer::applyEngineSettings (const VLRenderOptions& options)
{
    processor->tempoManager.setBpm ((float) options.bpm);

    auto& sampler = processor->sampler;
    sampler.setMaxVoices (options.maxVoices);
    sampler.setMaxOscillatorVoices (options.maxOscillatorVoices);
    sampler.setEngineMode (options.engineMode);
    sampler.setPreloadBufferSize (options.preloadBufferSize);
    sampler.setReadBufferSize (options.readBufferSize);
    sampler.setAutoEngineMode (options.autoEngineMode);
    sampler.setDisableGlobalEffects (options.disableGlobalEffects);
    sampler.setDisableVoiceLevelEffects (options.disableVoiceLevelEffects);
    sampler.setDisableEffectsWhenNotInUse (options.disableEffectsWhenNotInUse);
    processor->masterLimiter.setEnabled (options.masterLimiter);
    // Comes last, so that the refresh finds the engine mode and buffer sizes set above.
    processor->refreshSampleBuffers();
}

void VLOfflineRenderer::prepare (const VLRenderOptions& options)
{
    applyEngineSettings (options);
    prepare (options.sampleRate, options.blockSize);
}

void VLOfflineRenderer::prepare (double newSampleRate, int newMaximumBlockSize)
{
    // Keep the place in the MIDI when the rate changes between blocks.
    const auto seconds = getCurrentTime();
    // The time above was worked out with the old rate, so the rate changes only now. Sample 22050
    // at 44100 Hz is 0.5 s and becomes sample 24000 at 48000 Hz.
    sampleRate = newSampleRate;
    // At least 1, because renderAll advances by this size and would never end with 0.
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);
    currentSample = (juce::int64) std::llround (seconds * sampleRate);

    processor->prepareToPlay (sampleRate, maximumBlockSize);
    blockMidi.ensureSize (4096);
}

void VLOfflineRenderer::collectMidi (int numSamples)
{
    blockMidi.clear();

    while (nextEvent < events.size())
    {
        const auto& event = events[nextEvent];
        // At 44100 Hz an event at 1.0 s is sample 44100. In a 512-sample block starting at 43520
        // its position is 580, so it waits; in the next block, starting at 44032, it lands on 68.
        const auto position = (juce::int64) std::llround (event.seconds * sampleRate) - currentSample;

        if (position >= numSamples)
            break;

        // An event whose sample has already passed, as rounding after a rate change can cause,
        // plays at the start of the block instead of being lost.
        blockMidi.addEvent (event.message, (int) juce::jmax ((juce::int64) 0, position));
        ++nextEvent;
    }
}

void VLOfflineRenderer::renderBlock (juce::AudioBuffer<float>& output, int numSamples)
{
    numSamples = juce::jmin (numSamples, output.getNumSamples());

    if (numSamples <= 0)
        return;

    processor->sampler.waitForPendingRefills();
    collectMidi (numSamples);

    // Sequence notes join the file's events in the same buffer. They are placed from the block's
    // first sample, so this has to come before currentSample advances.
    if (noteSequence != nullptr)
        noteSequence->addBlockEvents (blockMidi, numSamples, currentSample);

    // Refers to the output's own channel memory, so the processor writes straight into it and sees
    // exactly numSamples, even if the output is longer.
    juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), numSamples);
    processor->processBlock (block, blockMidi);
    currentSample += numSamples;

    // What the notes' bindings write into the preset (a key switch's tags among them) the
    // plug-in's message thread applies a few milliseconds later; here, before the next block.
    processor->bindingRelay.applyPendingWrites();
}

// The length is measured from time 0 while the blocks continue from the current clock, so the
// result covers the whole piece only if nothing has been rendered since setMidiSequence.
juce::AudioBuffer<float> VLOfflineRenderer::renderAll (int numChannels, double tailSeconds)
{
    const auto frames = std::ceil ((lastEventTime + juce::jmax (0.0, tailSeconds)) * sampleRate);
    // The limit is applied as a double, before the cast, because a larger value would not fit an
    // int. A length that is not a number fails the comparison and gives 0 frames.
    const auto total = frames > 0.0 ? (int) juce::jmin (frames, (double) std::numeric_limits<int>::max()) : 0;
    juce::AudioBuffer<float> result (numChannels, total);
    juce::AudioBuffer<float> block (numChannels, maximumBlockSize);

    for (int start = 0; start < total; start += maximumBlockSize)
    {
        // With a last event at 3 s, a 2 s tail and 44100 Hz there are 220500 frames: 430 blocks of
        // 512 and a last one of 340.
        const auto length = juce::jmin (maximumBlockSize, total - start);
        renderBlock (block, length);

        for (int channel = 0; channel < numChannels; ++channel)
            result.copyFrom (channel, start, block, channel, 0, length);
    }

    return result;
}

//==============================================================================
juce::StringArray VLOfflineRenderer::getLoadProblems() const
{
    juce::StringArray problems;

    for (const auto& message : processor->fileManager.getProgress().popMessages())
        if (message.isError)
            problems.add ("sample " + message.text);

    for (auto* group : processor->instrument.getGroups())
        for (auto* sound : group->oscillatorSounds)
            problems.addArray (sound->getFileProblems());

    return problems;
}

juce::String VLOfflineRenderer::run (const VLRenderOptions& options, juce::OutputStream& report, juce::OutputStream& warnings)
{
    VLOfflineRenderer renderer;
    renderer.applyEngineSettings (options);

    auto error = renderer.loadPreset (options.presetFile);

    if (error.isEmpty())
        error = renderer.loadMidiFile (options.midiFile);

    if (error.isNotEmpty())
        return error;

    // What is missing is said on standard error; the rest still plays.
    for (const auto& problem : renderer.getLoadProblems())
        warnings << "vlrender: warning: " << problem << "\n";

    // Checked before anything is allocated: a MIDI file's times are whatever it says.
    const auto seconds = renderer.getLastEventTime() + options.tailSeconds;

    // The negated form also refuses a length that is not a number. The tail counts: events up to
    // 3599 s with a 2 s tail exceed a limit of 3600 s.
    if (! (seconds <= options.maxSeconds))
        return "the render would last " + juce::String (seconds, 1) + " s, more than the limit of "
             + juce::String (options.maxSeconds) + " s (--max-seconds raises it)";

    renderer.prepare (options.sampleRate, options.blockSize);

    if (options.sequenceName.isNotEmpty())
    {
        error = renderer.startSequence (options.sequenceName, options.sequencePlaybackRate, options.sequenceLoopMode);

        if (error.isNotEmpty())
            return error;
    }

    // The clock covers only the rendering, not loading or writing.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto audio = renderer.renderAll (options.outputChannels, options.tailSeconds);
    const auto renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    juce::WavAudioFormat wav;
    // JUCE's FileOutputStream appends to an existing file, so an old one has to go first. Until
    // here nothing has touched it, so a failed load leaves the earlier render in place.
    options.outputFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (options.outputFile);

    if (stream->failedToOpen())
        return "cannot write " + options.outputFile.getFullPathName() + ": " + stream->getStatus().getErrorMessage();

    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), options.sampleRate,
                                                                          (unsigned int) options.outputChannels,
                                                                          options.bitsPerSample, {}, 0));

    if (writer == nullptr)
        return "cannot write " + options.outputFile.getFullPathName() + " as WAV";

    // A writer that was created owns the stream and deletes it. Without the release it would be
    // deleted twice; a release before the null check would leak it when no writer was made.
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return "cannot write " + options.outputFile.getFullPathName();

    if (options.midiDumpFile != juce::File() && renderer.noteSequence != nullptr)
    {
        error = renderer.noteSequence->writeDump (options.midiDumpFile);

        if (error.isNotEmpty())
            return error;
    }

    if (options.printStats)
    {
        const auto audioSeconds = audio.getNumSamples() / options.sampleRate;
        // 10 s of audio rendered in 0.5 s is a factor of 20.0. The floor of 1.0e-9 avoids a
        // division by zero when the clock shows no time passing.
        report << "render time " << juce::String (renderSeconds, 3) << " s for " << juce::String (audioSeconds, 3)
               << " s of audio, real-time factor " << juce::String (audioSeconds / juce::jmax (1.0e-9, renderSeconds), 1) << "\n";
    }

    return {};
}
