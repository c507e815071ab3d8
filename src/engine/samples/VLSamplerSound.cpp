#include "engine/samples/VLSamplerSound.h"

#include "engine/voices/VLGroup.h"
#include "engine/samples/VLSampleFolders.h"
#include "engine/samples/VLWaveCache.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"
#include "foundation/files/VLPresetPaths.h"
#include "foundation/parsing/VLValueParsers.h"
#include "engine/host/VLEngineHost.h"
#include "engine/host/VLEngineInstrument.h"

#include <cmath>

namespace
{
juce::int64 packRange (int low, int high) noexcept
{
    return (juce::int64) (((juce::uint64) (juce::uint32) low << 32) | (juce::uint64) (juce::uint32) high);
}

VLSamplerSound::ControllerRange unpackRange (juce::int64 packed) noexcept
{
    return { (int) (juce::int32) (juce::uint32) ((juce::uint64) packed >> 32),
             (int) (juce::int32) (juce::uint32) ((juce::uint64) packed & 0xffffffffu) };
}

const juce::int64 unrestrictedRange = packRange (0, 128);
const juce::int64 noTriggerRange = packRange (-1, -1);

/** The controller number after a prefix, read like C's atol; -1 when it is outside 0..127. */
int controllerNumberAfter (const juce::String& name, int prefixLength)
{
    const auto number = name.substring (prefixLength).getLargeIntValue();
    return (number >= 0 && number <= 127) ? (int) number : -1;
}

juce::String lastPathComponent (const juce::String& path)
{
    // Paths arrive with either separator: presets were written on Windows.
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    return path.substring (separator + 1);
}

float readReleaseTriggerDecay (const juce::String& text)
{
    double value;

    if (! text.contains ("dB"))
    {
        value = std::abs (text.getDoubleValue());
    }
    else
    {
        auto before = text.upToFirstOccurrenceOf ("dB", false, false);
        auto decibels = juce::jlimit (-100.0, 24.0, before.getDoubleValue());

        if (decibels > 0.0)
            decibels = -decibels;

        const auto gain = decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0);
        value = 1.0 - gain;
    }

    return (float) juce::jmax (0.0, value);
}

const juce::Identifier& outputTargetId (int route)
{
    static const juce::Identifier ids[] = { VLIds::output1Target, VLIds::output2Target, VLIds::output3Target, VLIds::output4Target,
                                            VLIds::output5Target, VLIds::output6Target, VLIds::output7Target, VLIds::output8Target };
    return ids[route];
}

const juce::Identifier& outputVolumeId (int route)
{
    static const juce::Identifier ids[] = { VLIds::output1Volume, VLIds::output2Volume, VLIds::output3Volume, VLIds::output4Volume,
                                            VLIds::output5Volume, VLIds::output6Volume, VLIds::output7Volume, VLIds::output8Volume };
    return ids[route];
}
} // namespace

