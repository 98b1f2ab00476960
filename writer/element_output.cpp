// Element output: parameters put through a write cursor over the stream's
// parameter buffer, in the precisions the writer declares (the defaults:
// 16-bit VDC and integers, 8-bit colour components), then the element written.
#include <cstring>

#include "host/results.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

// Appends the words in list order; an empty list adds nothing. Overrun is tested once, in
// writeElement.
void putWords(CgmWriteCursor* cursor, std::initializer_list<int16_t> words)
{
    for (const int16_t word : words)
        cgmWriteSigned(cursor, CGM_INT16, word);
}

}  // namespace

// Every cursor covers the same stream buffer, so one element must be written before the next one's
// parameters are begun.
CgmWriteCursor parameterCursor(CgmWriter* writer)
{
    return cgmWriteCursor(writer->stream.params, CGM_MAX_PARAMETERS, writer->precisions);
}

int32_t writeElement(CgmWriter* writer, CgmElementCode code, const CgmWriteCursor& cursor)
{
    // Success rather than an error lets the caller go on to the next element.
    if (cursor.overrun)
        return FLT_SUCCESS;  // cannot be encoded: the element is dropped
    writer->stream.elementClass = code.elementClass;
    writer->stream.elementId = code.elementId;
    // The parameter length is known only now: the four 16-bit words of VDC EXTENT make it 8.
    writer->stream.length = cursor.offset;
    return cgmWriteElement(&writer->stream);
}

int32_t writeWordsElement(CgmWriter* writer, CgmElementCode code, std::initializer_list<int16_t> words)
{
    CgmWriteCursor cursor = parameterCursor(writer);
    putWords(&cursor, words);
    return writeElement(writer, code, cursor);
}

int32_t writeColourElement(CgmWriter* writer, CgmElementCode code, PackedRgb colour)
{
    CgmWriteCursor cursor = parameterCursor(writer);
    const uint32_t components[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
    cgmWriteDirectColour(&cursor, components);
    return writeElement(writer, code, cursor);
}

int32_t writeStringListElement(CgmWriter* writer, CgmElementCode code, const FontName* strings, int32_t count)
{
    CgmWriteCursor cursor = parameterCursor(writer);
    // strlen needs each name to end in a NUL; all the names share one element.
    for (int32_t i = 0; i < count; ++i)
        cgmWriteString(&cursor, strings[i], static_cast<int32_t>(std::strlen(strings[i])));
    return writeElement(writer, code, cursor);
}

// The words precede the string; BEGIN PICTURE passes none and gets the string alone. `count` sets
// the length, so `characters` needs no NUL.
int32_t writeStringElement(CgmWriter* writer, CgmElementCode code, std::initializer_list<int16_t> words,
                           const char* characters, size_t count)
{
    CgmWriteCursor cursor = parameterCursor(writer);
    putWords(&cursor, words);
    cgmWriteString(&cursor, characters, static_cast<int32_t>(count));
    return writeElement(writer, code, cursor);
}
