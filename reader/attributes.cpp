// Descriptor and attribute elements: they record the picture's extent,
// background and colour mode, and keep the current pen and brush, marking a
// descriptor dirty only when one of its values really changes. None fails.
#include "cgm/params.h"
#include "host/results.h"
#include "reader/handlers.h"

namespace {

constexpr int32_t COLOUR_BYTES = 3;  // one byte each for red, green and blue

bool hasLength(const CgmReader* reader, int32_t length)
{
    return reader->stream.length == length;
}

int16_t firstWord(const CgmReader* reader)
{
    return cgmParamWord(reader->stream, 0);
}

// Bytes 0, 1, 2 in file order as red, green, blue.
PackedRgb colourParameter(const CgmReader* reader)
{
    const CgmStream& stream = reader->stream;
    return packRgb(cgmParamByte(stream, 0), cgmParamByte(stream, 1), cgmParamByte(stream, 2));
}

// A direct colour the element carries whole; indexed colours are not resolved.
bool carriesDirectColour(const CgmReader* reader)
{
    return reader->directColour != 0 && cgmHasParams(reader->stream, 0, COLOUR_BYTES);
}

uint32_t penStyleOf(int16_t lineType)
{
    switch (lineType) {
        case 2:
            return PEN_DASH;
        case 3:
            return PEN_DOT;
        case 4:
            return PEN_DASH_DOT;
        case 5:
            return PEN_DASH_DOT_DOT;
        default:
            return PEN_SOLID;
    }
}

uint32_t brushStyleOf(int16_t interiorStyle)
{
    switch (interiorStyle) {
        case 1:
            return BRUSH_SOLID;
        case 3:
            return BRUSH_HATCHED;
        default:
            return BRUSH_HOLLOW;  // hollow, pattern, empty and unknown styles
    }
}

int32_t hatchOf(int16_t hatchIndex)
{
    switch (hatchIndex) {
        case 2:
            return HATCH_VERTICAL;
        case 3:
            return HATCH_RISING;
        case 4:
            return HATCH_FALLING;
        case 5:
            return HATCH_CROSS;
        case 6:
            return HATCH_DIAGONAL_CROSS;
        default:
            return HATCH_HORIZONTAL;
    }
}

// Stores `value` into `field` and raises `dirty` when it differs.
template <typename T>
void change(T& field, T value, int32_t& dirty)
{
    if (field == value)
        return;
    field = value;
    dirty = 1;
}

VectorPoint cornerAt(const CgmReader* reader, int32_t offset)
{
    VectorPoint point = {};
    point.x = cgmParamWord(reader->stream, offset);
    point.y = cgmParamWord(reader->stream, offset + 2);
    return point;
}

// Keeps the point's fourth word as it was.
void setCorner(VectorPoint& target, const VectorPoint& corner)
{
    target.x = corner.x;
    target.y = corner.y;
    target.z = 0.0f;
}

}  // namespace

int32_t readFontList(CgmReader*)
{
    return FLT_SUCCESS;
}

int32_t readColourSelectionMode(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    reader->directColour = firstWord(reader) != 0 ? 1 : 0;
    return FLT_SUCCESS;
}

int32_t readVdcExtent(CgmReader* reader)
{
    if (!hasLength(reader, 8))
        return FLT_SUCCESS;
    // The corners are stored as given, not sorted.
    setCorner(reader->vector.extentMin, cornerAt(reader, 0));
    setCorner(reader->vector.extentMax, cornerAt(reader, 4));
    return FLT_SUCCESS;
}

int32_t readBackgroundColour(CgmReader* reader)
{
    if (!hasLength(reader, COLOUR_BYTES))
        return FLT_SUCCESS;
    reader->vector.background = colourParameter(reader);
    return FLT_SUCCESS;
}

int32_t readLineType(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    change(reader->pen.pen.style, penStyleOf(firstWord(reader)), reader->penDirty);
    return FLT_SUCCESS;
}

int32_t readLineWidth(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    change(reader->pen.pen.width, static_cast<int32_t>(firstWord(reader)), reader->penDirty);
    return FLT_SUCCESS;
}

int32_t readLineColour(CgmReader* reader)
{
    if (!carriesDirectColour(reader))
        return FLT_SUCCESS;
    change(reader->pen.pen.colour, colourParameter(reader), reader->penDirty);
    return FLT_SUCCESS;
}

int32_t readTextColour(CgmReader* reader)
{
    if (!carriesDirectColour(reader))
        return FLT_SUCCESS;
    reader->textColour = colourParameter(reader);
    return FLT_SUCCESS;
}

int32_t readCharacterHeight(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    reader->charHeight = firstWord(reader);
    return FLT_SUCCESS;
}

int32_t readInteriorStyle(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    change(reader->brush.brush.style, brushStyleOf(firstWord(reader)), reader->brushDirty);
    return FLT_SUCCESS;
}

int32_t readFillColour(CgmReader* reader)
{
    if (!carriesDirectColour(reader))
        return FLT_SUCCESS;
    change(reader->brush.brush.colour, colourParameter(reader), reader->brushDirty);
    return FLT_SUCCESS;
}

int32_t readHatchIndex(CgmReader* reader)
{
    if (!hasLength(reader, 2))
        return FLT_SUCCESS;
    change(reader->brush.brush.hatch, hatchOf(firstWord(reader)), reader->brushDirty);
    return FLT_SUCCESS;
}