//==============================================================================
VLSamplerSound::VLSamplerSound (VLEngineHost* ownerToUse, VLEngineInstrument* instrumentToUse, VLGroup* groupToUse,
                                const juce::ValueTree& sampleTreeToUse, juce::ValueTree* groupTreeToUse,
                                const juce::ValueTree& groupsTreeToUse)
    : owner (ownerToUse),
      instrument (instrumentToUse),
      group (groupToUse),
      groupTree (groupTreeToUse),
      groupsTree (groupsTreeToUse)
{
    for (auto& range : ccRanges)
        range = unrestrictedRange;

    for (auto& range : ccTriggerRanges)
        range = noTriggerRange;

    const VLEnvelopeParameters defaults;
    const float envelopeDefaults[] = { defaults.attack, defaults.decay, defaults.sustain, defaults.release,
                                       defaults.attackCurve, defaults.decayCurve, defaults.releaseCurve };

    for (size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = envelopeDefaults[i];

    for (int route = 0; route < numRoutes; ++route)
    {
        outputTargets[(size_t) route] = route == 0 ? VLOutputBusIndex::mainOutput : VLOutputBusIndex::none;
        outputVolumes[(size_t) route] = 1.0f;
    }

    setTree (sampleTreeToUse);
}

VLSamplerSound::~VLSamplerSound()
{
    cancelPendingUpdate();
    detachFromWaveFile();
    sampleTree.removeListener (this);
}

void VLSamplerSound::retire()
{
    // Under the attach lock: a loading task attaching right now finishes first, and none attaches after.
    const juce::ScopedLock attaching (attachLock);
    retired = true;
    sampleTree.removeListener (this);

    // Removed from the listeners under the list's lock, so no notification is under way once this returns.
    if (const auto file = getWaveFile(); file != nullptr && ! file->closed)
        file->removeListener (this);

    cancelPendingUpdate();
    group = nullptr;
    groupTree = nullptr;
}

//==============================================================================
juce::ValueTree VLSamplerSound::getInheritedGroupsTree() const
{
    if (instrument != nullptr)
        return instrument->getGroupsSection();

    return groupsTree;
}

juce::var VLSamplerSound::getAttribute (const juce::Identifier& name, bool inherit, const juce::var& defaultValue) const
{
    if (inherit && group != nullptr)
    {
        auto value = getInheritedGroupsTree().getProperty (name, defaultValue);

        if (auto* node = groupTree.load())
            value = node->getProperty (name, value);

        return sampleTree.getProperty (name, value);
    }

    return sampleTree.getProperty (name, defaultValue);
}

juce::StringArray VLSamplerSound::getAttributeTokens (const juce::Identifier& name, bool inherit) const
{
    juce::StringArray tokens;

    const auto addTokensOf = [&] (const juce::ValueTree& node)
    {
        tokens.addTokens (node.getProperty (name).toString(), ",", "\"");
    };

    if (inherit && group != nullptr)
    {
        addTokensOf (getInheritedGroupsTree());

        if (auto* node = groupTree.load())
            addTokensOf (*node);
    }

    addTokensOf (sampleTree);
    return tokens;
}

//==============================================================================
void VLSamplerSound::setTree (const juce::ValueTree& newSampleTree)
{
    sampleTree.removeListener (this);
    sampleTree = newSampleTree;

    readAttribute (VLIds::enabled, true);
    readAttribute (VLIds::start, true);
    readAttribute (VLIds::seqMode, true);
    readAttribute (VLIds::seqLength, true);
    readAttribute (VLIds::seqPosition, true);
    readAttribute (VLIds::volume, false);
    readAttribute (VLIds::rootNote, true);
    readAttribute (VLIds::loVel, true);
    readTriggerConditions();

    for (const auto* name : { &VLIds::tuning, &VLIds::pan, &VLIds::playbackMode, &VLIds::loNote, &VLIds::hiNote,
                              &VLIds::ampEnvEnabled, &VLIds::attack, &VLIds::attackCurve, &VLIds::decay, &VLIds::decayCurve,
                              &VLIds::sustain, &VLIds::release, &VLIds::releaseCurve, &VLIds::pitchKeyTrack, &VLIds::trigger,
                              &VLIds::releaseTriggerDecay, &VLIds::loopCrossfadeMode, &VLIds::tags, &VLIds::legatoInterval,
                              &VLIds::silencedByTags, &VLIds::silencingDecay, &VLIds::silencingMode, &VLIds::previousNote,
                              &VLIds::previousNotes, &VLIds::ampVelTrack, &VLIds::glideTime, &VLIds::glideMode, &VLIds::delay,
                              &VLIds::delayUnit, &VLIds::retriggerEnabled, &VLIds::retriggerInterval,
                              &VLIds::retriggerIntervalUnit })
        readAttribute (*name, true);

    for (int route = 0; route < numRoutes; ++route)
    {
        readAttribute (outputTargetId (route), true);
        readAttribute (outputVolumeId (route), true);
    }

    // Only the zone's own node: listening to the whole section would tell every zone of
    // every change anywhere in it. The group and the instrument pass on what is inherited.
    sampleTree.addListener (this);
}

//==============================================================================
void VLSamplerSound::readAttribute (const juce::Identifier& name, bool inherit)
{
    if (retired)
        return;

    if (name == VLIds::loNote || name == VLIds::hiNote)                   { readNotes (inherit); return; }
    if (name == VLIds::loVel || name == VLIds::hiVel)                     { readVelocities (inherit); return; }
    if (name == VLIds::tags)                                              { readTags (tagIndices, VLIds::tags, inherit); return; }
    if (name == VLIds::silencedByTags)                                    { readTags (silencedByTagIndices, VLIds::silencedByTags, inherit); return; }
    if (name == VLIds::previousNote || name == VLIds::previousNotes)      { readPreviousNotes (inherit); return; }
    if (name == VLIds::path)
    {
        const juce::ScopedLock attaching (attachLock);
        ++pathRevision;
        attachToPath (getAttribute (VLIds::path, inherit, juce::String()).toString());
        return;
    }

    if (name == VLIds::end || name == VLIds::loopEnd || name == VLIds::loopStart
        || name == VLIds::loopCrossfade || name == VLIds::loopEnabled)
    {
        readFileDependent (name, inherit);
        return;
    }

    if (readPlainAttribute (name, inherit) || readRoute (name, inherit))
        return;

    const auto text = name.toString();

    if (text.startsWith ("onLoCC") || text.startsWith ("onHiCC"))
    {
        if (const auto controller = controllerNumberAfter (text, 6); controller >= 0)
            readControllerRange (controller, true, inherit);
    }
    else if (text.startsWith ("loCC") || text.startsWith ("hiCC"))
    {
        if (const auto controller = controllerNumberAfter (text, 4); controller >= 0)
            readControllerRange (controller, false, inherit);
    }
}

bool VLSamplerSound::readPlainAttribute (const juce::Identifier& name, bool inherit)
{
    const auto number = [&] (double defaultValue) { return (double) getAttribute (name, inherit, defaultValue); };
    const auto integer = [&] (int defaultValue) { return (int) getAttribute (name, inherit, defaultValue); };
    const auto flag = [&] (bool defaultValue) { return (bool) getAttribute (name, inherit, defaultValue); };
    const auto text = [&] (const char* defaultValue) { return getAttribute (name, inherit, juce::String (defaultValue)).toString(); };
    const auto keyword = [&] (const char* defaultValue) { return text (defaultValue).toLowerCase(); };

    if (name == VLIds::enabled)             enabled = flag (true);
    else if (name == VLIds::seqMode)
    {
        const auto mode = text ("always");
        seqMode = mode == "round_robin" ? seqRoundRobin : mode == "true_random" ? seqTrueRandom : mode == "random" ? seqRandom : seqAlways;
    }
    else if (name == VLIds::seqLength)      setSeqLength (integer (0));
    else if (name == VLIds::seqPosition)    seqPosition = integer (1);
    else if (name == VLIds::trigger)
    {
        const auto kind = keyword ("attack");
        trigger = kind == "continuous" ? continuousTrigger : kind == "release" ? releaseTrigger : kind == "cc" ? ccTrigger
                : kind == "first" ? firstTrigger : kind == "legato" ? legatoTrigger : attackTrigger;
        notifyMappingChanged();
    }
    else if (name == VLIds::legatoInterval) legatoInterval = integer (noLegatoInterval);
    else if (name == VLIds::silencingMode)  silencingMode = keyword ("fast") == "normal" ? 1 : 2;
    else if (name == VLIds::silencingDecay) silencingDecay = (float) juce::jmax (0.0, number (0.0));
    else if (name == VLIds::rootNote)       rootNote = parseNoteValue (text ("48"));
    else if (name == VLIds::tuning)         tuning = number (0.0);
    else if (name == VLIds::pitchKeyTrack)  pitchKeyTrack = (float) juce::jlimit (0.0, 1.0, number (1.0));
    else if (name == VLIds::volume)
    {
        // Only the zone's own node gives its volume: groups apply theirs separately.
        const auto gainText = getAttribute (name, false, juce::String ("1")).toString();
        volume = (float) juce::jlimit (0.0, 16.0, parseLinearGain (gainText));
    }
    else if (name == VLIds::pan)            setPan ((float) (number (0.0) / 100.0));
    else if (name == VLIds::ampVelTrack)    ampVelTrack = (float) juce::jlimit (0.0, 1.0, number (1.0));
    else if (name == VLIds::ampEnvEnabled)  ampEnvEnabled = flag (true);
    else if (name == VLIds::attack)         envelope[0] = (float) number (0.0);
    else if (name == VLIds::decay)          envelope[1] = (float) number (0.0);
    else if (name == VLIds::sustain)        envelope[2] = (float) juce::jlimit (0.0, 1.0, number (1.0));
    else if (name == VLIds::release)        envelope[3] = (float) number (0.5);
    else if (name == VLIds::attackCurve)    envelope[4] = (float) number (-100.0);
    else if (name == VLIds::decayCurve)     envelope[5] = (float) number (100.0);
    else if (name == VLIds::releaseCurve)   envelope[6] = (float) number (100.0);
    else if (name == VLIds::glideTime)      setGlideTime ((float) number (0.0));
    else if (name == VLIds::glideMode)
    {
        const auto mode = text ("legato");
        glideMode = mode == "off" ? 0 : mode == "always" ? 2 : 1;
    }
    else if (name == VLIds::delay)          setDelay ((float) number (0.0));
    else if (name == VLIds::delayUnit)
    {
        const auto unit = keyword ("seconds");
        delayUnit = unit == "beats" ? unitBeats : unit == "samples" ? unitSamples : unitSeconds;
    }
    else if (name == VLIds::retriggerEnabled)   retriggerEnabled = flag (false);
    else if (name == VLIds::retriggerInterval)  setRetriggerInterval ((float) number (4.0));
    else if (name == VLIds::retriggerIntervalUnit)
    {
        const auto unit = keyword ("beats");
        retriggerIntervalUnit = unit == "seconds" ? unitSeconds : unit == "samples" ? unitSamples : unitBeats;
    }
    else if (name == VLIds::releaseTriggerDecay)    releaseTriggerDecay = readReleaseTriggerDecay (text ("0.0"));
    else if (name == VLIds::start)                  setStart (integer (0));
    else if (name == VLIds::loopCrossfadeMode)      setLoopCrossfadeMode (keyword ("equal_power") == "linear" ? 2 : 1);
    else if (name == VLIds::playbackMode)           setPlaybackMode (keyword ("auto") == "memory" ? 1 : 0);
    else                                            return false;

    return true;
}

bool VLSamplerSound::readRoute (const juce::Identifier& name, bool inherit)
{
    for (int route = 0; route < numRoutes; ++route)
    {
        if (name == outputTargetId (route))
        {
            const auto fallback = juce::String (route == 0 ? "MAIN_OUTPUT" : "NO_OUTPUT");
            outputTargets[(size_t) route] = outputBusIndexFromName (getAttribute (name, inherit, fallback).toString(), true);
            return true;
        }

        if (name == outputVolumeId (route))
        {
            outputVolumes[(size_t) route] = (float) (double) getAttribute (name, inherit, 1.0);
            return true;
        }
    }

    return false;
}

void VLSamplerSound::readNotes (bool inherit)
{
    const auto low = parseNoteValue (getAttribute (VLIds::loNote, inherit, 0).toString());
    const auto high = parseNoteValue (getAttribute (VLIds::hiNote, inherit, 127).toString());

    loNote = low;
    hiNote = high;
    notifyMappingChanged();

    if (instrument != nullptr)
        for (int note = juce::jmax (0, low); note <= juce::jmin (127, high); ++note)
            instrument->markKeyMapped (note);
}

void VLSamplerSound::readVelocities (bool inherit)
{
    const auto low = (int) getAttribute (VLIds::loVel, inherit, 0);
    const auto high = (int) getAttribute (VLIds::hiVel, inherit, 127);

    const auto lowScaled = (float) low / 127.0f;
    loVel = lowScaled;
    hiVel = juce::jmax ((float) high / 127.0f, lowScaled);
}

void VLSamplerSound::readControllerRange (int controller, bool triggerRange, bool inherit)
{
    const juce::String number (controller);

    if (triggerRange)
    {
        const auto low = (int) getAttribute ("onLoCC" + number, inherit, -1);
        const auto high = (int) getAttribute ("onHiCC" + number, inherit, -1);
        ccTriggerRanges[(size_t) controller] = (low < 0 || high < 0) ? noTriggerRange : packRange (low, juce::jmax (low, high + 1));
        notifyMappingChanged();
    }
    else
    {
        const auto low = (int) getAttribute ("loCC" + number, inherit, 0);
        const auto high = (int) getAttribute ("hiCC" + number, inherit, 127);
        ccRanges[(size_t) controller] = packRange (low, juce::jmax (low, high + 1));
    }
}

void VLSamplerSound::readTriggerConditions()
{
    for (auto& range : ccTriggerRanges)
        range = noTriggerRange;

    for (auto& range : ccRanges)
        range = unrestrictedRange;

    juce::Array<juce::ValueTree> nodes { sampleTree };

    if (group != nullptr)
    {
        if (auto* node = groupTree.load())
            nodes.add (*node);

        nodes.add (getInheritedGroupsTree());
    }

    for (const auto triggerRange : { false, true })
    {
        const juce::String lowPrefix (triggerRange ? "onLoCC" : "loCC");
        const juce::String highPrefix (triggerRange ? "onHiCC" : "hiCC");
        juce::Array<int> controllers;

        for (const auto& node : nodes)
        {
            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i).toString();

                if (name.startsWith (lowPrefix) || name.startsWith (highPrefix))
                    if (const auto controller = controllerNumberAfter (name, lowPrefix.length()); controller >= 0)
                        controllers.addIfNotAlreadyThere (controller);
            }
        }

        for (const auto controller : controllers)
            readControllerRange (controller, triggerRange, true);
    }
}

