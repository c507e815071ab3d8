/*
 * Splits file text into lines and converts number fields without throwing: malformed numbers
 * become 0 and oversized integers are held to the range. Callers that must reject bad input have
 * to check the text themselves.
 */
#include "processor/tuning/VLTuningText.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace Tunings::TuningText
{
std::vector<std::string> splitLines (std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '\n' || c == '\r')
        {
            lines.push_back (std::move (current));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // is collected.
            current.clear();

            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        else
        {
            current.push_back (c);
        }
    }

    // Text ending in a line break adds no empty last line, and empty text gives no lines.
    if (! current.empty())
        lines.push_back (std::move (current));

    return lines;
}

int64_t readInteger (const std::string& text)
{
    // strtoll saturates on overflow and only knows decimal digits in base 10.
    return (int64_t) std::strtoll (text.c_str(), nullptr, 10);
}

int32_t readInt32 (const std::string& text)
{
    // Clamped before narrowing: 5000000000 becomes 2147483647 instead of wrapping.
    return (int32_t) std::clamp<int64_t> (readInteger (text),
                                          std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
}

double readReal (const std::string& text)
{
    // The user's locale may use a decimal comma; files always use a point.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
    return strtod_l (text.c_str(), nullptr, cLocale);
}
} // namespace Tunings::TuningText
