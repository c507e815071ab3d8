// How a zone reads its attributes from its own node, its group's and the groups
// section, and follows their changes.

#include "engine/samples/VLSamplerSound.h"
#include "engine/samples/VLZoneControllerRanges.h"
#include "engine/host/VLEngineInstrument.h"
#include "engine/voices/VLGroup.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"

#include <algorithm>
#include <cmath>

using namespace VLZoneControllerRanges;

namespace
{
/** The controller number after a prefix, read like C's atol; -1 when it is outside 0..127. */
int controllerNumberAfter (const juce::String& name, int prefixLength)
{
    // The range check is made on the 64-bit value before the cast, so a number too large for an
    // int cannot wrap round into a valid controller. "loCC64" with prefix length 4 gives 64;
    // "loCC200" gives -1, which callers skip.
    const auto number = name.substring (prefixLength).getLargeIntValue();
    return (number >= 0 && number <= 127) ? (int) number : -1;
}

// Gives a linear amount that is never negative. Plain text is taken as the amount itself; text
// with "dB" is turned into the share of level lost, 1 - gain. "-6dB" has a gain of about 0.501 and
// so returns about 0.499.
float readReleaseTriggerDecay (const juce::String& text)
{
    double value;

    if (! text.contains ("dB"))
    {
        // The sign is dropped, so "-0.5" and "0.5" mean the same.
        value = std::abs (parseNumber (text));
    }
    else
    {
        auto before = text.upToFirstOccurrenceOf ("dB", false, false);
        // Limited before the sign is turned, so the two directions have different bounds: "30dB"
        // is first cut to 24 and then becomes -24, while "-30dB" stays as it is.
        auto decibels = juce::jlimit (-100.0, 24.0, parseNumber (before));

        if (decibels > 0.0)
            decibels = -decibels;

        // At the lower limit the gain is exactly 0, so the result is exactly 1 instead of 0.99999.
        const auto gain = decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0);
        value = 1.0 - gain;
    }

    return (float) juce::jmax (0.0, value);
}

// The route indexes the table unchecked, so it must lie in 0..7, and numRoutes may not grow past
// eight without more entries here and in outputVolumeId(). The table is static, so the returned
// reference stays valid.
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
juce::ValueTree VLSamplerSound::getInheritedGroupsTree() const
{
    // The instrument's current section is preferred; the tree held by the zone serves only when
    // there is no instrument.
    if (instrument != nullptr)
        return instrument->getGroupsSection();

    return groupsTree;
}

// Each level's result is the default for the next one in, so the innermost node that has the
// property wins. With release 1.0 on the section, 0.3 on the group and none on the zone, the
// result is 0.3. Without a group, inherit has no effect and just the zone's node is asked.
juce::var VLSamplerSound::getAttribute (const juce::Identifier& name, bool inherit, const juce::var& defaultValue) const
{
    if (inherit && group != nullptr)
    {
        auto value = getInheritedGroupsTree().getProperty (name, defaultValue);

        // The atomic pointer is loaded once into a local, so the null test and the use see the
        // same node.
        if (auto* node = groupTree.load())
            value = node->getProperty (name, value);

        return sampleTree.getProperty (name, value);
    }

    return sampleTree.getProperty (name, defaultValue);
}

