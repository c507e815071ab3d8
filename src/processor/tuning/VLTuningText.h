#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** How scale and mapping files are read, whatever the platform and locale. */
namespace Tunings::TuningText
{
/** The lines of a text; a line ends at LF, CR or CR LF, and a last line without an
    ending counts too. */
std::vector<std::string> splitLines (std::string_view text);

/** A decimal integer after optional blanks and a sign; anything after the digits is
    ignored, no digits read as 0, and values beyond 64 bits saturate. */
int64_t readInteger (const std::string& text);

/** readInteger held to the 32-bit range. */
int32_t readInt32 (const std::string& text);

/** The longest real number at the start of the text (after blanks), in the "C"
    locale; 0 when there is none. */
double readReal (const std::string& text);
} // namespace Tunings::TuningText
