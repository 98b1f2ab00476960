// A bounded cursor over the current element's parameter bytes that reads each
// parameter in the precision the metafile declared (cgm/precisions.h).
//
//   CgmCursor cursor = cgmCursor(reader->stream, reader->precisions);
//   if (!cgmCursorFits(cursor, 3 * cgmVdcBytes(reader->precisions)))   // length test first
//       return FLT_ERR_FORMAT;
//   CgmPoint centre = cgmReadPoint(&cursor);        // two VDC, in the declared VDC type
//   double radius = cgmReadVdc(&cursor);
//
// Every read takes the next parameter and advances past it. A read that would
// pass the end of the parameters takes nothing, yields 0 (an empty string, a
// colour of zeros), moves the cursor to the end and sets `overrun`, so a
// handler may read a whole fixed layout and test `overrun` once. A floating
// point value that is not finite (infinity, NaN) is read as 0, and a 64-bit
// one is held to the range of a 32-bit float, where every value ends. The bytes
// stay valid until the next element is read (cgm/stream.h).
//
//   cgmReadEnum           E    16-bit signed, whatever the precisions
//   cgmReadInteger        I    INTEGER PRECISION, signed
//   cgmReadIndex          IX   INDEX PRECISION, signed
//   cgmReadColourIndex    CI   COLOUR INDEX PRECISION, unsigned
//   cgmReadReal           R    REAL PRECISION
//   cgmReadVdc            VDC  VDC TYPE with VDC INTEGER or VDC REAL PRECISION
//   cgmReadPoint          P    two VDC, x then y
//   cgmReadDirectColour   CD   three components in COLOUR PRECISION, unsigned, not yet
//                              mapped through COLOUR VALUE EXTENT
//   cgmReadColour         CO   a direct colour or a colour index, as told
//   cgmReadString         S    count byte (255: 16-bit length words with a continuation bit)
//   cgmReadNumber              any one format, for parameters whose width the element fixes
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cgm/precisions.h"
#include "cgm/stream.h"

// A string parameter's forms: a count byte of up to 254 characters, or the
// count byte 255 and then parts, each after a 16-bit length word whose top
// bit says another part follows.
constexpr int32_t CGM_SHORT_STRING_MAX = 254;
constexpr uint8_t CGM_LONG_STRING = 255;
constexpr uint32_t CGM_STRING_CONTINUED = 0x8000;
constexpr uint32_t CGM_STRING_PART_MAX = 0x7FFF;

struct CgmCursor {
    const uint8_t* bytes;
    int32_t length;  // parameter bytes of the element
    int32_t offset;  // of the next parameter
    const CgmPrecisions* precisions;
    bool overrun;  // a read wanted more bytes than were left
};

struct CgmPoint {
    double x;
    double y;
};

struct CgmColour {
    bool indexed;
    uint32_t index;          // when indexed
    uint32_t components[3];  // when direct: red, green, blue as the file holds them
};

// A cursor at the first parameter byte of the stream's current element.
inline CgmCursor cgmCursor(const CgmStream& stream, const CgmPrecisions& precisions)
{
    return CgmCursor{stream.params, stream.length, 0, &precisions, false};
}

inline int32_t cgmCursorRemaining(const CgmCursor& cursor)
{
    return cursor.length - cursor.offset;
}

// Whether `count` more bytes are there to read.
inline bool cgmCursorFits(const CgmCursor& cursor, int32_t count)
{
    return count >= 0 && count <= cgmCursorRemaining(cursor);
}

// The address of the next `count` bytes, the cursor moved past them; null (and
// `overrun` set, the cursor at the end) when fewer are left.
inline const uint8_t* cgmCursorTake(CgmCursor* cursor, int32_t count)
{
    if (!cgmCursorFits(*cursor, count)) {
        cursor->offset = cursor->length;
        cursor->overrun = true;
        return nullptr;
    }
    const uint8_t* at = cursor->bytes + cursor->offset;
    cursor->offset += count;
    return at;
}

inline void cgmCursorSkip(CgmCursor* cursor, int32_t count)
{
    cgmCursorTake(cursor, count);
}

namespace cgm_detail {

inline uint32_t bigEndian(const uint8_t* at, int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i)
        value = value << 8 | at[i];
    return value;
}

