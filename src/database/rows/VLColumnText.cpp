#include "database/rows/VLColumnText.h"

namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

std::string toColumnText (const juce::String& value)
{
    return value.toStdString();
}

void fromColumnText (juce::String& field, const std::string& text)
{
    field = fromUtf8 (text);
}

std::string toColumnText (const juce::URL& value)
{
    return value.toString (false).toStdString();
}

void fromColumnText (juce::URL& field, const std::string& text)
{
    field = juce::URL (fromUtf8 (text));
}

std::string toColumnText (const juce::MemoryBlock& value)
{
    return value.toBase64Encoding().toStdString();
}

void fromColumnText (juce::MemoryBlock& field, const std::string& text)
{
    // The count before the point sizes the block; a damaged text could ask for any size,
    // so a count the characters after the point cannot fill leaves the field alone.
    const auto dot = text.find ('.');

    if (dot == std::string::npos)
        return;

    const auto count = juce::String (text.substr (0, dot)).getLargeIntValue();
    const auto characters = (juce::int64) (text.size() - dot - 1);

    if (count < 0 || count > characters * 6 / 8 + 1)
        return;

    field.fromBase64Encoding (fromUtf8 (text));
}

std::string toColumnText (const VLVersionNumber& value)
{
    return value.toString().toStdString();
}

void fromColumnText (VLVersionNumber& field, const std::string& text)
{
    field = VLVersionNumber::fromString (fromUtf8 (text));
}
