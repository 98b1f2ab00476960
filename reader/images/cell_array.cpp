// CELL ARRAY: the cells as filled four-corner polygon objects drawn with the
// invisible pen, a row's run of one colour as one piece, and a large array as
// a coarser grid (reader/cell_grid.h).
//
// Parameters: P, Q, R; nx, ny; the local colour precision (0: the metafile's
// COLOUR PRECISION or COLOUR INDEX PRECISION); the cell representation mode
// (0 run length, 1 packed); the colour list. Colours are indices or direct
// as COLOUR SELECTION MODE says. A direct colour of the metafile's own
// precision goes through COLOUR VALUE EXTENT; one of another local precision
// spans the whole range of its bits (0 black, all ones full intensity).
// An array with no cells, an unknown mode or precision is ignored. The pieces
// are clipped to the clip rectangle while clipping is on.
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/core/handlers.h"
#include "reader/images/cell_grid.h"
#include "reader/output/vector_output.h"

namespace {

constexpr int32_t DEFAULT_PRECISION = 0;
constexpr int32_t BRUSH_CACHE_SIZE = 256;

// Solid brushes added for this element, by colour, so that pieces of one
// colour share a brush (a brush lost from the cache is added again).
struct BrushCache {
    PackedRgb colour[BRUSH_CACHE_SIZE];
    int32_t index[BRUSH_CACHE_SIZE];
};

struct CellArrayDrawing {
    CgmReader* reader;
    bool direct;
    bool metafilePrecision;       // direct colours of the metafile's own precision
    uint32_t componentMax;        // all ones in the local precision
    const PackedRgb* twoColours;  // a bitonal tile's background and foreground, else null
    BrushCache brushes;
};

uint8_t fullRangeComponent(uint32_t value, uint32_t maximum)
{
    return static_cast<uint8_t>((static_cast<uint64_t>(value) * 255 + maximum / 2) / maximum);
}

PackedRgb cellColour(void* context, const CellColour& cell)
{
    const auto* drawing = static_cast<const CellArrayDrawing*>(context);
    if (drawing->twoColours != nullptr)
        return drawing->twoColours[cell.value[0] & 1];
    CgmColour colour = {};
    if (!drawing->direct) {
        colour.indexed = true;
        colour.index = cell.value[0];
        return resolveColour(drawing->reader, colour);
    }
    if (!drawing->metafilePrecision) {
        const uint32_t maximum = drawing->componentMax;
        return packRgb(fullRangeComponent(cell.value[0], maximum), fullRangeComponent(cell.value[1], maximum),
                       fullRangeComponent(cell.value[2], maximum));
    }
    for (int32_t i = 0; i < 3; ++i)
        colour.components[i] = cell.value[i];
    return directColourRgb(drawing->reader, colour);
}

// The solid brush of `colour`, added when the cache does not hold it; -1 when it cannot be added.
int32_t brushFor(CellArrayDrawing* drawing, PackedRgb colour)
{
    const uint32_t slot = (colour * 2654435761u) >> 24;  // 8 bits of a multiplicative hash
    BrushCache& cache = drawing->brushes;
    if (cache.index[slot] >= 0 && cache.colour[slot] == colour)
        return cache.index[slot];
    const BrushDescriptor brush = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const int32_t index = vkAddBrush(&drawing->reader->vector, &brush);
    if (index >= 0) {
        cache.colour[slot] = colour;
        cache.index[slot] = index;
    }
    return index;
}

int32_t addCellPiece(void* context, const Quad& piece, PackedRgb colour)
{
    auto* drawing = static_cast<CellArrayDrawing*>(context);
    const int32_t brush = brushFor(drawing, colour);
    if (brush < 0)
        return FLT_ERR_NOMEM;
    return addPieceClipped(drawing->reader, piece, drawing->reader->nullPenIndex, brush);
}

}  // namespace

int32_t defaultCellColourBits(const CgmReader* reader, bool direct)
{
    return 8 * cgmNumberBytes(direct ? reader->precisions.colour : reader->precisions.colourIndex);
}

int32_t drawCells(CgmReader* reader, const uint8_t* bytes, int32_t length, int32_t listOffset,
                  const CellListFormat& format, const CellFrame& frame, const PackedRgb* twoColours)
{
    CellArrayDrawing drawing = {};
    drawing.reader = reader;
    drawing.direct = format.direct;
    drawing.metafilePrecision = format.colourBits == defaultCellColourBits(reader, true);
    drawing.componentMax = format.colourBits == 32 ? 0xFFFFFFFFu : (1u << format.colourBits) - 1;
    drawing.twoColours = twoColours;
    for (int32_t& index : drawing.brushes.index)
        index = -1;
    const int32_t result = ensureNullPen(reader);
    if (result != FLT_SUCCESS)
        return result;
    return drawCellArray(bytes, length, listOffset, format, frame, cellColour, &drawing,
                         CellPieceSink{addCellPiece, &drawing});
}

int32_t readCellArray(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    const CgmPoint p = cgmReadPoint(&cursor), q = cgmReadPoint(&cursor), r = cgmReadPoint(&cursor);
    const int32_t columns = cgmReadInteger(&cursor), rows = cgmReadInteger(&cursor);
    const int32_t precision = cgmReadInteger(&cursor);
    const int32_t mode = cgmReadEnum(&cursor);
    if (cursor.overrun)
        return failWith(reader, CgmFault::CellArrayShort);
    if (columns < 1 || rows < 1)
        return failWith(reader, CgmFault::NoCells);
    if (mode != static_cast<int32_t>(CellMode::RunLength) && mode != static_cast<int32_t>(CellMode::Packed))
        return failWith(reader, CgmFault::CellMode);
    const bool direct = reader->directColour != 0;
    const int32_t bits = precision == DEFAULT_PRECISION ? defaultCellColourBits(reader, direct) : precision;
    if (!cellColourBitsValid(bits))
        return failWith(reader, CgmFault::CellArrayPrecision);

    const CellListFormat format = {static_cast<CellMode>(mode),
                                   direct,
                                   bits,
                                   8 * cgmNumberBytes(reader->precisions.integer),
                                   columns,
                                   rows};
    const CellFrame frame = cellFrame({p.x, p.y}, {q.x, q.y}, {r.x, r.y}, columns, rows);
    return drawCells(reader, reader->stream.params, reader->stream.length, cursor.offset, format, frame,
                     nullptr);
}
