// The cells of a cell array: where each lies for any P, Q and R, how packed and
// run-length colour lists are walked into runs, and the coarser grid of an
// array that would take too many pieces.
#include "reader/images/cell_grid.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "host/results.h"

namespace {

using CellRun = std::tuple<int32_t, int32_t, int32_t, PackedRgb>;  // row, first, end, colour

// Colours as the tests resolve them: each value divided by `divisor`, as red,
// green and blue (an index gives red only).
PackedRgb resolveDivided(void* context, const CellColour& colour)
{
    // The divisor must not be 0. The division drops the remainder, so with a divisor of 2 the
    // values 2 and 3 both become 1, which lets different indices resolve to one colour.
    const uint32_t divisor = *static_cast<const uint32_t*>(context);
    return packRgb(static_cast<uint8_t>(colour.value[0] / divisor),
                   static_cast<uint8_t>(colour.value[1] / divisor),
                   static_cast<uint8_t>(colour.value[2] / divisor));
}

// The sink has a single context pointer for both of its callbacks, so the divisor for one and the
// run list for the other travel together.
struct Recorder {
    uint32_t divisor = 1;
    std::vector<CellRun> runs;
};

PackedRgb recorderResolve(void* context, const CellColour& colour)
{
    // resolveDivided reads its context as a bare uint32_t, so it gets the address of the divisor
    // and not the recorder.
    return resolveDivided(&static_cast<Recorder*>(context)->divisor, colour);
}

int32_t recordRun(void* context, int32_t row, int32_t first, int32_t end, PackedRgb colour)
{
    static_cast<Recorder*>(context)->runs.emplace_back(row, first, end, colour);
    return FLT_SUCCESS;
}

// The bytes start at the first parameter byte and listOffset says where in them the colour list
// begins. A failed walk is reported but does not stop the test: the runs gathered so far are still
// returned and compared.
std::vector<CellRun> walk(const std::vector<uint8_t>& bytes, int32_t listOffset, const CellListFormat& format,
                          uint32_t divisor = 1)
{
    Recorder recorder{divisor, {}};
    EXPECT_EQ(walkCellRuns(bytes.data(), static_cast<int32_t>(bytes.size()), listOffset, format,
                           CellRunSink{recordRun, recorderResolve, &recorder}),
              FLT_SUCCESS);
    return recorder.runs;
}

// What the indices 1 to 4 resolve to with a divisor of 1. A plain 0 among the expected runs is the
// colour of index 0.
constexpr PackedRgb R1 = packRgb(1, 0, 0), R2 = packRgb(2, 0, 0), R3 = packRgb(3, 0, 0),
                    R4 = packRgb(4, 0, 0);

// Corners go from the one nearest P along the row, across to the far side and back. The expected
// list must hold four points, as it is indexed without a check.
void expectCorners(const Quad& piece, std::vector<GeoPoint> expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(piece.corners[i].x, expected[i].x) << "corner " << i;
        EXPECT_DOUBLE_EQ(piece.corners[i].y, expected[i].y) << "corner " << i;
    }
}

TEST(CellGrid, TheFirstRowRunsFromPTowardRAndTheRowsTowardQ)
{
    // P top left, R top right, Q bottom right: 3 x 3 cells of 100.
    const CellFrame upright = cellFrame({100, 800}, {400, 500}, {400, 800}, 3, 3);
    // The arguments are first and end column, then first and end row, with the ends excluded.
    expectCorners(cellPiece(upright, 0, 1, 0, 1), {{100, 800}, {200, 800}, {200, 700}, {100, 700}});
    // Columns 1 and 2 of row 2: x goes from 100 + 1 * 100 to 100 + 3 * 100, y from 800 - 2 * 100
    // down to 500.
    expectCorners(cellPiece(upright, 1, 3, 2, 3), {{200, 600}, {400, 600}, {400, 500}, {200, 500}});
    // Mirrored: P top right, R top left.
    const CellFrame mirrored = cellFrame({400, 800}, {100, 500}, {100, 800}, 3, 3);
    // Columns now step by -100, so the corner order runs leftward too.
    expectCorners(cellPiece(mirrored, 0, 1, 0, 1), {{400, 800}, {300, 800}, {300, 700}, {400, 700}});
    // Slanted: columns step (2, 1), rows step (1, 4).
    const CellFrame slanted = cellFrame({0, 0}, {5, 6}, {4, 2}, 2, 1);
    // The column step is (R - P) / 2 and the row step is Q - R. Column 1 starts at (2, 1) and ends
    // at (4, 2); adding (1, 4) gives the other two corners.
    expectCorners(cellPiece(slanted, 1, 2, 0, 1), {{2, 1}, {4, 2}, {5, 6}, {3, 5}});
}

