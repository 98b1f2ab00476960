// The parameter cursor: every number format from its bytes, reads that would
// pass the end, colours, and strings in their short and long forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "cgm/param_cursor.h"

namespace {

// Keeps the bytes and the precisions together because a cursor only points at them. The Element
// must outlive its cursors, and its bytes must not be resized while one is in use; the precisions
// may be changed before the first read.
struct Element {
    std::vector<uint8_t> bytes;
    CgmPrecisions precisions = cgmDefaultPrecisions();

    CgmCursor cursor() const
    {
        return CgmCursor{bytes.data(), static_cast<int32_t>(bytes.size()), 0, &precisions, false};
    }
};

// Fixed-point values are a signed whole part plus an unsigned fraction: 0x00024000 is 2 +
// 0x4000/65536 = 2.25, and 0xFFFFFFFE with the fraction 0xC0000000 is -2 + 0.75 = -1.25. Floats
// that are infinite or not a number read as 0, and a double beyond the range of float is held at
// the float limit.
TEST(ParamCursorTest, EveryNumberFormatDecodesFromItsBigEndianBytes)
{
    const struct {
        CgmNumberFormat format;
        std::vector<uint8_t> bytes;
        double value;
    } cases[] = {
        {CGM_INT8, {0xFE}, -2.0},
        {CGM_INT16, {0x80, 0x00}, -32768.0},
        {CGM_INT16, {0x12, 0x34}, 4660.0},
        {CGM_INT24, {0xFF, 0xFF, 0xFE}, -2.0},
        {CGM_INT24, {0x7F, 0xFF, 0xFF}, 8388607.0},
        {CGM_INT32, {0x80, 0x00, 0x00, 0x00}, -2147483648.0},
        {CGM_INT32, {0x00, 0x01, 0x00, 0x00}, 65536.0},
        {CGM_FLOAT32, {0x3F, 0xC0, 0x00, 0x00}, 1.5},
        {CGM_FLOAT32, {0xC2, 0x28, 0x00, 0x00}, -42.0},
        {CGM_FLOAT64, {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, 1.5},
        {CGM_FLOAT64, {0xC0, 0x59, 0, 0, 0, 0, 0, 0}, -100.0},
        {CGM_FLOAT32, {0x7F, 0x80, 0x00, 0x00}, 0.0},  // infinity
        {CGM_FLOAT32, {0xFF, 0xC0, 0x00, 0x01}, 0.0},  // NaN
        {CGM_FLOAT64, {0x7F, 0xF8, 0, 0, 0, 0, 0, 1}, 0.0},
        {CGM_FLOAT64, {0xC7, 0xF0, 0, 0, 0, 0, 0, 0}, -FLT_MAX},  // -2^128
        {CGM_FIXED32, {0x00, 0x02, 0x40, 0x00}, 2.25},
        {CGM_FIXED32, {0xFF, 0xFF, 0x80, 0x00}, -0.5},
        {CGM_FIXED64, {0x00, 0x00, 0x00, 0x03, 0x80, 0x00, 0x00, 0x00}, 3.5},
        {CGM_FIXED64, {0xFF, 0xFF, 0xFF, 0xFE, 0xC0, 0x00, 0x00, 0x00}, -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " value " << c.value);
        const Element element{c.bytes};
        CgmCursor cursor = element.cursor();
        // Exact comparison is right here, since every expected value can be represented in a
        // double without rounding.
        EXPECT_EQ(cgmReadNumber(&cursor, c.format), c.value);
        // Tells the zeros that replace infinity and NaN from the zero of a read that ran out of
        // bytes.
        EXPECT_FALSE(cursor.overrun);
        // Nothing left over means the read took exactly the width of its format.
        EXPECT_EQ(cgmCursorRemaining(cursor), 0);
    }
}

// The values lie back to back without padding, so a read of the wrong width would shift every
// value after it. The formats are chosen to differ from one another where possible, to show which
// precision each read goes by.
TEST(ParamCursorTest, ReadsFollowTheDeclaredPrecisions)
{
    Element element{{0x00, 0x00, 0x00, 0x05,                          // integer, 32 bits
                     0xFF,                                            // index, 8 bits
                     0x00, 0x00, 0x01, 0x2C,                          // colour index, 32 bits: 300
                     0x40, 0x20, 0x00, 0x00,                          // real, float 32: 2.5
                     0x41, 0x20, 0x00, 0x00, 0xC1, 0x20, 0x00, 0x00,  // point, float 32: (10, -10)
                     0x00, 0x07}};                                    // enumeration: always 16 bits
    element.precisions.integer = CGM_INT32;
    element.precisions.index = CGM_INT8;
    element.precisions.colourIndex = CGM_INT32;
    element.precisions.real = CGM_FLOAT32;
    // Coordinates depend on two settings, the VDC type and the format of real VDCs. With both set,
    // the point below takes two 4-byte floats instead of integers.
    ASSERT_TRUE(cgmSetVdcType(&element.precisions, CGM_VDC_REAL));
    cgmSetVdcReal(&element.precisions, CGM_FLOAT32);
    CgmCursor cursor = element.cursor();
    EXPECT_EQ(cgmReadInteger(&cursor), 5);
    // The single byte 0xFF is sign-extended to -1, whereas the colour index after it is read as
    // unsigned.
    EXPECT_EQ(cgmReadIndex(&cursor), -1);
    EXPECT_EQ(cgmReadColourIndex(&cursor), 300u);
    EXPECT_EQ(cgmReadReal(&cursor), 2.5);
    const CgmPoint point = cgmReadPoint(&cursor);
    EXPECT_EQ(point.x, 10.0);
    EXPECT_EQ(point.y, -10.0);
    EXPECT_EQ(cgmReadEnum(&cursor), 7);
    EXPECT_FALSE(cursor.overrun);
}

TEST(ParamCursorTest, AReadPastTheEndYieldsZeroAndStaysAtTheEnd)
{
    const Element element{{0x00, 0x01, 0x00}};
    CgmCursor cursor = element.cursor();
    EXPECT_EQ(cgmReadEnum(&cursor), 1);
    // The failed read also uses up the odd byte: the cursor goes to the end instead of staying in
    // front of a value it cannot complete.
    EXPECT_EQ(cgmReadEnum(&cursor), 0) << "one byte left: the 16-bit value is not there";
    EXPECT_TRUE(cursor.overrun);
    EXPECT_EQ(cgmCursorRemaining(cursor), 0);
    // Reads after an overrun go on giving zeros, so a caller may read a whole element and look at
    // the flag once afterwards.
    const CgmPoint point = cgmReadPoint(&cursor);
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.y, 0.0);
    // A request for raw bytes has no zero to give, so it answers with a null pointer that the
    // caller has to check.
    EXPECT_EQ(cgmCursorTake(&cursor, 1), nullptr);
}

TEST(ParamCursorTest, ColoursAreDirectOrIndexedInTheirPrecisions)
{
    // Three 16-bit components come first, then one index byte: the colour precision governs direct
    // colours only, and the index keeps its default width of 8 bits.
    Element element{{0xFF, 0xFF, 0x80, 0x00, 0x00, 0x01, 0x07}};
    element.precisions.colour = CGM_INT16;
    CgmCursor cursor = element.cursor();
    EXPECT_EQ(cgmColourBytes(element.precisions, true), 6);
    EXPECT_EQ(cgmColourBytes(element.precisions, false), 1);
    const CgmColour direct = cgmReadColour(&cursor, true);
    EXPECT_FALSE(direct.indexed);
    // Components are unsigned and not scaled to 8 bits: 0xFFFF stays 65535 and 0x8000 stays 32768.
    EXPECT_EQ(direct.components[0], 0xFFFFu);
    EXPECT_EQ(direct.components[1], 0x8000u);
    EXPECT_EQ(direct.components[2], 1u);
    const CgmColour indexed = cgmReadColour(&cursor, false);
    EXPECT_TRUE(indexed.indexed);
    EXPECT_EQ(indexed.index, 7u);
    EXPECT_FALSE(cursor.overrun);
}

TEST(ParamCursorTest, StringsInTheirForms)
{
    // A first byte of 255 announces the long form, where a 16-bit word gives the length in its low
    // 15 bits and its top bit says that another length word and piece follow. So 0x8002 is two
    // characters with more to come, and 0x0001 after them is one last character. If the bytes run
    // out, the text read so far is kept and the overrun is flagged.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
        bool overrun;
        int32_t left;  // bytes after the string
    } cases[] = {
        {"short", {3, 'a', 'b', 'c', 9}, "abc", false, 1},
        {"empty", {0, 9, 9}, "", false, 2},
        {"long", {255, 0x00, 0x02, 'h', 'i'}, "hi", false, 0},
        {"long, continued", {255, 0x80, 0x02, 'h', 'i', 0x00, 0x01, '!', 7}, "hi!", false, 1},
        {"count past the end", {5, 'a', 'b'}, "ab", true, 0},
        {"long without its length word", {255, 0x00}, "", true, 0},
        {"continued past the end", {255, 0x80, 0x01, 'x'}, "x", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Element element{c.bytes};
        CgmCursor cursor = element.cursor();
        char buffer[16];
        const int32_t copied = cgmReadString(&cursor, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        // The result counts the copied characters without the terminating zero, which is there
        // even for an empty or broken string.
        EXPECT_EQ(copied, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(cursor.overrun, c.overrun);
        EXPECT_EQ(cgmCursorRemaining(cursor), c.left);
    }
}

TEST(ParamCursorTest, AStringLongerThanTheBufferIsCutButReadWhole)
{
    // Six characters go into a buffer of four: three are copied and the fourth place holds the
    // terminator.
    const Element element{{6, 'a', 'b', 'c', 'd', 'e', 'f', 0x00, 0x2A}};
    CgmCursor cursor = element.cursor();
    char buffer[4];
    EXPECT_EQ(cgmReadString(&cursor, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
    // Gives 0x002A = 42 only if the cursor has passed all six characters and not just the three
    // that were copied.
    EXPECT_EQ(cgmReadEnum(&cursor), 42);
}

TEST(PrecisionsTest, OnlyTheFormatsTheStandardAllows)
{
    CgmNumberFormat format;
    for (int32_t bits : {8, 16, 24, 32})
        EXPECT_TRUE(cgmIntegerFormat(bits, &format)) << bits;
    for (int32_t bits : {0, 1, 12, 64, -16})
        EXPECT_FALSE(cgmIntegerFormat(bits, &format)) << bits;
    // Form 0 is floating point and form 1 fixed point. The two widths have to be a known pair for
    // that form: 9 + 23 makes a 32-bit float, but the same pair is refused as fixed point, and so
    // is 16 + 32, which mixes the two fixed formats.
    const struct {
        int32_t form, whole, fraction;
        bool allowed;
        CgmNumberFormat format;
    } reals[] = {{0, 9, 23, true, CGM_FLOAT32},  {0, 12, 52, true, CGM_FLOAT64},
                 {1, 16, 16, true, CGM_FIXED32}, {1, 32, 32, true, CGM_FIXED64},
                 {0, 16, 16, false, CGM_INT8},   {1, 9, 23, false, CGM_INT8},
                 {2, 16, 16, false, CGM_INT8},   {1, 16, 32, false, CGM_INT8}};
    for (const auto& r : reals) {
        SCOPED_TRACE(testing::Message() << r.form << " " << r.whole << " " << r.fraction);
        // Set again for each row so that a format left by the row before cannot pass for this
        // one's result.
        format = CGM_INT8;
        EXPECT_EQ(cgmRealFormat(r.form, r.whole, r.fraction, &format), r.allowed);
        if (r.allowed) {
            EXPECT_EQ(format, r.format);
        }
    }
    CgmPrecisions precisions = cgmDefaultPrecisions();
    // A refused type has to leave the precisions as they were, here the default 16-bit integer
    // coordinates.
    EXPECT_FALSE(cgmSetVdcType(&precisions, 2));
    EXPECT_EQ(precisions.vdc, CGM_INT16);
}

}  // namespace