void VLSamplerSound::readTags (VLTagIndexList& list, const juce::Identifier& name, bool inherit)
{
    // Rebuilt from scratch, so a list read again never grows by repetition.
    list.clear();

    if (instrument == nullptr)
        return;

    for (const auto& tagName : getAttributeTokens (name, inherit))
        list.add (instrument->findOrAddTag (tagName));
}

void VLSamplerSound::setPreviousNote (int note)
{
    if (note >= 0 && note <= 127)
        previousNotes[(size_t) note] = true;
}

void VLSamplerSound::readPreviousNotes (bool inherit)
{
    // Both attributes feed one table, so a change of either rebuilds it from both.
    for (auto& flagged : previousNotes)
        flagged = false;

    const auto single = getAttribute (VLIds::previousNote, inherit, juce::String()).toString();

    if (single.isNotEmpty())
        setPreviousNote (parseNoteValue (single));

    for (const auto& token : getAttributeTokens (VLIds::previousNotes, inherit))
        setPreviousNote (parseNoteValue (token));
}

namespace
{
// Loop points that the file or the other loop points cannot hold are kept within them;
// the preset should know, so the change is logged.
void logLimitedLoopValue (const juce::String& fileName, const juce::Identifier& name, int value, int limited, const char* limit)
{
    VLLogger::getInstance()->logInfo ("readAttribute(): " + fileName + ": " + name.toString() + " " + juce::String (value)
                                      + " " + limit + "; using " + juce::String (limited) + ".");
}
} // namespace