TEST(CellGrid, ColourListsWalkIntoRunsOfOneColour)
{
    // The fields are the mode, whether colour is direct, the bits of a colour value, the bits of a
    // run count, then columns and rows. Packed lists hold no counts.
    const CellListFormat runLength2x2{CellMode::RunLength, false, 8, 16, 2, 2};
    const CellListFormat packed4{CellMode::Packed, false, 8, 16, 4, 1};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t listOffset;
        CellListFormat format;
        uint32_t divisor;
        std::vector<CellRun> runs;
    };
    // Some of the byte lists, worked through: with the list at offset 3 the row starts at 4, the
    // next even offset. The 8-bit count 0x81 is -127 and is passed over; read as 129 it would fill
    // the row with index 7. 0xC1 0xC0 is 11000001 11 and six pad bits, hence runs ending at 2, 7
    // and 10. A row of 20 one-bit cells takes 3 bytes and one of padding. Six bytes for 4 x 3
    // cells fill row 0 and half of row 1, and row 2 gives no run.
    const Case cases[] = {
        {"run length, a 2 x 2 checkerboard",
         {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1},
         0,
         runLength2x2,
         1,
         {{0, 0, 1, R1}, {0, 1, 2, 0}, {1, 0, 1, 0}, {1, 1, 2, R1}}},
        {"each row starts on a 16-bit boundary; the last row's pad may be missing",
         {0, 1, 1, 0, 1, 2, 0, 1, 3, 0xEE, 0, 3, 4, 0, 0, 1, 4},
         0,
         CellListFormat{CellMode::RunLength, false, 8, 16, 3, 2},
         1,
         {{0, 0, 1, R1}, {0, 1, 2, R2}, {0, 2, 3, R3}, {1, 0, 3, R4}}},
        {"the boundary counts from the first parameter byte, not from the list",
         {0xEE, 0xEE, 0xEE, 0xEE, 3, 3, 3, 3},
         3,
         packed4,
         1,
         {{0, 0, 4, R3}}},
        {"a run longer than its row ends with the row",
         {0, 5, 3, 0xEE, 0, 2, 4, 0xEE},
         0,
         runLength2x2,
         1,
         {{0, 0, 2, R3}, {1, 0, 2, R4}}},
        {"runs of no cells are passed over",
         {0, 0, 9, 0xFF, 0xFF, 8, 0, 2, 1, 0xEE},
         0,
         CellListFormat{CellMode::RunLength, false, 8, 16, 2, 1},
         1,
         {{0, 0, 2, R1}}},
        {"8-bit counts are signed",
         {0x81, 7, 2, 1},
         0,
         CellListFormat{CellMode::RunLength, false, 8, 8, 2, 1},
         1,
         {{0, 0, 2, R1}}},
        {"packed: equal neighbours are one run",
         {5, 5, 5, 7},
         0,
         packed4,
         1,
         {{0, 0, 3, packRgb(5, 0, 0)}, {0, 3, 4, packRgb(7, 0, 0)}}},
        {"neighbours merge by the colour they resolve to",
         {2, 3, 4, 5},
         0,
         packed4,
         2,
         {{0, 0, 2, R1}, {0, 2, 4, packRgb(2, 0, 0)}}},
        {"packed 1-bit indices, high bit first, rows padded",
         {0xC1, 0xC0, 0x00, 0x00},
         0,
         CellListFormat{CellMode::Packed, false, 1, 16, 10, 2},
         1,
         {{0, 0, 2, R1}, {0, 2, 7, 0}, {0, 7, 10, R1}, {1, 0, 10, 0}}},
        {"whole bytes of one colour, up to the row's end and not past it",
         {0x00, 0xFF, 0xF0, 0xEE, 0xFF, 0xFF, 0xFF, 0x00, 0x0F, 0x00, 0x00},
         0,
         CellListFormat{CellMode::Packed, false, 1, 16, 20, 3},
         1,
         {{0, 0, 8, 0}, {0, 8, 20, R1}, {1, 0, 20, R1}, {2, 0, 4, 0}, {2, 4, 8, R1}, {2, 8, 20, 0}}},
        {"whole bytes of 2-bit indices",
         {0xAA, 0xAB},
         0,
         CellListFormat{CellMode::Packed, false, 2, 16, 8, 1},
         1,
         {{0, 0, 7, R2}, {0, 7, 8, R3}}},
        {"packed direct colour of 4-bit components",
         {0xF0, 0x00, 0xF0},
         0,
         CellListFormat{CellMode::Packed, true, 4, 16, 2, 1},
         1,
         {{0, 0, 1, packRgb(15, 0, 0)}, {0, 1, 2, packRgb(0, 15, 0)}}},
        {"run length direct colour of 16-bit components",
         {0, 2, 0, 9, 0, 8, 0, 7},
         0,
         CellListFormat{CellMode::RunLength, true, 16, 16, 2, 1},
         1,
         {{0, 0, 2, packRgb(9, 8, 7)}}},
        {"a list cut short hands on what it holds",
         {1, 1, 2, 2, 3, 3},
         0,
         CellListFormat{CellMode::Packed, false, 8, 16, 4, 3},
         1,
         {{0, 0, 2, R1}, {0, 2, 4, R2}, {1, 0, 2, R3}}},
        {"a run cut inside its colour is left out", {0, 2, 1, 0, 0, 2}, 0, runLength2x2, 1, {{0, 0, 2, R1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison covers the order of the runs as well as their contents, and a mismatch
        // does not keep the later cases from running.
        EXPECT_EQ(walk(c.bytes, c.listOffset, c.format, c.divisor), c.runs);
    }
}

TEST(CellGrid, ABlockSideIsOneUpTo256CellsThenTheShareOf256)
{
    // The side is the count divided by 256, rounded up: 512 gives 2 and 513 gives 3. The largest
    // int32_t is included because adding 255 to it before dividing would overflow.
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 1}, {256, 1}, {257, 2}, {512, 2}, {513, 3}, {1280, 5}, {2147483647, 8388608}};
    for (const auto& [cells, block] : cases)
        EXPECT_EQ(coarseBlock(cells), block) << cells;
}

