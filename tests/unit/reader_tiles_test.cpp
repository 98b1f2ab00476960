// Tile arrays: BEGIN TILE ARRAY places its tiles along the path, then line by
// line; a BITONAL TILE draws its bits (uncompressed, fax-coded, run-length,
// LZW-coded or null) in its two colours, a TILE its cells in the file's
// colours; tiles that cannot be drawn are ignored and keep their place.
// TRANSPARENT CELL COLOUR leaves the cells of its colour undrawn.
#include "tests/fixtures/lzw_encoder.h"
#include "tests/unit/reader_fixture.h"

namespace {

using TileTest = ReaderTest;

PackedRgb brushColour(const PolygonObject& polygon)
{
    return kernelDouble().brushes.at(polygon.brush).brush.colour;
}

// The rows 10 / 01 of a tile of 2 x 2 cells in each coding (fax black is 1):
// T.6: horizontal, white 0 (00110101), black 1 (010), V0 to the end; VR1
// under the change at 0, V0. T.4 one-dimensional: white 0, black 1, white 1
// (000111); white 1, black 1. Two-dimensional: the same first row after tag
// 1, the T.6 second row after tag 0.
// Run length: runs of a 16-bit count and a bit, each row on 16 bits. LZW:
// the bitmap 80 00 / 40 00.
struct CodedTile {
    const char* what;
    int32_t compression;
    Bytes coded;
};

std::vector<CodedTile> diagonalTiles()
{
    auto bits = [](const char* codes) { return Params().bits(codes).bytes; };
    return {
        {"T.6", 2, bits("001 00110101 010 1  011 1")},
        {"T.4 one-dimensional", 3, bits("00110101 010 000111  000111 010")},
        {"T.4 one-dimensional after EOLs", 3,
         bits("000000000001 00110101 010 000111  000000000001 000111 010")},
        {"T.4 two-dimensional", 4, bits("1 00110101 010 000111  0 011 1")},
        {"run length", 6,
         bits("0000000000000001 1 0000000000000001 0 00000000000000  0000000000000001 0 0000000000000001 1")},
        {"run length, a run past its row's end", 6,
         bits("0000000000000001 1 0111111111111111 0 00000000000000  0000000000000001 0 0000000000000001 1")},
        {"LZW, written by hand", 8, lzw_test::codesOf({256, 0x80, 0, 0x40, 0, 257})},
        {"LZW, encoded", 8, lzw_test::encode({0x80, 0, 0x40, 0})},
    };
}

TEST_F(TileTest, BitonalTilesFollowEachOtherAlongThePath)
{
    // Tile 0: rows 10 / 01; tile 1: rows 11 / 00.
    const Params first = bitonalTile(5, {0x80, 0, 0x40, 0});
    const Params second = bitonalTile(5, {0xC0, 0, 0x00, 0});
    ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                     {CGM_BITONAL_TILE, first, true},
                     {CGM_BITONAL_TILE, second, true},
                     {CGM_END_TILE_ARRAY, {}}},
                    false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    const PackedRgb red = packRgb(255, 0, 0), black = packRgb(0, 0, 0);
    const struct {
        float x, y;  // the piece's first corner
        PackedRgb colour;
    } expected[] = {
        {100, 800, red}, {228, 800, black}, {100, 672, black}, {228, 672, red},  // tile 0
        {356, 800, red}, {356, 672, black},                                      // tile 1: runs of two
    };
    ASSERT_EQ(kd.polygons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        expectPoint(kd.polygons[i].corners[0], expected[i].x, expected[i].y);
        EXPECT_EQ(brushColour(kd.polygons[i]), expected[i].colour);
        EXPECT_EQ(kd.pens.at(kd.polygons[i].pen).pen.style, PEN_NULL);
    }
    // The second tile ends where the array does: x 612, y 544.
    expectPoint(kd.polygons[5].corners[2], 612, 544);
}

