#pragma once

#include "ui/shell/choosers/VLChooser.h"

namespace vltest::ui
{
/** Answers every request with the files it was given (none: cancelled) and keeps the
    requests; install it with VLChooser::ScopedInstall. */
struct ScriptedChooser : public VLChooser
{
    juce::Array<juce::URL> choose (const Request& request) override
    {
        requests.add (request);
        return answer;
    }

    void answerWith (const juce::File& file)    { answer = { juce::URL (file) }; }

    juce::Array<juce::URL> answer;
    juce::Array<Request> requests;
};
} // namespace vltest::ui
