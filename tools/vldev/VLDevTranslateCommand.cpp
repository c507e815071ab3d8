/*
 * Builds the command that sends one value through one binding of a preset and prints the
 * translated value and the offset. The binding is found by index or node path, optionally given
 * another input range, and then asked for its settings, which do the translation. Exit code 2
 * means wrong usage; 1 means that the preset or the binding was not found.
 */
#include "VLDevCommand.h"
#include "VLDevSettingsPrinter.h"

namespace
{
/** The binding element named by its position among all bindings of the preset
    (as "settings" numbers them) or by its node path; invalid when none matches. */
juce::ValueTree findBindingElement (const VLDevPreset& preset, const juce::String& selector)
{
    const auto elements = preset.getBindingElements();

    // A selector of digits alone is taken as an index and not tried as a path. An index past the
    // end gives a default, invalid tree, which the caller reports as no binding.
    if (selector.containsOnly ("0123456789") && selector.isNotEmpty())
        return elements[selector.getIntValue()];

    for (const auto& element : elements)
        if (getNodePath (element) == selector)
            return element;

    return {};
}
} // namespace

VLDevCommand makeTranslateCommand()
{
    return { "translate", "<preset.vlpreset> <binding-index-or-path> <value> [<inputMin> <inputMax>]",
             "Translates a value through one binding, over its source's input range unless one is given.",
             [] (const juce::StringArray& arguments, juce::OutputStream& out, juce::OutputStream& err)
             {
                 // The input range comes as a pair or not at all, so four arguments are refused.
                 if (arguments.size() != 3 && arguments.size() != 5)
                 {
                     err << "usage: vldev translate <preset.vlpreset> <binding-index-or-path> <value> [<inputMin> <inputMax>]\n";
                     return 2;
                 }

                 juce::String error;
                 const auto preset = VLDevPreset::open (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]), error);

                 if (preset == nullptr)
                 {
                     err << "vldev translate: " << error << "\n";
                     return 1;
                 }

                 const auto element = findBindingElement (*preset, arguments[1]);

                 if (! element.isValid())
                 {
                     err << "vldev translate: no binding " << arguments[1] << " in " << preset->file.getFileName() << "\n";
                     return 1;
                 }

                 const auto binding = preset->makeBinding (element);

                 // The range has to be set before the value is translated. With "0 64 0 127" after
                 // the preset, the first binding translates 64 over 0..127 instead of its source's
                 // range.
                 if (arguments.size() == 5)
                     binding->setInputRange (arguments[3].getDoubleValue(), arguments[4].getDoubleValue());

                 const auto settings = binding->getSettings();
                 // Text that does not start with a number reads as 0.
                 const auto value = arguments[2].getDoubleValue();
                 const auto translated = settings->translate (value);

                 using VLDevSettingsPrinter::formatNumber;
                 // The result can be text or a number: text is printed in quotes, and anything
                 // else is converted to double.
                 out << getNodePath (element) << ": translation " << VLDevSettingsPrinter::getTranslationModeKeyword (settings->translationMode)
                     << ", input range " << formatNumber (settings->inputMin) << ".." << formatNumber (settings->inputMax) << "\n"
                     << "value " << formatNumber (value) << " ----> "
                     << (translated.isString() ? "\"" + translated.toString() + "\"" : formatNumber ((double) translated)) << "\n"
                     << "offset ----> " << formatNumber ((double) settings->translateOffset (value)) << "\n";
                 return 0;
             } };
}
