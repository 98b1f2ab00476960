// Helpers shared by the writer's driver and emitters: element output through
// the stream's parameter buffer, and the vector's items as VDC values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cgm/elements.h"
#include "writer/writer.h"

// Element classes and ids the writer emits, as cgm/elements.h lists them.
namespace cgm_element {
constexpr int32_t DELIMITER = CGM_BEGIN_METAFILE.elementClass;
constexpr int32_t DESCRIPTOR = CGM_METAFILE_VERSION.elementClass;
constexpr int32_t PICTURE_DESCRIPTOR = CGM_VDC_EXTENT.elementClass;
constexpr int32_t PRIMITIVE = CGM_POLYLINE.elementClass;
constexpr int32_t ATTRIBUTE = CGM_LINE_TYPE.elementClass;
constexpr int32_t BEGIN_METAFILE = CGM_BEGIN_METAFILE.elementId;
constexpr int32_t END_METAFILE = CGM_END_METAFILE.elementId;
constexpr int32_t BEGIN_PICTURE = CGM_BEGIN_PICTURE.elementId;
constexpr int32_t BEGIN_PICTURE_BODY = CGM_BEGIN_PICTURE_BODY.elementId;
constexpr int32_t END_PICTURE = CGM_END_PICTURE.elementId;
constexpr int32_t METAFILE_VERSION = CGM_METAFILE_VERSION.elementId;
constexpr int32_t FONT_LIST = CGM_FONT_LIST.elementId;
constexpr int32_t COLOUR_MODEL = CGM_COLOUR_MODEL.elementId;
constexpr int32_t COLOUR_SELECTION_MODE = CGM_COLOUR_SELECTION_MODE.elementId;
constexpr int32_t LINE_WIDTH_MODE = CGM_LINE_WIDTH_SPECIFICATION_MODE.elementId;
constexpr int32_t EDGE_WIDTH_MODE = CGM_EDGE_WIDTH_SPECIFICATION_MODE.elementId;
constexpr int32_t VDC_EXTENT = CGM_VDC_EXTENT.elementId;
constexpr int32_t BACKGROUND_COLOUR = CGM_BACKGROUND_COLOUR.elementId;
constexpr int32_t POLYLINE = CGM_POLYLINE.elementId;
constexpr int32_t TEXT = CGM_TEXT.elementId;
constexpr int32_t APPEND_TEXT = CGM_APPEND_TEXT.elementId;
constexpr int32_t POLYGON = CGM_POLYGON.elementId;
constexpr int32_t RECTANGLE = CGM_RECTANGLE.elementId;
constexpr int32_t CIRCLE = CGM_CIRCLE.elementId;
constexpr int32_t ARC_CENTRE = CGM_CIRCULAR_ARC_CENTRE.elementId;
constexpr int32_t ELLIPSE = CGM_ELLIPSE.elementId;
constexpr int32_t ELLIPTICAL_ARC = CGM_ELLIPTICAL_ARC.elementId;
constexpr int32_t LINE_TYPE = CGM_LINE_TYPE.elementId;
constexpr int32_t LINE_WIDTH = CGM_LINE_WIDTH.elementId;
constexpr int32_t LINE_COLOUR = CGM_LINE_COLOUR.elementId;
constexpr int32_t TEXT_FONT_INDEX = CGM_TEXT_FONT_INDEX.elementId;
constexpr int32_t TEXT_COLOUR = CGM_TEXT_COLOUR.elementId;
constexpr int32_t CHARACTER_HEIGHT = CGM_CHARACTER_HEIGHT.elementId;
constexpr int32_t CHARACTER_ORIENTATION = CGM_CHARACTER_ORIENTATION.elementId;
constexpr int32_t INTERIOR_STYLE = CGM_INTERIOR_STYLE.elementId;
constexpr int32_t FILL_COLOUR = CGM_FILL_COLOUR.elementId;
constexpr int32_t HATCH_INDEX = CGM_HATCH_INDEX.elementId;
constexpr int32_t EDGE_TYPE = CGM_EDGE_TYPE.elementId;
constexpr int32_t EDGE_WIDTH = CGM_EDGE_WIDTH.elementId;
constexpr int32_t EDGE_COLOUR = CGM_EDGE_COLOUR.elementId;
constexpr int32_t EDGE_VISIBILITY = CGM_EDGE_VISIBILITY.elementId;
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
