// Line and fill attributes: an element is written when its value differs from
// the one last written, or for every element of a group at the group's first use.
#include "host/results.h"
#include "host/vector_kernel.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

// Pen style (Windows numbering) to LINE TYPE: 0..4 are solid, dash, dot,
// dash-dot and dash-dot-dot, as LINE TYPE 1..5; any other style is solid.
int16_t lineTypeOf(int32_t penStyle)
{
    return penStyle >= 0 && penStyle <= 4 ? static_cast<int16_t>(penStyle + 1) : 1;
}

// Brush style to INTERIOR STYLE: solid 1, hatched 3, hollow 0, any other
// (a pattern brush) pattern 2. Hollow is not written as pattern, which other
// readers fill.
int16_t interiorStyleOf(int32_t brushStyle)
{
    switch (brushStyle) {
        case 0:
            return 1;
        case 1:
            return 0;
        case 2:
            return 3;
        default:
            return 2;
    }
}

// Hatch style to HATCH INDEX; the two diagonals change places.
int16_t hatchIndexOf(int32_t hatchStyle)
{
    switch (hatchStyle) {
        case HATCH_VERTICAL:
            return 2;
        case HATCH_FALLING:
            return 4;
        case HATCH_RISING:
            return 3;
        case HATCH_CROSS:
            return 5;
        case HATCH_DIAGONAL_CROSS:
            return 6;
        default:
            return 1;
    }
}

constexpr int32_t EDGE_OFF = 0, EDGE_ON = 1;

// The elements a pen is written as, line or edge, and the fields that keep
// what was last written of them.
struct PenGroup {
    CgmElementCode type, width, colour;
    int32_t* lastStyle;
    int32_t* lastWidth;
    PackedRgb* lastColour;
    int32_t* force;
};

// Type, width and colour where they differ from the last written, all three
// at the group's first use.
int32_t writePenGroup(CgmWriter* writer, const LogPen& pen, const PenGroup& group)
{
    const int32_t style = static_cast<int32_t>(pen.style);
    if (*group.force || style != *group.lastStyle) {
        *group.lastStyle = style;
        const int32_t result = writeWordsElement(writer, group.type, {lineTypeOf(style)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (*group.force || pen.width != *group.lastWidth) {
        *group.lastWidth = pen.width;
        // An absolute width (see the picture descriptor): a length in VDC,
        // scaled like the coordinates, so that lines keep their weight.
        const int32_t result =
            writeWordsElement(writer, group.width, {toVdc(writer, static_cast<float>(pen.width), 0.0f)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (*group.force || pen.colour != *group.lastColour) {
        *group.lastColour = pen.colour;
        const int32_t result = writeColourElement(writer, group.colour, pen.colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    *group.force = 0;
    return FLT_SUCCESS;
}

// EDGE VISIBILITY where it differs from the last written (or none was).
int32_t writeEdgeVisibility(CgmWriter* writer, int32_t visibility)
{
    if (!writer->forceEdgeVisibility && visibility == writer->lastEdgeVisibility)
        return FLT_SUCCESS;
    writer->lastEdgeVisibility = visibility;
    writer->forceEdgeVisibility = 0;
    return writeWordsElement(writer, CGM_EDGE_VISIBILITY, {static_cast<int16_t>(visibility)});
}

}  // namespace

int32_t writeEdgesOff(CgmWriter* writer)
{
    // Never written: off, as readers start.
    return writer->forceEdgeVisibility ? FLT_SUCCESS : writeEdgeVisibility(writer, EDGE_OFF);
}

const LogPen* penOf(const CgmWriter* writer, int32_t penIndex)
{
    const auto* item = static_cast<const PenDescriptor*>(vkGetItem(&writer->vector->pens, penIndex));
    return item != nullptr ? &item->pen : nullptr;
}

const LogBrush* brushOf(const CgmWriter* writer, int32_t brushIndex)
{
    const auto* item = static_cast<const BrushDescriptor*>(vkGetItem(&writer->vector->brushes, brushIndex));
    return item != nullptr ? &item->brush : nullptr;
}

const LogFont* fontOf(const CgmWriter* writer, int32_t fontIndex)
{
    const auto* item = static_cast<const FontDescriptor*>(vkGetItem(&writer->vector->fonts, fontIndex));
    return item != nullptr ? &item->font : nullptr;
}

int32_t writeLineAttributes(CgmWriter* writer, int32_t penIndex)
{
    const LogPen* pen = penOf(writer, penIndex);
    if (pen == nullptr)
        return FLT_SUCCESS;
    return writePenGroup(writer, *pen,
                         {CGM_LINE_TYPE, CGM_LINE_WIDTH, CGM_LINE_COLOUR, &writer->lastPenStyle,
                          &writer->lastPenWidth, &writer->lastLineColour, &writer->forceLine});
}

// A null pen turns the edges off and leaves the other edge elements as they
// were: the next visible pen writes only what differs from them.
int32_t writeEdgeAttributes(CgmWriter* writer, int32_t penIndex)
{
    const LogPen* pen = penOf(writer, penIndex);
    if (pen == nullptr)
        return FLT_SUCCESS;
    const int32_t visibility = pen->style != PEN_NULL ? EDGE_ON : EDGE_OFF;
    const int32_t result = writeEdgeVisibility(writer, visibility);
    if (result != FLT_SUCCESS || visibility == EDGE_OFF)
        return result;
    return writePenGroup(writer, *pen,
                         {CGM_EDGE_TYPE, CGM_EDGE_WIDTH, CGM_EDGE_COLOUR, &writer->lastEdgeStyle,
                          &writer->lastEdgeWidth, &writer->lastEdgeColour, &writer->forceEdge});
}

int32_t writeFillAttributes(CgmWriter* writer, int32_t brushIndex, int32_t outlinePen)
{
    const LogBrush* item = brushOf(writer, brushIndex);
    if (item == nullptr)
        return FLT_SUCCESS;
    LogBrush brush = *item;
    const LogPen* outline = penOf(writer, outlinePen);
    if (brush.style == BRUSH_HOLLOW && outline != nullptr && outline->style != PEN_NULL)
        brush.colour = outline->colour;
    const int32_t style = static_cast<int32_t>(brush.style);

    if (writer->forceFill || style != writer->lastBrushStyle) {
        writer->lastBrushStyle = style;
        const int32_t result = writeWordsElement(writer, CGM_INTERIOR_STYLE, {interiorStyleOf(style)});
        if (result != FLT_SUCCESS)
            return result;
    }
    // Written whatever the brush style, hatched or not.
    if (writer->forceFill || brush.hatch != writer->lastHatchStyle) {
        writer->lastHatchStyle = brush.hatch;
        const int32_t result = writeWordsElement(writer, CGM_HATCH_INDEX, {hatchIndexOf(brush.hatch)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (writer->forceFill || brush.colour != writer->lastFillColour) {
        writer->lastFillColour = brush.colour;
        const int32_t result = writeColourElement(writer, CGM_FILL_COLOUR, brush.colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    writer->forceFill = 0;
    return FLT_SUCCESS;
}