TEST_F(TileTest, ATileDrawsItsCellsInTheFilesColours)
{
    // One tile of 2 x 2 cells at 8 bits an index (local precision 8): 2 3 / 4 4,
    // as a bitmap, in runs of a 16-bit count and an index, and LZW-coded.
    const CodedTile cases[] = {
        {"bitmap", 5, {2, 3, 4, 4}},
        {"run length", 6, {0, 1, 2, 0, 1, 3, /**/ 0, 2, 4, 0}},
        {"run length, a run past its row's end", 6, {0, 1, 2, 0, 1, 3, /**/ 0x7F, 0xFF, 4, 0}},
        {"LZW", 8, lzw_test::encode({2, 3, 4, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Params tile = words({c.compression, 0, 8}).byte(0).raw(c.coded);
        ASSERT_EQ(
            parse({{CGM_BEGIN_TILE_ARRAY, words({0, 400, 0, 1, 1, 1, 2, 2, 0, 512, 0, 512, 0, 0, 2, 2})},
                   {CGM_TILE, tile, true}},
                  false),
            FLT_SUCCESS);
        const KernelDouble& kd = kernelDouble();
        ASSERT_EQ(kd.polygons.size(), 3u);
        EXPECT_EQ(brushColour(kd.polygons[0]), packRgb(255, 0, 0));
        EXPECT_EQ(brushColour(kd.polygons[1]), packRgb(0, 255, 0));
        EXPECT_EQ(brushColour(kd.polygons[2]), packRgb(0, 0, 255));
        expectPoint(kd.polygons[2].corners[0], 0, 272);
        expectPoint(kd.polygons[2].corners[2], 256, 144);
        nextCase();
    }
}

TEST_F(TileTest, CellsRunAlongThePathAndLinesTurnFromIt)
{
    // One tile of 2 x 1 cells of 128 VDC at P (500, 500), bits 10.
    const struct {
        const char* what;
        int32_t path, line;
        float secondX, secondY;  // the second cell's first corner
        float endX, endY;        // the corner opposite P
    } cases[] = {
        {"path 180, line 90 from it", 2, 0, 372, 500, 244, 372},
        {"path 90, line 270 from it", 1, 1, 500, 628, 628, 756},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY,
                          words({500, 500, c.path, c.line, 1, 1, 2, 1, 0, 512, 0, 512, 0, 0, 2, 1})},
                         {CGM_BITONAL_TILE, bitonalTile(5, {0x80, 0})}},
                        false),
                  FLT_SUCCESS);
        const KernelDouble& kd = kernelDouble();
        ASSERT_EQ(kd.polygons.size(), 2u);
        expectPoint(kd.polygons[0].corners[0], 500, 500);
        expectPoint(kd.polygons[0].corners[2], c.endX, c.endY);
        expectPoint(kd.polygons[1].corners[0], c.secondX, c.secondY);
        expectPoint(kd.polygons[1].corners[2], c.endX, c.endY);
        nextCase();
    }
}

TEST_F(TileTest, TilesThatCannotBeDrawnAreIgnored)
{
    const Params tile = bitonalTile(5, {0x80, 0, 0x40, 0});
    const struct {
        const char* what;
        std::vector<Element> elements;
    } cases[] = {
        {"outside a tile array", {{CGM_BITONAL_TILE, tile}}},
        {"after END TILE ARRAY",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_END_TILE_ARRAY, {}}, {CGM_BITONAL_TILE, tile}}},
        {"T.6 rows that do not decode (VR1 past the row's end)",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
          {CGM_BITONAL_TILE, bitonalTile(2, Params().bits("011").bytes)}}},
        {"T.4 rows ending before the tile's last",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
          {CGM_BITONAL_TILE, bitonalTile(3, Params().bits("0111").bytes)}}},
        {"a fax-coded tile of more rows than its data has bits",
         {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 2, 9, 0, 512, 0, 512, 0, 0, 2, 9})},
          {CGM_BITONAL_TILE, bitonalTile(2, {0xFF})}}},
        {"a fax-coded tile of more than 8192 x 8192 cells",
         {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 16384, 8193, 1, 0, 1, 0, 0, 0, 16384, 8193})},
          {CGM_BITONAL_TILE, bitonalTile(2, Bytes(1100, 0xFF)), true}}},
        {"a TILE fax-coded",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({2, 0, 1}).byte(0).bits("1 1")}}},
        {"no JPEG",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_BITONAL_TILE, bitonalTile(7, {0xFF, 0xD8})}}},
        {"a TILE of no PNG",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({9, 0, 8}).byte(0).raw({0x89, 'P'})}}},
        {"run-length rows ending before the tile's last cell",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_BITONAL_TILE, bitonalTile(6, {0, 2, 0x80, 0})}}},
        {"run-length rows of a tile of 16384 x 8193 cells, in 4 bytes",
         {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 16384, 8193, 1, 0, 1, 0, 0, 0, 16384, 8193})},
          {CGM_BITONAL_TILE, bitonalTile(6, {0x7F, 0xFF, 0x80, 0}), true}}},
        {"LZW codes past the table",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
          {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::codesOf({256, 0x80, 400}))}}},
        {"LZW data ending before the tile's last row",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
          {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::codesOf({256, 0x80, 0, 257}))}}},
        {"an LZW-coded tile of more than 8 MiB",
         {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 16384, 8193, 1, 0, 1, 0, 0, 0, 16384, 8193})},
          {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::encode(Bytes(4000, 0))), true}}},
        {"an array of no tiles",
         {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 0, 1, 2, 2, 0, 512, 0, 512, 0, 0, 4, 2})},
          {CGM_BITONAL_TILE, tile}}},
        {"a line direction out of range",
         {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 2, 2, 1, 2, 2, 0, 512, 0, 512, 0, 0, 4, 2})},
          {CGM_BITONAL_TILE, tile}}},
        {"cut inside the method parameters",
         {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
          {CGM_BITONAL_TILE, words({5, 16}).byte(1).byte(2).byte(9), true}}},
        {"rows not on 16 bits",
         {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 3, 1, 0, 512, 0, 512, 0, 0, 3, 1})},
          {CGM_TILE, words({5, 8, 8}).byte(0).raw({1, 2, 3}), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(parse(c.elements, false), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().count(KernelOp::AddPolygon), 0);
        nextCase();
    }
}