void VLSamplerSound::readFileDependent (const juce::Identifier& name, bool inherit)
{
    const auto file = getWaveFile();

    if (name == VLIds::end)
    {
        setEnd ((int) getAttribute (name, inherit, -1));
    }
    else if (name == VLIds::loopEnd)
    {
        const auto value = (int) getAttribute (name, inherit, file != nullptr ? file->loopEnd : 0);
        setLoopEnd (value);

        if (getLoopEnd() != value)
        {
            logLimitedLoopValue (getFileName(), name, value, getLoopEnd(), "lies outside the sample");
            setLoopEnd (getLoopEnd());
        }
    }
    else if (name == VLIds::loopStart)
    {
        const auto value = (int) getAttribute (name, inherit, file != nullptr ? file->loopStart : 0);
        setLoopStart (value);

        if (getLoopStart() != value)
        {
            logLimitedLoopValue (getFileName(), name, value, getLoopStart(), "lies above the loop end");
            setLoopStart (getLoopStart());
        }
    }
    else if (name == VLIds::loopCrossfade)
    {
        const auto value = (int) getAttribute (name, inherit, 0);
        setLoopCrossfade (value);

        if (getLoopCrossfade() != value)
        {
            logLimitedLoopValue (getFileName(), name, value, getLoopCrossfade(), "is longer than the audio before the loop start");
            setLoopCrossfade (getLoopCrossfade());
        }
    }
    else if (name == VLIds::loopEnabled)
    {
        setLoopEnabled ((bool) getAttribute (name, inherit, loopEnd.load() > 0));
    }
}

