// Tile arrays (ISO 8632-1 version 3; encodings of ISO 8632-3): BEGIN TILE
// ARRAY places a grid of tiles, each BITONAL TILE or TILE up to END TILE ARRAY
// is the next tile of it, along the cell path first, then line by line. A tile
// is drawn as a cell array of its own (reader/images/cell_grid.h): its cells are the
// bitmap's rows, one cell after another along the path.
//
// BEGIN TILE ARRAY: position P (the first cell's corner); cell path direction
// (0 0, 1 90, 2 180, 3 270 degrees); line progression direction (0 90, 1 270
// degrees from the path); tiles along the path and the line; cells of a tile
// along the path and the line; the cell size along the path and the line;
// the image offset and the image's cells along the path and the line.
// A cell spans 1 / cell size VDC. Files that hold tile arrays are written so:
// read literally, a tile of 128 cells of size 0.25 in a picture 1000 wide
// would be a speck of 32 units where its picture has a 512-unit image.
// The tiles are drawn whole: the image window is not applied.
//
// BITONAL TILE: compression type, row padding indicator, background and
// foreground colours, the method's parameters (a structured data record),
// then the bitmap. TILE: compression type, row padding indicator, the cell
// colour precision (0: the metafile's), the method's parameters, the bitmap.
//
// Compression types: 0 null background (every cell in the background colour,
// no bitmap), 1 null foreground (every cell in the foreground colour), 2 T.6,
// 3 T.4 one-dimensional, 4 T.4 two-dimensional (reader/images/fax_decoder.h: fax
// white is the background colour, black the foreground), 5 an uncompressed
// bitmap, 6 run length (rows of runs as a run-length CELL ARRAY codes them),
// 7 baseline JPEG, 8 LZW (TIFF's coding of the uncompressed bitmap:
// reader/images/lzw_decoder.h), 9 PNG. A BITONAL TILE takes all of them, a
// TILE types 5 to 9; JPEG and PNG tiles draw the image's own colours
// (reader/images/image_tiles.h). Unknown types are ignored. Every tile inside
// the array takes the next place in it, also one that is ignored.
#include <cmath>
#include <cstring>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/core/handlers.h"
#include "reader/images/cell_grid.h"
#include "reader/images/fax_decoder.h"
#include "reader/images/image_tiles.h"
#include "reader/images/lzw_decoder.h"

