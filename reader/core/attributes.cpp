// Descriptor and attribute elements: they record the picture's extent,
// background and colour mode, and keep the current pen and brush, marking a
// descriptor dirty only when one of its values really changes. None fails.
#include "host/results.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;

int32_t firstEnum(const CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    return cgmReadEnum(&cursor);
}

int32_t firstIndex(const CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    return cgmReadIndex(&cursor);
}

bool hasIndexLength(const CgmReader* reader)
{
    return hasLength(reader, cgmNumberBytes(reader->precisions.index));
}

}  // namespace

uint32_t penStyleOf(int32_t lineType)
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

namespace {

uint32_t brushStyleOf(int32_t interiorStyle)
{
    switch (interiorStyle) {
        case 1:
        case 2:
            return BRUSH_SOLID;  // a pattern as its nearest: solid in the fill colour
        case 3:
            return BRUSH_HATCHED;
        default:
            return BRUSH_HOLLOW;  // hollow, empty and unknown styles
    }
}

int32_t hatchOf(int32_t hatchIndex)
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

VectorPoint cornerOf(const CgmPoint& corner)
{
    VectorPoint point = {};
    point.x = static_cast<float>(corner.x);
    point.y = static_cast<float>(corner.y);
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

int32_t readColourSelectionMode(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    reader->directColour = firstEnum(reader) != 0 ? 1 : 0;
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readVdcExtent(CgmReader* reader)
{
    if (!hasLength(reader, 2 * cgmPointBytes(reader->precisions)))
        return failWith(reader, CgmFault::NotTwoPoints);
    CgmCursor cursor = parameters(reader);
    const CgmPoint first = cgmReadPoint(&cursor);
    const CgmPoint second = cgmReadPoint(&cursor);
    // The corners are stored as given, not sorted.
    setCorner(reader->vector.extentMin, cornerOf(first));
    setCorner(reader->vector.extentMax, cornerOf(second));
    applyLineWidth(reader);  // a size given relative to the extent follows it
    return FLT_SUCCESS;
}

int32_t readBackgroundColour(CgmReader* reader)
{
    if (!hasLength(reader, cgmDirectColourBytes(reader->precisions)))
        return failWith(reader, CgmFault::NotOneDirectColour);
    CgmCursor cursor = parameters(reader);
    reader->vector.background = directColourRgb(reader, cgmReadDirectColour(&cursor));
    reader->colourTable[0] = reader->vector.background;  // colour index 0 is the background
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readLineType(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    change(reader->pen.pen.style, penStyleOf(firstIndex(reader)), reader->penDirty);
    return FLT_SUCCESS;
}

int32_t readEdgeType(CgmReader* reader)
{
    reader->edgesGiven = 1;
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    reader->edgeType = firstIndex(reader);
    return FLT_SUCCESS;
}

int32_t readEdgeVisibility(CgmReader* reader)
{
    reader->edgesGiven = 1;
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    reader->edgeVisible = firstEnum(reader) != 0 ? 1 : 0;
    return FLT_SUCCESS;
}

int32_t readMarkerType(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    reader->markerType = firstIndex(reader);
    return FLT_SUCCESS;
}

int32_t readCharacterHeight(CgmReader* reader)
{
    if (!hasLength(reader, cgmVdcBytes(reader->precisions)))
        return failWith(reader, CgmFault::NotOneVdc);
    CgmCursor cursor = parameters(reader);
    reader->charHeight = static_cast<float>(cgmReadVdc(&cursor));
    return FLT_SUCCESS;
}

int32_t readInteriorStyle(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    reader->interiorStyle = firstEnum(reader);
    change(reader->brush.brush.style, brushStyleOf(reader->interiorStyle), reader->brushDirty);
    applyColours(reader);  // a pattern's colour, or the fill colour
    return FLT_SUCCESS;
}

int32_t readHatchIndex(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    change(reader->brush.brush.hatch, hatchOf(firstIndex(reader)), reader->brushDirty);
    return FLT_SUCCESS;
}
