/*
 * Decodes a list of cell colours into horizontal runs of one colour and turns the runs into quads.
 * One walk over the bits serves counting, measuring coverage and both ways of drawing; the
 * callbacks in the sink make the difference. Drawing walks the list twice: the first pass counts
 * runs, and the second draws them as they are or, past CELL_PIECE_LIMIT, averages them into coarse
 * blocks. Each pass starts a fresh cursor at the list offset and resolves colours anew, so the
 * resolver has to give the same answers both times.
 */
#include "reader/images/cell_grid.h"

#include "host/results.h"

namespace {

constexpr int32_t ROW_ALIGNMENT_BITS = 16;
// Has to differ from FLT_SUCCESS, since the walk goes on for that result alone and hands back the
// first other one.
constexpr int32_t STOP_COUNTING = 2;  // the counting walk has seen enough

// A bounded reader of bit fields, high bit first; a read past the end yields 0
// and sets `overrun`.
struct BitCursor {
    const uint8_t* bytes;
    int64_t endBit;
    int64_t bit;
    bool overrun;
};

uint32_t readBits(BitCursor* cursor, int32_t bits)
{
    // A field that does not fit whole is not read in part. The cursor moves to the end, so later
    // reads fail as well.
    if (cursor->bit + bits > cursor->endBit) {
        cursor->bit = cursor->endBit;
        cursor->overrun = true;
        return 0;
    }
    uint32_t value = 0;
    // Whole bytes at a byte boundary are taken directly. Other fields go bit by bit: 4 bits from
    // bit 4 shift the first byte by 3, 2, 1 and 0, its low half.
    if ((cursor->bit & 7) == 0 && (bits & 7) == 0) {
        for (int32_t i = 0; i < bits / 8; ++i)
            value = value << 8 | cursor->bytes[cursor->bit / 8 + i];
    } else {
        for (int32_t i = 0; i < bits; ++i) {
            const int64_t at = cursor->bit + i;
            value = value << 1 | (cursor->bytes[at / 8] >> (7 - at % 8) & 1u);
        }
    }
    cursor->bit += bits;
    return value;
}

int32_t readCount(BitCursor* cursor, int32_t bits)
{
    const uint32_t value = readBits(cursor, bits);
    if (bits == 32)
        return static_cast<int32_t>(value);
    // Extends the sign of a two's complement field: 16 bits of 0xFFFE become 0x7FFE after the
    // exclusive or, and taking away 0x8000 leaves -2.
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

CellColour readColour(BitCursor* cursor, const CellListFormat& format)
{
    // An indexed colour leaves the other two components 0, so walkRow can compare all three in
    // either mode.
    CellColour colour = {};
    const int32_t components = format.direct ? 3 : 1;
    for (int32_t i = 0; i < components; ++i)
        colour.value[i] = readBits(cursor, format.colourBits);
    return colour;
}

void alignRow(BitCursor* cursor)
{
    // Rounds up to a multiple of 16 bits counted from the start of `bytes`, not of the list: bit
    // 17 goes to 32, and 32 stays. The result may lie past the end, which the next read reports as
    // an overrun.
    cursor->bit = (cursor->bit + ROW_ALIGNMENT_BITS - 1) / ROW_ALIGNMENT_BITS * ROW_ALIGNMENT_BITS;
}

// The run being built: cells [first, end) of one colour; empty when end == first.
struct PendingRun {
    int32_t first;
    int32_t end;
    PackedRgb colour;
};

// Of a packed list of indices of at most 8 bits: the byte of whole cells of
// `value` each, which the walk takes at once; -1 for other lists.
int32_t repeatedByte(const CellListFormat& format, uint32_t value)
{
    if (format.mode != CellMode::Packed || format.direct || format.colourBits > 8)
        return -1;
    uint32_t byte = value;
    // Doubles the filled part until the byte is full: the 2-bit value 1 grows from 01 to 0101 to
    // 01010101, which is 0x55.
    for (int32_t bits = format.colourBits; bits < 8; bits *= 2)
        byte |= byte << bits;
    return static_cast<int32_t>(byte & 0xFF);
}

// Takes the whole bytes at the cursor that repeat `byte`, up to the row's end;
// the cells they hold.
int32_t takeRepeatedBytes(BitCursor* cursor, const CellListFormat& format, int32_t cell, int32_t byte)
{
    const int32_t cellsPerByte = 8 / format.colourBits;
    int32_t taken = 0;
    // A byte is taken only if all its cells belong to the row. The cells of a last, partly used
    // byte are read singly, so its padding is not counted as cells.
    while ((cursor->bit & 7) == 0 && cursor->bit + 8 <= cursor->endBit &&
           cell + taken + cellsPerByte <= format.columns && cursor->bytes[cursor->bit / 8] == byte) {
        cursor->bit += 8;
        taken += cellsPerByte;
    }
    return taken;
}

// Walks one row from the cursor; the row's runs go to the sink. A colour like
// the one before is not resolved again.
int32_t walkRow(BitCursor* cursor, const CellListFormat& format, int32_t row, const CellRunSink& sink)
{
    PendingRun pending = {0, 0, 0};
    CellColour last = {};
    int32_t lastByte = -1;
    int32_t cell = 0;
    while (cell < format.columns) {
        // The shortcut needs a run to extend. In the middle of a byte it takes nothing, and single
        // reads go on until the cursor is back on a byte boundary.
        if (pending.end > pending.first && lastByte >= 0) {
            cell += takeRepeatedBytes(cursor, format, cell, lastByte);
            pending.end = cell;
            if (cell >= format.columns)
                break;
        }
        const int32_t count = format.mode == CellMode::RunLength ? readCount(cursor, format.countBits) : 1;
        const CellColour colour = readColour(cursor, format);
        // The cell that ran past the end is dropped, but the run gathered before it is still
        // handed on below.
        if (cursor->overrun)
            break;
        // An empty or negative count covers no cells, yet its bits are consumed, so the loop still
        // moves towards the row's end or an overrun.
        if (count <= 0)
            continue;
        // Comparing with the room left avoids overflow in `cell + count` and cuts a run at the
        // row's end: with 10 columns, a count of 5 at cell 7 ends at 10.
        const int32_t end = count < format.columns - cell ? cell + count : format.columns;
        const bool same = pending.end > pending.first && colour.value[0] == last.value[0] &&
                          colour.value[1] == last.value[1] && colour.value[2] == last.value[2];
        const PackedRgb rgb = same ? pending.colour : sink.resolve(sink.context, colour);
        // Resolved colours are compared here, so different indices that stand for one colour still
        // join into a single run.
        if (pending.end > pending.first && rgb != pending.colour) {
            const int32_t result = sink.run(sink.context, row, pending.first, pending.end, pending.colour);
            if (result != FLT_SUCCESS)
                return result;
            pending.first = cell;
        }
        pending.end = end;
        pending.colour = rgb;
        last = colour;
        lastByte = repeatedByte(format, colour.value[0]);
        cell = end;
    }
    if (pending.end > pending.first)
        return sink.run(sink.context, row, pending.first, pending.end, pending.colour);
    return FLT_SUCCESS;
}

// ---- drawing ---------------------------------------------------------------

struct DrawContext {
    const CellFrame* frame;
    int32_t columns, rows;
    const CellPieceSink* pieces;
    PackedRgb (*resolve)(void*, const CellColour&);
    void* resolveContext;
    const PackedRgb* transparent;  // cells of this colour are left out, or null
    // Used by the counting pass alone.
    int64_t runs;
};

bool leftOut(const DrawContext& draw, PackedRgb colour)
{
    return draw.transparent != nullptr && *draw.transparent == colour;
}

// Cells a piece reaches into its neighbours: none where cells may be left out.
int64_t reachOf(const DrawContext& draw, int64_t cells)
{
    return draw.transparent != nullptr ? 0 : cells;
}

PackedRgb resolveColour(void* context, const CellColour& colour)
{
    const auto* draw = static_cast<const DrawContext*>(context);
    return draw->resolve(draw->resolveContext, colour);
}

int32_t countRun(void* context, int32_t, int32_t, int32_t, PackedRgb)
{
    auto* draw = static_cast<DrawContext*>(context);
    // Exactly CELL_PIECE_LIMIT runs are still drawn one by one; the next run ends the count at
    // once. Runs of the transparent colour count too.
    return ++draw->runs > CELL_PIECE_LIMIT ? STOP_COUNTING : FLT_SUCCESS;
}

// Hands on the piece of columns [firstColumn, endColumn) of rows [firstRow,
// endRow), reaching `reachColumns` further right and `reachRows` further down
// where the array goes on: the pieces drawn later cover that part.
int32_t addPiece(const DrawContext& draw, int64_t firstColumn, int64_t endColumn, int64_t firstRow,
                 int64_t endRow, int64_t reachColumns, int64_t reachRows, PackedRgb colour)
{
    // The reach stops at the array's edge, so the overlap that hides seams between neighbours does
    // not enlarge the image.
    const int64_t right = endColumn + reachColumns < draw.columns ? endColumn + reachColumns : draw.columns;
    const int64_t down = endRow + reachRows < draw.rows ? endRow + reachRows : draw.rows;
    return draw.pieces->piece(draw.pieces->context,
                              cellPiece(*draw.frame, firstColumn, right, firstRow, down), colour);
}

int32_t drawRun(void* context, int32_t row, int32_t first, int32_t end, PackedRgb colour)
{
    const DrawContext& draw = *static_cast<const DrawContext*>(context);
    if (leftOut(draw, colour))
        return FLT_SUCCESS;
    return addPiece(draw, first, end, row, row + int64_t{1}, reachOf(draw, 1), reachOf(draw, 1), colour);
}

// The blocks of one row of the coarse grid as they fill: colour sums and cell counts.
struct CoarseRow {
    DrawContext* draw;
    int32_t columns, rows;  // of the cell array
    int32_t blockWidth, blockHeight;
    int32_t row;  // of the coarse grid
    uint64_t sums[COARSE_GRID_SIDE][3];
    uint64_t cells[COARSE_GRID_SIDE];
};

PackedRgb meanColour(const CoarseRow& coarse, int32_t block)
{
    const uint64_t n = coarse.cells[block];
    auto mean = [&](int32_t channel) {
        // Rounds to nearest: a sum of 5 over 2 cells gives (5 + 1) / 2 = 3. The block must hold a
        // cell, which flushCoarseRow checks before it asks for a mean.
        return static_cast<uint8_t>((coarse.sums[block][channel] + n / 2) / n);
    };
    return packRgb(mean(0), mean(1), mean(2));
}

// Hands on the filled blocks of the coarse row, neighbours of one mean colour
// as one piece, and empties the row.
int32_t flushCoarseRow(CoarseRow* coarse)
{
    const int64_t firstRow = int64_t{coarse->row} * coarse->blockHeight;
    const int64_t endRow =
        firstRow + coarse->blockHeight < coarse->rows ? firstRow + coarse->blockHeight : coarse->rows;
    const int32_t blocks = (coarse->columns + coarse->blockWidth - 1) / coarse->blockWidth;
    int32_t result = FLT_SUCCESS;
    for (int32_t first = 0; first < blocks && result == FLT_SUCCESS;) {
        // A block without cells, because they were left out or the list ended early, stays a gap
        // and also ends the piece to its left.
        if (coarse->cells[first] == 0) {
            ++first;
            continue;
        }
        const PackedRgb colour = meanColour(*coarse, first);
        int32_t end = first + 1;
        while (end < blocks && coarse->cells[end] != 0 && meanColour(*coarse, end) == colour)
            ++end;
        const int64_t endColumn = int64_t{end} * coarse->blockWidth;
        result = addPiece(*coarse->draw, int64_t{first} * coarse->blockWidth,
                          endColumn < coarse->columns ? endColumn : coarse->columns, firstRow, endRow,
                          reachOf(*coarse->draw, coarse->blockWidth),
                          reachOf(*coarse->draw, coarse->blockHeight), colour);
        first = end;
    }
    for (int32_t block = 0; block < blocks; ++block)
        coarse->sums[block][0] = coarse->sums[block][1] = coarse->sums[block][2] = coarse->cells[block] = 0;
    return result;
}

PackedRgb resolveForCoarseRow(void* context, const CellColour& colour)
{
    return resolveColour(static_cast<CoarseRow*>(context)->draw, colour);
}

int32_t addToCoarseRow(void* context, int32_t row, int32_t first, int32_t end, PackedRgb colour)
{
    auto* coarse = static_cast<CoarseRow*>(context);
    // Rows arrive in rising order, so a run from another coarse row means the current one is
    // complete. This comes before the transparency test, so a left-out run moves the row on as
    // well.
    if (row / coarse->blockHeight != coarse->row) {
        const int32_t result = flushCoarseRow(coarse);
        if (result != FLT_SUCCESS)
            return result;
        coarse->row = row / coarse->blockHeight;
    }
    if (leftOut(*coarse->draw, colour))
        return FLT_SUCCESS;
    const uint8_t channels[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
    // Shares the run among the blocks it crosses, each weighted by the cells inside it: with
    // blocks 3 wide, the run [2, 7) gives 1, 3 and 1 cells to blocks 0, 1 and 2.
    for (int32_t block = first / coarse->blockWidth; block <= (end - 1) / coarse->blockWidth; ++block) {
        const int64_t blockFirst = int64_t{block} * coarse->blockWidth;
        const int64_t from = first > blockFirst ? first : blockFirst;
        const int64_t to = end < blockFirst + coarse->blockWidth ? end : blockFirst + coarse->blockWidth;
        for (int32_t channel = 0; channel < 3; ++channel)
            coarse->sums[block][channel] += static_cast<uint64_t>(to - from) * channels[channel];
        coarse->cells[block] += static_cast<uint64_t>(to - from);
    }
    return FLT_SUCCESS;
}

int32_t drawCoarse(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format,
                   DrawContext* draw)
{
    CoarseRow coarse = {};
    coarse.draw = draw;
    coarse.columns = format.columns;
    coarse.rows = format.rows;
    coarse.blockWidth = coarseBlock(format.columns);
    coarse.blockHeight = coarseBlock(format.rows);
    const int32_t result = walkCellRuns(bytes, length, listOffset, format,
                                        CellRunSink{addToCoarseRow, resolveForCoarseRow, &coarse});
    // Blocks are otherwise flushed only when a later coarse row begins, so the last one is handed
    // on here.
    return result != FLT_SUCCESS ? result : flushCoarseRow(&coarse);
}

}  // namespace

CellFrame cellFrame(GeoPoint p, GeoPoint q, GeoPoint r, int32_t columns, int32_t rows)
{
    // The first row runs from p to r and the rows advance from r towards q: p (0, 0), r (10, 0), q
    // (10, 6) with 5 columns and 3 rows give steps of (2, 0) and (0, 2).
    return CellFrame{
        p, {(r.x - p.x) / columns, (r.y - p.y) / columns}, {(q.x - r.x) / rows, (q.y - r.y) / rows}};
}

Quad cellPiece(const CellFrame& frame, int64_t firstColumn, int64_t endColumn, int64_t firstRow,
               int64_t endRow)
{
    // Each corner is computed from the origin rather than by adding steps, so pieces that share a
    // corner get the same point and rounding does not build up.
    auto at = [&](int64_t column, int64_t row) {
        const double i = static_cast<double>(column), j = static_cast<double>(row);
        return GeoPoint{frame.origin.x + i * frame.column.x + j * frame.row.x,
                        frame.origin.y + i * frame.column.y + j * frame.row.y};
    };
    return Quad{
        {at(firstColumn, firstRow), at(endColumn, firstRow), at(endColumn, endRow), at(firstColumn, endRow)}};
}

bool cellColourBitsValid(int32_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int32_t walkCellRuns(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format,
                     const CellRunSink& sink)
{
    BitCursor cursor = {bytes, int64_t{length} * 8, int64_t{listOffset} * 8, false};
    // An overrun ends the walk after the current row's remaining run is handed on; a short list
    // still counts as success, and its later rows get no runs.
    for (int32_t row = 0; row < format.rows && !cursor.overrun; ++row) {
        alignRow(&cursor);
        const int32_t result = walkRow(&cursor, format, row, sink);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

namespace {

int32_t countCells(void* context, int32_t, int32_t first, int32_t end, PackedRgb)
{
    *static_cast<int64_t*>(context) += end - first;
    return FLT_SUCCESS;
}

// One constant colour joins all cells of a row into a single run, so coverage is counted without
// resolving any colour.
PackedRgb anyColour(void*, const CellColour&)
{
    return 0;
}

}  // namespace

int64_t coveredCells(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format)
{
    int64_t cells = 0;
    walkCellRuns(bytes, length, listOffset, format, CellRunSink{countCells, anyColour, &cells});
    return cells;
}

int32_t coarseBlock(int32_t cells)
{
    // Divides rounding up, without a sum that could overflow. One cell more than COARSE_GRID_SIDE
    // gives blocks of 2, and the block count stays within the arrays of CoarseRow.
    return cells <= COARSE_GRID_SIDE ? 1 : (cells - 1) / COARSE_GRID_SIDE + 1;
}

int32_t drawCellArray(const uint8_t* bytes, int32_t length, int32_t listOffset, const CellListFormat& format,
                      const CellFrame& frame, PackedRgb (*resolve)(void*, const CellColour&),
                      void* resolveContext, const PackedRgb* transparent, const CellPieceSink& sink)
{
    DrawContext draw = {&frame, format.columns, format.rows, &sink, resolve, resolveContext, transparent, 0};
    const int32_t counted =
        walkCellRuns(bytes, length, listOffset, format, CellRunSink{countRun, resolveColour, &draw});
    // The counting pass drew nothing, so the coarse drawing can start again from the top of the
    // list.
    if (counted == STOP_COUNTING)
        return drawCoarse(bytes, length, listOffset, format, &draw);
    return walkCellRuns(bytes, length, listOffset, format, CellRunSink{drawRun, resolveColour, &draw});
}
