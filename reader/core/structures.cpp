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
#include <algorithm>
#include <cstring>

#include "cgm/structured_record.h"
#include "host/raster_kernel.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t STATE_LIST = 0, APPLICATION_STRUCTURE = 1;  // the inheritance flags
constexpr int32_t ATTRIBUTE_TYPE_ROOM = 64;  // bytes of an attribute's type, the NUL included
constexpr int32_t NUMBER_TEXT = 48;          // characters of one number or direct colour as text, at most
constexpr int32_t BEYOND_ROOM = 0;  // what reserve returns when the header's texts would pass their room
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
    return structures.depth < 2 || structures.open[structures.depth - 2].visible;
}

// Room for `more` bytes after what the block holds: 1, BEYOND_ROOM past
// CGM_STRUCTURE_HEADER_TEXT in all, or FLT_ERR_NOMEM.
int32_t reserve(CgmByteBlock* block, int32_t more)
{
    if (more > CGM_STRUCTURE_HEADER_TEXT - block->used)
        return BEYOND_ROOM;
    void* bytes = block->bytes;
    const int32_t result = growBlock(&bytes, block->used, &block->capacity, block->used + more, 1);
    block->bytes = static_cast<char*>(bytes);
    return result;
}

// Copies `length` characters as a text of their own; its offset into `*at`.
int32_t appendText(CgmByteBlock* texts, const char* text, int32_t length, int32_t* at)
{
    const int32_t result = reserve(texts, length + 1);
    if (result != FLT_SUCCESS)
        return result;
    *at = texts->used;
    std::memcpy(texts->bytes + texts->used, text, static_cast<size_t>(length));
    texts->used += length;
    texts->bytes[texts->used++] = '\0';
    return FLT_SUCCESS;
}

// A string parameter read whole, its characters kept as a text (cut to CGM_STRUCTURE_TEXT).
int32_t appendString(CgmByteBlock* texts, CgmCursor* cursor, int32_t* at)
{
    const int32_t room = std::min(cgmCursorRemaining(*cursor), CGM_STRUCTURE_TEXT - 1) + 1;
    const int32_t result = reserve(texts, room);
    if (result != FLT_SUCCESS)
        return result;
    *at = texts->used;
    texts->used += cgmReadString(cursor, texts->bytes + texts->used, room) + 1;
    return FLT_SUCCESS;
}

// The values of a record (already checked whole) as a text, separated by
// tabs; BEYOND_ROOM (nothing kept) when it is longer than CGM_STRUCTURE_TEXT.
int32_t appendRecordText(CgmByteBlock* texts, const char* record, int32_t length,
                         const CgmPrecisions& precisions)
{
    const int32_t start = texts->used;
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record), length, precisions);
    CgmRecordMember member;
    bool first = true;
    int32_t result = FLT_SUCCESS;
    while (result == FLT_SUCCESS && cgmNextRecordMember(&cursor, &member) == CGM_RECORD_MEMBER) {
        CgmCursor values = cgmMemberCursor(member, precisions);
        const int32_t most = cgmIsStringType(member.type) ? member.length : NUMBER_TEXT;
        for (int32_t i = 0; i < member.count && result == FLT_SUCCESS; ++i) {
            result = reserve(texts, most + 2);  // a tab, the value and the NUL
            if (result != FLT_SUCCESS)
                break;
            if (!first)
                texts->bytes[texts->used++] = TAB;
            first = false;
            texts->used += cgmReadRecordValueText(&values, member.type, texts->bytes + texts->used, most + 1);
            if (texts->used - start >= CGM_STRUCTURE_TEXT)
                result = BEYOND_ROOM;
        }
    }
    if (result == FLT_SUCCESS)
        result = reserve(texts, 1);
    if (result != FLT_SUCCESS) {
        texts->used = start;
        return result;
    }
    texts->bytes[texts->used++] = '\0';
    return FLT_SUCCESS;
}

