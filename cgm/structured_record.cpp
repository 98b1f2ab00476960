/*
 * Walks a structured data record member by member and turns the values into numbers or text.
 * cgmNextRecordMember reads a type and a count, works out how many bytes the values span and moves
 * the record cursor past them, so the caller can read or ignore them through a second cursor. The
 * value readers then advance that second cursor one value per call, and must be given the member's
 * own type. An error is kept in the record cursor itself, so it persists from call to call.
 */
#include "cgm/structured_record.h"

#include <cstdio>

namespace {

constexpr int32_t NAME_BYTES = 2;  // NAME PRECISION is not read: its default, 16 bits

// Bytes of one value of a fixed-width type; 0 for strings and types the reader does not size.
int32_t valueBytes(int32_t type, const CgmPrecisions& precisions)
{
    // The width follows the declared precisions for some types and is fixed for others. A 0 makes
    // cgmNextRecordMember reject the record, since it could not tell where the next member starts.
    switch (type) {
        case CGM_RECORD_COLOUR_INDEX:
            return cgmNumberBytes(precisions.colourIndex);
        case CGM_RECORD_DIRECT_COLOUR:
            return cgmDirectColourBytes(precisions);
        case CGM_RECORD_NAME:
            return NAME_BYTES;
        case CGM_RECORD_ENUM:
        case CGM_RECORD_INTEGER16:
        case CGM_RECORD_UNSIGNED16:
            return 2;
        case CGM_RECORD_INTEGER:
            return cgmNumberBytes(precisions.integer);
        case CGM_RECORD_INTEGER8:
        case CGM_RECORD_UNSIGNED8:
            return 1;
        case CGM_RECORD_INTEGER32:
        case CGM_RECORD_UNSIGNED32:
            return 4;
        case CGM_RECORD_INDEX:
            return cgmNumberBytes(precisions.index);
        case CGM_RECORD_REAL:
            return cgmNumberBytes(precisions.real);
        case CGM_RECORD_VDC:
            return cgmVdcBytes(precisions);
        case CGM_RECORD_COMPONENT:
            return cgmNumberBytes(precisions.colour);
        default:
            return 0;
    }
}

// Moves past `count` strings; false when one runs past the record.
bool skipStrings(CgmCursor* record, int32_t count)
{
    // Room for the NUL alone: the characters are not wanted, only the cursor's move past each
    // string.
    char none[1];
    // Stopping at the overrun keeps a huge count from looping on after the record has run out.
    for (int32_t i = 0; i < count && !record->overrun; ++i)
        cgmReadString(record, none, 1);
    return !record->overrun;
}

int32_t malformed(CgmCursor* record)
{
    // At the end and overrun together: the next cgmNextRecordMember call tests `overrun` first and
    // so reports the error again, not a normal end.
    record->offset = record->length;
    record->overrun = true;
    return CGM_RECORD_MALFORMED;
}

}  // namespace

int32_t cgmNextRecordMember(CgmCursor* record, CgmRecordMember* member)
{
    if (record->overrun)
        return CGM_RECORD_MALFORMED;
    if (cgmCursorRemaining(*record) == 0)
        return CGM_RECORD_END;
    member->type = cgmReadIndex(record);
    member->count = cgmReadInteger(record);
    if (record->overrun || member->count < 0)
        return malformed(record);
    const int32_t start = record->offset;
    if (cgmIsStringType(member->type)) {
        if (!skipStrings(record, member->count))
            return malformed(record);
    } else {
        // With 10 bytes left and a width of 4, a count of 3 is refused because 10 / 4 is 2. The
        // test for 0 must come first, as it also guards the division.
        const int32_t width = valueBytes(member->type, *record->precisions);
        // The count is checked against what is left before it is multiplied.
        if (width == 0 || member->count > cgmCursorRemaining(*record) / width)
            return malformed(record);
        cgmCursorSkip(record, member->count * width);
    }
    // Points into the record's own bytes, which must outlive the member. For strings the span
    // includes their count bytes.
    member->values = record->bytes + start;
    member->length = record->offset - start;
    return CGM_RECORD_MEMBER;
}

double cgmReadRecordNumber(CgmCursor* values, int32_t type)
{
    // A double holds every 32-bit integer exactly, signed or unsigned, so one return type serves
    // all the integer cases.
    switch (type) {
        case CGM_RECORD_COLOUR_INDEX:
            return cgmReadColourIndex(values);
        case CGM_RECORD_NAME:
        case CGM_RECORD_ENUM:
        case CGM_RECORD_INTEGER16:
            return cgmReadSigned(values, CGM_INT16);
        case CGM_RECORD_INTEGER:
            return cgmReadInteger(values);
        case CGM_RECORD_INTEGER8:
            return cgmReadSigned(values, CGM_INT8);
        case CGM_RECORD_INTEGER32:
            return cgmReadSigned(values, CGM_INT32);
        case CGM_RECORD_INDEX:
            return cgmReadIndex(values);
        case CGM_RECORD_REAL:
            return cgmReadReal(values);
        case CGM_RECORD_VDC:
            return cgmReadVdc(values);
        case CGM_RECORD_UNSIGNED8:
            return cgmReadUnsigned(values, CGM_INT8);
        case CGM_RECORD_UNSIGNED16:
            return cgmReadUnsigned(values, CGM_INT16);
        case CGM_RECORD_UNSIGNED32:
            return cgmReadUnsigned(values, CGM_INT32);
        default:  // a colour component
            return cgmReadUnsigned(values, values->precisions->colour);
    }
}

int32_t cgmReadRecordValueText(CgmCursor* values, int32_t type, char* text, int32_t room)
{
    if (cgmIsStringType(type))
        return cgmReadString(values, text, room);
    int32_t length = 0;
    if (type == CGM_RECORD_DIRECT_COLOUR) {
        // One value here is three components, so it cannot go through cgmReadRecordNumber, which
        // would take just one of them.
        const CgmColour colour = cgmReadDirectColour(values);
        length = std::snprintf(text, static_cast<size_t>(room), "%u %u %u", colour.components[0],
                               colour.components[1], colour.components[2]);
    } else {
        length = std::snprintf(text, static_cast<size_t>(room), "%.9g", cgmReadRecordNumber(values, type));
    }
    // snprintf returns the length the full text would have had. With a room of 4, "12.5" is cut to
    // "12." and 3 is returned.
    return length < room ? length : room - 1;
}
