// The element header codec: header words and long-form length words taken
// apart, headers too short to decode, and every element's header written and
// read back in both forms.
#include <gtest/gtest.h>

#include <vector>

#include "cgm/element_header.h"

namespace {

// A header word holds 4 bits of class, 7 of id and 5 of length: 0x4028 is class 4, id 1, length 8.
// Length 31 means that a second word follows, with the partition flag in its top bit and the
// length in the other 15.
TEST(ElementHeaderTest, DecodesShortAndLongFormsAndRefusesShortInput)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Bytes consumed: 2 for the short form, 4 for the long one.
        int32_t taken;  // 0: not decodable from these bytes
        CgmElementCode code;
        int32_t length;
        bool longForm, continued;
    } cases[] = {
        {"END METAFILE", {0x00, 0x40}, 2, CGM_END_METAFILE, 0, false, false},
        {"POLYLINE of 8 bytes", {0x40, 0x28}, 2, CGM_POLYLINE, 8, false, false},
        {"short form of 30 bytes", {0x40, 0x3E}, 2, CGM_POLYLINE, 30, false, false},
        {"class 15, id 127", {0xFF, 0xE0}, 2, {15, 127}, 0, false, false},
        {"long form", {0x40, 0x9F, 0x01, 0x00}, 4, CGM_TEXT, 256, true, false},
        {"long form, partition flag", {0x40, 0x3F, 0x80, 0x04}, 4, CGM_POLYLINE, 4, true, true},
        {"longest partition", {0x40, 0x3F, 0xFF, 0xFF}, 4, CGM_POLYLINE, 32767, true, true},
        {"no bytes", {}, 0, {}, 0, false, false},
        {"one byte", {0x40}, 0, {}, 0, false, false},
        {"long form without its length word", {0x40, 0x3F, 0x00}, 0, {}, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CgmElementHeader header{};
        // For the empty case data() may be null, so the size has to be checked before a byte is
        // read.
        const int32_t taken = cgmDecodeHeader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &header);
        EXPECT_EQ(taken, c.taken);
        // After a refusal the header's fields are not checked; the values in those rows only fill
        // the table.
        if (taken == 0)
            continue;
        EXPECT_EQ(header.code, c.code);
        EXPECT_EQ(header.length, c.length);
        EXPECT_EQ(header.longForm, c.longForm);
        EXPECT_EQ(header.continued, c.continued);
    }
}

TEST(ElementHeaderTest, EncodesEveryElementInTheFormItsLengthNeeds)
{
    // 30 is the longest short form, because 31 is the long-form mark. A continued partition of 4
    // bytes still takes the long form, as the flag exists only in the length word. Lengths outside
    // 0 to 32767 are refused.
    const struct {
        int32_t length;
        bool continued;
        std::vector<uint8_t> head;  // of COLOUR TABLE, class 5 id 34
    } cases[] = {
        {0, false, {0x54, 0x40}},
        {30, false, {0x54, 0x5E}},
        {31, false, {0x54, 0x5F, 0x00, 0x1F}},
        {32767, false, {0x54, 0x5F, 0x7F, 0xFF}},
        {4, true, {0x54, 0x5F, 0x80, 0x04}},
        {-1, false, {}},
        {32768, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        uint8_t head[CGM_MAX_HEADER_BYTES] = {};
        const int32_t count = cgmEncodeHeader(CGM_COLOUR_TABLE, c.length, c.continued, head);
        // A refusal must return 0, which makes this range empty and equal to the empty expected
        // head.
        EXPECT_EQ(std::vector<uint8_t>(head, head + count), c.head);
    }
    for (int32_t i = 0; i < cgmElementNameCount(); ++i) {
        const CgmElementCode code = {cgmElementNames()[i].elementClass, cgmElementNames()[i].elementId};
        // 30 and 31 lie on either side of the change of form, and 17 shows that an odd length is
        // stored without its fill byte.
        for (const int32_t length : {0, 17, 30, 31, 1000}) {
            uint8_t head[CGM_MAX_HEADER_BYTES];
            const int32_t count = cgmEncodeHeader(code, length, false, head);
            CgmElementHeader header{};
            // The decoder gets exactly the bytes written and must use them all; a mismatch ends
            // the test, since the fields would then mean little.
            ASSERT_EQ(cgmDecodeHeader(head, count, &header), count) << cgmElementNames()[i].name;
            EXPECT_EQ(header.code, code) << cgmElementNames()[i].name;
            EXPECT_EQ(header.length, length) << cgmElementNames()[i].name;
        }
    }
}

}  // namespace