// The kept attributes' addresses, now that the texts stay where they are.
int32_t placeAttributes(CgmStructureHeader* header)
{
    void* items = header->attributes;
    const int32_t count = header->kept.count;
    const int32_t result = growBlock(&items, 0, &header->attributeRoom, count, sizeof(CgmStructureAttribute));
    header->attributes = static_cast<CgmStructureAttribute*>(items);
    for (int32_t i = 0; i < count && result == FLT_SUCCESS; ++i) {
        const char* type = header->texts.bytes + header->kept.items[i];
        header->attributes[i] = CgmStructureAttribute{type, type + std::strlen(type) + 1};
    }
    return result;
}

// The body of the innermost structure begins: it is shown or hidden from here on.
int32_t announce(CgmReader* reader)
{
    CgmStructureState& structures = reader->structures;
    CgmOpenStructure& open = innermost(structures);
    if (!open.visibilityGiven)
        open.visible = parentVisible(structures);
    open.announced = true;
    structures.hidden = !open.visible;
    CgmStructureHeader& header = structures.header;
    const int32_t result = placeAttributes(&header);
    if (result != FLT_SUCCESS)
        return result;
    const char* texts = header.texts.bytes;
    const CgmStructure structure = {
        texts + header.id, texts + header.type, texts + header.name, texts + header.layer, header.stateList,
        open.visible,      structures.depth,    header.attributes,   header.kept.count,    header.dropped};
    return reader->output.ops->beginStructure(reader->output.target, structure);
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
    structures.hidden = structures.depth > 0 && !innermost(structures).visible;
    return result;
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

// The record's first string as a text, when its first member holds one.
int32_t recordFirstString(const char* record, int32_t length, const CgmPrecisions& precisions,
                          CgmByteBlock* texts, int32_t* at, bool* found)
{
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record), length, precisions);
    CgmRecordMember member;
    *found = cgmNextRecordMember(&cursor, &member) == CGM_RECORD_MEMBER && cgmIsStringType(member.type) &&
             member.count >= 1;
    if (!*found)
        return FLT_SUCCESS;
    CgmCursor values = cgmMemberCursor(member, precisions);
    return appendString(texts, &values, at);
}

// An attribute the reader does not interpret, kept as text while there is
// room; one past the room is counted.
int32_t keepAttribute(CgmStructureHeader* header, const char* type, const char* record, int32_t length,
                      const CgmPrecisions& precisions)
{
    CgmByteBlock& texts = header->texts;
    const int32_t start = texts.used;
    int32_t at = 0;
    int32_t result = header->kept.count == CGM_STRUCTURE_ATTRIBUTES ? BEYOND_ROOM : FLT_SUCCESS;
    if (result == FLT_SUCCESS)
        result = appendText(&texts, type, static_cast<int32_t>(std::strlen(type)), &at);
    if (result == FLT_SUCCESS)
        result = appendRecordText(&texts, record, length, precisions);
    if (result == FLT_SUCCESS)
        result = indexListAppend(&header->kept, at);
    if (result == FLT_SUCCESS)
        return FLT_SUCCESS;
    texts.used = start;
    if (result != BEYOND_ROOM)
        return result;
    ++header->dropped;
    return FLT_SUCCESS;
}

// A new header: an empty text at offset 0 stands for what it does not give.
int32_t beginHeader(CgmStructureHeader* header)
{
    header->texts.used = 0;
    header->kept.count = 0;
    header->id = header->type = header->name = header->layer = 0;
    header->dropped = 0;
    header->stateList = true;
    int32_t at = 0;
    return appendText(&header->texts, "", 0, &at);
}

}  // namespace

void resetStructures(CgmReader* reader)
{
    reader->structures.depth = 0;
    reader->structures.beyondDepth = 0;
    reader->structures.hidden = false;
    reader->structures.header = CgmStructureHeader{{nullptr, 0, 0},  {nullptr, 0, 0}, 0, 0, 0,   0,
                                                   EMPTY_INDEX_LIST, nullptr,         0, 0, true};
}

