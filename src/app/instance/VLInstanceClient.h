#pragma once

#include <juce_core/juce_core.h>

/** A second copy's side of the hand-over: sends one message to the running copy's
    socket and waits for its answer. */
struct VLInstanceClient
{
    enum class Result
    {
        delivered,  // the running copy accepted the message
        refused,    // it answered that the message was refused
        noListener, // nobody listens (the running copy is starting, or has ended)
        failed      // connected, but no answer came in time; see the error
    };

    static Result send (const juce::File& socketFile, const juce::MemoryBlock& message, juce::String& error);

    /** How long the running copy may take to answer. */
    static constexpr int answerTimeoutMs = 5000;
};
