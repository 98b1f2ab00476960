// Helpers shared by the writer's driver and emitters: element output through
// the stream's parameter buffer, and the vector's items as VDC values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "writer/writer.h"

// Element classes and ids the writer emits.
namespace cgm_element {
constexpr int32_t DELIMITER = 0, DESCRIPTOR = 1, PICTURE_DESCRIPTOR = 2, PRIMITIVE = 4, ATTRIBUTE = 5;
constexpr int32_t BEGIN_METAFILE = 1, END_METAFILE = 2, BEGIN_PICTURE = 3, BEGIN_PICTURE_BODY = 4,
                  END_PICTURE = 5;
constexpr int32_t METAFILE_VERSION = 1, FONT_LIST = 13, COLOUR_MODEL = 19;
constexpr int32_t COLOUR_SELECTION_MODE = 2, LINE_WIDTH_MODE = 3, EDGE_WIDTH_MODE = 5, VDC_EXTENT = 6,
                  BACKGROUND_COLOUR = 7;
constexpr int32_t POLYLINE = 1, TEXT = 4, APPEND_TEXT = 6, POLYGON = 7, RECTANGLE = 11, CIRCLE = 12,
                  ARC_CENTRE = 15, ELLIPSE = 17, ELLIPTICAL_ARC = 18;
constexpr int32_t LINE_TYPE = 2, LINE_WIDTH = 3, LINE_COLOUR = 4, TEXT_FONT_INDEX = 10, TEXT_COLOUR = 14,
                  CHARACTER_HEIGHT = 15, CHARACTER_ORIENTATION = 16, INTERIOR_STYLE = 22, FILL_COLOUR = 23,
                  HATCH_INDEX = 24, EDGE_TYPE = 27, EDGE_WIDTH = 28, EDGE_COLOUR = 29, EDGE_VISIBILITY = 30;
}  // namespace cgm_element

// The length of the longer CHARACTER ORIENTATION vector, in VDC units.
constexpr int16_t ORIENTATION_LENGTH = 10000;

struct VdcPoint {
    int16_t x;
    int16_t y;
};

// An element whose parameters are the given 16-bit values, written big-endian.
int32_t writeWordsElement(CgmWriter* writer, int32_t elementClass, int32_t elementId,
                          std::initializer_list<int16_t> words);
// An element of three colour bytes: red, green, blue.
int32_t writeColourElement(CgmWriter* writer, int32_t elementClass, int32_t elementId, PackedRgb colour);
// An element of strings in the short form, each a count byte and then its
// characters (at most 254), all in the parameter buffer.
int32_t writeStringListElement(CgmWriter* writer, int32_t elementClass, int32_t elementId,
                               const FontName* strings, int32_t count);
// An element of 16-bit values followed by a string in the short form: count
// byte, then `count` (at most 254) characters.
int32_t writeStringElement(CgmWriter* writer, int32_t elementClass, int32_t elementId,
                           std::initializer_list<int16_t> words, const char* characters, size_t count);

// The vector's pen, brush or font at `index`, or null.
const LogPen* penOf(const CgmWriter* writer, int32_t penIndex);
const LogBrush* brushOf(const CgmWriter* writer, int32_t brushIndex);
const LogFont* fontOf(const CgmWriter* writer, int32_t fontIndex);
// The vector's point at `index`, or null.
const VectorPoint* pointAt(const CgmWriter* writer, uint32_t index);
// A point of the vector in VDC: offset by the extent's minimum, scaled.
VdcPoint toVdcPoint(const CgmWriter* writer, const VectorPoint* point);
// A VDC value that does not fit 16 bits held at the nearest end of the range.
int16_t saturateVdc(int64_t value);