// Unlike getAttribute(), the levels add up instead of overriding one another: "a,b" on the
// section, "c" on the group and "d" on the zone give a, b, c, d. Repeated tokens are kept.
juce::StringArray VLSamplerSound::getAttributeTokens (const juce::Identifier& name, bool inherit) const
{
    juce::StringArray tokens;

    const auto addTokensOf = [&] (const juce::ValueTree& node)
    {
        // A missing property reads as empty text and adds no token. A comma inside double quotes
        // does not split.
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
    // Listeners belong to the ValueTree handle, so one left on during the assignment below would
    // be told of a redirection. It goes back on after all the reads.
    sampleTree.removeListener (this);
    sampleTree = newSampleTree;

    // An attribute found on no level is still read and gets its default, so values from the
    // previous tree do not linger. The path is not read here but by reloadPath(), and the end and
    // loop points wait for handleAsyncUpdate(), because they depend on the opened file.
    readAttribute (VLIds::enabled, true);
    readAttribute (VLIds::start, true);
    readAttribute (VLIds::seqMode, true);
    readAttribute (VLIds::seqLength, true);
    readAttribute (VLIds::seqPosition, true);
    readAttribute (VLIds::volume, false);
    readAttribute (VLIds::rootNote, true);
    // Covers hiVel as well: either name makes readVelocities() read both ends.
    readAttribute (VLIds::loVel, true);
    readTriggerConditions();

    // loNote and hiNote, like previousNote and previousNotes, each reread their whole pair, so the
    // second of the two calls repeats the same result.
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
    // A retired zone keeps its last values and ignores further changes. Below, attributes that
    // share state or need extra work are picked out first, then the plain ones, the routes and the
    // numbered controller names. A name that matches none of them is ignored, so the tree listener
    // can pass on whatever property changed.
    if (retired)
        return;

    if (name == VLIds::loNote || name == VLIds::hiNote)                   { readNotes (inherit); return; }
    // readVelocities() does not announce the change itself, unlike readNotes(), so it is done
    // here.
    if (name == VLIds::loVel || name == VLIds::hiVel)                     { readVelocities (inherit); notifyMappingChanged(); return; }
    if (name == VLIds::tags)                                              { readTags (tagIndices, VLIds::tags, inherit); return; }
    if (name == VLIds::silencedByTags)                                    { readTags (silencedByTagIndices, VLIds::silencedByTags, inherit); return; }
    if (name == VLIds::previousNote || name == VLIds::previousNotes)      { readPreviousNotes (inherit); return; }
    if (name == VLIds::path)
    {
        // Raising the revision and attaching happen under one lock, so no other attach gets
        // between them. attachToPath() takes the same lock again, which a CriticalSection allows
        // on the same thread. An attach that still expects the earlier revision is then refused.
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

    // The zone index keeps a copy of each zone's sequence.
    if (name == VLIds::seqMode || name == VLIds::seqLength || name == VLIds::seqPosition)
    {
        readPlainAttribute (name, inherit);
        notifyMappingChanged();
        return;
    }

    // Both report whether they knew the name, and the second is tried only when the first did not.
    if (readPlainAttribute (name, inherit) || readRoute (name, inherit))
        return;

    const auto text = name.toString();

    if (text.startsWith ("onLoCC") || text.startsWith ("onHiCC"))
    {
        // Either end of a range leads to its controller, and both ends are then read together:
        // "onHiCC64" rereads onLoCC64 too.
        if (const auto controller = controllerNumberAfter (text, 6); controller >= 0)
            readControllerRange (controller, true, inherit);
    }
    else if (text.startsWith ("loCC") || text.startsWith ("hiCC"))
    {
        if (const auto controller = controllerNumberAfter (text, 4); controller >= 0)
            readControllerRange (controller, false, inherit);
    }
}

// Reads the attribute if it is one of those listed and returns true; returns false for an unknown
// name, so that readAttribute() can try the routes and controllers.
bool VLSamplerSound::readPlainAttribute (const juce::Identifier& name, bool inherit)
{
    const auto number = [&] (double defaultValue) { return parseNumber (getAttribute (name, inherit, defaultValue)); };
    const auto integer = [&] (int defaultValue) { return (int) getAttribute (name, inherit, defaultValue); };
    const auto flag = [&] (bool defaultValue) { return (bool) getAttribute (name, inherit, defaultValue); };
    const auto text = [&] (const char* defaultValue) { return getAttribute (name, inherit, juce::String (defaultValue)).toString(); };
    // keyword() ignores case where text() does not: "Release" is accepted as a trigger, but
    // "Round_Robin" is not recognised as a sequence mode and falls back to always.
    const auto keyword = [&] (const char* defaultValue) { return text (defaultValue).toLowerCase(); };

    // In the chain below, pan is divided by 100, so -50 reaches setPan() as -0.5. The envelope
    // array holds attack, decay, sustain and release in slots 0 to 3, then the attack, decay and
    // release curves in 4 to 6; of these only sustain is limited, to 0..1.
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
        // Any unknown word counts as attack.
        trigger = kind == "continuous" ? continuousTrigger : kind == "release" ? releaseTrigger : kind == "cc" ? ccTrigger
                : kind == "first" ? firstTrigger : kind == "legato" ? legatoTrigger : attackTrigger;
        // The sequence attributes are announced by readAttribute() after this function returns;
        // the trigger has no such branch there and must announce itself.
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
        // The upper limit of 16 is a boost of about 24 dB. A zone without a volume plays at gain
        // 1, even if the caller asked for inheritance.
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
        // 0 is off, 2 is always, and 1 is legato, which an unknown word also gives.
        glideMode = mode == "off" ? 0 : mode == "always" ? 2 : 1;
    }
    else if (name == VLIds::delay)          setDelay ((float) number (0.0));
    else if (name == VLIds::delayUnit)
    {
        const auto unit = keyword ("seconds");
        // An unknown unit means seconds here, but beats for the retrigger interval below, matching
        // each attribute's default.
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

// Handles the name if it is the target or volume of one of the routes; returns false otherwise.
bool VLSamplerSound::readRoute (const juce::Identifier& name, bool inherit)
{
    for (int route = 0; route < numRoutes; ++route)
    {
        if (name == outputTargetId (route))
        {
            // Only the first route has an output by default, so a zone that names no targets goes
            // to the main output alone.
            const auto fallback = juce::String (route == 0 ? "MAIN_OUTPUT" : "NO_OUTPUT");
            outputTargets[(size_t) route] = outputBusIndexFromName (getAttribute (name, inherit, fallback).toString(), true);
            // Has to follow the store above, because the mask is computed from the stored targets.
            updateRoutesInUse();
            return true;
        }

        if (name == outputVolumeId (route))
        {
            outputVolumes[(size_t) route] = (float) parseNumber (getAttribute (name, inherit, 1.0));
            // A target change is announced through updateRoutesInUse(); a volume leaves the mask
            // alone and so announces itself.
            notePlaybackChange();
            return true;
        }
    }

    return false;
}

// Sums up the targets in a bit mask, bit n standing for route n: with routes 0 and 2 connected the
// mask is 5.
void VLSamplerSound::updateRoutesInUse() noexcept
{
    juce::uint32 inUse = 0;

    for (int route = 0; route < numRoutes; ++route)
        if (outputTargets[(size_t) route].load() != VLOutputBusIndex::none)
            inUse |= 1u << route;

    // The mask is built in a local and stored once, so a reader never meets a half-built one. The
    // release order lets a reader that loads it with acquire also see the targets written before
    // it.
    routesInUse.store (inUse, std::memory_order_release);
    notePlaybackChange();
}

void VLSamplerSound::readNotes (bool inherit)
{
    // The defaults 0 and 127 pass through the note parser as text, just like a written value,
    // which may be a note name or a number.
    const auto low = parseNoteValue (getAttribute (VLIds::loNote, inherit, 0).toString());
    const auto high = parseNoteValue (getAttribute (VLIds::hiNote, inherit, 127).toString());

    loNote = low;
    hiNote = high;
    notifyMappingChanged();

    // Marking is cut to the 128 keys: notes 60 to 64 mark five keys, and a low note above the high
    // one marks none.
    if (instrument != nullptr)
        for (int note = juce::jmax (0, low); note <= juce::jmin (127, high); ++note)
            instrument->markKeyMapped (note);
}

// Scales the range from 0..127 to 0..1 and keeps the high end from falling below the low one: low
// 64 with high 32 gives about 0.504 for both.
void VLSamplerSound::readVelocities (bool inherit)
{
    const auto low = (int) getAttribute (VLIds::loVel, inherit, 0);
    const auto high = (int) getAttribute (VLIds::hiVel, inherit, 127);

    const auto lowScaled = (float) low / 127.0f;
    loVel = lowScaled;
    hiVel = juce::jmax ((float) high / 127.0f, lowScaled);
}

// Reads both ends of one controller's range, whichever of them changed. The controller indexes the
// arrays directly, so it must be in 0..127, as controllerNumberAfter() ensures.
void VLSamplerSound::readControllerRange (int controller, bool triggerRange, bool inherit)
{
    const juce::String number (controller);

    if (triggerRange)
    {
        const auto low = (int) getAttribute ("onLoCC" + number, inherit, -1);
        const auto high = (int) getAttribute ("onHiCC" + number, inherit, -1);
        // A trigger range needs both ends: -1 marks a missing one, and then the controller
        // triggers nothing. The upper end is packed as one past the last value, so 64 to 127
        // becomes (64, 128). A low of 90 with a high of 20 becomes (90, 90), never a reversed
        // pair.
        ccTriggerRanges[(size_t) controller] = (low < 0 || high < 0) ? noTriggerRange : packRange (low, juce::jmax (low, high + 1));
        notifyMappingChanged();
    }
    else
    {
        // Here a missing end widens the range instead of cancelling it: only loCC at 64 gives (64,
        // 128).
        const auto low = (int) getAttribute ("loCC" + number, inherit, 0);
        const auto high = (int) getAttribute ("hiCC" + number, inherit, 127);
        ccRanges[(size_t) controller] = packRange (low, juce::jmax (low, high + 1));
        // Computed afresh over the whole table, because this change may have lifted the last
        // restriction.
        updateAnyControllerRange();
    }
}

void VLSamplerSound::updateAnyControllerRange() noexcept
{
    anyControllerRange = std::any_of (ccRanges.begin(), ccRanges.end(),
                                      [] (const std::atomic<juce::int64>& range) { return range.load() != unrestrictedRange; });
}

// Rebuilds both controller tables from the names present on the nodes. The controller number is
// part of the attribute name, so the properties have to be searched instead of looked up from a
// fixed list.
void VLSamplerSound::readTriggerConditions()
{
    // Both tables are reset first: a controller that no node mentions any more is not visited
    // below and would otherwise keep its old range.
    for (auto& range : ccTriggerRanges)
        range = noTriggerRange;

    for (auto& range : ccRanges)
        range = unrestrictedRange;

    // These are the levels getAttribute() consults. Their order does not matter, as the nodes
    // supply only the controller numbers and not the values.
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

                // The low and high prefixes have equal length, so one length serves both when the
                // number is cut off.
                if (name.startsWith (lowPrefix) || name.startsWith (highPrefix))
                    if (const auto controller = controllerNumberAfter (name, lowPrefix.length()); controller >= 0)
                        controllers.addIfNotAlreadyThere (controller);
            }
        }

        // Each controller is read once, with inheritance, so a name found on the section still
        // yields the zone's own value where there is one.
        for (const auto controller : controllers)
            readControllerRange (controller, triggerRange, true);
    }

    // Needed even though readControllerRange() does it too: with no controller found, the flag
    // would otherwise still describe the table before the reset.
    updateAnyControllerRange();
}

