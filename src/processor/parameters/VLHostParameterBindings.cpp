#include "processor/parameters/VLHostParameterBindings.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "foundation/tables/VLTempoDivisions.h"
#include "foundation/threads/VLMessageThread.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int firstGenericParameter = 2;

bool isKnobLike (const juce::Identifier& type)
{
    return type == VLIds::labeled_knob || type == VLIds::labeledKnob || type == VLIds::control;
}

bool isBindable (const juce::Identifier& type)
{
    return isKnobLike (type) || type == VLIds::xyPad;
}

/** The control's "label", else its "parameterName", else the fallback. */
juce::String controlName (const juce::ValueTree& node, const juce::String& fallback)
{
    for (const auto& property : { VLIds::label, VLIds::parameterName })
        if (node.hasProperty (property))
            return node[property].toString();

    return fallback;
}

double readNumber (const juce::ValueTree& node, const juce::Identifier& property, double fallback)
{
    if (! node.hasProperty (property))
        return fallback;

    const auto value = parseNumber (node[property]);
    return std::isfinite (value) ? value : fallback;
}

/** The property as the parameter sees it: "volume" is a gain written as decibels or as a factor. */
double readBoundValue (const juce::ValueTree& node, const juce::Identifier& property)
{
    // Without a "volume" the instrument plays at gain 1, so that is what the host is shown.
    if (property == VLIds::volume)
        return node.hasProperty (property) ? parseLinearGain (node[property].toString()) : 1.0;

    return readNumber (node, property, 0.0);
}

juce::uint64 packPending (juce::uint32 generation, float normalisedValue) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &normalisedValue, sizeof (bits));
    return ((juce::uint64) generation << 32) | bits;
}

