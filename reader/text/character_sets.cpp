// The elements that say how strings are coded: CHARACTER SET LIST and
// CHARACTER CODING ANNOUNCER (metafile descriptor), CHARACTER SET INDEX and
// ALTERNATE CHARACTER SET INDEX (text attributes). Each records its value in
// the text state's encoding (reader/text/text_encoding.h); the text
// primitives decode their strings with it.
#include "reader/core/handlers.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;
constexpr int32_t TAIL_CAPACITY = 16;  // longer designation tails name no set the reader knows

int32_t readOneIndexInto(CgmReader* reader, int32_t* index)
{
    if (!hasLength(reader, cgmNumberBytes(reader->declared.precisions.index)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmCursor cursor = parameters(reader);
    *index = cgmReadIndex(&cursor);
    return FLT_SUCCESS;
}

}  // namespace

// Pairs of a character set type and a designation tail; a list that ends
// inside a pair is passed over whole.
int32_t readCharacterSetList(CgmReader* reader)
{
    CgmTextEncoding& encoding = reader->text.encoding;
    CharacterSet listed[MAX_CHARACTER_SETS];
    int32_t count = 0;
    CgmCursor cursor = parameters(reader);
    while (cgmCursorRemaining(cursor) > 0) {
        if (!cgmCursorFits(cursor, ENUM_BYTES + 1))
            return failWith(reader, CgmFault::CharacterSetListLayout);
        const int32_t type = cgmReadEnum(&cursor);
        char tail[TAIL_CAPACITY + 1];
        const int32_t length = cgmReadString(&cursor, tail, TAIL_CAPACITY + 1);
        if (cursor.overrun)
            return failWith(reader, CgmFault::CharacterSetListLayout);
        if (count < MAX_CHARACTER_SETS)
            listed[count++] = length > TAIL_CAPACITY
                                  ? CharacterSet{CharacterSetKind::Unknown, 0}
                                  : cgmDesignatedSet(type, reinterpret_cast<const uint8_t*>(tail), length);
    }
    for (int32_t i = 0; i < count; ++i)
        encoding.listed[i] = listed[i];
    encoding.listedCount = count;
    return FLT_SUCCESS;
}

int32_t readCharacterCodingAnnouncer(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    CgmCursor cursor = parameters(reader);
    reader->text.encoding.announcer = cgmReadEnum(&cursor);
    return FLT_SUCCESS;
}

int32_t readCharacterSetIndex(CgmReader* reader)
{
    return readOneIndexInto(reader, &reader->text.encoding.index);
}

int32_t readAlternateCharacterSetIndex(CgmReader* reader)
{
    return readOneIndexInto(reader, &reader->text.encoding.alternate);
}
