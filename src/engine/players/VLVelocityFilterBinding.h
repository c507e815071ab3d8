#pragma once

struct VLBindingSettings;
class VLModulatableProcessorBase;

/** Velocity bindings aimed at a group filter's frequency or resonance, applied to
    a player's own filter when a note starts.

    A binding that reads velocity as a plain 0..1 value is taken as a request for
    a musical cutoff: its reading goes through a fixed table of frequencies (one for
    the state-variable filter, one for the one-pole low-pass). The table is applied
    here, to the binding's result; the binding itself is shared and never changed. */
namespace VLVelocityFilterBinding
{
/** Hz for a 0..1 reading, for the state-variable filter and for the one-pole
    low-pass. Readings outside the table pass through unchanged. */
double stateVariableCutoffFor (double reading) noexcept;
double onePoleCutoffFor (double reading) noexcept;

/** Applies the binding to the processor if it is a filter the binding's parameter
    fits; returns whether the processor changed. Allocates nothing. */
bool apply (const VLBindingSettings& binding, double velocity, VLModulatableProcessorBase& processor) noexcept;
} // namespace VLVelocityFilterBinding