namespace {

constexpr int32_t COMPRESSION_NULL_BACKGROUND = 0;
constexpr int32_t COMPRESSION_NULL_FOREGROUND = 1;
constexpr int32_t COMPRESSION_T6 = 2;
constexpr int32_t COMPRESSION_T4_ONE_DIMENSIONAL = 3;
constexpr int32_t COMPRESSION_T4_TWO_DIMENSIONAL = 4;
constexpr int32_t COMPRESSION_BITMAP = 5;
constexpr int32_t COMPRESSION_RUN_LENGTH = 6;
constexpr int32_t COMPRESSION_LZW = 8;
constexpr double SMALLEST_CELL_SIZE = 1e-6;  // a cell of 1e6 VDC
// A fax-coded tile is decoded into a bitmap of its own first: at most this
// wide and this large (8192 x 8192 cells).
constexpr int32_t FAX_TILE_MAX_COLUMNS = 1 << 20;
constexpr int64_t FAX_TILE_MAX_BITMAP_BYTES = int64_t{1} << 23;
// An LZW-coded tile's bitmap is decoded whole first: at most this large.
constexpr int64_t DECODED_TILE_MAX_BYTES = int64_t{1} << 23;
constexpr int32_t ROW_ALIGNMENT_BITS = 16;  // rows of the cell walk start on 16 bits

// The unit step of a direction of `quarterTurns` quarter turns from the x axis, anticlockwise.
GeoPoint direction(int32_t quarterTurns)
{
    constexpr GeoPoint STEPS[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    return STEPS[quarterTurns % 4];
}

// Skips the method-specific structured data record: a string-encoded length.
// False when the parameters do not hold it.
bool skipMethodParameters(CgmCursor* cursor)
{
    const uint8_t* first = cgmCursorTake(cursor, 1);
    if (first == nullptr)
        return false;
    int32_t length = first[0];
    if (length == 255) {
        const uint8_t* longForm = cgmCursorTake(cursor, 2);
        if (longForm == nullptr || (longForm[0] & 0x80) != 0)
            return false;  // a record in more than one piece is not read
        length = static_cast<int32_t>(cgm_detail::bigEndian(longForm, 2));
    }
    if (!cgmCursorFits(*cursor, length))
        return false;
    cgmCursorSkip(cursor, length);
    return true;
}

// Whether rows padded to `padding` bits (0: not padded) start where the cell
// walk starts them, on 16 bits.
bool rowsAligned(int64_t rowBits, int32_t padding)
{
    if (padding == ROW_ALIGNMENT_BITS)
        return true;
    return rowBits % ROW_ALIGNMENT_BITS == 0 &&
           (padding == 0 || (padding > 0 && ROW_ALIGNMENT_BITS % padding == 0));
}

// Why no tile can be placed, or None when one can: outside an array, or past its last tile.
CgmFault placeRefusal(const CgmReader* reader)
{
    const CgmTileArray& array = reader->tileArray;
    if (array.open == 0)
        return CgmFault::TileOutsideArray;
    if (array.nextTile >= array.tilesPerLine * array.tileLines)
        return CgmFault::TooManyTiles;
    return CgmFault::None;
}

// The reader's fault for a fax decoder's.
CgmFault readerFaultOf(FaxFault fault)
{
    switch (fault) {
        case FaxFault::UnknownCode:
            return CgmFault::FaxUnknownCode;
        case FaxFault::OutsideRow:
            return CgmFault::FaxOutsideRow;
        case FaxFault::EndsEarly:
            return CgmFault::FaxEndsEarly;
        case FaxFault::Extension:
            return CgmFault::FaxExtension;
        case FaxFault::None:
            break;
    }
    return CgmFault::None;
}

// Where the next tile's cells lie; the tile takes that place.
CellFrame takePlace(CgmReader* reader)
{
    CgmTileArray& array = reader->tileArray;
    const int32_t tile = array.nextTile++;
    const int32_t column = tile % array.tilesPerLine, line = tile / array.tilesPerLine;
    const double alongPath = static_cast<double>(column) * array.tileCells;
    const double alongLine = static_cast<double>(line) * array.tileLinesOfCells;
    return {{array.origin.x + alongPath * array.cellStep.x + alongLine * array.lineStep.x,
             array.origin.y + alongPath * array.cellStep.y + alongLine * array.lineStep.y},
            array.cellStep,
            array.lineStep};
}

// The cells of a tile with one bit each, rows on 16 bits.
CellListFormat bitonalFormat(const CgmReader* reader, int32_t columns, int32_t rows)
{
    return {CellMode::Packed, false, 1, 8 * cgmNumberBytes(reader->declared.precisions.integer),
            columns,          rows};
}

// How a tile's cells are coded: three components or an index a cell, its
// bits, the rows' padding, and a bitonal tile's two colours (else null).
struct TileCoding {
    bool direct;
    int32_t colourBits;
    int32_t padding;
    const PackedRgb* twoColours;
};

// The bitmap's layout, its rows on 16 bits.
CellListFormat bitmapFormat(const CgmReader* reader, const TileCoding& coding, CellMode mode)
{
    return {mode,
            coding.direct,
            coding.colourBits,
            8 * cgmNumberBytes(reader->declared.precisions.integer),
            reader->tileArray.tileCells,
            reader->tileArray.tileLinesOfCells};
}

int64_t bitmapRowBits(const CgmReader* reader, const TileCoding& coding)
{
    return static_cast<int64_t>(reader->tileArray.tileCells) * coding.colourBits * (coding.direct ? 3 : 1);
}

// Draws a tile from the uncompressed bitmap `bytes[0, length)`.
int32_t drawBitmapTile(CgmReader* reader, const uint8_t* bytes, int32_t length, const CellFrame& frame,
                       const TileCoding& coding)
{
    if (!rowsAligned(bitmapRowBits(reader, coding), coding.padding))
        return failWith(reader, CgmFault::TilePadding);
    return drawCells(reader, bytes, length, 0, bitmapFormat(reader, coding, CellMode::Packed), frame,
                     coding.twoColours);
}

// Draws a run-length tile: each row, on 16 bits, runs of a count (INTEGER
// PRECISION) and a colour, as a run-length CELL ARRAY codes them; a run past
// its row ends with the row. Rows that cover less than the tile leave it undrawn.
int32_t drawRunLengthTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame,
                          const TileCoding& coding)
{
    const CellListFormat format = bitmapFormat(reader, coding, CellMode::RunLength);
    const uint8_t* runs = cursor.bytes + cursor.offset;
    const int32_t length = cgmCursorRemaining(cursor);
    if (coveredCells(runs, length, 0, format) != int64_t{format.columns} * format.rows)
        return failWith(reader, CgmFault::RunLengthEndsEarly);
    return drawCells(reader, runs, length, 0, format, frame, coding.twoColours);
}

CgmFault readerFaultOf(LzwFault fault)
{
    switch (fault) {
        case LzwFault::UnknownCode:
            return CgmFault::LzwUnknownCode;
        case LzwFault::EndsEarly:
            return CgmFault::LzwEndsEarly;
        case LzwFault::None:
            break;
    }
    return CgmFault::None;
}

// Decodes the LZW-coded bitmap at the cursor (the rows as an uncompressed
// tile holds them) and draws it; a tile whose bitmap does not decode is left undrawn.
int32_t drawLzwTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame,
                    const TileCoding& coding)
{
    const int64_t rowBits = bitmapRowBits(reader, coding);
    if (!rowsAligned(rowBits, coding.padding))
        return failWith(reader, CgmFault::TilePadding);
    const int64_t rowBytes = (rowBits + 15) / 16 * 2;
    if (rowBytes > DECODED_TILE_MAX_BYTES ||
        rowBytes * reader->tileArray.tileLinesOfCells > DECODED_TILE_MAX_BYTES)
        return failWith(reader, CgmFault::LzwTileTooLarge);
    const int64_t bitmapBytes = rowBytes * reader->tileArray.tileLinesOfCells;
    auto* bits = static_cast<uint8_t*>(rkAlloc(static_cast<uint32_t>(bitmapBytes)));
    if (bits == nullptr)
        return FLT_ERR_NOMEM;
    const int32_t length = static_cast<int32_t>(bitmapBytes);
    const LzwFault fault = decodeLzw(cursor.bytes + cursor.offset, cgmCursorRemaining(cursor), bits, length);
    const int32_t result = fault != LzwFault::None ? failWith(reader, readerFaultOf(fault))
                                                   : drawBitmapTile(reader, bits, length, frame, coding);
    rkFree(bits);
    return result;
}

