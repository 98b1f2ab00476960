// A bounded cursor that writes an element's parameter bytes in the precisions
// of the metafile being written (cgm/precisions.h), big-endian, the mirror of
// the read cursor (cgm/param_cursor.h).
//
//   CgmWriteCursor cursor = cgmWriteCursor(stream.params, CGM_MAX_PARAMETERS, precisions);
//   cgmWritePoint(&cursor, {100, 200});     // two VDC, in the declared VDC type
//   cgmWriteVdc(&cursor, 50);
//   if (cursor.overrun)                     // tested once, after the whole layout
//       ...
//   stream.length = cursor.offset;
//
// Every write puts the next parameter and advances past it. A write that would
// pass the end of the buffer puts nothing, moves the cursor to the end and
// sets `overrun`. An integer format holds its value to its range (rounded to
// the nearest, halves away from zero, where a real is written as one); a value
// that is not a number is written as 0.
//
//   cgmWriteEnum           E    16-bit signed, whatever the precisions
//   cgmWriteInteger        I    INTEGER PRECISION, signed
//   cgmWriteIndex          IX   INDEX PRECISION, signed
//   cgmWriteColourIndex    CI   COLOUR INDEX PRECISION, unsigned
//   cgmWriteReal           R    REAL PRECISION
//   cgmWriteVdc            VDC  VDC TYPE with VDC INTEGER or VDC REAL PRECISION
//   cgmWritePoint          P    two VDC, x then y
//   cgmWriteDirectColour   CD   three components in COLOUR PRECISION, unsigned
//   cgmWriteColour         CO   a direct colour or a colour index, as the colour says
//   cgmWriteString         S    count byte, or 255 and 16-bit length words with a continuation bit
//   cgmWriteNumber              any one format, for parameters whose width the element fixes
#pragma once

#include <cstdint>

#include "cgm/param_cursor.h"
#include "cgm/precisions.h"

struct CgmWriteCursor {
    uint8_t* bytes;
    int32_t capacity;  // bytes the buffer holds
    int32_t offset;    // of the next parameter: the bytes written so far
    const CgmPrecisions* precisions;
    bool overrun;  // a write wanted more room than was left
};

// A cursor at the first byte of a buffer of `capacity` bytes.
inline CgmWriteCursor cgmWriteCursor(uint8_t* bytes, int32_t capacity, const CgmPrecisions& precisions)
{
    return CgmWriteCursor{bytes, capacity, 0, &precisions, false};
}

inline int32_t cgmWriteCursorRemaining(const CgmWriteCursor& cursor)
{
    return cursor.capacity - cursor.offset;
}

// Whether `count` more bytes fit.
inline bool cgmWriteCursorFits(const CgmWriteCursor& cursor, int32_t count)
{
    return count >= 0 && count <= cgmWriteCursorRemaining(cursor);
}

// The address of the next `count` bytes, the cursor moved past them; null (and
// `overrun` set, the cursor at the end) when fewer are left.
inline uint8_t* cgmWriteCursorTake(CgmWriteCursor* cursor, int32_t count)
{
    if (!cgmWriteCursorFits(*cursor, count)) {
        cursor->offset = cursor->capacity;
        cursor->overrun = true;
        return nullptr;
    }
    uint8_t* at = cursor->bytes + cursor->offset;
    cursor->offset += count;
    return at;
}

// One number in the given format.
void cgmWriteNumber(CgmWriteCursor* cursor, CgmNumberFormat format, double value);
// One integer in the given format: signed, or unsigned (colour components and
// colour indices); held to the format's range.
void cgmWriteSigned(CgmWriteCursor* cursor, CgmNumberFormat format, int32_t value);
void cgmWriteUnsigned(CgmWriteCursor* cursor, CgmNumberFormat format, uint32_t value);

inline void cgmWriteEnum(CgmWriteCursor* cursor, int32_t value)
{
    cgmWriteSigned(cursor, CGM_INT16, value);
}
inline void cgmWriteInteger(CgmWriteCursor* cursor, int32_t value)
{
    cgmWriteSigned(cursor, cursor->precisions->integer, value);
}
inline void cgmWriteIndex(CgmWriteCursor* cursor, int32_t value)
{
    cgmWriteSigned(cursor, cursor->precisions->index, value);
}
inline void cgmWriteColourIndex(CgmWriteCursor* cursor, uint32_t value)
{
    cgmWriteUnsigned(cursor, cursor->precisions->colourIndex, value);
}
inline void cgmWriteReal(CgmWriteCursor* cursor, double value)
{
    cgmWriteNumber(cursor, cursor->precisions->real, value);
}
inline void cgmWriteVdc(CgmWriteCursor* cursor, double value)
{
    cgmWriteNumber(cursor, cursor->precisions->vdc, value);
}
inline void cgmWritePoint(CgmWriteCursor* cursor, CgmPoint point)
{
    if (!cgmWriteCursorFits(*cursor, cgmPointBytes(*cursor->precisions))) {
        cgmWriteCursorTake(cursor, cgmPointBytes(*cursor->precisions));  // sets overrun
        return;
    }
    cgmWriteVdc(cursor, point.x);
    cgmWriteVdc(cursor, point.y);
}

// The three components of a direct colour, as `components` holds them.
void cgmWriteDirectColour(CgmWriteCursor* cursor, const uint32_t components[3]);
// A colour index where the colour is indexed, else its components.
void cgmWriteColour(CgmWriteCursor* cursor, const CgmColour& colour);
// A string of `count` characters: a count byte up to 254 characters, the long
// form (count byte 255, then parts of up to 32767 characters each after a
// length word whose top bit says another part follows) beyond.
void cgmWriteString(CgmWriteCursor* cursor, const char* characters, int32_t count);