float unpackValue (juce::uint64 packed) noexcept
{
    const auto bits = (juce::uint32) (packed & 0xffffffffu);
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

VLHostParameterBindings::VLHostParameterBindings (juce::AudioProcessor& processorToUse,
                                                  const juce::Array<VLAudioParameterFloat*>& parametersToBind,
                                                  juce::ValueTree& presetTreeToWatch, juce::UndoManager& undoManagerToUse,
                                                  const VLHostCallGate& gateToUse, std::function<void()> pitchBendRangeChanged)
    : processor (processorToUse),
      parameters (parametersToBind),
      presetTree (presetTreeToWatch),
      undoManager (undoManagerToUse),
      gate (gateToUse),
      onPitchBendRangeChanged (std::move (pitchBendRangeChanged))
{
    jassert (parameters.size() == numParameters);

    // Listening to every parameter from the start, and never stopping while hosts run,
    // keeps the parameters' listener lock free for the audio thread: an unbound
    // parameter's changes end at the empty binding.
    for (auto* parameter : parameters)
        parameter->addListener (this);

    presetTree.addListener (this);
    startTimer (drainIntervalMs);
}

VLHostParameterBindings::~VLHostParameterBindings()
{
    stopTimer();
    presetTree.removeListener (this);

    // Waits for a change being reported on another thread to finish.
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

//==============================================================================
void VLHostParameterBindings::beginGeneration() noexcept
{
    auto next = generation.load() + 1;

    if (next == 0)
        next = 1;

    generation.store (next);

    for (auto& pending : pendingChanges)
        pending.store (0);
}

void VLHostParameterBindings::publish (ControlList list)
{
    controls.replace (std::make_shared<const ControlList> (std::move (list)));
}

void VLHostParameterBindings::clear()
{
    beginGeneration();
    controls.replace (nullptr);
}

void VLHostParameterBindings::refresh (const juce::ValueTree& uiTree, const juce::ValueTree& groupsTree, float masterGain)
{
    // 1. Nothing is bound while the parameters are being set up.
    clear();

    // 2. Knob-like controls and XY pads directly inside the first tab, in order.
    juce::Array<juce::ValueTree> collected;

    for (const auto& child : uiTree.getChildWithName (VLIds::tab))
        if (isBindable (child.getType()))
            collected.add (child);

    ControlList list;
    list.reserve ((size_t) numParameters);

    // 3. and 4. The two fixed parameters.
    auto* volume = parameters[0];
    volume->setLabel ("Main Volume");
    volume->setControlRange (0.0f, 4.0f, volume->getControlRange().interval);
    setParameterFromTree (0, masterGain);
    list.push_back ({ groupsTree, VLIds::volume });

    auto* tuning = parameters[1];
    tuning->setLabel ("Main Tuning");
    tuning->setControlRange (-36.0f, 36.0f, 0.0f);
    setParameterFromTree (1, readNumber (groupsTree, VLIds::globalTuning, 0.0));
    list.push_back ({ groupsTree, VLIds::globalTuning });

    // 5. The controls take the generic parameters in order, an XY pad two at a time.
    int next = firstGenericParameter;

    for (int i = 0; i < collected.size() && next < numParameters; ++i)
    {
        const auto& control = collected.getReference (i);

        if (isKnobLike (control.getType()))
        {
            configureParameterFromControl (next, control, VLIds::name, "Parameter " + juce::String (next + 1));
            configureParameterFromControl (next, control, VLIds::valueType, {});
            list.push_back ({ control, VLIds::value });
            ++next;
        }
        else if (next + 1 < numParameters)
        {
            const auto name = controlName (control, "Parameter " + juce::String (i + 1));
            parameters[next]->setLabel (name + " X");
            parameters[next + 1]->setLabel (name + " Y");
            configureParameterFromControl (next, control, VLIds::valueType, {});
            configureParameterFromControl (next + 1, control, VLIds::valueType, {});
            list.push_back ({ control, VLIds::xValue });
            list.push_back ({ control, VLIds::yValue });
            next += 2;
        }
    }

    // 6. The rest stay unbound, unnamed, 0..1 and at 0.
    for (int index = next; index < numParameters; ++index)
    {
        parameters[index]->setLabel ({});
        parameters[index]->setControlRange (0.0f, 1.0f, 0.0f);
        setParameterFromTree (index, 0.0);
    }

    // Host changes from before this point belonged to the previous bindings.
    beginGeneration();
    publish (std::move (list));

    // The bound generic parameters take their controls' values, so a host reading them
    // right after a restore reads the restored preset's. Once the new bindings stand, a
    // host change that follows the value it was shown counts.
    const auto bound = controls.get();

    for (size_t index = firstGenericParameter; index < bound->size(); ++index)
        setParameterFromTree ((int) index, readBoundValue ((*bound)[index].node, (*bound)[index].property));

    // 7. Hosts read the names and ranges again.
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

//==============================================================================
void VLHostParameterBindings::configureParameterFromControl (int index, const juce::ValueTree& node,
                                                             const juce::Identifier& property, const juce::String& defaultName)
{
    auto* parameter = parameters[index];

    if (parameter == nullptr)
        return;

    if (property == VLIds::name)
    {
        parameter->setLabel (controlName (node, defaultName));
        return;
    }

    if (property != VLIds::valueType)
        return;

    const auto type = node.hasProperty (VLIds::valueType) ? node[VLIds::valueType].toString()
                    : node.hasProperty (VLIds::type)      ? node[VLIds::type].toString()
                                                          : juce::String ("float");

    if (type == "musical_time")
    {
        parameter->setControlRange (0.0f, (float) (getTempoDivisionNames().size() - 1), 1.0f);
        return;
    }

    if (type == "multi_state")
    {
        parameter->setControlRange (0.0f, 1000.0f, 1.0f);
        return;
    }

    const auto start = (float) readNumber (node, VLIds::minValue, 0.0);
    auto end = (float) readNumber (node, VLIds::maxValue, 1.0);

    // A control whose maximum is not above its minimum still gets a usable range.
    if (! (end > start))
        end = start + 1.0f;

    parameter->setControlRange (start, end, type == "integer" ? 1.0f : 0.0f);
}

void VLHostParameterBindings::setParameterFromTree (int index, double value)
{
    auto* parameter = parameters[index];
    const auto normalised = parameter->convertTo0to1 ((float) value);

    // The preset holds the value as it stands (one the range does not reach, or one a
    // float does not hold exactly): giving it to the host is not a host change.
    settingFromTree[(size_t) index].store (true);
    parameter->setValueNotifyingHost (normalised);
    settingFromTree[(size_t) index].store (false);
}

void VLHostParameterBindings::pushTreeValueToParameter (const juce::ValueTree& node, const juce::Identifier& property)
{
    const auto list = controls.get();

    if (list == nullptr)
        return;

    for (size_t i = 0; i < list->size() && i < (size_t) numParameters; ++i)
    {
        const auto& entry = (*list)[i];

        if (entry.node != node)
            continue;

        if (property == VLIds::valueType)
        {
            configureParameterFromControl ((int) i, node, VLIds::valueType, {});
            return;
        }

        if (entry.property == property)
        {
            if (! writingFromHost[i].load())
                setParameterFromTree ((int) i, readBoundValue (node, property));

            return;
        }
    }
}

//==============================================================================
void VLHostParameterBindings::parameterValueChanged (int index, float newValue)
{
    if (gate.isClosed() || index < 0 || index >= numParameters || settingFromTree[(size_t) index].load())
        return;

    if (VLMessageThread::isCurrentThread())
    {
        applyParameterToTree (index, newValue);
        return;
    }

    // Only the latest value counts; the timer writes it on the message thread.
    pendingChanges[(size_t) index].store (packPending (generation.load(), newValue));
    anyPending.store (true);
}

void VLHostParameterBindings::applyPendingChanges()
{
    if (! anyPending.exchange (false) || gate.isClosed())
        return;

    const auto current = generation.load();

    for (size_t index = 0; index < pendingChanges.size(); ++index)
    {
        const auto packed = pendingChanges[index].exchange (0);

        if (packed != 0 && (juce::uint32) (packed >> 32) == current)
            applyParameterToTree ((int) index, unpackValue (packed));
    }
}

void VLHostParameterBindings::applyParameterToTree (int index, float normalisedValue)
{
    jassert (VLMessageThread::isCurrentThread());

    const auto list = controls.get();

    if (list == nullptr || index < 0 || (size_t) index >= list->size() || index >= parameters.size())
        return;

    auto node = (*list)[(size_t) index].node;
    const auto& property = (*list)[(size_t) index].property;

    if (! node.isValid())
        return;

    const auto range = parameters[index]->getControlRange();
    const auto value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));

    // Compared as the parameter would hold the preset's value, so a value it cannot hold
    // exactly is not rewritten when the host only repeats what it was shown.
    if (range.snapToLegalValue ((float) readBoundValue (node, property)) == value)
        return;

    // The parameter already holds the value: the change is not given back to it, where
    // it could overwrite a newer one the host has set meanwhile.
    writingFromHost[(size_t) index].store (true);
    node.setProperty (property, (double) value, &undoManager);
    writingFromHost[(size_t) index].store (false);
}

//==============================================================================
void VLHostParameterBindings::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The tree may change on the audio thread: the line is only built when it is written.
    if (VLLogger::getInstance()->getLogLevel() <= VLLogger::debugLevel)
        VLLogger::getInstance()->logDebug ("Value tree property changed: " + node.getType().toString() + " >> " + property.toString());

    if (! node.isValid())
        return;

    const auto type = node.getType();

    if (isBindable (type))
    {
        pushTreeValueToParameter (node, property);
    }
    else if (type == VLIds::groups)
    {
        if (property == VLIds::pitchBendRange)
        {
            if (onPitchBendRangeChanged != nullptr)
                onPitchBendRangeChanged();
        }
        else if (property == VLIds::volume || property == VLIds::globalTuning)
        {
            pushTreeValueToParameter (node, property);
        }
    }
}

void VLHostParameterBindings::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    VLLogger::getInstance()->logDebug ("Value tree removed: " + child.getType().toString());
}

void VLHostParameterBindings::valueTreeRedirected (juce::ValueTree& tree)
{
    VLLogger::getInstance()->logDebug ("Value tree redirected: " + tree.getType().toString());
}