//==============================================================================
void VLSamplerSound::reloadPath()
{
    readAttribute (VLIds::path, true);
}

void VLSamplerSound::attachToPath (const juce::String& samplePath, int expectedPathRevision)
{
    const juce::ScopedLock attaching (attachLock);

    if (retired || (expectedPathRevision >= 0 && expectedPathRevision != pathRevision))
        return;

    auto previous = getWaveFile();

    if (previous != nullptr && previous->path == samplePath)
        return;

    if (previous != nullptr)
        previous->removeListener (this);

    if (owner == nullptr)
        return;

    auto file = owner->getWaveCache().findOrCreate (samplePath);

    {
        const juce::SpinLock::ScopedLockType sl (waveFileLock);
        std::swap (waveFile, file);
    }

    file = getWaveFile();

    if (! file->closed)
        file->addListener (this);

    if (file->isOpen)
        waveCacheFileChanged (file.get());
    else
        file->openFile();

    {
        const juce::ScopedLock sl (lock);
        fileName = lastPathComponent (file->resolvedPath);
    }

    // The file this zone used before may now be unused; only the message thread
    // may walk the instrument's groups.
    if (previous != nullptr && instrument != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        instrument->releaseWaveCacheFileIfUnused (previous.get());
}

VLWaveCacheFile::Ptr VLSamplerSound::getWaveFile() const
{
    const juce::SpinLock::ScopedLockType sl (waveFileLock);
    return waveFile;
}

juce::String VLSamplerSound::getFileName() const
{
    const juce::ScopedLock sl (lock);
    return fileName;
}

bool VLSamplerSound::isFileValid() const
{
    const auto file = getWaveFile();
    return file != nullptr && file->isOpen;
}

void VLSamplerSound::detachFromWaveFile()
{
    VLWaveCacheFile::Ptr file;

    {
        const juce::SpinLock::ScopedLockType sl (waveFileLock);
        std::swap (waveFile, file);
    }

    if (file != nullptr && ! file->closed && file->hasListener (this))
        file->removeListener (this);
}

void VLSamplerSound::waveCacheFileChanged (VLWaveCacheFile* file)
{
    if (! retired && file != nullptr && file == getWaveFile().get())
        triggerAsyncUpdate();
}

void VLSamplerSound::handleAsyncUpdate()
{
    const auto file = getWaveFile();

    if (retired || file == nullptr || ! file->isOpen)
        return;

    {
        const juce::ScopedLock sl (lock);
        fileName = lastPathComponent (file->resolvedPath);
    }

    recordFileFacts (*file);

    for (const auto* name : { &VLIds::end, &VLIds::loopEnd, &VLIds::loopStart, &VLIds::loopCrossfade, &VLIds::loopEnabled })
        readAttribute (*name, true);

    if (loopEnabled && loopEnd == 0)
        setLoopEnd (getEnd());

    repairPath (*file);
    fileInfoLoaded = true;
    listeners.call ([this] (Listener& l) { l.samplerSoundChanged (this); });
}

void VLSamplerSound::recordFileFacts (const VLWaveCacheFile& file)
{
    const auto record = [this] (const juce::Identifier& name, const juce::var& value, bool differs)
    {
        if (differs)
            sampleTree.setPropertyExcludingListener (this, name, value, nullptr);
    };

    const auto current = [this] (const juce::Identifier& name) { return (int) sampleTree.getProperty (name, 0); };

    record (VLIds::_fileLength, file.lengthInSamples.load(), current (VLIds::_fileLength) != file.lengthInSamples);
    record (VLIds::_fileSampleRate, file.sampleRate, (double) current (VLIds::_fileSampleRate) != file.sampleRate);
    record (VLIds::_fileLoopStart, file.loopStart, current (VLIds::_fileLoopStart) != file.loopStart);
    record (VLIds::_fileLoopEnd, file.loopEnd, current (VLIds::_fileLoopEnd) != file.loopEnd);
}

void VLSamplerSound::repairPath (const VLWaveCacheFile& file)
{
    juce::ValueTree holder;

    if (sampleTree.hasProperty (VLIds::path))
        holder = sampleTree;
    else if (auto* node = groupTree.load(); group != nullptr && node != nullptr && node->hasProperty (VLIds::path))
        holder = *node;
    else if (group != nullptr && getInheritedGroupsTree().hasProperty (VLIds::path))
        holder = getInheritedGroupsTree();

    if (! holder.isValid())
        return;

    const auto relative = juce::File (file.resolvedPath).getRelativePathFrom (VLSampleFolders::getPresetFolder (owner));
    const auto current = holder.getProperty (VLIds::path).toString();

    // Windows-written presets use backslashes: the same path with other separators needs no repair.
    if (normalisePresetPath (current) != relative)
        holder.setPropertyExcludingListener (this, VLIds::path, relative, nullptr);
}

//==============================================================================
void VLSamplerSound::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    auto* ownGroupTree = groupTree.load();
    const auto isOwnNode = (tree == sampleTree && tree.hasType (VLIds::sample))
                        || (ownGroupTree != nullptr && tree == *ownGroupTree && tree.hasType (VLIds::group))
                        || (tree == groupsTree && tree.hasType (VLIds::groups));

    if (isOwnNode)
        readAttribute (property, property != VLIds::volume);
}

