// The LZW decoder: hand-written codes, data of the test-side encoder
// (tests/fixtures/lzw_encoder.h) through every code width and a clear, and
// data that must stop it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reader/images/lzw_decoder.h"
#include "tests/fixtures/lzw_encoder.h"

namespace {

using Data = std::vector<uint8_t>;

// The size of `out` is the length the decoder is asked to fill, so the caller must set it
// beforehand.
LzwFault decode(const Data& coded, Data* out)
{
    return decodeLzw(coded.data(), static_cast<int32_t>(coded.size()), out->data(),
                     static_cast<int32_t>(out->size()));
}

TEST(LzwDecoder, HandWrittenCodesGiveTheirBytes)
{
    // 256 clears the table, 257 ends the data and 258 is the first free entry. After 7, 9 entry
    // 258 holds "7 9", giving 7 9 7 9. After a lone 5, code 258 is not stored yet; it means the
    // previous string plus its own first byte, 5 5. After the second clear 258 is built anew from
    // the 3.
    const struct {
        const char* what;
        std::vector<int32_t> codes;
        Data bytes;
    } cases[] = {
        {"literal bytes", {256, 0x80, 0, 0x40, 0, 257}, {0x80, 0, 0x40, 0}},
        {"a string of the table", {256, 7, 9, 258, 257}, {7, 9, 7, 9}},
        {"the code the table is about to take", {256, 5, 258, 257}, {5, 5, 5}},
        {"no clear code first", {1, 2, 257}, {1, 2}},
        {"a clear in the middle", {256, 1, 2, 256, 3, 258, 257}, {1, 2, 3, 3, 3}},
        {"no end code once the output is full", {256, 4, 4}, {4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No case contains 0xEE, so a byte left unwritten shows up in the comparison.
        Data out(c.bytes.size(), 0xEE);
        EXPECT_EQ(decode(lzw_test::codesOf(c.codes), &out), LzwFault::None);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(LzwDecoder, EncodedDataRoundTripsThroughEveryCodeWidth)
{
    // Long enough to fill the table (9 to 12 bits, then a clear) several times.
    Data data;
    // A fixed seed, so every run tests the same bytes.
    uint32_t state = 12345;
    for (int32_t i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        // Gives only values from 0 to 8, with a shift every 5000 bytes.
        data.push_back(static_cast<uint8_t>((state >> 16) % 7 + (i / 5000) % 3));
    }
    const Data runs(5000, 0x55);  // one string growing: the table's newest code again and again
    for (const Data& original : {data, runs}) {
        const Data coded = lzw_test::encode(original);
        Data out(original.size());
        EXPECT_EQ(decode(coded, &out), LzwFault::None);
        EXPECT_EQ(out, original);
    }
}

TEST(LzwDecoder, MalformedDataStopsTheDecoding)
{
    // In the first case the next free entry after 1 is 258, so 300 is out of reach. In the second
    // no previous string exists for 258 to extend.
    const struct {
        const char* what;
        Data coded;
        size_t outLength;
        LzwFault fault;
    } cases[] = {
        {"a code past the table's next entry", lzw_test::codesOf({256, 1, 300}), 4, LzwFault::UnknownCode},
        {"a first code that is no byte", lzw_test::codesOf({256, 258}), 2, LzwFault::UnknownCode},
        {"an end code before the output is full", lzw_test::codesOf({256, 1, 257}), 2, LzwFault::EndsEarly},
        {"data ending before the output is full", lzw_test::encode(Data(10, 3), false), 11,
         LzwFault::EndsEarly},
        {"no data", {}, 1, LzwFault::EndsEarly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Data out(c.outLength);
        EXPECT_EQ(decode(c.coded, &out), c.fault);
    }
}

}  // namespace
