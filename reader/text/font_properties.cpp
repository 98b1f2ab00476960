// FONT PROPERTIES: properties of one font of FONT LIST, each a property
// indicator, a priority and a data record holding its value. The reader
// applies what the host's font can say: the family (chosen from its name as
// FONT LIST names are), the posture (upright, or oblique and italic faces)
// and the weight (semibold and above bold). The other properties (standard
// version, design source, width, glyph collections, sizes, design group,
// structure) are read and checked for their layout only: the host's font has
// no field for them. The properties apply to the font of the 'font index'
// property; without one the element is refused.
#include "cgm/structured_record.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t FONT_INDEX = 1, FAMILY = 4, POSTURE = 5, WEIGHT = 6;
constexpr int32_t UPRIGHT = 1, OTHER_POSTURE = 6;  // 2 to 5: oblique, italic and their back-slanted forms
constexpr int32_t ULTRA_LIGHT = 1, SEMI_BOLD = 6, ULTRA_BOLD = 9;
constexpr int32_t RECORD_BYTES = 1024;  // a property's record is a few values: one that fills this is refused
constexpr int32_t NAME_BYTES = 64;      // the part of a family name its family is told by

struct FontProperties {
    int32_t fontIndex;  // 0 until the font index property is read
    bool familyGiven, postureGiven, weightGiven;
    FontFamily family;
    bool italic, bold;
};

// The record's first member's first value as a number; false where it has
// none or it is a string.
bool firstNumber(const uint8_t* record, int32_t length, const CgmPrecisions& precisions, double* value)
{
    CgmCursor cursor = cgmRecordCursor(record, length, precisions);
    CgmRecordMember member;
    if (cgmNextRecordMember(&cursor, &member) != CGM_RECORD_MEMBER || member.count < 1 ||
        cgmIsStringType(member.type) || member.type == CGM_RECORD_DIRECT_COLOUR)
        return false;
    CgmCursor values = cgmMemberCursor(member, precisions);
    *value = cgmReadRecordNumber(&values, member.type);
    return !values.overrun;
}

// The family a record's first member, a string, names (substituted as a FONT LIST name is).
bool familyNamed(const uint8_t* record, int32_t length, const CgmPrecisions& precisions, FontFamily* family)
{
    CgmCursor cursor = cgmRecordCursor(record, length, precisions);
    CgmRecordMember member;
    if (cgmNextRecordMember(&cursor, &member) != CGM_RECORD_MEMBER || member.count < 1 ||
        !cgmIsStringType(member.type))
        return false;
    CgmCursor values = cgmMemberCursor(member, precisions);
    char name[NAME_BYTES];
    const int32_t named = cgmReadString(&values, name, NAME_BYTES);
    if (values.overrun)
        return false;
    *family = cgmFontForName(reinterpret_cast<const uint8_t*>(name), named).family;
    return true;
}

bool inRange(double value, int32_t lowest, int32_t highest)
{
    return value >= lowest && value <= highest && value == static_cast<int32_t>(value);
}

// One property into `properties`; false where its record is not of its kind.
bool applyProperty(int32_t indicator, const uint8_t* record, int32_t length, const CgmPrecisions& precisions,
                   FontProperties* properties)
{
    double value = 0;
    switch (indicator) {
        case FONT_INDEX:
            if (!firstNumber(record, length, precisions, &value) || !inRange(value, 1, MAX_LISTED_FONTS))
                return false;
            properties->fontIndex = static_cast<int32_t>(value);
            return true;
        case FAMILY:
            properties->familyGiven = familyNamed(record, length, precisions, &properties->family);
            return properties->familyGiven;
        case POSTURE:
            if (!firstNumber(record, length, precisions, &value) || !inRange(value, UPRIGHT, OTHER_POSTURE))
                return false;
            properties->postureGiven = value != OTHER_POSTURE;  // another posture says nothing of a slant
            properties->italic = value != UPRIGHT;
            return true;
        case WEIGHT:
            if (!firstNumber(record, length, precisions, &value) || !inRange(value, ULTRA_LIGHT, ULTRA_BOLD))
                return false;
            properties->weightGiven = true;
            properties->bold = value >= SEMI_BOLD;
            return true;
        default: {
            // Read for its layout: a record of whole members.
            CgmCursor cursor = cgmRecordCursor(record, length, precisions);
            CgmRecordMember member;
            int32_t read = CGM_RECORD_MEMBER;
            while ((read = cgmNextRecordMember(&cursor, &member)) == CGM_RECORD_MEMBER) {
            }
            return read == CGM_RECORD_END;
        }
    }
}

}  // namespace

int32_t readFontProperties(CgmReader* reader)
{
    const CgmPrecisions& precisions = reader->declared.precisions;
    CgmCursor cursor = parameters(reader);
    FontProperties properties{};
    bool kinds = true;
    while (cgmCursorRemaining(cursor) > 0) {
        const int32_t indicator = cgmReadIndex(&cursor);
        cgmReadInteger(&cursor);  // the priority: the reader takes every property
        uint8_t record[RECORD_BYTES];
        const int32_t length = cgmReadString(&cursor, reinterpret_cast<char*>(record), RECORD_BYTES);
        if (cursor.overrun || length >= RECORD_BYTES - 1)
            return failWith(reader, CgmFault::FontPropertiesLayout);
        kinds = applyProperty(indicator, record, length, precisions, &properties) && kinds;
    }
    if (!kinds)
        return failWith(reader, CgmFault::FontPropertyValue);
    if (properties.fontIndex == 0)
        return failWith(reader, CgmFault::FontPropertiesNoIndex);
    FontChoice& font = reader->text.listed[properties.fontIndex - 1];
    if (properties.familyGiven)
        font.family = properties.family;
    if (properties.postureGiven)
        font.italic = properties.italic;
    if (properties.weightGiven)
        font.bold = properties.bold;
    return FLT_SUCCESS;
}
