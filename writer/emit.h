// Helpers shared by the writer's driver and emitters: element output through
// a write cursor over the stream's parameter buffer, and the vector's items as
// VDC values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cgm/elements.h"
#include "cgm/write_cursor.h"
#include "reader/text/code_pages.h"
#include "writer/writer.h"

// The length of the longer CHARACTER ORIENTATION vector, in VDC units.
constexpr int16_t ORIENTATION_LENGTH = 10000;

struct VdcPoint {
    int16_t x;
    int16_t y;
};

// A cursor over the parameter buffer, in the precisions the writer declares.
CgmWriteCursor parameterCursor(CgmWriter* writer);
// Writes the element `code` whose parameters the cursor holds. 1, or -14 when
// the file took fewer bytes; an element whose parameters overran the buffer is dropped.
int32_t writeElement(CgmWriter* writer, CgmElementCode code, const CgmWriteCursor& cursor);

// An element whose parameters are the given 16-bit values.
int32_t writeWordsElement(CgmWriter* writer, CgmElementCode code, std::initializer_list<int16_t> words);
// An element of one direct colour.
int32_t writeColourElement(CgmWriter* writer, CgmElementCode code, PackedRgb colour);
// An element of strings, each in the short form (at most 254 characters).
int32_t writeStringListElement(CgmWriter* writer, CgmElementCode code, const FontName* strings,
                               int32_t count);
// An element of 16-bit values followed by a string of `count` (at most 254) characters.
int32_t writeStringElement(CgmWriter* writer, CgmElementCode code, std::initializer_list<int16_t> words,
                           const char* characters, size_t count);

// The vector's pen, brush or font at `index`, or null.
const LogPen* penOf(const CgmWriter* writer, int32_t penIndex);
const LogBrush* brushOf(const CgmWriter* writer, int32_t brushIndex);
const LogFont* fontOf(const CgmWriter* writer, int32_t fontIndex);
// The vector's point at `index`, or null.
const VectorPoint* pointAt(const CgmWriter* writer, uint32_t index);
// A point of the vector in VDC: offset by the extent's minimum, scaled.
VdcPoint toVdcPoint(const CgmWriter* writer, const VectorPoint* point);
// Texts of other code pages than 1252 (writer/text_coding.cpp).
// Whether the item's `text` holds characters beyond ASCII of another page than 1252 (into `page`).
bool textNeedsCoding(const CgmWriter* writer, const TextItem& item, const char* text, CodePage* page);
// The text of `length` bytes in `page` as UTF-8 strings, each announced,
// into TEXT and as many APPEND TEXTs as it needs.
int32_t writeCodedCharacters(CgmWriter* writer, VdcPoint position, CodePage page, const char* text,
                             size_t length);
// A VDC value that does not fit 16 bits held at the nearest end of the range.
int16_t saturateVdc(int64_t value);
