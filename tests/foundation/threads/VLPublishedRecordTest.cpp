#include <foundation/threads/VLPublishedRecord.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Record : std::enable_shared_from_this<Record>
{
    explicit Record (int v) : value (v) {}
    int value;
};
} // namespace

TEST (VLPublishedRecord, ReadSeesTheLatestRecordAndKeepsItWhileReading)
{
    VLPublishedRecord<Record> published (std::make_shared<const Record> (1));
    std::weak_ptr<const Record> first;

    const auto seen = published.read ([&] (const Record& record)
    {
        first = record.weak_from_this();

        // A publish while a reader is inside must not free the record it reads.
        published.publish (std::make_shared<const Record> (2));
        EXPECT_FALSE (first.expired()) << "freed under its reader";
        return record.value;
    });

    EXPECT_EQ (seen, 1);
    EXPECT_EQ (published.getNumRetired(), 1);
    EXPECT_EQ (published.read ([] (const Record& record) { return record.value; }), 2);

    // Once no reader is inside, the next publish frees it.
    published.publish (std::make_shared<const Record> (3));
    EXPECT_TRUE (first.expired());
    EXPECT_EQ (published.load()->value, 3);
}
