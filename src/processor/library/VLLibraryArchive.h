#pragma once

#include <juce_core/juce_core.h>

/*  Library archives (".vllibrary", ".zip") come from downloads and other people: nothing in
    one may reach outside the folder it is unpacked into, and a small file must not fill the
    disk. */

/** How much an archive may hold. Real libraries are mostly audio, which deflate shrinks
    little: an archive may unpack to sizeFactor times its own size plus fixedAllowance
    (never more than maxTotalBytes), and each entry to maxEntryRatio times the compressed
    bytes read for it plus entryAllowance, so a small entry of silence or text still
    unpacks while a deflate bomb (about 1000 to 1) does not. */
struct VLArchiveLimits
{
    juce::int64 maxTotalBytes = (juce::int64) 64 << 30;   // unpacked, all entries together
    int maxEntries = 200000;
    juce::int64 sizeFactor = 10;
    juce::int64 fixedAllowance = (juce::int64) 1 << 30;
    juce::int64 maxEntryRatio = 100;
    juce::int64 entryAllowance = (juce::int64) 16 << 20;
};

/** Unpacks every entry of a zip archive into folder, in archive order, replacing files of
    the same name. Refuses the whole archive (the message says why) at an entry that names
    a path outside the folder (absolute, or with a ".." step), at a symbolic-link entry,
    when there are more entries than allowed, the unpacked bytes would pass the limits
    (counted while writing, whatever the archive claims) or what the archive declares
    does not fit into the folder's free disk space, and at an entry whose data is
    damaged or cannot be written. What was unpacked up to then stays in the folder; the
    caller removes it. */
juce::Result unpackZipArchive (juce::InputStream& archive, const juce::File& folder, const VLArchiveLimits& limits = {});

/** The folder that holds a library unpacked into folder: its one top-level folder when
    there is exactly one besides "__MACOSX" and no other top-level file than ".DS_Store";
    an empty File when the content lies at the top level itself. */
juce::File findSoleContentFolder (const juce::File& folder);
