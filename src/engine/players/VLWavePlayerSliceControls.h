/*
 * Turns a playing note's state into per-slice read speeds and gain ramps that the render loops
 * follow sample by sample. For each slice, pitch and pan are summed or combined from note, zone,
 * group and instrument, with modulation laid over the last two, then passed through two one-entry
 * caches that skip the maths while nothing changes. The pass also moves the envelope, release fade
 * and gain smoothers forward, so it must run exactly once per rendered block, before frames are
 * read.
 */
#pragma once

#include "engine/players/VLWavePlayer.h"

#include "engine/host/VLEngineInstrument.h"
#include "engine/host/VLNoteTuning.h"
#include "engine/voices/VLBlockNoteTuning.h"
#include "engine/players/VLPanLaw.h"
#include "engine/players/VLPlayerPitch.h"
#include "engine/samples/VLSamplerSound.h"
#include "engine/voices/VLGroup.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"

/*  The slice controls of a wave player's block, worked out where the memory-mode and the
    streamed render read them: once per player and block, so as calls their entries and
    exits were a good part of their cost. Only the player's render files include this. */

forcedinline float VLWavePlayer::incrementFor (double pitch, int rootNote, float keyTrack, double fileRate) noexcept
{
    auto& cache = pitchCache;

    // The comparison is exact on purpose: a change in any input, the output rate included, must
    // miss, or the note would keep its old speed. A gliding note misses on each slice whose pitch
    // moved.
    if (pitch != cache.pitch || rootNote != cache.rootNote || keyTrack != cache.keyTrack || fileRate != cache.fileRate
        || sampleRate != cache.rate)
    {
        cache.pitch = pitch;
        cache.rootNote = rootNote;
        cache.keyTrack = keyTrack;
        cache.fileRate = fileRate;
        cache.rate = sampleRate;
        // Narrowed to float here and widened again by the render loops, so both modes step by the
        // same rounded value.
        cache.increment = (float) VLPlayerPitch::incrementFor (pitch, rootNote, keyTrack, fileRate, sampleRate);
    }

    return cache.increment;
}

// Each pan goes through the law by itself and the results are multiplied, so the three positions
// are never added up.
forcedinline VLPanLaw VLWavePlayer::panFor (float zonePan, float groupPan, float instrumentPan) noexcept
{
    auto& cache = panCache;

    if (zonePan != cache.zone || groupPan != cache.group || instrumentPan != cache.instrument)
    {
        cache.zone = zonePan;
        cache.group = groupPan;
        cache.instrument = instrumentPan;
        cache.product = VLPanLaw::of (zonePan) * VLPanLaw::of (groupPan) * VLPanLaw::of (instrumentPan);
    }

    return cache.product;
}

forcedinline void VLWavePlayer::computeSliceControls (int count, const std::shared_ptr<VLModulationData>& modulation)
{
    // Dereferenced unchecked: render has already returned for a note without a zone.
    const auto& zone = *source.zone;
    const auto* group = source.group;
    const auto* instrument = source.instrument;

    const auto tunedNote = blockTuning != nullptr     ? (double) blockTuning->getTunedNoteNumber (note)
                           : tuningManager != nullptr ? (double) tuningManager->getTunedNoteNumber (note)
                                                      : (double) note;
    const auto fileRate = source.file->sampleRate;
    const auto zonePan = zone.getPan();
    const auto zoneVolume = zone.getVolume();
    const auto zoneTuning = zone.getTuning();
    const auto rootNote = zone.getRootNote();
    const auto keyTrack = zone.getPitchKeyTrack();
    // -1 means no group and switches off the group modulation below.
    const auto groupIndex = group != nullptr ? group->index : -1;

    numSlices = 0;

    for (int start = 0, sliceIndex = 0; start < count; start += VLModulationData::samplesPerSlice, ++sliceIndex)
    {
        const auto length = juce::jmin (VLModulationData::samplesPerSlice, count - start);
        const auto* slice = VLModulationData::findUsedSlice (modulation, sliceIndex);

        // Each slice starts again from the stored values, so modulation does not pile up from
        // slice to slice.
        double groupPan = group != nullptr ? (double) group->groupPan.load() : 0.0;
        double groupTuning = group != nullptr ? (double) group->groupTuning.load() : 0.0;

        if (slice != nullptr && groupIndex != -1)
        {
            groupPan = slice->applyTo (groupPan, VLBindingType::amp, VLBindingLevel::group, VLBindingParameter::PAN,
                                       groupIndex, -1, noteTags.data(), noteTagCount);
            groupTuning = slice->applyTo (groupTuning, VLBindingType::amp, VLBindingLevel::group, VLBindingParameter::GROUP_TUNING,
                                          groupIndex, -1, noteTags.data(), noteTagCount);
        }

        double instrumentPan = instrument != nullptr ? (double) instrument->getGlobalPan() : 0.0;
        double instrumentTuning = instrument != nullptr ? (double) instrument->getGlobalTuning() : 0.0;

        if (slice != nullptr)
        {
            // No group index or tags are passed, unlike for the group, so the result does not
            // depend on the note's tags.
            instrumentPan = slice->applyTo (instrumentPan, VLBindingType::amp, VLBindingLevel::instrument, VLBindingParameter::PAN,
                                            -1, -1, nullptr, 0);
            instrumentTuning = slice->applyTo (instrumentTuning, VLBindingType::amp, VLBindingLevel::instrument,
                                               VLBindingParameter::GLOBAL_TUNING, -1, -1, nullptr, 0);
        }

        auto playedNote = tunedNote;

        // Most notes do not glide: their zone's glide time is 0, which glideNote would
        // only find out after a call.
        if (glideSourceNote != -1 && glideTime > 0.0f)
            playedNote = VLPlayerPitch::glideNote ((double) glideSourceNote, tunedNote, (double) (samplesPlayed + start),
                                                   sampleRate, (double) glideTime);

        // A sum in note numbers: note 60 with a group tuning of -12 and a zone tuning of 0.5 gives
        // 48.5. The root note and key tracking enter only in incrementFor.
        const auto pitch = groupTuning + instrumentTuning + zoneTuning + playedNote + pitchBend;
        const auto pan = panFor (zonePan, (float) groupPan, (float) instrumentPan);
        auto level = ampEnvEnabled ? ampEnvelope.getValueAndSkip (length) : 1.0f;

        if (releaseFadeRemaining >= 0)
        {
            // Counted down first, so level is the fade's value at the slice's end: with 100 of 100
            // samples left, a slice of 32 leaves 68 and scales by 0.68. A negative count means no
            // fade is running.
            releaseFadeRemaining = juce::jmax (0, releaseFadeRemaining - length);
            level *= (float) releaseFadeRemaining / (float) releaseFadeLength;
        }

        auto& controls = slices[(size_t) numSlices++];
        controls.start = start;
        controls.length = length;
        controls.increment = incrementFor (pitch, rootNote, keyTrack, fileRate);
        // Read before advance moves current to the ramp's end, which is where the next slice
        // starts, so the gain has no jump between slices.
        controls.leftFrom = gainSmootherLeft.current;
        controls.leftStep = gainSmootherLeft.advance (level * velocityGainLeft * pan.left * zoneVolume, length);
        controls.rightFrom = gainSmootherRight.current;
        controls.rightStep = gainSmootherRight.advance (level * velocityGainRight * pan.right * zoneVolume, length);

        // The fade has ended once the gains have reached silence.
        if (releaseFadeRemaining == 0 && gainSmootherLeft.current == 0.0f && gainSmootherRight.current == 0.0f)
            stopAfterBlock = true;
    }
}
