/*
 * Passes the instrument's current trees and master gain to the host parameter bindings, or does
 * nothing without bindings.
 */
#include "processor/core/VLAudioProcessor.h"

void VLAudioProcessor::refreshHostParameters()
{
    if (hostParameterBindings != nullptr)
        hostParameterBindings->refresh (instrument.uiTree, instrument.groupsTree, instrument.masterGain.load());
}

void VLAudioProcessor::clearParameterControlList()
{
    if (hostParameterBindings != nullptr)
        hostParameterBindings->clear();
}