void VLSamplerSound::readTags (VLTagIndexList& list, const juce::Identifier& name, bool inherit)
{
    // Rebuilt from scratch, so a list read again never grows by repetition.
    list.clear();

    // Tags are known by the index the instrument gives them, so without an instrument the list
    // stays empty.
    if (instrument == nullptr)
        return;

    for (const auto& tagName : getAttributeTokens (name, inherit))
        list.add (instrument->findOrAddTag (tagName));
}

// A note outside 0..127 is dropped, as it could not index the table. anyPreviousNote is set only
// together with an entry, so it stays false when no usable note was named.
void VLSamplerSound::setPreviousNote (int note)
{
    if (note >= 0 && note <= 127)
    {
        previousNotes[(size_t) note] = true;
        anyPreviousNote = true;
    }
}

void VLSamplerSound::readPreviousNotes (bool inherit)
{
    // Both attributes feed one table, so a change of either rebuilds it from both.
    for (auto& flagged : previousNotes)
        flagged = false;

    anyPreviousNote = false;

    // The empty default tells a missing attribute apart from note 0.
    const auto single = getAttribute (VLIds::previousNote, inherit, juce::String()).toString();

    if (single.isNotEmpty())
        setPreviousNote (parseNoteValue (single));

    // The single note follows the usual override from section to zone, while the list collects the
    // notes of all levels.
    for (const auto& token : getAttributeTokens (VLIds::previousNotes, inherit))
        setPreviousNote (parseNoteValue (token));
}

