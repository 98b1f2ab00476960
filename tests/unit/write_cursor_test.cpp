// The write cursor: every number format into its big-endian bytes and back
// through the read cursor, values held to their format, writes that would pass
// the end of the buffer, colours, and strings in their short and long forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cgm/param_cursor.h"
#include "cgm/write_cursor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Owns the storage that the cursors work in, so a Buffer has to outlive the readers it hands out:
// they point at its bytes and its precisions. The 0xEE fill lets a test tell an untouched byte
// from a written one.
struct Buffer {
    explicit Buffer(int32_t capacity = 64) : bytes(static_cast<size_t>(capacity), 0xEE) {}

    CgmWriteCursor cursor()
    {
        return cgmWriteCursor(bytes.data(), static_cast<int32_t>(bytes.size()), precisions);
    }
    // Cuts the storage at the write offset, so comparing the result checks the number of bytes
    // written as well as their values.
    Bytes written(const CgmWriteCursor& cursor) const
    {
        return Bytes(bytes.begin(), bytes.begin() + cursor.offset);
    }
    // The limit is the write offset and not the capacity, so nothing remains to be read exactly
    // when the reads take as many bytes as the writes put down.
    CgmCursor reader(const CgmWriteCursor& cursor) const
    {
        return CgmCursor{bytes.data(), cursor.offset, 0, &precisions, false};
    }

    Bytes bytes;
    // A test that wants other precisions changes them before it calls cursor().
    CgmPrecisions precisions = cgmDefaultPrecisions();
};

TEST(WriteCursorTest, EveryNumberFormatEncodesBigEndianAndReadsBack)
{
    const double nan = std::nan("");
    // Value and read differ where the format cannot hold the value. The fixed formats show the
    // byte layout: 1.5 in CGM_FIXED32 is 1.5 * 65536 = 0x00018000, and -1.25 in CGM_FIXED64 is the
    // whole part -2 (0xFFFFFFFE) followed by the fraction 0.75 (0xC0000000).
    const struct {
        CgmNumberFormat format;
        double value;
        Bytes bytes;
        double read;  // as the read cursor takes the bytes back
    } cases[] = {
        {CGM_INT8, -2, {0xFE}, -2},
        {CGM_INT8, 300, {0x7F}, 127},  // held to the format
        {CGM_INT16, 4660, {0x12, 0x34}, 4660},
        {CGM_INT16, -32768, {0x80, 0x00}, -32768},
        {CGM_INT16, 70000, {0x7F, 0xFF}, 32767},
        {CGM_INT16, -70000, {0x80, 0x00}, -32768},
        {CGM_INT16, 2.5, {0x00, 0x03}, 3},  // halves away from zero
        {CGM_INT16, -2.5, {0xFF, 0xFD}, -3},
        {CGM_INT16, nan, {0x00, 0x00}, 0},
        {CGM_INT24, -2, {0xFF, 0xFF, 0xFE}, -2},
        {CGM_INT32, 65536, {0x00, 0x01, 0x00, 0x00}, 65536},
        {CGM_INT32, -2147483648.0, {0x80, 0x00, 0x00, 0x00}, -2147483648.0},
        {CGM_FLOAT32, 1.5, {0x3F, 0xC0, 0x00, 0x00}, 1.5},
        {CGM_FLOAT32, -42, {0xC2, 0x28, 0x00, 0x00}, -42},
        {CGM_FLOAT64, -100, {0xC0, 0x59, 0, 0, 0, 0, 0, 0}, -100},
        {CGM_FIXED32, 1.5, {0x00, 0x01, 0x80, 0x00}, 1.5},
        {CGM_FIXED32, -0.5, {0xFF, 0xFF, 0x80, 0x00}, -0.5},
        {CGM_FIXED32, 40000, {0x7F, 0xFF, 0xFF, 0xFF}, 32767 + 65535 / 65536.0},
        {CGM_FIXED64, -1.25, {0xFF, 0xFF, 0xFF, 0xFE, 0xC0, 0x00, 0x00, 0x00}, -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + ": " + std::to_string(c.value));
        Buffer buffer;
        CgmWriteCursor cursor = buffer.cursor();
        cgmWriteNumber(&cursor, c.format, c.value);
        EXPECT_FALSE(cursor.overrun);
        EXPECT_EQ(buffer.written(cursor), c.bytes);
        CgmCursor read = buffer.reader(cursor);
        // Compared without a tolerance: the expected numbers are exactly representable, down to
        // 65535 / 65536.0.
        EXPECT_EQ(cgmReadNumber(&read, c.format), c.read);
    }
}

