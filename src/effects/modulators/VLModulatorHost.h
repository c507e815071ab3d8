#pragma once

class VLTempoManager;

/** What a modulator reads of the engine that runs it: the controllers' last values and
    the tempo. The sampler implements it, so the modulators need nothing of the engine. */
class VLModulatorHost
{
public:
    virtual ~VLModulatorHost() = default;

    /** The last value of a controller: channel 0 on any channel, 1..16 on that channel. */
    virtual int getControllerValue (int channel, int controller) const noexcept = 0;

    virtual VLTempoManager& getTempoManager() const noexcept = 0;
};
