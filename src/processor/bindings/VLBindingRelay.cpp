#include "processor/bindings/VLBindingRelay.h"
#include "processor/instrument/VLInstrument.h"

VLBindingRelay::VLBindingRelay (VLInstrument& instrumentToUse, VLMPESampler& samplerToUse)
    : instrument (instrumentToUse),
      sampler (samplerToUse)
{
    sampler.addListener (this);
    startTimer (writeIntervalMs);
}

VLBindingRelay::~VLBindingRelay()
{
    stopTimer();
    sampler.removeListener (this);
}

void VLBindingRelay::samplerControllerChanged (int, int controller, int value)
{
    instrument.applyCCBindings (controller, value);
}

void VLBindingRelay::applyPendingWrites()
{
    instrument.applyQueuedNoteBindingWrites();
}
