// A bounded reader of structured data records (SDR, ISO 8632-1), as the
// binary encoding holds one: a sequence of members, each a data type (an
// index), a count (an integer) and that many values of the type, in the
// precisions the metafile declared.
//
//   CgmCursor record = cgmRecordCursor(bytes, length, precisions);
//   CgmRecordMember member;
//   int32_t read;
//   while ((read = cgmNextRecordMember(&record, &member)) == CGM_RECORD_MEMBER)
//       ... cgmMemberCursor(member, precisions) reads its values ...
//   if (read == CGM_RECORD_MALFORMED) ...
//
// Nothing is read outside the record: a count that runs past it, a negative
// count or a data type whose width the reader does not know makes the record
// malformed. No state is kept between calls but the cursor.
#pragma once

#include <cstdint>

#include "cgm/param_cursor.h"

// The data types of a member that the reader sizes, by their ISO 8632-1 index.
enum CgmRecordType : int32_t {
    CGM_RECORD_COLOUR_INDEX = 2,   // CI
    CGM_RECORD_DIRECT_COLOUR = 3,  // CD
    CGM_RECORD_NAME = 4,           // N, in the default name precision (16 bits)
    CGM_RECORD_ENUM = 5,           // E
    CGM_RECORD_INTEGER = 6,        // I
    CGM_RECORD_INTEGER8 = 8,       // IF8
    CGM_RECORD_INTEGER16 = 9,      // IF16
    CGM_RECORD_INTEGER32 = 10,     // IF32
    CGM_RECORD_INDEX = 11,         // IX
    CGM_RECORD_REAL = 12,          // R
    CGM_RECORD_STRING = 13,        // S
    CGM_RECORD_STRING_FIXED = 14,  // SF
    CGM_RECORD_VDC = 16,           // VDC
    CGM_RECORD_COMPONENT = 17,     // CCO, one colour component
    CGM_RECORD_UNSIGNED8 = 18,     // UI8
    CGM_RECORD_UNSIGNED32 = 19,    // UI32
    CGM_RECORD_UNSIGNED16 = 22,    // UI16
};

// What cgmNextRecordMember found.
constexpr int32_t CGM_RECORD_END = 0, CGM_RECORD_MEMBER = 1, CGM_RECORD_MALFORMED = -1;

// One member: its type and count, and the bytes its values span.
struct CgmRecordMember {
    int32_t type;
    int32_t count;
    const uint8_t* values;
    int32_t length;
};

inline CgmCursor cgmRecordCursor(const uint8_t* bytes, int32_t length, const CgmPrecisions& precisions)
{
    return CgmCursor{bytes, length, 0, &precisions, false};
}

inline bool cgmIsStringType(int32_t type)
{
    return type == CGM_RECORD_STRING || type == CGM_RECORD_STRING_FIXED;
}

// Reads the member at the cursor and moves past its values: CGM_RECORD_MEMBER,
// CGM_RECORD_END when the record is read whole, or CGM_RECORD_MALFORMED (the
// cursor then at the end, `overrun` set).
int32_t cgmNextRecordMember(CgmCursor* record, CgmRecordMember* member);

// A cursor over the member's values alone.
inline CgmCursor cgmMemberCursor(const CgmRecordMember& member, const CgmPrecisions& precisions)
{
    return CgmCursor{member.values, member.length, 0, &precisions, false};
}

// One value of a member of a fixed-width type (not a string, nor a direct
// colour, which is three colour components) as a number.
double cgmReadRecordNumber(CgmCursor* values, int32_t type);

// The next value of a member of `type` as text into `text` (`room` bytes, the
// NUL included, cut to fit): a string's characters, a number in decimal, a
// direct colour's three components apart by spaces. Returns its length.
int32_t cgmReadRecordValueText(CgmCursor* values, int32_t type, char* text, int32_t room);
