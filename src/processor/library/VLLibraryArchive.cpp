#include "processor/library/VLLibraryArchive.h"

#include "foundation/files/VLUtf8Text.h"

namespace
{
/** The entry's path with '/' separators, or a failure when it would leave the folder. */
juce::Result checkEntryPath (const juce::String& name)
{
    // Archives made on Windows may separate with backslashes; a drive or a root makes a path absolute.
    const auto path = name.replaceCharacter ('\\', '/');

    if (path.startsWithChar ('/') || (path.length() >= 2 && path[1] == ':'))
        return juce::Result::fail ("The archive holds an entry with an absolute path: " + name);

    for (const auto& step : juce::StringArray::fromTokens (path, "/", {}))
        if (step == "..")
            return juce::Result::fail ("The archive holds an entry that leads outside its folder: " + name);

    return juce::Result::ok();
}

/** The archive as JUCE's zip reader sees it, counting the bytes it reads: what an
    entry's data costs in compressed bytes, for its ratio. */
class CountingInputStream final : public juce::InputStream
{
public:
    explicit CountingInputStream (juce::InputStream& sourceToRead) : source (sourceToRead) {}

    juce::int64 getBytesRead() const noexcept                { return bytesRead; }

    juce::int64 getTotalLength() override                   { return source.getTotalLength(); }
    bool isExhausted() override                             { return source.isExhausted(); }
    juce::int64 getPosition() override                      { return source.getPosition(); }
    bool setPosition (juce::int64 newPosition) override     { return source.setPosition (newPosition); }

    int read (void* destination, int maxBytes) override
    {
        const auto got = source.read (destination, maxBytes);
        bytesRead += juce::jmax (0, got);
        return got;
    }

private:
    juce::InputStream& source;
    juce::int64 bytesRead = 0;
};

/** The decompressor reads ahead of what it hands out by up to this much. */
constexpr juce::int64 readAheadBytes = 1 << 16;

juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& target, juce::int64& bytesLeft,
                         const CountingInputStream& counted, const VLArchiveLimits& limits)
{
    const auto& entry = *zip.getEntry (index);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("Could not read the entry " + entry.filename);

    if (target.isDirectory() || (target.exists() && ! target.deleteFile()))
        return juce::Result::fail ("Could not replace " + target.getFullPathName());

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("Could not create the folder " + target.getParentDirectory().getFullPathName());

    juce::FileOutputStream out (target);

    if (out.failedToOpen())
        return juce::Result::fail ("Could not write " + target.getFullPathName());

    juce::HeapBlock<char> buffer (1 << 16);
    juce::int64 written = 0;
    const auto compressedBefore = counted.getBytesRead();

    for (;;)
    {
        const auto got = in->read (buffer, 1 << 16);

        if (got <= 0)
            break;

        written += got;

        // Counted as written: the sizes an archive declares are only its own claim.
        if (written > entry.uncompressedSize || got > bytesLeft)
            return juce::Result::fail ("The archive unpacks to more data than it declares or than is allowed");

        const auto compressed = counted.getBytesRead() - compressedBefore + readAheadBytes;

        if (written > compressed * limits.maxEntryRatio + limits.entryAllowance)
            return juce::Result::fail ("The entry " + entry.filename + " unpacks to more than " + juce::String (limits.maxEntryRatio)
                                       + " times its compressed size: the archive is refused as a compression bomb");

        bytesLeft -= got;

        if (! out.write (buffer, (size_t) got))
            return juce::Result::fail ("Could not write " + target.getFullPathName());
    }

    out.flush();

    if (out.getStatus().failed())
        return juce::Result::fail ("Could not write " + target.getFullPathName());

    if (written != entry.uncompressedSize)
        return juce::Result::fail ("The entry " + entry.filename + " is damaged");

    return juce::Result::ok();
}
} // namespace

juce::Result unpackZipArchive (juce::InputStream& archive, const juce::File& folder, const VLArchiveLimits& limits)
{
    CountingInputStream counted (archive);
    juce::ZipFile zip (counted);
    const auto numEntries = zip.getNumEntries();

    // Sized for real libraries: a multiple of the archive itself, plus room for the rest.
    const auto archiveBytes = juce::jmax ((juce::int64) 0, archive.getTotalLength());
    const auto maxTotalBytes = juce::jmin (limits.maxTotalBytes, archiveBytes * limits.sizeFactor + limits.fixedAllowance);

    if (numEntries > limits.maxEntries)
        return juce::Result::fail ("The archive holds more than " + juce::String (limits.maxEntries) + " entries");

    juce::int64 declared = 0;

    // Everything is checked before the first byte is written.
    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);

        // JUCE copies the name's bytes as they are; any string work on a broken sequence
        // runs past its end, so the name is checked before anything else reads it.
        if (! VLUtf8Text::holdsValidUtf8 (entry.filename))
            return juce::Result::fail ("The archive holds an entry whose name is not UTF-8 (entry " + juce::String (i + 1) + " of "
                                       + juce::String (numEntries) + ")");

        if (entry.isSymbolicLink)
            return juce::Result::fail ("The archive holds a symbolic link: " + entry.filename);

        if (auto check = checkEntryPath (entry.filename); check.failed())
            return check;

        declared += juce::jmax ((juce::int64) 0, entry.uncompressedSize);

        if (declared > maxTotalBytes)
            return juce::Result::fail ("The archive unpacks to more than " + juce::File::descriptionOfSizeInBytes (maxTotalBytes));
    }

    if (const auto free = folder.getBytesFreeOnVolume(); free > 0 && declared > free)
        return juce::Result::fail ("There is not enough free disk space to unpack the archive: it needs "
                                   + juce::File::descriptionOfSizeInBytes (declared) + ", "
                                   + juce::File::descriptionOfSizeInBytes (free) + " are free");

    auto bytesLeft = maxTotalBytes;

    for (int i = 0; i < numEntries; ++i)
    {
        const auto path = zip.getEntry (i)->filename.replaceCharacter ('\\', '/');

        if (path.isEmpty())
            continue;

        // JUCE reads a leading '~' as a home folder ("~/x", "~name/x"); with no such user the
        // path stays relative and File::isAChildOf never ends. "./" keeps it a name in the folder.
        const auto target = folder.getChildFile ("./" + path);

        if (! target.isAChildOf (folder))
            return juce::Result::fail ("The archive holds an entry that leads outside its folder: " + path);

        if (path.endsWithChar ('/'))
        {
            if (auto made = target.createDirectory(); made.failed())
                return made;

            continue;
        }

        if (auto written = writeEntry (zip, i, target, bytesLeft, counted, limits); written.failed())
            return written;
    }

    return juce::Result::ok();
}

juce::File findSoleContentFolder (const juce::File& folder)
{
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    // Archive order is lost on disk; names give the walk an order that does not depend on the file system.
    std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    juce::File sole;
    int folders = 0;

    for (const auto& child : children)
    {
        if (child.isDirectory() && ! child.isSymbolicLink())
        {
            if (child.getFileName() == "__MACOSX")
                continue;

            sole = child;

            if (++folders > 1)
                return {};
        }
        else if (child.getFileName() != ".DS_Store")
        {
            return {};
        }
    }

    return folders == 1 ? sole : juce::File();
}
