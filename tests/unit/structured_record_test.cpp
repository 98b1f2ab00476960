// The structured data record reader against hand-built records: members in
// the default precisions (16-bit indices and integers), counts that lie.
#include <gtest/gtest.h>

#include "cgm/structured_record.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

// Steps through data records member by member and checks which members come out and how the walk
// ends. walk sets up a cursor over a copy of the record, calls cgmNextRecordMember until it
// returns something other than CGM_RECORD_MEMBER, and collects types and byte lengths in a Walk.
// The test compares that with a table of sound and malformed records.
struct Walk {
    std::vector<int32_t> types;  // of the members read
    std::vector<int32_t> lengths;
    int32_t last;  // CGM_RECORD_END or CGM_RECORD_MALFORMED
};

Walk walk(const Bytes& record)
{
    const CgmPrecisions precisions = cgmDefaultPrecisions();
    // A copy of exactly the record's length: a read past it is the sanitizer's to see.
    std::vector<uint8_t> bytes(record);
    CgmCursor cursor = cgmRecordCursor(bytes.data(), static_cast<int32_t>(bytes.size()), precisions);
    Walk w;
    CgmRecordMember member;
    // The result that stops the loop stays in `last`, so the end of the record and a malformed
    // member remain distinguishable.
    while ((w.last = cgmNextRecordMember(&cursor, &member)) == CGM_RECORD_MEMBER) {
        w.types.push_back(member.type);
        w.lengths.push_back(member.length);
        EXPECT_LE(member.values + member.length, bytes.data() + bytes.size());
    }
    return w;
}

TEST(StructuredRecordTest, MembersAreReadWholeAndLyingRecordsAreMalformed)
{
    // `lengths` are in bytes and leave out the four-byte header of type and count. The two strings
    // \"ab\" and \"\" take 1 + 2 and 1 bytes with their length bytes, so that member's length is
    // 4.
    const struct {
        const char* name;
        Bytes record;
        std::vector<int32_t> types;
        std::vector<int32_t> lengths;
        int32_t last;
    } cases[] = {
        {"empty", {}, {}, {}, CGM_RECORD_END},
        {"an enumeration and two strings",
         Params().words({5, 1, 0}).words({14, 2}).string("ab").string("").bytes,
         {5, 14},
         {2, 4},
         CGM_RECORD_END},
        {"a real and a direct colour",
         Params().words({12, 1, 1, 0}).words({3, 1}).raw({1, 2, 3}).bytes,
         {12, 3},
         {4, 3},
         CGM_RECORD_END},
        {"a count past the values", Params().words({6, 3, 1, 2}).bytes, {}, {}, CGM_RECORD_MALFORMED},
        {"a huge count", Params().words({18, 0x7FFF}).byte(1).bytes, {}, {}, CGM_RECORD_MALFORMED},
        {"a negative count", Params().words({5, -1}).bytes, {}, {}, CGM_RECORD_MALFORMED},
        {"a string past the record",
         Params().words({14, 1}).byte(9).raw({'a'}).bytes,
         {},
         {},
         CGM_RECORD_MALFORMED},
        {"more strings than there are",
         Params().words({13, 3}).string("a").bytes,
         {},
         {},
         CGM_RECORD_MALFORMED},
        {"a type not sized", Params().words({1, 1, 0}).bytes, {}, {}, CGM_RECORD_MALFORMED},
        {"a header cut short", Params().words({5, 1, 0}).byte(5).bytes, {5}, {2}, CGM_RECORD_MALFORMED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = walk(c.record);
        // Members ahead of the fault still count: in the record with a header cut short, type 5
        // with its 2 bytes is read before the single leftover byte ends the walk as malformed.
        EXPECT_EQ(w.types, c.types);
        EXPECT_EQ(w.lengths, c.lengths);
        EXPECT_EQ(w.last, c.last);
    }
}

}  // namespace
