/*
 * Encodes numbers, colours and strings at a bounded write cursor. Each value first claims its
 * bytes with cgmWriteCursorTake and is encoded only if an address comes back, so lack of room
 * shows up as `overrun` and not as a return value. Integers are held to a range in putHeldInteger,
 * reals go through cgmWriteNumber to putNumber, and both paths end in putBigEndian. Nothing here
 * clears `overrun`, so one test after a whole layout is enough.
 */
#include "cgm/write_cursor.h"

#include <cmath>
#include <cstring>

namespace {

void putBigEndian(uint8_t* at, uint64_t value, int32_t count)
{
    // Fills from the last byte back, dropping bits above `count` bytes. That also suits negative
    // values in two's complement: -2 in two bytes becomes FF FE.
    for (int32_t i = count - 1; i >= 0; --i) {
        at[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

bool isInteger(CgmNumberFormat format)
{
    // Relies on the enum listing the integer formats before the real ones; a new format must keep
    // that order.
    return format <= CGM_INT32;
}

// The range of a signed integer format.
int64_t signedMax(CgmNumberFormat format)
{
    // One bit is the sign: one byte gives 2^7 - 1 = 127, four bytes give 2147483647.
    return (int64_t{1} << (8 * cgmNumberBytes(format) - 1)) - 1;
}

int64_t held(int64_t value, int64_t low, int64_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A real rounded to an integer and held to [low, high]; not a number gives 0.
int64_t heldRound(double value, int64_t low, int64_t high)
{
    // Not a number fails both comparisons below and would reach llround, whose result for it is
    // unspecified. The same comparisons keep infinities and huge values away from that call.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(low))
        return low;
    if (value >= static_cast<double>(high))
        return high;
    return std::llround(value);
}

// A fixed-point value: a signed whole part of `wholeBytes`, then an unsigned
// fraction of as many bytes, the whole part the floor of the value.
void putFixed(uint8_t* at, double value, int32_t partBytes)
{
    const int32_t bits = 8 * partBytes;
    const double scale = std::ldexp(1.0, bits);
    const double wholeMax = std::ldexp(1.0, bits - 1);
    if (std::isnan(value))
        value = 0;
    value = value < -wholeMax ? -wholeMax : value >= wholeMax ? wholeMax - 1 / scale : value;
    // The floor keeps the fraction positive for negative values too: -1.25 in two-byte parts is -2
    // plus 0.75, so the whole part is FF FE and the fraction 0.75 * 65536 = 49152, or C0 00.
    const double whole = std::floor(value);
    auto fraction = static_cast<uint64_t>(std::llround((value - whole) * scale));
    auto wholeBits = static_cast<int64_t>(whole);
    // For 1.999999 the fraction rounds to 65536, which two bytes cannot hold; cut to 0 without the
    // carry, it would be written as 1.
    if (fraction >= static_cast<uint64_t>(scale)) {  // rounded up into the next whole
        fraction = 0;
        ++wholeBits;
    }
    putBigEndian(at, static_cast<uint64_t>(wholeBits), partBytes);
    putBigEndian(at + partBytes, fraction, partBytes);
}

void putNumber(uint8_t* at, CgmNumberFormat format, double value)
{
    switch (format) {
        case CGM_FLOAT32: {
            const float single = static_cast<float>(value);
            uint32_t bits;
            // Copies the bit pattern without converting the value: 1.0 goes out as 3F 80 00 00.
            std::memcpy(&bits, &single, 4);
            putBigEndian(at, bits, 4);
            return;
        }
        case CGM_FLOAT64: {
            uint64_t bits;
            std::memcpy(&bits, &value, 8);
            putBigEndian(at, bits, 8);
            return;
        }
        case CGM_FIXED32:
            putFixed(at, value, 2);
            return;
        case CGM_FIXED64:
            putFixed(at, value, 4);
            return;
        default: {
            const int64_t max = signedMax(format);
            // The low end is one further from zero than the high end: in one byte, 300 becomes 127
            // and -300 becomes -128.
            putBigEndian(at, static_cast<uint64_t>(heldRound(value, -max - 1, max)), cgmNumberBytes(format));
            return;
        }
    }
}

// An integer held to [low, high] in an integer format; a real format takes it as a number.
void putHeldInteger(CgmWriteCursor* cursor, CgmNumberFormat format, int64_t value, int64_t low, int64_t high)
{
    if (!isInteger(format)) {
        cgmWriteNumber(cursor, format, static_cast<double>(value));
        return;
    }
    uint8_t* at = cgmWriteCursorTake(cursor, cgmNumberBytes(format));
    if (at != nullptr)
        putBigEndian(at, static_cast<uint64_t>(held(value, low, high)), cgmNumberBytes(format));
}

}  // namespace

void cgmWriteNumber(CgmWriteCursor* cursor, CgmNumberFormat format, double value)
{
    uint8_t* at = cgmWriteCursorTake(cursor, cgmNumberBytes(format));
    if (at != nullptr)
        putNumber(at, format, value);
}

void cgmWriteSigned(CgmWriteCursor* cursor, CgmNumberFormat format, int32_t value)
{
    const int64_t max = signedMax(format);
    putHeldInteger(cursor, format, value, -max - 1, max);
}

void cgmWriteUnsigned(CgmWriteCursor* cursor, CgmNumberFormat format, uint32_t value)
{
    // Twice the signed maximum plus one is the unsigned maximum: 2 * 127 + 1 = 255 for one byte.
    // The 64-bit arithmetic leaves room for 4294967295.
    putHeldInteger(cursor, format, value, 0, 2 * signedMax(format) + 1);
}

void cgmWriteDirectColour(CgmWriteCursor* cursor, const uint32_t components[3])
{
    // Tests the room for all three components at once; otherwise a colour could be left half
    // written at the end of the buffer.
    if (!cgmWriteCursorFits(*cursor, cgmDirectColourBytes(*cursor->precisions))) {
        cgmWriteCursorTake(cursor, cgmDirectColourBytes(*cursor->precisions));  // sets overrun
        return;
    }
    for (int32_t i = 0; i < 3; ++i)
        cgmWriteUnsigned(cursor, cursor->precisions->colour, components[i]);
}

void cgmWriteColour(CgmWriteCursor* cursor, const CgmColour& colour)
{
    if (colour.indexed)
        cgmWriteColourIndex(cursor, colour.index);
    else
        cgmWriteDirectColour(cursor, colour.components);
}

void cgmWriteString(CgmWriteCursor* cursor, const char* characters, int32_t count)
{
    // A negative count is treated as an empty string, which still takes its one count byte.
    count = count > 0 ? count : 0;
    if (count <= CGM_SHORT_STRING_MAX) {
        uint8_t* at = cgmWriteCursorTake(cursor, 1 + count);
        if (at != nullptr) {
            at[0] = static_cast<uint8_t>(count);
            std::memcpy(at + 1, characters, static_cast<size_t>(count));
        }
        return;
    }
    uint8_t* at = cgmWriteCursorTake(cursor, 1);
    if (at != nullptr)
        at[0] = CGM_LONG_STRING;
    // For 40000 characters the parts are 32767, marked as continued, and 7233, not marked; with
    // the leading byte and two length words that makes 40005 bytes.
    for (int32_t done = 0; done < count && !cursor->overrun;) {
        const int32_t longest = static_cast<int32_t>(CGM_STRING_PART_MAX);
        const int32_t part = count - done < longest ? count - done : longest;
        const bool more = done + part < count;
        // Must be written unsigned: the signed range of 16 bits ends at 32767, so the continuation
        // bit would be lost when the value is held to it.
        cgmWriteUnsigned(cursor, CGM_INT16, static_cast<uint32_t>(part) | (more ? CGM_STRING_CONTINUED : 0));
        uint8_t* segment = cgmWriteCursorTake(cursor, part);
        if (segment != nullptr)
            std::memcpy(segment, characters + done, static_cast<size_t>(part));
        done += part;
    }
}
