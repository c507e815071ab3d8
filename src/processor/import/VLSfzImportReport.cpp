/*
 * Collects what an import leaves out and turns it into lines for the user. Drops are counted in a
 * map keyed by name, which also gives the alphabetical order of the output; problems stay in the
 * order they were met.
 */
#include "processor/import/VLSfzImportReport.h"

void VLSfzImportReport::drop (Kind kind, const juce::String& name)
{
    // A new name starts with a count of 0, so its first drop makes 1. The kind of the latest drop
    // wins.
    auto& entry = dropped[name];
    entry.kind = kind;
    ++entry.count;
}

void VLSfzImportReport::addProblem (const juce::String& line)
{
    // A file included many times fails the same way each time: once is enough.
    problems.addIfNotAlreadyThere (line);
}

int VLSfzImportReport::getDropCount (const juce::String& name) const
{
    const auto found = dropped.find (name);
    return found == dropped.end() ? 0 : found->second.count;
}

juce::StringArray VLSfzImportReport::getDroppedNames() const
{
    juce::StringArray names;

    for (const auto& [name, entry] : dropped)
        names.add (name);

    return names;
}

juce::StringArray VLSfzImportReport::getLines() const
{
    auto lines = problems;

    for (const auto& [name, entry] : dropped)
    {
        const auto what = entry.kind == Kind::header ? "header" : entry.kind == Kind::opcode ? "opcode" : "preprocessor line";
        lines.add (juce::String ("SFZ import: the ") + what + " " + name + " is not supported and was dropped"
                   + (entry.count > 1 ? " (" + juce::String (entry.count) + " times)." : "."));
    }

    return lines;
}
