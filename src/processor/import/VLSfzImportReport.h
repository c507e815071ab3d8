#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** What an SFZ import could not carry over: each dropped header, opcode or
    preprocessor line once by name with how often it occurred, and the problems met
    while reading (a missing include, a limit reached). The import shows these lines
    as loading messages and the tools print them on standard error. */
class VLSfzImportReport
{
public:
    enum class Kind { header, opcode, preprocessorLine };

    void drop (Kind kind, const juce::String& name);
    void addProblem (const juce::String& line);

    bool isEmpty() const noexcept                   { return dropped.empty() && problems.isEmpty(); }
    int getDropCount (const juce::String& name) const;

    /** The names dropped, in alphabetical order, headers with their angle brackets. */
    juce::StringArray getDroppedNames() const;

    /** One line per problem, then one per dropped name, for the user. */
    juce::StringArray getLines() const;

private:
    struct Drop
    {
        Kind kind;
        int count = 0;
    };

    std::map<juce::String, Drop> dropped;
    juce::StringArray problems;
};