//==============================================================================
bool VLSamplerSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber >= 0 && midiNoteNumber >= loNote && midiNoteNumber <= hiNote;
}

bool VLSamplerSound::appliesToChannel (int)
{
    return true;
}

juce::BigInteger VLSamplerSound::getKeys() const
{
    juce::BigInteger keys;
    const int low = loNote, high = hiNote;

    if (high >= low && high >= 0)
        keys.setRange (juce::jmax (0, low), high - juce::jmax (0, low) + 1, true);

    return keys;
}

bool VLSamplerSound::velocityInRange (float velocity) const noexcept
{
    return loVel <= velocity && velocity < hiVel + 1.0f / 127.0f;
}

VLSamplerSound::ControllerRange VLSamplerSound::getControllerRange (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, 128) ? unpackRange (ccRanges[(size_t) controller]) : unpackRange (unrestrictedRange);
}

VLSamplerSound::ControllerRange VLSamplerSound::getControllerTriggerRange (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, 128) ? unpackRange (ccTriggerRanges[(size_t) controller]) : unpackRange (noTriggerRange);
}

bool VLSamplerSound::controllersInRange (const int* controllerValues) const noexcept
{
    for (int controller = 0; controller < 128; ++controller)
        if (! unpackRange (ccRanges[(size_t) controller]).contains (controllerValues[controller]))
            return false;

    return true;
}

