/*
 * Runs a timer from construction to destruction that has the instrument apply its queued note
 * binding writes.
 */
#include "processor/bindings/VLBindingRelay.h"
#include "processor/instrument/VLInstrument.h"

VLBindingRelay::VLBindingRelay (VLInstrument& instrumentToUse)
    : instrument (instrumentToUse)
{
    startTimer (writeIntervalMs);
}

VLBindingRelay::~VLBindingRelay()
{
    stopTimer();
}

void VLBindingRelay::applyPendingWrites()
{
    instrument.applyQueuedNoteBindingWrites();
}
