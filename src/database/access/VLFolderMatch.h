#pragma once

#include <string>

/*  Rows "in a folder" are those whose path or URL text is the folder's own or starts with
    it and "/", compared byte for byte: "Lib" never matches "Library" or "Lib_x". */

/** The folder's text with one trailing "/" (kept as it is when it already ends in one). */
inline std::string withTrailingSlash (const std::string& folder)
{
    return ! folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

inline bool isSameOrInside (const std::string& text, const std::string& folder)
{
    return text == folder || text.rfind (withTrailingSlash (folder), 0) == 0;
}