bool VLSamplerSound::controllerTriggers (int controller, int value) const noexcept
{
    return getControllerTriggerRange (controller).contains (value);
}

bool VLSamplerSound::hasPreviousNote (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) && previousNotes[(size_t) note];
}

bool VLSamplerSound::previousNotesMatch (const bool* soundingNotes) const noexcept
{
    bool anyCondition = false;

    for (int note = 0; note < 128; ++note)
    {
        if (previousNotes[(size_t) note])
        {
            if (soundingNotes[note])
                return true;

            anyCondition = true;
        }
    }

    return ! anyCondition;
}

bool VLSamplerSound::legatoIntervalMatches (const bool* soundingNotes, int newNote) const noexcept
{
    const int interval = legatoInterval;

    if (interval == noLegatoInterval)
        return true;

    for (int note = 0; note < 128; ++note)
        if (soundingNotes[note] && newNote - note == interval)
            return true;

    return false;
}

bool VLSamplerSound::canPlayFrom (juce::int64 position) const
{
    const auto file = getWaveFile();
    return file != nullptr && (loopEnabled || (file->isOpen && position < getEnd()));
}

//==============================================================================
VLEnvelopeParameters VLSamplerSound::getEnvelope() const noexcept
{
    return { envelope[0], envelope[1], envelope[2], envelope[3], envelope[4], envelope[5], envelope[6] };
}

int VLSamplerSound::getOutputTarget (int route) const noexcept
{
    return (route >= 1 && route <= numRoutes) ? outputTargets[(size_t) route - 1].load() : 0;
}

