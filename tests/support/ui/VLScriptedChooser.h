#pragma once

#include "ui/shell/choosers/VLChooser.h"

#include <functional>

namespace vltest::ui
{
/** Answers every request with the items it was given (none: cancelled) and keeps the
    requests; install it with VLChooser::ScopedInstall. whileOpen, when set, runs before
    each answer, as events the real chooser's modal loop dispatches would. */
struct ScriptedChooser : public VLChooser
{
    juce::Array<juce::URL> choose (const Request& request) override
    {
        requests.add (request);

        if (whileOpen)
            whileOpen();

        return answer;
    }

    void answerWith (const juce::File& file)    { answer = { juce::URL (file) }; }

    juce::Array<juce::URL> answer;
    juce::Array<Request> requests;
    std::function<void()> whileOpen;
};
} // namespace vltest::ui
