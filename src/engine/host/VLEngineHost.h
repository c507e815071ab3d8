#pragma once

class VLPresetFiles;
class VLWaveCache;

/** What the engine needs of the processor that hosts it: the sample-file cache,
    the loaded preset's files, and the user's curves and switches the voices
    apply. Zones, groups, oscillator sounds, the cache and the voices keep a
    plain pointer or reference to it; the audio processor implements it. */
class VLEngineHost
{
public:
    virtual ~VLEngineHost() = default;

    /** The registry of open sample files. */
    virtual VLWaveCache& getWaveCache() noexcept = 0;

    /** Where the loaded preset lives and how its samples load. */
    virtual VLPresetFiles& getPresetFiles() noexcept = 0;

    //==============================================================================
    // Audio thread: a voice calls these at note-on and on expression changes.

    /** The user's velocity curve over 0..127. */
    virtual int applyVelocityCurve (int velocity) const noexcept = 0;

    /** The user's MPE timbre and pressure curves over 0..16383. */
    virtual int applyTimbreCurve (int timbre) const noexcept = 0;
    virtual int applyPressureCurve (int pressure) const noexcept = 0;

    /** The "mpeEnabled" setting. */
    virtual bool isMpeEnabled() const noexcept = 0;

    /** The "selectSamplesBasedOnAdjustedTuning" setting. */
    virtual bool selectsSamplesByAdjustedTuning() const noexcept = 0;
};