float VLSamplerSound::getOutputVolume (int route) const noexcept
{
    return (route >= 1 && route <= numRoutes) ? outputVolumes[(size_t) route - 1].load() : 0.0f;
}

int VLSamplerSound::getGroupTagCount() const noexcept
{
    auto* owningGroup = group.load();
    return owningGroup != nullptr ? owningGroup->tagIndices.size() : 0;
}

const VLTagIndexList* VLSamplerSound::getGroupTags() const noexcept
{
    auto* owningGroup = group.load();
    return owningGroup != nullptr ? &owningGroup->tagIndices : nullptr;
}

int VLSamplerSound::getGroupIndex() const noexcept
{
    auto* owningGroup = group.load();
    return owningGroup != nullptr ? owningGroup->index : -1;
}

const juce::Array<std::shared_ptr<VLEffectSetting>>* VLSamplerSound::getGroupEffectSettings() const noexcept
{
    auto* owningGroup = group.load();
    return owningGroup != nullptr ? &owningGroup->effectSettings : nullptr;
}

//==============================================================================
int VLSamplerSound::getEnd() const
{
    const auto file = getWaveFile();
    const int stored = end;

    if (file == nullptr)
        return stored;

    const auto lastFrame = file->lengthInSamples - 1;
    return stored == -1 ? lastFrame : juce::jmin (stored, lastFrame);
}

int VLSamplerSound::getStart() const
{
    return getWaveFile() != nullptr ? juce::jmin ((int) start, getEnd()) : (int) start;
}

int VLSamplerSound::getLoopEnd() const
{
    return juce::jmin (getEnd(), (int) loopEnd);
}

int VLSamplerSound::getLoopStart() const
{
    return juce::jmin (getEnd(), (int) loopEnd, (int) loopStart);
}

int VLSamplerSound::getLoopCrossfade() const
{
    return juce::jmin (juce::jmin (getEnd(), (int) loopEnd), juce::jmin ((int) loopStart, (int) loopCrossfade));
}

//==============================================================================
namespace
{
template <typename Value, typename Stored>
void storeUnderLock (const juce::CriticalSection& lock, Stored& stored, Value value, std::atomic<bool>& preloadReady)
{
    const juce::ScopedLock sl (lock);

    if (stored.load() != value)
    {
        stored = value;
        preloadReady = false;
    }
}
} // namespace

void VLSamplerSound::setStart (int value)               { storeUnderLock (lock, start, value, preloadReady); }
void VLSamplerSound::setLoopStart (int value)           { storeUnderLock (lock, loopStart, value, preloadReady); }
void VLSamplerSound::setLoopEnd (int value)             { storeUnderLock (lock, loopEnd, value, preloadReady); }
void VLSamplerSound::setLoopCrossfade (int value)       { storeUnderLock (lock, loopCrossfade, value, preloadReady); }
void VLSamplerSound::setLoopCrossfadeMode (int value)   { storeUnderLock (lock, loopCrossfadeMode, value, preloadReady); }
void VLSamplerSound::setLoopEnabled (bool value)        { storeUnderLock (lock, loopEnabled, value, preloadReady); }

void VLSamplerSound::setPlaybackMode (int value)
{
    const juce::ScopedLock sl (lock);
    playbackMode = value;
}

void VLSamplerSound::setEnd (int value)
{
    const auto file = getWaveFile();

    if (file != nullptr && (value == -1 || value > file->lengthInSamples))
        end = file->lengthInSamples - 1;
    else
        end = value;
}

void VLSamplerSound::setPan (float value)
{
    if (value != pan)
        pan = juce::jlimit (-1.0f, 1.0f, value);
}

void VLSamplerSound::setGlideTime (float value)         { glideTime = juce::jlimit (0.0f, 10.0f, value); }
void VLSamplerSound::setDelay (float value)             { delay = juce::jmax (0.0f, value); }
void VLSamplerSound::setRetriggerInterval (float value) { retriggerInterval = juce::jmax (0.0f, value); }
void VLSamplerSound::setSeqLength (int value)           { seqLength = juce::jlimit (0, 99, value); }

void VLSamplerSound::notifyMappingChanged()
{
    listeners.call ([this] (Listener& l) { l.samplerSoundMappingChanged (this); });
}
