// A zone: its life from construction to retirement, what the voices ask of it when
// they select and start it, and its start and loop settings.

#include "engine/samples/VLSamplerSound.h"
#include "engine/samples/VLZoneControllerRanges.h"
#include "engine/voices/VLGroup.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"

using namespace VLZoneControllerRanges;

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
    // The class gives these atomic arrays no initial values, so the constructor fills them before
    // setTree reads the node. A controller the preset never mentions therefore leaves the zone
    // unrestricted and does not trigger it.
    for (auto& range : ccRanges)
        range = unrestrictedRange;

    for (auto& range : ccTriggerRanges)
        range = noTriggerRange;

    const VLEnvelopeParameters defaults;
    const float envelopeDefaults[] = { defaults.attack, defaults.decay, defaults.sustain, defaults.release,
                                       defaults.attackCurve, defaults.decayCurve, defaults.releaseCurve };

    for (size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = envelopeDefaults[i];

    // Index 0 is route 1 of the getters. A new zone plays through that route alone, into the main
    // output at unity gain; the other seven have no target.
    for (int route = 0; route < numRoutes; ++route)
    {
        outputTargets[(size_t) route] = route == 0 ? VLOutputBusIndex::mainOutput : VLOutputBusIndex::none;
        outputVolumes[(size_t) route] = 1.0f;
    }

    // The bit mask is derived from the targets, so it can only be worked out once they are stored.
    updateRoutesInUse();

    // Comes last because the settings it reads must land on top of the defaults above.
    setTree (sampleTreeToUse);
}

VLSamplerSound::~VLSamplerSound()
{
    // Withdrawn first, so that no queued set-up can run on a zone that is being taken apart.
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
    // The group getters then answer as for a zone without a group. The instrument pointer stays,
    // but getInstrument hides it once the retired flag is set.
    group = nullptr;
    groupTree = nullptr;
}

//==============================================================================
bool VLSamplerSound::appliesToNote (int midiNoteNumber)
{
    // The initial range of 0 to -1 holds no key, so a zone matches nothing until its notes are
    // read. The test against 0 keeps a negative note out even when the low bound is negative too.
    return midiNoteNumber >= 0 && midiNoteNumber >= loNote && midiNoteNumber <= hiNote;
}

bool VLSamplerSound::appliesToChannel (int)
{
    return true;
}

juce::BigInteger VLSamplerSound::getKeys() const
{
    juce::BigInteger keys;
    // Copied once, so the test and the range below work from the same two values.
    const int low = loNote, high = hiNote;

    // setRange takes a first bit and a count: keys -1 to 3 become first bit 0 and count 4. An
    // empty or wholly negative range leaves the set empty.
    if (high >= low && high >= 0)
        keys.setRange (juce::jmax (0, low), high - juce::jmax (0, low) + 1, true);

    return keys;
}

