/*
 * Builds the command that prints a frequency table for a tuning put together from optional scale,
 * mapping and A4 arguments. readArguments checks the options and gathers them, then the command
 * applies them to a local tuning manager and prints its table. Wrong arguments end with exit code
 * 2 and the usage text, while a file the tuning code rejects ends with 1.
 */
#include "VLDevCommand.h"

#include "processor/tuning/VLTuningManager.h"

#include <locale>
#include <sstream>

namespace
{
constexpr const char* usage = "usage: vldev tuning [--scl <file.scl>] [--kbm <file.kbm>] [--a4 <Hz>]\n";

struct TuningArguments
{
    // A default File means that the option was not given; the command compares against that before
    // reading.
    juce::File scale, mapping;
    std::optional<double> a4;
};

/** The arguments, or an explanation of what is wrong with them. */
std::optional<TuningArguments> readArguments (const juce::StringArray& arguments, juce::String& problem)
{
    TuningArguments result;
    const auto folder = juce::File::getCurrentWorkingDirectory();

    // Arguments are taken in pairs of option and value, in any order. When an option is repeated,
    // the last value stays.
    for (int i = 0; i < arguments.size(); i += 2)
    {
        const auto& option = arguments[i];

        // A last option without a value is caught here: in "--scl a.scl --a4", i is 2 and i + 1
        // equals the size of 3.
        if (i + 1 >= arguments.size())
        {
            problem = option + " needs a value";
            return {};
        }

        const auto& value = arguments[i + 1];

        if (option == "--scl" || option == "--kbm")
        {
            const auto file = folder.getChildFile (value);

            if (! file.existsAsFile())
            {
                problem = value + ": no such file";
                return {};
            }

            (option == "--scl" ? result.scale : result.mapping) = file;
        }
        else if (option == "--a4")
        {
            const auto frequency = value.getDoubleValue();

            // The character test is needed because getDoubleValue stops at the first character it
            // cannot use and would read "440Hz" as 440. It also rules out signs and exponents.
            if (! value.containsOnly ("0123456789.") || ! VLTuningManager::isA69FrequencyInRange ((float) frequency))
            {
                problem = "--a4 takes a frequency from " + juce::String ((int) VLTuningManager::lowestA69Frequency) + " to "
                        + juce::String ((int) VLTuningManager::highestA69Frequency) + " Hz, not \"" + value + "\"";
                return {};
            }

            result.a4 = frequency;
        }
        else
        {
            problem = "unknown option \"" + option + "\"";
            return {};
        }
    }

    return result;
}
} // namespace

VLDevCommand makeTuningCommand()
{
    return { "tuning", "[--scl <file.scl>] [--kbm <file.kbm>] [--a4 <Hz>]",
             "Prints the frequency in Hz of MIDI notes 0 to 127, one \"note<TAB>Hz\" line each, for a scale and a "
             "keyboard mapping (twelve-tone equal temperament and middle C as root without them); --a4 then pins "
             "note 69, replacing the mapping, as restoring a saved state does.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 juce::String problem;
                 const auto parsed = readArguments (arguments, problem);

                 if (! parsed)
                 {
                     err << "vldev tuning: " << problem << "\n" << usage;
                     return 2;
                 }

                 // No MTS-ESP master: the files alone decide.
                 const VLMtsEspLibrary noMaster { juce::String() };
                 // Declared after noMaster, so the manager is destroyed before the library object
                 // it was given.
                 VLTuningManager manager (noMaster);

                 try
                 {
                     if (parsed->mapping != juce::File())
                         manager.readKBMFile (juce::URL (parsed->mapping));

                     if (parsed->scale != juce::File())
                         manager.readSCLUrl (juce::URL (parsed->scale));

                     // This comes last because it replaces the mapping; a mapping read afterwards
                     // would work against the pinned note.
                     if (parsed->a4)
                         manager.setA69Frequency ((float) *parsed->a4);
                 }
                 catch (const Tunings::TuningError& error)
                 {
                     err << "vldev tuning: " << juce::String::fromUTF8 (error.what()) << "\n";
                     return 1;
                 }

                 // Twelve significant digits, whatever the size of the number.
                 std::ostringstream table;
                 // The classic locale keeps the decimal point a "." and adds no digit grouping,
                 // whatever the global locale is.
                 table.imbue (std::locale::classic());
                 // Without a fixed format, precision counts significant digits: 261.6255653006
                 // prints as 261.625565301, and 440 as just 440.
                 table.precision (12);

                 for (int note = 0; note < 128; ++note)
                     table << note << "\t" << manager.getTuningTable().getFrequency (note) << "\n";

                 out << juce::String (table.str());

                 return 0;
             } };
}