struct Piece {
    Quad corners;
    PackedRgb colour;
};

// Pieces are kept in the order they are drawn, and the tests below rely on it when they pick one
// by index.
int32_t collectPiece(void* context, const Quad& piece, PackedRgb colour)
{
    static_cast<std::vector<Piece>*>(context)->push_back({piece, colour});
    return FLT_SUCCESS;
}

// Draws a packed 8-bit array of `columns` x `rows` cells 1 VDC unit each, its
// indices alternating 0, 255 along each row; cells of `transparent` left out.
std::vector<Piece> drawAlternating(int32_t columns, int32_t rows, const PackedRgb* transparent = nullptr)
{
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column)
            bytes.push_back(column % 2 == 0 ? 0 : 255);
        if (columns % 2 == 1)
            bytes.push_back(0);
    }
    const CellListFormat format{CellMode::Packed, false, 8, 16, columns, rows};
    const CellFrame frame =
        cellFrame({0, 0}, {double(columns), double(rows)}, {double(columns), 0}, columns, rows);
    uint32_t divisor = 1;
    std::vector<Piece> pieces;
    EXPECT_EQ(drawCellArray(bytes.data(), static_cast<int32_t>(bytes.size()), 0, format, frame,
                            resolveDivided, &divisor, transparent, CellPieceSink{collectPiece, &pieces}),
              FLT_SUCCESS);
    return pieces;
}

