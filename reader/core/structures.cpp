// Application structures: BEGIN APPLICATION STRUCTURE opens one, its header's
// APPLICATION STRUCTURE ATTRIBUTEs name it ('name', 'layername') and say
// whether it is shown ('visibility'), BEGIN APPLICATION STRUCTURE BODY
// announces it to the output, END APPLICATION STRUCTURE ends it.
//
// Visibility follows WebCGM: a structure without a 'visibility' attribute
// takes its parent's, and one with the attribute has its own, so a structure
// turned on inside a hidden one is shown. While the innermost structure is
// hidden, what is drawn goes to the discarding output (drawing.h); the
// attribute and control elements still apply. Both inheritance flags leave
// the attributes as the structure's elements set them: nothing is restored
// at its end, as for STATE LIST, the flag WebCGM requires.
#include <cstring>

#include "cgm/structured_record.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t STATE_LIST = 0, APPLICATION_STRUCTURE = 1;  // the inheritance flags
constexpr int32_t RECORD_BUFFER = CGM_RECORD_ROOM + 2;        // one more than the room tells a longer record
constexpr char TAB = '\t';

CgmOpenStructure& innermost(CgmStructureState& structures)
{
    return structures.open[structures.depth - 1];
}

// The header of the innermost kept structure is being read: its body has not begun.
bool awaitsBody(const CgmStructureState& structures)
{
    return structures.beyondDepth == 0 && structures.depth > 0 &&
           !structures.open[structures.depth - 1].announced;
}

bool parentVisible(const CgmStructureState& structures)
{
    return structures.depth < 2 || structures.open[structures.depth - 2].structure.visible;
}

// The body of the innermost structure begins: it is shown or hidden from here on.
int32_t announce(CgmReader* reader)
{
    CgmStructureState& structures = reader->structures;
    CgmOpenStructure& open = innermost(structures);
    if (!open.visibilityGiven)
        open.structure.visible = parentVisible(structures);
    open.announced = true;
    structures.hidden = !open.structure.visible;
    return reader->output.ops->beginStructure(reader->output.target, open.structure);
}

int32_t announceAwaited(CgmReader* reader)
{
    return awaitsBody(reader->structures) ? announce(reader) : FLT_SUCCESS;
}

// Ends the innermost structure (announcing it first where its body never began).
int32_t endInnermost(CgmReader* reader)
{
    CgmStructureState& structures = reader->structures;
    if (structures.beyondDepth > 0) {
        --structures.beyondDepth;
        return FLT_SUCCESS;
    }
    int32_t result = announceAwaited(reader);
    if (result == FLT_SUCCESS)
        result = reader->output.ops->endStructure(reader->output.target);
    --structures.depth;
    structures.hidden = structures.depth > 0 && !innermost(structures).structure.visible;
    return result;
}

void copyText(char* to, int32_t room, const char* from, int32_t length)
{
    const int32_t kept = length < room - 1 ? length : room - 1;
    std::memcpy(to, from, static_cast<size_t>(kept));
    to[kept] = '\0';
}

// Text appended to a NUL-terminated buffer of `room` bytes, cut to fit.
void appendText(char* buffer, int32_t room, const char* text, int32_t length)
{
    const int32_t used = static_cast<int32_t>(std::strlen(buffer));
    copyText(buffer + used, room - used, text, length);
}

// The values of a record (already checked whole) as text, separated by tabs.
void recordText(const char* record, int32_t length, const CgmPrecisions& precisions, char* text, int32_t room)
{
    text[0] = '\0';
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record), length, precisions);
    CgmRecordMember member;
    bool first = true;
    while (cgmNextRecordMember(&cursor, &member) == CGM_RECORD_MEMBER) {
        CgmCursor values = cgmMemberCursor(member, precisions);
        for (int32_t i = 0; i < member.count; ++i) {
            if (!first)
                appendText(text, room, &TAB, 1);
            first = false;
            char value[CGM_ATTRIBUTE_VALUE];
            appendText(text, room, value,
                       cgmReadRecordValueText(&values, member.type, value, CGM_ATTRIBUTE_VALUE));
        }
    }
}

bool recordWhole(const char* record, int32_t length, const CgmPrecisions& precisions)
{
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record), length, precisions);
    CgmRecordMember member;
    int32_t read;
    while ((read = cgmNextRecordMember(&cursor, &member)) == CGM_RECORD_MEMBER) {
    }
    return read == CGM_RECORD_END;
}

// The record's first string, when its first member holds one.
bool recordFirstString(const char* record, int32_t length, const CgmPrecisions& precisions, char* text,
                       int32_t room)
{
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record), length, precisions);
    CgmRecordMember member;
    if (cgmNextRecordMember(&cursor, &member) != CGM_RECORD_MEMBER || !cgmIsStringType(member.type) ||
        member.count < 1)
        return false;
    CgmCursor values = cgmMemberCursor(member, precisions);
    cgmReadString(&values, text, room);
    return true;
}

// An attribute the reader does not interpret, kept as text while there is room.
void keepAttribute(CgmStructure* structure, CgmStructureAttribute* kept, const char* type, const char* record,
                   int32_t length, const CgmPrecisions& precisions)
{
    if (structure->attributeCount == CGM_STRUCTURE_ATTRIBUTES) {
        ++structure->attributesDropped;
        return;
    }
    CgmStructureAttribute& attribute = kept[structure->attributeCount++];
    copyText(attribute.type, CGM_STRUCTURE_TEXT, type, static_cast<int32_t>(std::strlen(type)));
    recordText(record, length, precisions, attribute.value, CGM_ATTRIBUTE_VALUE);
}

}  // namespace

