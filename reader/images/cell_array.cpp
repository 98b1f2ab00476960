// CELL ARRAY: the cells handed to the output as a cell image, their colours
// resolved as the reader resolves them.
//
// Parameters: P, Q, R; nx, ny; the local colour precision (0: the metafile's
// COLOUR PRECISION or COLOUR INDEX PRECISION); the cell representation mode
// (0 run length, 1 packed); the colour list. Colours are indices or direct
// as COLOUR SELECTION MODE says. A direct colour of the metafile's own
// precision goes through COLOUR VALUE EXTENT; one of another local precision
// spans the whole range of its bits (0 black, all ones full intensity).
// An array with no cells, an unknown mode or precision is ignored.
//
// TRANSPARENT CELL COLOUR: an indicator (0 off, 1 on) and a colour in the
// colour selection mode; while on, the cells of cell arrays and tiles whose
// colour resolves to that colour are left undrawn.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/images/cell_grid.h"

namespace {

constexpr int32_t DEFAULT_PRECISION = 0;
struct CellArrayDrawing {
    CgmReader* reader;
    bool direct;
    bool metafilePrecision;       // direct colours of the metafile's own precision
    uint32_t componentMax;        // all ones in the local precision
    const PackedRgb* twoColours;  // a bitonal tile's background and foreground, else null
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

}  // namespace

int32_t defaultCellColourBits(const CgmReader* reader, bool direct)
{
    return 8 * cgmNumberBytes(direct ? reader->declared.precisions.colour
                                     : reader->declared.precisions.colourIndex);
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
    const PackedRgb* transparent = reader->transparentCells.on ? &reader->transparentCells.colour : nullptr;
    return drawCellImage(
        reader, CgmCellImage{bytes, length, listOffset, format, frame, cellColour, &drawing, transparent});
}

int32_t drawImageCells(CgmReader* reader, const RgbImage& image, const CellFrame& frame)
{
    constexpr int32_t COMPONENT_BITS = 8;
    CellArrayDrawing drawing = {};
    drawing.reader = reader;
    drawing.direct = true;
    drawing.metafilePrecision = false;
    drawing.componentMax = (1u << COMPONENT_BITS) - 1;
    const CellListFormat format = {CellMode::Packed, true,
                                   COMPONENT_BITS,   8 * cgmNumberBytes(reader->declared.precisions.integer),
                                   image.columns,    image.rows};
    const PackedRgb* transparent = reader->transparentCells.on ? &reader->transparentCells.colour : nullptr;
    const int32_t length = image.rowBytes * image.rows;
    return drawCellImage(
        reader, CgmCellImage{image.pixels, length, 0, format, frame, cellColour, &drawing, transparent});
}

int32_t readTransparentCellColour(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    const int32_t indicator = cgmReadEnum(&cursor);
    PackedRgb colour = 0;
    if (cursor.overrun || (indicator != 0 && indicator != 1) ||
        !readColourParameter(reader, &cursor, &colour))
        return failWith(reader, CgmFault::TransparentCellLayout);
    reader->transparentCells = CgmTransparentCells{indicator == 1, colour};
    return FLT_SUCCESS;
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
    const bool direct = reader->declared.directColour != 0;
    const int32_t bits = precision == DEFAULT_PRECISION ? defaultCellColourBits(reader, direct) : precision;
    if (!cellColourBitsValid(bits))
        return failWith(reader, CgmFault::CellArrayPrecision);

    const CellListFormat format = {static_cast<CellMode>(mode),
                                   direct,
                                   bits,
                                   8 * cgmNumberBytes(reader->declared.precisions.integer),
                                   columns,
                                   rows};
    const CellFrame frame = cellFrame({p.x, p.y}, {q.x, q.y}, {r.x, r.y}, columns, rows);
    return drawCells(reader, reader->stream.params, reader->stream.length, cursor.offset, format, frame,
                     nullptr);
}
