#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** Hands an immutable record from its owner's thread to readers on other
    threads (the audio thread above all) without locks.

    The owner builds a complete new record and publishes it with one atomic
    pointer swap, so a reader sees either the old record or the new one, never
    a mix. Reading allocates nothing and waits for nothing. A replaced record
    is kept ("retired") until no reader can still be taking it and no reader
    holds it any longer; the owner frees it on a later publish or when this
    object goes, so the last reference of a record is never dropped by a
    reader while its publisher lives.

    Record must derive from std::enable_shared_from_this<Record>: a reader
    turns the published pointer into a counted reference without allocating.

    publish() and releaseRetired() belong to one thread (the owner's); load()
    may be called from any thread. */
template <typename Record>
class VLPublishedRecord
{
public:
    explicit VLPublishedRecord (std::shared_ptr<const Record> initial)
        : owned (std::move (initial))
    {
        current.store (owned.get());
    }

    VLPublishedRecord (const VLPublishedRecord&) = delete;
    VLPublishedRecord& operator= (const VLPublishedRecord&) = delete;

    /** A counted reference to the record published last. Any thread. */
    std::shared_ptr<const Record> load() const noexcept
    {
        return read ([] (const Record& record) { return record.shared_from_this(); });
    }

    /** Calls reader with the record published last and returns what it returns. The
        record lives while reader runs, and no reference to it is counted: for a reader
        that keeps nothing of it, this costs two atomic counts where load() takes four.
        Any thread. */
    template <typename Reader>
    decltype (auto) read (Reader&& reader) const noexcept (noexcept (reader (std::declval<const Record&>())))
    {
        activeReaders.fetch_add (1);
        const ReadingNow leavesAtEnd { activeReaders };
        return reader (*current.load());
    }

    /** The record published last, for the owner's thread only. */
    const Record& getOwned() const noexcept     { return *owned; }

    /** Makes the record visible to readers; the previous one is retired. */
    void publish (std::shared_ptr<const Record> next)
    {
        current.store (next.get());
        retired.push_back (std::move (owned));
        owned = std::move (next);
        releaseRetired();
    }

    /** Frees retired records that no reader holds or is taking. */
    void releaseRetired()
    {
        // A reader that took its pointer before the swap is still counted here;
        // one that arrives later loads the new record.
        if (activeReaders.load() != 0)
            return;

        std::erase_if (retired, [] (const std::shared_ptr<const Record>& record)
        {
            return record.use_count() == 1;
        });
    }

    int getNumRetired() const noexcept     { return (int) retired.size(); }

private:
    struct ReadingNow
    {
        std::atomic<int>& readers;
        ~ReadingNow()   { readers.fetch_sub (1); }
    };

    std::shared_ptr<const Record> owned;
    std::atomic<const Record*> current { nullptr };
    mutable std::atomic<int> activeReaders { 0 };
    std::vector<std::shared_ptr<const Record>> retired;
};
