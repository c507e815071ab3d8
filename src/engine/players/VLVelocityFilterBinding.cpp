/*
 * Applies one velocity binding to a filter's cutoff or resonance. The parameter picks the handler,
 * which finds the filter's type by dynamic_cast, turns the velocity into a reading, merges that
 * with the filter's present value by the binding's behaviour, and limits the result before setting
 * it. The unit conversion is handed to readingOf as a function, so that modulating bindings take
 * their difference in the filter's units.
 */
#include "engine/players/VLVelocityFilterBinding.h"

#include "effects/filters/VLFilterProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"
#include "foundation/parsing/VLNumberParser.h"

#include <array>
#include <cmath>

namespace
{
struct Point
{
    double x, y;
};

// The x values must rise strictly, since throughTable divides by their differences. The last lies
// just above 1, so a reading of 1 falls inside the final segment and gives about 21989 rather than
// 22000.
constexpr std::array<Point, 7> stateVariableTable { { { 0.0, 140.0 }, { 0.3, 350.0 }, { 0.4, 450.0 }, { 0.5, 1100.0 },
                                                      { 0.7, 4100.0 }, { 0.9, 11000.0 }, { 1.0001, 22000.0 } } };

constexpr std::array<Point, 7> onePoleTable { { { 0.0, 33.0 }, { 0.3, 150.0 }, { 0.4, 450.0 }, { 0.5, 1100.0 },
                                                { 0.7, 4100.0 }, { 0.9, 11000.0 }, { 1.0001, 22000.0 } } };

constexpr double minResonanceOutput = 0.00001;
constexpr double maxResonanceOutput = 5.0;
constexpr float minCutoff = 60.0f;

// Segments hold their lower end; the last also holds its upper end. Readings
// outside the table pass through, as a binding's own table translation does.
double throughTable (double x, const std::array<Point, 7>& table) noexcept
{
    for (size_t i = 0; i + 1 < table.size(); ++i)
    {
        const auto& from = table[i];
        const auto& to = table[i + 1];
        const auto isLast = (i + 2 == table.size());

        // Linear between neighbouring points: 0.6 in either table gives 1100 + 3000 / 0.2 * 0.1 =
        // 2600. A NaN fails every comparison and is returned as it came.
        if (from.x <= x && (isLast ? x <= to.x : x < to.x))
            return from.y + (to.y - from.y) / (to.x - from.x) * (x - from.x);
    }

    return x;
}

// Gives 0 for anything that does not parse to a finite number, so the table lookups and sums start
// from finite readings.
double asNumber (const juce::var& value) noexcept
{
    const auto number = parseNumber (value);
    return std::isfinite (number) ? number : 0.0;
}

/** Whether the binding reads velocity as a plain 0..1 value. */
bool givesUnitRange (const VLBindingSettings& binding) noexcept
{
    // Tests the two ends of the velocity range only, each against one bound. An inverted binding
    // giving 1 at velocity 0 and 0 at velocity 1 still counts as unit range; one giving 20000 at
    // velocity 1 does not.
    return asNumber (binding.translateValue (0.0, 0.0, 1.0)) >= 0.0
        && asNumber (binding.translateValue (1.0, 0.0, 1.0)) <= 1.01;
}

/** The binding's reading of the velocity passed through shape, as an offset from
    the reading of the source's origin when the binding modulates. */
template <typename Shape>
double readingOf (const VLBindingSettings& binding, double velocity, Shape&& shape) noexcept
{
    if (binding.modBehavior == VLBindingModBehavior::modulate)
    {
        // The origin is 0 where the input range includes it, otherwise the range's lower setting,
        // so a velocity at the origin leaves the filter's value unchanged.
        const auto origin = (binding.inputMin <= 0.0 && 0.0 <= binding.inputMax) ? 0.0 : binding.inputMin;
        // Shapes both readings before subtracting, because the tables are not straight lines. With
        // the state-variable table, readings of 0.5 and 0 at the origin give 1100 - 140 = 960 to
        // add to the cutoff.
        return shape (asNumber (binding.translate (velocity))) - shape (asNumber (binding.translate (origin)));
    }

    return shape (asNumber (binding.translateValue (velocity, binding.inputMin, binding.inputMax)));
}

double combine (double current, double reading, int modBehavior) noexcept
{
    switch (modBehavior)
    {
        case VLBindingModBehavior::set:      return reading;
        case VLBindingModBehavior::add:
        case VLBindingModBehavior::modulate: return current + reading;
        case VLBindingModBehavior::multiply: return current * reading;
        // An unknown behaviour keeps the present value, which the caller still limits and sets
        // again.
        default:                             return current;
    }
}

float toCutoff (double value, float maxCutoff) noexcept
{
    // Written as a negated comparison so that NaN also ends up at the minimum. The one-pole
    // table's 33 for a reading of 0 comes out as 60 when set directly.
    if (! (value >= (double) minCutoff))
        return minCutoff;

    return (float) std::min (value, (double) maxCutoff);
}

// The filter types are tried in turn because each has its own table and limits. Returns true once
// a cutoff has been set, even if it equals the old one, and false when the processor is neither
// type.
bool applyFrequency (const VLBindingSettings& binding, double velocity, VLModulatableProcessorBase& processor) noexcept
{
    const auto unitRange = givesUnitRange (binding);

    if (auto* filter = dynamic_cast<VLFilterProcessor*> (&processor))
    {
        const auto reading = readingOf (binding, velocity, [unitRange] (double u) { return unitRange ? throughTable (u, stateVariableTable) : u; });
        filter->setCutoff (toCutoff (combine (filter->getCutoff(), reading, binding.modBehavior), filter->getMaxCutoff()));
        return true;
    }

    if (auto* onePole = dynamic_cast<VLOnePoleLowPassFilterProcessor*> (&processor))
    {
        const auto reading = readingOf (binding, velocity, [unitRange] (double u) { return unitRange ? throughTable (u, onePoleTable) : u; });
        onePole->setCutoff (toCutoff (combine (onePole->getCutoff(), reading, binding.modBehavior), onePole->getMaxCutoff()));
        return true;
    }

    return false;
}

bool applyResonance (const VLBindingSettings& binding, double velocity, VLModulatableProcessorBase& processor) noexcept
{
    auto* filter = dynamic_cast<VLFilterProcessor*> (&processor);

    // The one-pole low-pass is not handled here, so a resonance binding aimed at it changes
    // nothing.
    if (filter == nullptr)
        return false;

    // A binding that does not translate is read as spanning the useful resonances.
    const auto spansResonances = binding.translationMode == VLBindingTranslationMode::none;
    const auto inMin = binding.inputMin, inMax = binding.inputMax;

    const auto reading = readingOf (binding, velocity, [=] (double u)
    {
        if (! spansResonances)
            return u;

        const auto width = inMax - inMin;
        // Maps the input range linearly onto the resonances: with a range of 0 to 1, a reading of
        // 0.5 gives about 2.5. An empty range would divide by zero and gives the maximum instead;
        // under modulate both readings are then equal and cancel out.
        return width == 0.0 ? maxResonanceOutput
                            : (maxResonanceOutput - minResonanceOutput) / width * (u - inMin) + minResonanceOutput;
    });

    auto resonance = combine (filter->getResonance(), reading, binding.modBehavior);

    // Needed before the limit below, since jlimit's comparisons are false for NaN and would let it
    // through to the filter. An infinite value also goes to the minimum.
    if (! std::isfinite (resonance))
        resonance = VLFilterProcessor::minResonance;

    filter->setResonance ((float) juce::jlimit ((double) VLFilterProcessor::minResonance, (double) VLFilterProcessor::maxResonance, resonance));
    return true;
}
} // namespace

namespace VLVelocityFilterBinding
{
double stateVariableCutoffFor (double reading) noexcept   { return throughTable (reading, stateVariableTable); }
double onePoleCutoffFor (double reading) noexcept         { return throughTable (reading, onePoleTable); }

// Other parameters leave the processor untouched and return false.
bool apply (const VLBindingSettings& binding, double velocity, VLModulatableProcessorBase& processor) noexcept
{
    switch (binding.parameter)
    {
        case VLBindingParameter::FX_FILTER_FREQUENCY: return applyFrequency (binding, velocity, processor);
        case VLBindingParameter::FX_FILTER_RESONANCE: return applyResonance (binding, velocity, processor);
        default:                                      return false;
    }
}
} // namespace VLVelocityFilterBinding