void releaseStructures(CgmReader* reader)
{
    CgmStructureHeader& header = reader->structures.header;
    if (header.texts.bytes != nullptr)
        rkFree(header.texts.bytes);
    if (header.record.bytes != nullptr)
        rkFree(header.record.bytes);
    if (header.attributes != nullptr)
        rkFree(header.attributes);
    indexListFree(&header.kept);
    resetStructures(reader);
}

int32_t readStructureHeader(const CgmReader* reader, CgmStructureHeader* header, bool* laidOut)
{
    CgmCursor cursor = parameters(reader);
    int32_t result = appendString(&header->texts, &cursor, &header->id);
    if (result == FLT_SUCCESS)
        result = appendString(&header->texts, &cursor, &header->type);
    const int32_t flag = cgmReadEnum(&cursor);
    header->stateList = flag != APPLICATION_STRUCTURE;
    *laidOut = !cursor.overrun && cgmCursorRemaining(cursor) == 0 &&
               (flag == STATE_LIST || flag == APPLICATION_STRUCTURE);
    return result;
}

int32_t readAttributeRecord(const CgmReader* reader, char* type, CgmByteBlock* record, CgmFault* fault)
{
    CgmCursor cursor = parameters(reader);
    cgmReadString(&cursor, type, ATTRIBUTE_TYPE_ROOM);
    // One byte more than the room tells a longer record.
    const int32_t room = std::min(cgmCursorRemaining(cursor), CGM_RECORD_ROOM + 1) + 1;
    record->used = 0;
    const int32_t result = reserve(record, room);
    if (result != FLT_SUCCESS)
        return result;
    record->used = cgmReadString(&cursor, record->bytes, room);
    *fault = cursor.overrun || cgmCursorRemaining(cursor) != 0 ? CgmFault::AttributeLayout
             : record->used > CGM_RECORD_ROOM                  ? CgmFault::RecordTooLong
                                                               : CgmFault::None;
    return FLT_SUCCESS;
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
    structures.open[structures.depth++] = CgmOpenStructure{true, false, false};
    bool laidOut = false;
    int32_t read = beginHeader(&structures.header);
    if (read == FLT_SUCCESS)
        read = readStructureHeader(reader, &structures.header, &laidOut);
    if (read != FLT_SUCCESS)
        return read;
    return laidOut ? FLT_SUCCESS : failWith(reader, CgmFault::StructureHeaderLayout);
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
    CgmStructureHeader& header = structures.header;
    char type[ATTRIBUTE_TYPE_ROOM];
    CgmFault fault = CgmFault::None;
    const int32_t read = readAttributeRecord(reader, type, &header.record, &fault);
    if (read != FLT_SUCCESS)
        return read;
    if (fault != CgmFault::None)
        return failWith(reader, fault);
    const char* record = header.record.bytes;
    const int32_t length = header.record.used;
    const CgmPrecisions& precisions = reader->declared.precisions;
    if (!recordWhole(record, length, precisions))
        return failWith(reader, CgmFault::RecordMalformed);

    CgmOpenStructure& open = innermost(structures);
    if (std::strcmp(type, "name") == 0 || std::strcmp(type, "layername") == 0) {
        int32_t* field = type[0] == 'n' ? &header.name : &header.layer;
        bool found = false;
        int32_t at = 0;
        const int32_t result = recordFirstString(record, length, precisions, &header.texts, &at, &found);
        if (result == BEYOND_ROOM)
            ++header.dropped;
        else if (result != FLT_SUCCESS)
            return result;
        else if (found)
            *field = at;
        return found ? FLT_SUCCESS : failWith(reader, CgmFault::AttributeNotString);
    }
    if (std::strcmp(type, "visibility") == 0) {
        bool visible = true;
        if (!recordVisibility(reinterpret_cast<const uint8_t*>(record), length, precisions, &visible))
            return failWith(reader, CgmFault::VisibilityValue);
        open.visibilityGiven = true;
        open.visible = visible;
        return FLT_SUCCESS;
    }
    return keepAttribute(&header, type, record, length, precisions);
}