// Draws a tile of compression 5 to 9 from the bitmap at the cursor.
int32_t drawCodedTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame, int32_t compression,
                      const TileCoding& coding)
{
    switch (compression) {
        case COMPRESSION_BITMAP:
            return drawBitmapTile(reader, cursor.bytes + cursor.offset, cgmCursorRemaining(cursor), frame,
                                  coding);
        case COMPRESSION_RUN_LENGTH:
            return drawRunLengthTile(reader, cursor, frame, coding);
        case COMPRESSION_LZW:
            return drawLzwTile(reader, cursor, frame, coding);
        default:  // COMPRESSION_BASELINE_JPEG, COMPRESSION_PNG
            return drawImageTile(reader, cursor, frame, compression);
    }
}

// Draws a tile all of one of its two colours: one cell spanning the tile.
int32_t drawUniformTile(CgmReader* reader, const CellFrame& frame, bool foreground,
                        const PackedRgb* twoColours)
{
    const CgmTileArray& array = reader->tileArray;
    const CellFrame whole = {frame.origin,
                             {frame.column.x * array.tileCells, frame.column.y * array.tileCells},
                             {frame.row.x * array.tileLinesOfCells, frame.row.y * array.tileLinesOfCells}};
    const uint8_t cell[2] = {static_cast<uint8_t>(foreground ? 0x80 : 0), 0};
    return drawCells(reader, cell, 2, 0, bitonalFormat(reader, 1, 1), whole, twoColours);
}

