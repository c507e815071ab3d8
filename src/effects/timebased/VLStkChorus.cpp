/*
 * Builds choruses under the STK lock and tunes their modulation sines from a rate stored per
 * object.
 */
#include "effects/timebased/VLStkChorus.h"

VLStkChorus::VLStkChorus (double sampleRate, double baseDelaySamples)
    : stk::Chorus (baseDelaySamples),
      ownSampleRate (sampleRate)
{
    for (auto& sine : mods_)
        sine.ignoreSampleRateChange();
}

VLStkGuard::Ptr<VLStkChorus> VLStkChorus::create (double sampleRate, double baseDelaySamples)
{
    // Held across construction; the returned pointer's deleter takes the same lock again on
    // destruction.
    const std::scoped_lock lock (VLStkGuard::getLock());
    return VLStkGuard::Ptr<VLStkChorus> (new VLStkChorus (sampleRate, baseDelaySamples));
}

void VLStkChorus::setModulationFrequency (double hz) noexcept
{
    // stk::SineWave::setFrequency's own step, but from this chorus's rate.
    mods_[0].setRate ((double) TABLE_SIZE * hz / ownSampleRate);
    mods_[1].setRate ((double) TABLE_SIZE * (hz * 1.1111) / ownSampleRate);
}
