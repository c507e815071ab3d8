#pragma once

#include "database/rows/VLColumnText.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/** The rows of one table by file URL text, the first row (in key order) of each URL, as
    a lookup by "WHERE file_url = ?" without an index would find it by scanning the
    table. Built at once from every row and kept in step with the storage's own writes;
    a write it cannot follow exactly (a URL rewritten, a first row deleted) empties it,
    and the next look-up builds it again. */
template <typename Record, auto KeyMember>
class VLFileUrlRows
{
public:
    using RowSource = std::function<std::vector<Record>()>;

    void forget() { built = false; byUrl.clear(); urlByKey.clear(); }

    /** The first row with that URL text; the source reads every row when the map is empty. */
    std::optional<Record> find (const std::string& urlText, const RowSource& allRowsInKeyOrder)
    {
        if (! built)
            build (allRowsInKeyOrder());

        if (const auto found = byUrl.find (urlText); found != byUrl.end())
            return found->second;

        return std::nullopt;
    }

    /** A row the storage has just inserted, its key set: the newest key, so it is first only for a new URL. */
    void inserted (const Record& row)
    {
        if (built)
            add (row);
    }

    void updated (const Record& row)
    {
        if (! built)
            return;

        const auto urlText = toColumnText (row.fileUrl);

        if (const auto known = urlByKey.find (row.*KeyMember); known != urlByKey.end())
        {
            if (known->second == urlText)
                byUrl[urlText] = row;
            else
                forget();

            return;
        }

        // A later duplicate of a URL stays behind its first row; anything else may be a new first.
        if (const auto first = byUrl.find (urlText); first == byUrl.end() || first->second.*KeyMember > row.*KeyMember)
            forget();
    }

    void removed (int key)
    {
        if (built && urlByKey.count (key) != 0)
            forget();
    }

private:
    void build (const std::vector<Record>& rows)
    {
        forget();

        for (const auto& row : rows)
            add (row);

        built = true;
    }

    void add (const Record& row)
    {
        const auto urlText = toColumnText (row.fileUrl);

        if (byUrl.emplace (urlText, row).second)
            urlByKey.emplace (row.*KeyMember, urlText);
    }

    bool built = false;
    std::unordered_map<std::string, Record> byUrl;
    std::unordered_map<int, std::string> urlByKey;
};