TEST(WriteCursorTest, ParametersFollowThePrecisionsAndMirrorTheReadCursor)
{
    // The precisions differ in width from one kind of parameter to the next, so a writer that took
    // the wrong one would shift what follows and miss the total offset below.
    Buffer buffer;
    buffer.precisions.integer = CGM_INT32;
    buffer.precisions.index = CGM_INT8;
    buffer.precisions.colourIndex = CGM_INT16;
    buffer.precisions.colour = CGM_INT16;
    buffer.precisions.real = CGM_FLOAT64;
    // Sets the format of real VDC; the switch of the VDC type on the next line is what makes
    // points use it, 4 bytes a coordinate.
    cgmSetVdcReal(&buffer.precisions, CGM_FLOAT32);
    ASSERT_TRUE(cgmSetVdcType(&buffer.precisions, CGM_VDC_REAL));
    CgmWriteCursor cursor = buffer.cursor();
    cgmWriteEnum(&cursor, -1);
    cgmWriteInteger(&cursor, 100000);
    cgmWriteIndex(&cursor, -3);
    cgmWriteColourIndex(&cursor, 70000);  // held to 16 bits, unsigned
    cgmWriteReal(&cursor, 0.125);
    cgmWritePoint(&cursor, {1.5, -2.25});
    // With 16-bit colour the components are unsigned words: 65535 has to come back as it went in,
    // and 300 would not fit in one byte.
    const uint32_t components[3] = {65535, 0, 300};
    cgmWriteDirectColour(&cursor, components);
    CgmColour indexed = {};
    indexed.indexed = true;
    indexed.index = 7;
    cgmWriteColour(&cursor, indexed);
    ASSERT_FALSE(cursor.overrun);
    // In the order of the writes: enum 2, integer 4, index 1, colour index 2, real 8, point 8,
    // direct colour 6, indexed colour 2, which makes 33.
    EXPECT_EQ(cursor.offset, 2 + 4 + 1 + 2 + 8 + 8 + 6 + 2);

    // The bytes carry no types, so the reads must follow the order and the kinds of the writes.
    CgmCursor read = buffer.reader(cursor);
    EXPECT_EQ(cgmReadEnum(&read), -1);
    EXPECT_EQ(cgmReadInteger(&read), 100000);
    EXPECT_EQ(cgmReadIndex(&read), -3);
    EXPECT_EQ(cgmReadColourIndex(&read), 65535u);
    EXPECT_EQ(cgmReadReal(&read), 0.125);
    const CgmPoint point = cgmReadPoint(&read);
    EXPECT_EQ(point.x, 1.5);
    EXPECT_EQ(point.y, -2.25);
    const CgmColour direct = cgmReadDirectColour(&read);
    EXPECT_EQ(direct.components[0], 65535u);
    EXPECT_EQ(direct.components[1], 0u);
    EXPECT_EQ(direct.components[2], 300u);
    // The false argument has the colour taken as an index; the bytes themselves do not tell an
    // index from components.
    const CgmColour index = cgmReadColour(&read, false);
    EXPECT_TRUE(index.indexed);
    EXPECT_EQ(index.index, 7u);
    EXPECT_FALSE(read.overrun);
    EXPECT_EQ(cgmCursorRemaining(read), 0);
}

TEST(WriteCursorTest, AWritePastTheEndPutsNothingAndSetsOverrun)
{
    Buffer buffer(5);
    CgmWriteCursor cursor = buffer.cursor();
    cgmWritePoint(&cursor, {1, 2});  // 4 bytes: fits
    EXPECT_FALSE(cursor.overrun);
    cgmWriteVdc(&cursor, 3);  // 2 more: one byte is left
    EXPECT_TRUE(cursor.overrun);
    // The refused write moves the offset from 4 to the end of the buffer, so after an overrun the
    // offset no longer counts the bytes written.
    EXPECT_EQ(cursor.offset, 5);
    EXPECT_EQ(buffer.bytes[4], 0xEE) << "the last byte is left as it was";

    Buffer colour(4);
    CgmWriteCursor colourCursor = colour.cursor();
    cgmWriteEnum(&colourCursor, 1);
    const uint32_t components[3] = {1, 2, 3};
    cgmWriteDirectColour(&colourCursor, components);  // 3 bytes, 2 left: none of them written
    EXPECT_TRUE(colourCursor.overrun);
    // Skips the two bytes of the enum, which did fit. A colour is written whole or not at all,
    // although two of its components had room.
    EXPECT_EQ(Bytes(colour.bytes.begin() + 2, colour.bytes.end()), (Bytes{0xEE, 0xEE}));

    Buffer text(10);
    CgmWriteCursor textCursor = text.cursor();
    cgmWriteString(&textCursor, "characters", 10);  // 11 bytes with the count
    EXPECT_TRUE(textCursor.overrun);
    // The count byte would have fitted, yet it is not written either: no count is left standing
    // without its characters.
    EXPECT_EQ(text.bytes[0], 0xEE);
}

TEST(WriteCursorTest, StringsTakeTheShortFormUpTo254CharactersAndTheLongFormBeyond)
{
    // A first byte of 255 marks the long form, in which a 16-bit word holds the length of a part
    // and its top bit says that another part follows. For 40000 characters the first word is
    // 0x8000 + 32767 = 0xFFFF, and 7233 characters are left for the second part.
    const struct {
        int32_t length;
        Bytes head;  // the bytes before the characters
    } cases[] = {
        {0, {0}},
        {5, {5}},
        {254, {254}},
        {255, {255, 0x00, 0xFF}},
        {40000, {255, 0xFF, 0xFF}},  // a first part of 32767, another follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string characters;
        for (int32_t i = 0; i < c.length; ++i)
            characters += static_cast<char>('a' + i % 26);
        // Room for the longest case: 40000 characters and 5 bytes of counts.
        Buffer buffer(50000);
        CgmWriteCursor cursor = buffer.cursor();
        cgmWriteString(&cursor, characters.data(), c.length);
        ASSERT_FALSE(cursor.overrun);
        EXPECT_EQ(Bytes(buffer.bytes.begin(), buffer.bytes.begin() + static_cast<long>(c.head.size())),
                  c.head);
        // One more than the length, for the closing NUL: the capacity passed to cgmReadString
        // includes it, the length returned does not.
        std::vector<char> read(static_cast<size_t>(c.length) + 1);
        CgmCursor reader = buffer.reader(cursor);
        EXPECT_EQ(cgmReadString(&reader, read.data(), c.length + 1), c.length);
        EXPECT_EQ(std::string(read.data()), characters);
        EXPECT_FALSE(reader.overrun);
        EXPECT_EQ(cgmCursorRemaining(reader), 0);
    }
}

}  // namespace
