// The cells of a CELL ARRAY (ISO 8632-1, element 4/9 of ISO 8632-3): where each
// lies, how its colour list is walked, and the coarser grid of a large array.
//
// Placement: P, Q and R are corners of a parallelogram, P and Q opposite. Cell
// (i, j), column i of nx and row j of ny, spans
//     P + i u + j v  to  P + (i + 1) u + (j + 1) v,   u = (R - P) / nx,  v = (Q - R) / ny:
// the first row runs from P toward R, the rows follow toward Q.
//
// Colour list: rows of nx cells, each row starting on a 16-bit boundary (of
// the element's parameters). Packed: one colour a cell. Run length: runs of a
// count (INTEGER PRECISION) and a colour; a run longer than what is left of its
// row ends with the row. Colours are an index or three components, each
// `colourBits` wide (1, 2, 4, 8, 16, 24 or 32), packed high bit first.
//
// Cost: neighbouring cells of one colour are one piece, so a row costs as
// many pieces as it has runs. When the whole array would take more than
// CELL_PIECE_LIMIT pieces, its cells are taken in blocks of ceil(nx / 256) by
// ceil(ny / 256), each block one piece in the mean colour of its cells: a grid
// of at most 256 x 256 that covers the same parallelogram.
//
// Seams: pieces that merely touch leave a line of the background between
// them where their anti-aliased edges meet. So each piece reaches one cell (of
// the coarse grid, one block) into the next column and the next row where the
// array goes on; the pieces after it are drawn over that part. The pieces
// still cover exactly the parallelogram (a list cut short shows its last
// cells that one cell further).
#pragma once

#include <cstdint>

#include "host/vector_records.h"
#include "reader/geometry/geometry.h"

constexpr int32_t CELL_PIECE_LIMIT = 65536;
constexpr int32_t COARSE_GRID_SIDE = 256;

// P, the step from one column to the next (u) and from one row to the next (v).
struct CellFrame {
    GeoPoint origin;
    GeoPoint column;
    GeoPoint row;
};

CellFrame cellFrame(GeoPoint p, GeoPoint q, GeoPoint r, int32_t columns, int32_t rows);

// The piece covering columns [firstColumn, endColumn) of rows [firstRow,
// endRow), its corners in order around it.
Quad cellPiece(const CellFrame& frame, int64_t firstColumn, int64_t endColumn, int64_t firstRow,
               int64_t endRow);

enum class CellMode : int32_t { RunLength = 0, Packed = 1 };

// One colour of the list as the file holds it: an index, or three components.
struct CellColour {
    uint32_t value[3];
};

struct CellListFormat {
    CellMode mode;
    bool direct;         // three components a colour, else one index
    int32_t colourBits;  // of an index or of one component
    int32_t countBits;   // of a run count: 8, 16, 24 or 32
    int32_t columns;     // nx, at least 1
    int32_t rows;        // ny, at least 1
};

// Whether a colour of `bits` bits can be read: 1, 2, 4, 8, 16, 24 or 32.
bool cellColourBitsValid(int32_t bits);

// Receives the runs of a walk: cells [first, end) of `row`, all `colour`;
// neighbouring cells of one resolved colour come as one run. `resolve` turns
// a colour of the list into the colour drawn. Any result of `run` other than 1
// stops the walk, which returns it.
struct CellRunSink {
    int32_t (*run)(void* context, int32_t row, int32_t first, int32_t end, PackedRgb colour);
    PackedRgb (*resolve)(void* context, const CellColour& colour);
    void* context;
};

// Walks the colour list at `bytes[listOffset]` onward (rows aligned to 16 bits
// of `bytes`), handing the sink each row's runs of equal resolved colour.
// Stops at the end of the bytes: a row cut short hands on what it has.
// 1, or the sink's first other result.
int32_t walkCellRuns(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format,
                     const CellRunSink& sink);

// The cells the colour list at `bytes[listOffset]` covers: columns x rows
// when no row is cut short.
int64_t coveredCells(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format);

// Cells per block along a side of `cells` cells: 1 up to 256 cells, then
// ceil(cells / 256).
int32_t coarseBlock(int32_t cells);

// Receives the pieces of a cell array: the corners and the colour of each.
struct CellPieceSink {
    int32_t (*piece)(void* context, const Quad& piece, PackedRgb colour);
    void* context;
};

// Draws the cell array: counts its pieces, then hands the sink every run as a
// piece, or the coarser grid's pieces when there would be more than
// CELL_PIECE_LIMIT. With `transparent`, cells of that colour are left out
// (of the coarse grid's means too), and pieces reach into no neighbour: the
// neighbour may be one left out. 1, or the sink's first other result.
int32_t drawCellArray(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format,
                      const CellFrame& frame, PackedRgb (*resolve)(void*, const CellColour&),
                      void* resolveContext, const PackedRgb* transparent, const CellPieceSink& sink);