TEST_F(TileTest, CodedTilesDrawTheirRowsAsBitmapsDo)
{
    // Background black (index 1), foreground red (2): fax white is the background.
    const PackedRgb red = packRgb(255, 0, 0), black = packRgb(0, 0, 0);
    const PackedRgb expected[] = {red, black, black, red};  // cells 10 / 01, a piece each
    for (const auto& c : diagonalTiles()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                         {CGM_BITONAL_TILE, bitonalTile(c.compression, c.coded), true}},
                        false),
                  FLT_SUCCESS);
        const KernelDouble& kd = kernelDouble();
        ASSERT_EQ(kd.polygons.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(brushColour(kd.polygons[i]), expected[i]) << i;
        expectPoint(kd.polygons[3].corners[0], 228, 672);
        nextCase();
    }
}

TEST_F(TileTest, NullTilesAreAllOneOfTheirColours)
{
    // Tile 0 null foreground (red), tile 1 null background (black): one piece each, the whole tile.
    ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                     {CGM_BITONAL_TILE, bitonalTile(1, {})},
                     {CGM_BITONAL_TILE, bitonalTile(0, {})}},
                    false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 2u);
    EXPECT_EQ(brushColour(kd.polygons[0]), packRgb(255, 0, 0));
    expectPoint(kd.polygons[0].corners[0], 100, 800);
    expectPoint(kd.polygons[0].corners[2], 356, 544);
    EXPECT_EQ(brushColour(kd.polygons[1]), packRgb(0, 0, 0));
    expectPoint(kd.polygons[1].corners[0], 356, 800);
    expectPoint(kd.polygons[1].corners[2], 612, 544);
}

TEST_F(TileTest, AnIgnoredTileKeepsItsPlace)
{
    // Tile 0 JPEG that does not decode (not drawn), tile 1 uncompressed: drawn as the second tile.
    ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                     {CGM_BITONAL_TILE, bitonalTile(7, {1, 2})},
                     {CGM_BITONAL_TILE, bitonalTile(5, {0x80, 0, 0x40, 0}), true}},
                    false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 4u);
    expectPoint(kd.polygons[0].corners[0], 356, 800);
}

TEST_F(TileTest, TilesPastTheArraysLastAreIgnored)
{
    const Params tile = bitonalTile(5, {0xC0, 0, 0xC0, 0});
    ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 2, 2, 0, 512, 0, 512, 0, 0, 2, 2})},
                     {CGM_BITONAL_TILE, tile},
                     {CGM_BITONAL_TILE, tile}},
                    false),
              FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().polygons.size(), 2u);  // the first tile's two rows
}

TEST_F(TileTest, CellsOfTheTransparentCellColourAreNotDrawn)
{
    // The tile of cells 10 / 01 (red on black); red (index 2) transparent, then not.
    const Params tile = bitonalTile(5, {0x80, 0, 0x40, 0});
    ASSERT_EQ(parse({{CGM_TRANSPARENT_CELL_COLOUR, words({1}).byte(2)},
                     {CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                     {CGM_BITONAL_TILE, tile, true},
                     {CGM_TRANSPARENT_CELL_COLOUR, words({0}).byte(2)},
                     {CGM_BITONAL_TILE, tile, true}},
                    false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 2u + 4u);
    const PackedRgb black = packRgb(0, 0, 0);
    EXPECT_EQ(brushColour(kd.polygons[0]), black);
    EXPECT_EQ(brushColour(kd.polygons[1]), black);
    // Beside cells left out, a piece reaches into no neighbour.
    expectPoint(kd.polygons[0].corners[0], 228, 800);
    expectPoint(kd.polygons[0].corners[2], 356, 672);
    expectPoint(kd.polygons[1].corners[0], 100, 672);
    EXPECT_EQ(brushColour(kd.polygons[2]), packRgb(255, 0, 0));  // the second tile whole
}

}  // namespace