TEST(CellGrid, AnArrayWithinTheLimitIsDrawnRunByRun)
{
    const std::vector<Piece> pieces = drawAlternating(256, 256);  // 65536 runs: the limit
    // An assertion that ends the test, since the lines after it index into the list.
    ASSERT_EQ(pieces.size(), 65536u);
    // Cell (1, 0), reaching a cell into the next column and row.
    expectCorners(pieces[1].corners, {{1, 0}, {3, 0}, {3, 2}, {1, 2}});
    EXPECT_EQ(pieces[1].colour, packRgb(255, 0, 0));
    // The last cell of the last row reaches nowhere.
    expectCorners(pieces.back().corners, {{255, 255}, {256, 255}, {256, 256}, {255, 256}});
}

TEST(CellGrid, AnArrayBeyondTheLimitIsDrawnAsBlocksOfTheMeanColour)
{
    // 514 x 129 runs: blocks of 3 x 1 cells, 172 a row, the last of one cell;
    // each block reaches a block into the next column and row.
    const std::vector<Piece> pieces = drawAlternating(514, 129);
    // 514 * 129 is 66306, just over 65536. The sides come from 514 / 256 and 129 / 256 rounded up,
    // 3 and 1. 171 blocks cover 513 columns and one column is left for the last. Neighbouring
    // blocks differ in mean, so none of them merge.
    ASSERT_EQ(pieces.size(), 172u * 129);
    // The block itself covers x 0 to 3 and y 0 to 1; the reach adds 3 and 1.
    expectCorners(pieces[0].corners, {{0, 0}, {6, 0}, {6, 2}, {0, 2}});
    EXPECT_EQ(pieces[0].colour, packRgb(85, 0, 0));   // 0, 255, 0
    EXPECT_EQ(pieces[1].colour, packRgb(170, 0, 0));  // 255, 0, 255
    // There is no column beyond 514 to reach into, but the next row is still reached.
    expectCorners(pieces[171].corners, {{513, 0}, {514, 0}, {514, 2}, {513, 2}});
    // Column 513 is odd and alone in its block, so its 255 is not averaged with anything.
    EXPECT_EQ(pieces[171].colour, packRgb(255, 0, 0));
    expectCorners(pieces.back().corners, {{513, 128}, {514, 128}, {514, 129}, {513, 129}});
}

TEST(CellGrid, BlocksOfOneMeanColourAreOnePiece)
{
    // 1000 x 70 cells alternating: blocks of 4 x 1, all of mean 128.
    const std::vector<Piece> pieces = drawAlternating(1000, 70);
    // 70000 cells are over the limit, and 1000 / 256 rounds up to 4. The 250 blocks of a row share
    // one colour and join, which leaves one piece a row.
    ASSERT_EQ(pieces.size(), 70u);
    expectCorners(pieces[3].corners, {{0, 3}, {1000, 3}, {1000, 5}, {0, 5}});
    // The mean of 0, 255, 0, 255 is 127.5 and is rounded up; cutting off the fraction would give
    // 127.
    EXPECT_EQ(pieces[3].colour, packRgb(128, 0, 0));
}

TEST(CellGrid, CellsOfTheTransparentColourAreLeftOut)
{
    const PackedRgb black = packRgb(0, 0, 0);  // index 0
    // Run by run: the red cells alone, each reaching into no neighbour.
    const std::vector<Piece> runs = drawAlternating(256, 256, &black);
    ASSERT_EQ(runs.size(), 32768u);
    expectCorners(runs[0].corners, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    EXPECT_EQ(runs[0].colour, packRgb(255, 0, 0));
    // Coarse blocks: the mean of the red cells alone, so every block is red
    // and each coarse row one piece.
    const std::vector<Piece> blocks = drawAlternating(514, 129, &black);
    ASSERT_EQ(blocks.size(), 129u);
    expectCorners(blocks[0].corners, {{0, 0}, {514, 0}, {514, 1}, {0, 1}});
    EXPECT_EQ(blocks[0].colour, packRgb(255, 0, 0));
}

}  // namespace