void resetStructures(CgmReader* reader)
{
    reader->structures.depth = 0;
    reader->structures.beyondDepth = 0;
    reader->structures.hidden = false;
}

bool readStructureHeader(const CgmReader* reader, CgmStructure* structure)
{
    CgmCursor cursor = parameters(reader);
    cgmReadString(&cursor, structure->id, CGM_STRUCTURE_TEXT);
    cgmReadString(&cursor, structure->type, CGM_STRUCTURE_TEXT);
    const int32_t flag = cgmReadEnum(&cursor);
    structure->stateList = flag != APPLICATION_STRUCTURE;
    return !cursor.overrun && cgmCursorRemaining(cursor) == 0 &&
           (flag == STATE_LIST || flag == APPLICATION_STRUCTURE);
}

CgmFault readAttributeRecord(const CgmReader* reader, char* type, char* record, int32_t* length)
{
    CgmCursor cursor = parameters(reader);
    cgmReadString(&cursor, type, CGM_STRUCTURE_TEXT);
    *length = cgmReadString(&cursor, record, RECORD_BUFFER);
    if (cursor.overrun || cgmCursorRemaining(cursor) != 0)
        return CgmFault::AttributeLayout;
    return *length > CGM_RECORD_ROOM ? CgmFault::RecordTooLong : CgmFault::None;
}

bool recordVisibility(const uint8_t* record, int32_t length, const CgmPrecisions& precisions, bool* visible)
{
    CgmCursor cursor = cgmRecordCursor(record, length, precisions);
    CgmRecordMember member;
    if (cgmNextRecordMember(&cursor, &member) != CGM_RECORD_MEMBER || member.count < 1)
        return false;
    CgmCursor values = cgmMemberCursor(member, precisions);
    if (member.type == CGM_RECORD_ENUM) {
        const int32_t value = cgmReadEnum(&values);
        *visible = value == 1;
        return value == 0 || value == 1;
    }
    char text[4];
    if (!cgmIsStringType(member.type) || cgmReadString(&values, text, sizeof text) > 3)
        return false;
    *visible = std::strcmp(text, "on") == 0;
    return *visible || std::strcmp(text, "off") == 0;
}

int32_t readBeginStructure(CgmReader* reader)
{
    CgmStructureState& structures = reader->structures;
    // A structure opened inside the header of another ends that header.
    const int32_t result = announceAwaited(reader);
    if (result != FLT_SUCCESS)
        return result;
    if (structures.depth == CGM_STRUCTURE_DEPTH) {
        ++structures.beyondDepth;
        return failWith(reader, CgmFault::StructuresTooDeep);
    }
    CgmOpenStructure& open = structures.open[structures.depth++];
    open = CgmOpenStructure{};
    open.structure.depth = structures.depth;
    open.structure.attributes = structures.attributes;
    open.structure.visible = true;
    return readStructureHeader(reader, &open.structure) ? FLT_SUCCESS
                                                        : failWith(reader, CgmFault::StructureHeaderLayout);
}

int32_t readBeginStructureBody(CgmReader* reader)
{
    if (reader->structures.beyondDepth > 0)
        return FLT_SUCCESS;
    return awaitsBody(reader->structures) ? announce(reader)
                                          : failWith(reader, CgmFault::StructureBodyNotAwaited);
}

int32_t readEndStructure(CgmReader* reader)
{
    const CgmStructureState& structures = reader->structures;
    if (structures.depth == 0 && structures.beyondDepth == 0)
        return failWith(reader, CgmFault::StructureNotOpen);
    return endInnermost(reader);
}

int32_t endOpenStructures(CgmReader* reader)
{
    int32_t result = FLT_SUCCESS;
    while (result == FLT_SUCCESS && (reader->structures.depth > 0 || reader->structures.beyondDepth > 0))
        result = endInnermost(reader);
    return result;
}

int32_t readStructureAttribute(CgmReader* reader)
{
    CgmStructureState& structures = reader->structures;
    if (structures.beyondDepth > 0)
        return failWith(reader, CgmFault::StructuresTooDeep);
    if (!awaitsBody(structures))
        return failWith(reader, CgmFault::AttributeOutsideHeader);
    char type[CGM_STRUCTURE_TEXT];
    char record[RECORD_BUFFER];
    int32_t length = 0;
    const CgmFault fault = readAttributeRecord(reader, type, record, &length);
    if (fault != CgmFault::None)
        return failWith(reader, fault);
    const CgmPrecisions& precisions = reader->declared.precisions;
    if (!recordWhole(record, length, precisions))
        return failWith(reader, CgmFault::RecordMalformed);

    CgmOpenStructure& open = innermost(structures);
    CgmStructure& structure = open.structure;
    if (std::strcmp(type, "name") == 0 || std::strcmp(type, "layername") == 0) {
        char* field = type[0] == 'n' ? structure.name : structure.layer;
        return recordFirstString(record, length, precisions, field, CGM_STRUCTURE_TEXT)
                   ? FLT_SUCCESS
                   : failWith(reader, CgmFault::AttributeNotString);
    }
    if (std::strcmp(type, "visibility") == 0) {
        bool visible = true;
        if (!recordVisibility(reinterpret_cast<const uint8_t*>(record), length, precisions, &visible))
            return failWith(reader, CgmFault::VisibilityValue);
        open.visibilityGiven = true;
        structure.visible = visible;
        return FLT_SUCCESS;
    }
    keepAttribute(&structure, structures.attributes, type, record, length, precisions);
    return FLT_SUCCESS;
}
