// Line and fill attributes: an element is written when its value differs from
// the one last written, or for every element of a group at the group's first use.
#include "host/results.h"
#include "host/vector_kernel.h"
#include "writer/emit.h"
#include "writer/writer.h"

using namespace cgm_element;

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

}  // namespace

int32_t writeLineAttributes(CgmWriter* writer, int32_t penIndex)
{
    const auto* item = static_cast<const PenDescriptor*>(vkGetItem(&writer->vector->pens, penIndex));
    if (item == nullptr)
        return FLT_SUCCESS;
    const LogPen& pen = item->pen;
    const int32_t style = static_cast<int32_t>(pen.style);

    if (writer->forceLine || style != writer->lastPenStyle) {
        writer->lastPenStyle = style;
        const int32_t result = writeWordsElement(writer, ATTRIBUTE, LINE_TYPE, {lineTypeOf(style)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (writer->forceLine || pen.width != writer->lastPenWidth) {
        writer->lastPenWidth = pen.width;
        // An absolute width (see the picture descriptor): a length in VDC,
        // scaled like the coordinates, so that lines keep their weight.
        const int32_t result = writeWordsElement(writer, ATTRIBUTE, LINE_WIDTH,
                                                 {toVdc(writer, static_cast<float>(pen.width), 0.0f)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (writer->forceLine || pen.colour != writer->lastLineColour) {
        writer->lastLineColour = pen.colour;
        const int32_t result = writeColourElement(writer, ATTRIBUTE, LINE_COLOUR, pen.colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    writer->forceLine = 0;
    return FLT_SUCCESS;
}

int32_t writeFillAttributes(CgmWriter* writer, int32_t brushIndex)
{
    const auto* item = static_cast<const BrushDescriptor*>(vkGetItem(&writer->vector->brushes, brushIndex));
    if (item == nullptr)
        return FLT_SUCCESS;
    const LogBrush& brush = item->brush;
    const int32_t style = static_cast<int32_t>(brush.style);

    if (writer->forceFill || style != writer->lastBrushStyle) {
        writer->lastBrushStyle = style;
        const int32_t result = writeWordsElement(writer, ATTRIBUTE, INTERIOR_STYLE, {interiorStyleOf(style)});
        if (result != FLT_SUCCESS)
            return result;
    }
    // Written whatever the brush style, hatched or not.
    if (writer->forceFill || brush.hatch != writer->lastHatchStyle) {
        writer->lastHatchStyle = brush.hatch;
        const int32_t result = writeWordsElement(writer, ATTRIBUTE, HATCH_INDEX, {hatchIndexOf(brush.hatch)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (writer->forceFill || brush.colour != writer->lastFillColour) {
        writer->lastFillColour = brush.colour;
        const int32_t result = writeColourElement(writer, ATTRIBUTE, FILL_COLOUR, brush.colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    writer->forceFill = 0;
    return FLT_SUCCESS;
}
