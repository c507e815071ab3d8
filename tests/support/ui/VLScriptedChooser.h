#pragma once

#include "ui/shell/choosers/VLChooser.h"

namespace vltest::ui
{
/** Stands in for the user at a file or folder chooser: answers every request with the
    files it was given (none: cancelled), keeps the requests and opens nothing. Install it
    with VLChooser::ScopedInstall. */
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