inline int32_t signExtend(uint32_t value, int32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

// An integer format (CGM_INT8 to CGM_INT32), signed.
inline int32_t decodeInteger(const uint8_t* at, CgmNumberFormat format)
{
    switch (format) {
        case CGM_INT16:
            return static_cast<int16_t>(at[0] << 8 | at[1]);
        case CGM_INT8:
            return static_cast<int8_t>(at[0]);
        case CGM_INT24:
            return signExtend(bigEndian(at, 3), 24);
        default:
            return static_cast<int32_t>(bigEndian(at, 4));
    }
}

// A 32-bit IEEE real; a value that is not finite is 0.
inline double decodeFloat32(const uint8_t* at)
{
    const uint32_t bits = bigEndian(at, 4);
    float value;
    std::memcpy(&value, &bits, 4);
    return std::isfinite(value) ? value : 0.0;
}

inline double decode(const uint8_t* at, CgmNumberFormat format)
{
    switch (format) {
        case CGM_FLOAT32:
            return decodeFloat32(at);
        case CGM_FLOAT64: {
            const uint64_t bits = static_cast<uint64_t>(bigEndian(at, 4)) << 32 | bigEndian(at + 4, 4);
            double value;
            std::memcpy(&value, &bits, 8);
            if (!std::isfinite(value))
                return 0.0;
            return value < -FLT_MAX ? -FLT_MAX : value > FLT_MAX ? FLT_MAX : value;
        }
        case CGM_FIXED32:
            return static_cast<int16_t>(at[0] << 8 | at[1]) + bigEndian(at + 2, 2) / 65536.0;
        case CGM_FIXED64:
            return static_cast<int32_t>(bigEndian(at, 4)) + bigEndian(at + 4, 4) / 4294967296.0;
        default:
            return decodeInteger(at, format);
    }
}

// An integer format read unsigned (colour components and colour indices);
// a real format is taken as its value cut to an integer.
inline uint32_t decodeUnsigned(const uint8_t* at, CgmNumberFormat format)
{
    if (format <= CGM_INT32)
        return bigEndian(at, cgmNumberBytes(format));
    const double value = decode(at, format);
    return value <= 0.0 ? 0u : value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// An integer format read signed; a real format cut toward zero and held to 32 bits.
inline int32_t decodeSigned(const uint8_t* at, CgmNumberFormat format)
{
    if (format <= CGM_INT32)
        return decodeInteger(at, format);
    const double value = decode(at, format);
    return value <= -2147483648.0  ? INT32_MIN
           : value >= 2147483647.0 ? INT32_MAX
                                   : static_cast<int32_t>(value);
}

}  // namespace cgm_detail

// One number of the given format, as a double (exact for every integer format).
inline double cgmReadNumber(CgmCursor* cursor, CgmNumberFormat format)
{
    const uint8_t* at = cgmCursorTake(cursor, cgmNumberBytes(format));
    return at == nullptr ? 0.0 : cgm_detail::decode(at, format);
}

// One integer of the given format, signed.
inline int32_t cgmReadSigned(CgmCursor* cursor, CgmNumberFormat format)
{
    const uint8_t* at = cgmCursorTake(cursor, cgmNumberBytes(format));
    return at == nullptr ? 0 : cgm_detail::decodeSigned(at, format);
}

// One integer of the given format, unsigned.
inline uint32_t cgmReadUnsigned(CgmCursor* cursor, CgmNumberFormat format)
{
    const uint8_t* at = cgmCursorTake(cursor, cgmNumberBytes(format));
    return at == nullptr ? 0u : cgm_detail::decodeUnsigned(at, format);
}

inline int32_t cgmReadEnum(CgmCursor* cursor)
{
    return cgmReadSigned(cursor, CGM_INT16);
}
inline int32_t cgmReadInteger(CgmCursor* cursor)
{
    return cgmReadSigned(cursor, cursor->precisions->integer);
}
inline int32_t cgmReadIndex(CgmCursor* cursor)
{
    return cgmReadSigned(cursor, cursor->precisions->index);
}
inline uint32_t cgmReadColourIndex(CgmCursor* cursor)
{
    return cgmReadUnsigned(cursor, cursor->precisions->colourIndex);
}
inline double cgmReadReal(CgmCursor* cursor)
{
    return cgmReadNumber(cursor, cursor->precisions->real);
}
inline double cgmReadVdc(CgmCursor* cursor)
{
    return cgmReadNumber(cursor, cursor->precisions->vdc);
}

inline CgmPoint cgmReadPoint(CgmCursor* cursor)
{
    const CgmNumberFormat format = cursor->precisions->vdc;
    const uint8_t* at = cgmCursorTake(cursor, 2 * cgmNumberBytes(format));
    if (at == nullptr)
        return CgmPoint{0.0, 0.0};
    return CgmPoint{cgm_detail::decode(at, format), cgm_detail::decode(at + cgmNumberBytes(format), format)};
}

inline CgmColour cgmReadDirectColour(CgmCursor* cursor)
{
    CgmColour colour = {};
    const CgmNumberFormat format = cursor->precisions->colour;
    const int32_t bytes = cgmNumberBytes(format);
    const uint8_t* at = cgmCursorTake(cursor, 3 * bytes);
    if (at != nullptr) {
        for (int32_t i = 0; i < 3; ++i)
            colour.components[i] = cgm_detail::decodeUnsigned(at + i * bytes, format);
    }
    return colour;
}

// Bytes of one colour parameter: a direct colour or a colour index.
inline int32_t cgmColourBytes(const CgmPrecisions& precisions, bool direct)
{
    return direct ? cgmDirectColourBytes(precisions) : cgmNumberBytes(precisions.colourIndex);
}

inline CgmColour cgmReadColour(CgmCursor* cursor, bool direct)
{
    if (direct)
        return cgmReadDirectColour(cursor);
    CgmColour colour = {};
    colour.indexed = true;
    colour.index = cgmReadColourIndex(cursor);
    return colour;
}

// Reads a string parameter whole and copies up to `capacity - 1` of its
// characters into `buffer`, zero-terminated; returns the characters copied.
// A count that runs past the parameters takes what is there and sets `overrun`.
int32_t cgmReadString(CgmCursor* cursor, char* buffer, int32_t capacity);