// Decodes the fax-coded rows at the cursor into a bitmap and draws it as an
// uncompressed tile; a tile whose rows do not decode is left undrawn.
int32_t drawFaxTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame, FaxCoding coding,
                    const PackedRgb* twoColours)
{
    const int32_t columns = reader->tileArray.tileCells, rows = reader->tileArray.tileLinesOfCells;
    const int32_t length = cgmCursorRemaining(cursor);
    const int32_t rowBytes = (columns + 15) / 16 * 2;
    const int64_t bitmapBytes = int64_t{rowBytes} * rows;
    if (columns > FAX_TILE_MAX_COLUMNS || bitmapBytes > FAX_TILE_MAX_BITMAP_BYTES)
        return failWith(reader, CgmFault::FaxTileTooLarge);
    if (rows > int64_t{length} * 8)  // a row takes one bit at the least
        return failWith(reader, CgmFault::FaxEndsEarly);
    const int64_t changeBytes = faxChangeSlots(columns, length) * static_cast<int64_t>(sizeof(int32_t));
    auto* changes = static_cast<int32_t*>(rkAlloc(static_cast<uint32_t>(changeBytes + bitmapBytes)));
    if (changes == nullptr)
        return FLT_ERR_NOMEM;
    uint8_t* bits = reinterpret_cast<uint8_t*>(changes) + changeBytes;
    std::memset(bits, 0, static_cast<size_t>(bitmapBytes));
    const FaxFault fault = decodeFax(cursor.bytes + cursor.offset, length, coding,
                                     FaxImage{bits, rowBytes, columns, rows, changes});
    const int32_t result = fault != FaxFault::None
                               ? failWith(reader, readerFaultOf(fault))
                               : drawCells(reader, bits, static_cast<int32_t>(bitmapBytes), 0,
                                           bitonalFormat(reader, columns, rows), frame, twoColours);
    rkFree(changes);
    return result;
}

}  // namespace

int32_t readBeginTileArray(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    const CgmPoint p = cgmReadPoint(&cursor);
    const int32_t path = cgmReadEnum(&cursor), line = cgmReadEnum(&cursor);
    const int32_t tilesPath = cgmReadInteger(&cursor), tilesLine = cgmReadInteger(&cursor);
    const int32_t cellsPath = cgmReadInteger(&cursor), cellsLine = cgmReadInteger(&cursor);
    const double sizePath = cgmReadReal(&cursor), sizeLine = cgmReadReal(&cursor);
    reader->tileArray = CgmTileArray{};
    if (cursor.overrun)
        return failWith(reader, CgmFault::TileArrayShort);
    if (path < 0 || path > 3 || line < 0 || line > 1)
        return failWith(reader, CgmFault::TileDirections);
    if (tilesPath < 1 || tilesLine < 1 || cellsPath < 1 || cellsLine < 1 ||
        static_cast<int64_t>(tilesPath) * tilesLine > INT32_MAX)
        return failWith(reader, CgmFault::NoTiles);
    if (!std::isfinite(sizePath) || !std::isfinite(sizeLine))
        return failWith(reader, CgmFault::CellSizeNotNumber);
    if (std::fabs(sizePath) < SMALLEST_CELL_SIZE || std::fabs(sizeLine) < SMALLEST_CELL_SIZE)
        return failWith(reader, CgmFault::CellSizeTooSmall);
    const double stepPath = 1 / sizePath, stepLine = 1 / sizeLine;
    const GeoPoint along = direction(path), across = direction(path + (line == 0 ? 1 : 3));
    CgmTileArray& array = reader->tileArray;
    array.open = 1;
    array.origin = {p.x, p.y};
    array.cellStep = {along.x * stepPath, along.y * stepPath};
    array.lineStep = {across.x * stepLine, across.y * stepLine};
    array.tilesPerLine = tilesPath;
    array.tileLines = tilesLine;
    array.tileCells = cellsPath;
    array.tileLinesOfCells = cellsLine;
    return FLT_SUCCESS;
}