namespace
{
// Loop points that the file or the other loop points cannot hold are kept within them;
// the preset should know, so the change is logged.
void logLimitedLoopValue (const juce::String& fileName, const juce::Identifier& name, int value, int limited, const char* limit)
{
    // A finished line reads, for example: readAttribute(): kick.wav: loopEnd 50000 lies outside
    // the sample; using 44099.
    VLLogger::getInstance()->logInfo ("readAttribute(): " + fileName + ": " + name.toString() + " " + juce::String (value)
                                      + " " + limit + "; using " + juce::String (limited) + ".");
}
} // namespace

// The loop attributes fall back on what the file itself holds, or on 0 while there is no file. The
// requested value is set first and read back; where the two differ, the value read back is logged
// and set in place of the request.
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
        // The start is checked against the loop end, and the crossfade below against the start, so
        // on a full read the loop end has to come first, then the start, then the crossfade.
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
        // Unless an attribute decides it, a zone loops exactly when its loop end is above 0, so
        // loopEnd must have been read before this.
        setLoopEnabled ((bool) getAttribute (name, inherit, loopEnd.load() > 0));
    }
}

//==============================================================================
void VLSamplerSound::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    auto* ownGroupTree = groupTree.load();
    // A ValueTree listener also hears changes in child nodes, so the changed node is compared with
    // the zone's own, its group's and the section. The last two matter for changes that are passed
    // on to the zone, since it listens only to its own node.
    const auto isOwnNode = (tree == sampleTree && tree.hasType (VLIds::sample))
                        || (ownGroupTree != nullptr && tree == *ownGroupTree && tree.hasType (VLIds::group))
                        || (tree == groupsTree && tree.hasType (VLIds::groups));

    // The value is looked up again through the levels instead of being taken from the changed
    // node, so a group's change does not override the zone's own setting, and a property removed
    // from the zone falls back to the inherited one.
    if (isOwnNode)
        readAttribute (property, property != VLIds::volume);
}
