// Descriptor and attribute elements: they record the picture's extent,
// background and colour mode, and keep the current pen and brush, marking a
// descriptor dirty only when one of its values really changes. None fails.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;

// Reads from the start of the parameters without checking their length, so callers test hasLength
// first.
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

// The expected size follows the index precision in force, so an INDEX PRECISION element changes
// what later index elements must measure.
bool hasIndexLength(const CgmReader* reader)
{
    return hasLength(reader, cgmNumberBytes(reader->declared.precisions.index));
}

}  // namespace

void resetLook(CgmReader* reader)
{
    CgmLook& look = reader->look;
    // Clears the whole look first, change marks included; the defaults below must come after it or
    // they would be lost.
    look = CgmLook{};
    look.pen = PenDescriptor{sizeof(PenDescriptor), 1, {PEN_SOLID, 1, 1, 0}};
    look.lineWidth = 1.0;
    look.brush = BrushDescriptor{sizeof(BrushDescriptor), 1, {BRUSH_HOLLOW, 0xFFFFFF, HATCH_HORIZONTAL}};
}

// Also serves edge types, through currentLook. Type 1 and any number outside 2 to 5 draw solid.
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

// Gives only the brush's style; fillOfStyle separately decides from the same number how the area
// is filled.
uint32_t brushStyleOf(int32_t interiorStyle)
{
    switch (interiorStyle) {
        case 1:
        case 2:
            return BRUSH_SOLID;  // a pattern as its nearest: solid in the fill colour
        case 3:
            return BRUSH_HATCHED;
        case 6:
            return BRUSH_SOLID;  // interpolated: the fill colour until an INTERPOLATED INTERIOR is given
        default:
            return BRUSH_HOLLOW;  // hollow, empty and unknown styles
    }
}

// Index 1 and every unknown index, negative ones included, give horizontal lines.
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
    reader->declared.directColour = firstEnum(reader) != 0;
    // Each attribute keeps both a direct colour and an index, so a switch of mode must choose
    // again for all of them; one with no direct colour given keeps its present colour in direct
    // mode.
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readVdcExtent(CgmReader* reader)
{
    // Checked before anything is stored, so an element of the wrong length leaves the old extent
    // whole.
    if (!hasLength(reader, 2 * cgmPointBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotTwoPoints);
    CgmCursor cursor = parameters(reader);
    const CgmPoint first = cgmReadPoint(&cursor);
    const CgmPoint second = cgmReadPoint(&cursor);
    // The corners are stored as given, not sorted.
    setCorner(reader->picture.extentMin, cornerOf(first));
    setCorner(reader->picture.extentMax, cornerOf(second));
    showExtent(reader);
    applyLineWidth(reader);  // a size given relative to the extent follows it
    return FLT_SUCCESS;
}

int32_t readBackgroundColour(CgmReader* reader)
{
    if (!hasLength(reader, cgmDirectColourBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotOneDirectColour);
    CgmCursor cursor = parameters(reader);
    // Always a direct colour, whatever the selection mode, and mapped through the colour value
    // extent in force now.
    reader->picture.background = directColourRgb(reader, cgmReadDirectColour(&cursor));
    reader->colours.table[0] = reader->picture.background;  // colour index 0 is the background
    showBackground(reader);
    // Attributes drawing with index 0 must pick up the new table entry.
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readLineType(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    reader->strokes.lineType = firstIndex(reader);
    // The raw type is kept in strokes, while the pen sees only the style: going from type 1 to
    // type 9 is solid both times and leaves the pen unmarked.
    change(reader->look.pen.pen.style, penStyleOf(reader->strokes.lineType), reader->look.penChanges);
    return FLT_SUCCESS;
}

int32_t readEdgeType(CgmReader* reader)
{
    // Set before the length check, so even a malformed element makes currentLook resolve an edge
    // pen instead of drawing boundaries with the line pen.
    reader->fill.edgesGiven = true;
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    reader->fill.edgeType = firstIndex(reader);
    return FLT_SUCCESS;
}

int32_t readEdgeVisibility(CgmReader* reader)
{
    reader->fill.edgesGiven = true;
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    // Any nonzero value means visible. With edges invisible, a shape that is neither hollow nor
    // painted by its brush shows nothing (see shapeInvisible).
    reader->fill.edgeVisible = firstEnum(reader) != 0;
    return FLT_SUCCESS;
}

int32_t readMarkerType(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    reader->fill.markerType = firstIndex(reader);
    return FLT_SUCCESS;
}

int32_t readCharacterHeight(CgmReader* reader)
{
    if (!hasLength(reader, cgmVdcBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotOneVdc);
    CgmCursor cursor = parameters(reader);
    // The height is in VDC units, read in the current VDC format and narrowed to float.
    reader->text.charHeight = static_cast<float>(cgmReadVdc(&cursor));
    return FLT_SUCCESS;
}

int32_t readInteriorStyle(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    // The raw style is kept because the brush loses detail: 0 and 4 both give BRUSH_HOLLOW, yet
    // fillOfStyle makes them Hollow and Empty.
    reader->fill.interiorStyle = firstEnum(reader);
    change(reader->look.brush.brush.style, brushStyleOf(reader->fill.interiorStyle),
           reader->look.brushChanges);
    applyColours(reader);  // a pattern's colour, or the fill colour
    return FLT_SUCCESS;
}

int32_t readHatchIndex(CgmReader* reader)
{
    if (!hasIndexLength(reader))
        return failWith(reader, CgmFault::NotOneIndex);
    // Stored whatever the interior style is, so a hatch index given before style 3 is already in
    // place when hatching starts.
    change(reader->look.brush.brush.hatch, hatchOf(firstIndex(reader)), reader->look.brushChanges);
    return FLT_SUCCESS;
}