bool VLSamplerSound::velocityInRange (float velocity) const noexcept
{
    // The upper bound reaches one 1/127 step above hiVel and excludes that step. With hiVel at
    // 63/127, a velocity of 63.5/127 still matches, while 64/127 belongs to a zone that starts
    // there.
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
    // Controller values are 7-bit, which an unrestricted range always holds.
    if (! anyControllerRange.load (std::memory_order_relaxed))
        return true;

    // Every controller must lie in its range, and the high bound is exclusive: a range of 10 to 21
    // accepts 10 to 20. The caller must supply 128 values.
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

// One sounding note among those named is enough. With 60 and 62 named, a sounding 62 passes, while
// 64 alone does not.
bool VLSamplerSound::previousNotesMatch (const bool* soundingNotes) const noexcept
{
    if (! anyPreviousNote.load (std::memory_order_relaxed))
        return true;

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

    // The scan decides for itself whether a note is named, so a flag still set over an empty table
    // lets the zone play.
    return ! anyCondition;
}

bool VLSamplerSound::legatoIntervalMatches (const bool* soundingNotes, int newNote) const noexcept
{
    const int interval = legatoInterval;

    if (interval == noLegatoInterval)
        return true;

    // The interval is signed, from the sounding note to the new one: 60 then 64 gives 4, 67 then
    // 64 gives -3. Any sounding note may supply it.
    for (int note = 0; note < 128; ++note)
        if (soundingNotes[note] && newNote - note == interval)
            return true;

    return false;
}

bool VLSamplerSound::canPlayFrom (juce::int64 position) const
{
    const auto file = getWaveFile();
    // A looped zone accepts any position, even before its file is open. Otherwise the end itself
    // is excluded: with an end of 999, 998 is the last position accepted.
    return file != nullptr && (loopEnabled || (file->isOpen && position < getEnd()));
}

//==============================================================================
VLEnvelopeParameters VLSamplerSound::getEnvelope() const noexcept
{
    // The order must match envelopeDefaults in the constructor. Each value is loaded separately,
    // so a read during an edit can mix old and new ones.
    return { envelope[0], envelope[1], envelope[2], envelope[3], envelope[4], envelope[5], envelope[6] };
}

int VLSamplerSound::getGroupTagCount() const noexcept
{
    // Loaded once, because retire may clear the pointer between the null test and the use.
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

    // For a file of 1000 frames, a stored -1 or 5000 gives 999, and 400 stays 400.
    const auto lastFrame = file->lengthInSamples - 1;
    return stored == -1 ? lastFrame : juce::jmin (stored, lastFrame);
}

int VLSamplerSound::getStart() const
{
    // Without a file the end may still be -1, which would drag the start below zero, so the start
    // is then returned as stored.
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
    // With an end of 999 and a loop from 300 to 800, a crossfade of 500 is cut to 300, the loop
    // start. The stored value is untouched, so a later loop start can bring the longer fade back.
    return juce::jmin (juce::jmin (getEnd(), (int) loopEnd), juce::jmin ((int) loopStart, (int) loopCrossfade));
}

//==============================================================================
namespace
{
/** Whether the value changed; a change makes the preload stale. */
template <typename Value, typename Stored>
bool storeUnderLock (const juce::CriticalSection& lock, Stored& stored, Value value, std::atomic<bool>& preloadReady)
{
    // A preload is built under this same lock, so the value and the ready flag change together as
    // far as the builder can tell. Setting an equal value keeps the preload.
    const juce::ScopedLock sl (lock);

    if (stored.load() == value)
        return false;

    stored = value;
    preloadReady = false;
    return true;
}
} // namespace

template <typename Value, typename Stored>
void VLSamplerSound::storeReadSetting (Stored& stored, Value value)
{
    // Told outside the zone's lock: the listener may build the preload, which takes it.
    if (storeUnderLock (lock, stored, value, preloadReady))
    {
        // Moved on after the store, so a playing note that sees the new revision also sees the new
        // value.
        notePlaybackChange();
        listeners.call ([this] (Listener& l) { l.samplerSoundPreloadStale (this); });
    }
}

void VLSamplerSound::setStart (int value)               { storeReadSetting (start, value); }
void VLSamplerSound::setLoopStart (int value)           { storeReadSetting (loopStart, value); }
void VLSamplerSound::setLoopEnd (int value)             { storeReadSetting (loopEnd, value); }
void VLSamplerSound::setLoopCrossfade (int value)       { storeReadSetting (loopCrossfade, value); }
void VLSamplerSound::setLoopCrossfadeMode (int value)   { storeReadSetting (loopCrossfadeMode, value); }
void VLSamplerSound::setLoopEnabled (bool value)        { storeReadSetting (loopEnabled, value); }

void VLSamplerSound::setPlaybackMode (int value)
{
    const juce::ScopedLock sl (lock);
    playbackMode = value;
}

void VLSamplerSound::setEnd (int value)
{
    const auto file = getWaveFile();

    // With a file attached, -1 is turned into its last frame at once: 999 for 1000 frames. Without
    // one, the value is stored as given and getEnd limits it when a file is there.
    if (file != nullptr && (value == -1 || value > file->lengthInSamples))
        end = file->lengthInSamples - 1;
    else
        end = value;

    notePlaybackChange();
}

void VLSamplerSound::setPan (float value)
{
    if (value != pan)
        pan = juce::jlimit (-1.0f, 1.0f, value);
}

// Values outside the limits are clamped, not refused: a glide time of 12 becomes 10 and a delay of
// -1 becomes 0. Delay and retrigger interval have no upper limit.
void VLSamplerSound::setGlideTime (float value)         { glideTime = juce::jlimit (0.0f, 10.0f, value); }
void VLSamplerSound::setDelay (float value)             { delay = juce::jmax (0.0f, value); }
void VLSamplerSound::setRetriggerInterval (float value) { retriggerInterval = juce::jmax (0.0f, value); }
void VLSamplerSound::setSeqLength (int value)           { seqLength = juce::jlimit (0, 99, value); }

void VLSamplerSound::notifyMappingChanged()
{
    // Listeners run on the calling thread before this returns, so the new mapping must already be
    // stored for them to read it back.
    listeners.call ([this] (Listener& l) { l.samplerSoundMappingChanged (this); });
}