int32_t readEndTileArray(CgmReader* reader)
{
    reader->tileArray = CgmTileArray{};
    return FLT_SUCCESS;
}

int32_t readBitonalTile(CgmReader* reader)
{
    if (const CgmFault refusal = placeRefusal(reader); refusal != CgmFault::None)
        return failWith(reader, refusal);
    const CellFrame frame = takePlace(reader);
    CgmCursor cursor = parameters(reader);
    const int32_t compression = cgmReadIndex(&cursor);
    const int32_t padding = cgmReadInteger(&cursor);
    PackedRgb colours[2] = {};  // background, foreground
    if (cursor.overrun || !readColourParameter(reader, &cursor, &colours[0]) ||
        !readColourParameter(reader, &cursor, &colours[1]) || !skipMethodParameters(&cursor))
        return failWith(reader, CgmFault::BitonalTileShort);
    switch (compression) {
        case COMPRESSION_NULL_BACKGROUND:
        case COMPRESSION_NULL_FOREGROUND:
            return drawUniformTile(reader, frame, compression == COMPRESSION_NULL_FOREGROUND, colours);
        case COMPRESSION_T6:
            return drawFaxTile(reader, cursor, frame, FaxCoding::T6, colours);
        case COMPRESSION_T4_ONE_DIMENSIONAL:
            return drawFaxTile(reader, cursor, frame, FaxCoding::T4OneDimensional, colours);
        case COMPRESSION_T4_TWO_DIMENSIONAL:
            return drawFaxTile(reader, cursor, frame, FaxCoding::T4TwoDimensional, colours);
        default:
            if (compression < COMPRESSION_BITMAP || compression > COMPRESSION_PNG)
                return failWith(reader, CgmFault::BitonalCompression);
            return drawCodedTile(reader, cursor, frame, compression, TileCoding{false, 1, padding, colours});
    }
}

int32_t readTile(CgmReader* reader)
{
    if (const CgmFault refusal = placeRefusal(reader); refusal != CgmFault::None)
        return failWith(reader, refusal);
    const CellFrame frame = takePlace(reader);
    CgmCursor cursor = parameters(reader);
    const int32_t compression = cgmReadIndex(&cursor);
    const int32_t padding = cgmReadInteger(&cursor);
    const int32_t precision = cgmReadInteger(&cursor);
    if (cursor.overrun || !skipMethodParameters(&cursor))
        return failWith(reader, CgmFault::TileShort);
    if (compression < COMPRESSION_BITMAP || compression > COMPRESSION_PNG)
        return failWith(reader, CgmFault::TileCompression);
    const bool direct = reader->declared.directColour != 0;
    const int32_t bits = precision == 0 ? defaultCellColourBits(reader, direct) : precision;
    if (!cellColourBitsValid(bits))
        return failWith(reader, CgmFault::TilePrecision);
    return drawCodedTile(reader, cursor, frame, compression, TileCoding{direct, bits, padding, nullptr});
}
