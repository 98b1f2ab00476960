// CELL ARRAY: cells as filled pieces with the invisible pen in their colours
// (indexed or direct, of any local precision), runs of one colour as one
// piece, the arrays that are ignored, and failures.
#include "tests/unit/reader_fixture.h"

namespace {

using CellArrayTest = ReaderTest;

// P, Q, R, nx, ny, the local precision and the mode, then the colour list.
Params cellArray(std::initializer_list<int32_t> head, const Bytes& list)
{
    return Params().words(head).raw(list);
}

void expectPiece(const PolygonObject& polygon, std::initializer_list<std::pair<float, float>> corners)
{
    int i = 0;
    for (auto [x, y] : corners) {
        SCOPED_TRACE(i);
        expectPoint(polygon.corners[i++], x, y);
    }
}

PackedRgb brushColour(const PolygonObject& polygon)
{
    const BrushDescriptor& brush = kernelDouble().brushes.at(polygon.brush);
    EXPECT_EQ(brush.brush.style, BRUSH_SOLID);
    return brush.brush.colour;
}

TEST_F(CellArrayTest, IndexedCellsRunByRunFromPTowardR)
{
    // 3 x 3 cells of 100 from P (100, 800) toward R (400, 800), rows toward Q;
    // run length, 16-bit indices 0 to 8 of the default palette.
    Bytes list;
    for (uint8_t index = 0; index < 9; ++index)
        list.insert(list.end(), {0, 1, 0, index});
    ASSERT_EQ(parse({{CGM_CELL_ARRAY, cellArray({100, 800, 400, 500, 400, 800, 3, 3, 16, 0}, list)}}, false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 9u);
    // Each cell reaches a cell into the next column and row, where there is one.
    expectPiece(kd.polygons[0], {{100, 800}, {300, 800}, {300, 600}, {100, 600}});
    expectPiece(kd.polygons[5], {{300, 700}, {400, 700}, {400, 500}, {300, 500}});
    expectPiece(kd.polygons[8], {{300, 600}, {400, 600}, {400, 500}, {300, 500}});
    const PackedRgb palette[] = {packRgb(255, 255, 255), packRgb(0, 0, 0),     packRgb(255, 0, 0),
                                 packRgb(0, 255, 0),     packRgb(0, 0, 255),   packRgb(255, 255, 0),
                                 packRgb(0, 255, 255),   packRgb(255, 0, 255), packRgb(0, 0, 0)};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(brushColour(kd.polygons[i]), palette[i]) << i;
        EXPECT_EQ(kd.pens.at(kd.polygons[i].pen).pen.style, PEN_NULL);
    }
}

TEST_F(CellArrayTest, DirectCellsOfOneColourAreOnePieceAndShareABrush)
{
    // Packed, 8-bit components: red red blue blue / red red red red.
    const Bytes list = {255, 0, 0, 255, 0, 0, 0,   0, 255, 0,   0, 255,
                        255, 0, 0, 255, 0, 0, 255, 0, 0,   255, 0, 0};
    ASSERT_EQ(parse({{CGM_CELL_ARRAY, cellArray({0, 0, 40, 20, 40, 0, 4, 2, 8, 1}, list)}}), FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 3u);
    expectPiece(kd.polygons[0], {{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    expectPiece(kd.polygons[2], {{0, 10}, {40, 10}, {40, 20}, {0, 20}});
    EXPECT_EQ(brushColour(kd.polygons[0]), packRgb(255, 0, 0));
    EXPECT_EQ(brushColour(kd.polygons[1]), packRgb(0, 0, 255));
    EXPECT_EQ(kd.polygons[2].brush, kd.polygons[0].brush);
    EXPECT_EQ(kd.brushes.size(), 2u);
}

TEST_F(CellArrayTest, ALocalPrecisionSpansTheRangeOfItsBits)
{
    // Packed 4-bit components: (15, 0, 0) and (0, 8, 15).
    ASSERT_EQ(parse({{CGM_CELL_ARRAY, cellArray({0, 0, 2, 1, 2, 0, 2, 1, 4, 1}, {0xF0, 0x00, 0x8F})}}),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.polygons.size(), 2u);
    EXPECT_EQ(brushColour(kd.polygons[0]), packRgb(255, 0, 0));
    EXPECT_EQ(brushColour(kd.polygons[1]), packRgb(0, 136, 255));
}

TEST_F(CellArrayTest, PiecesAreCutToTheClipRectangle)
{
    // Two cells of 100 x 100 side by side, the clip rectangle over the left one.
    ASSERT_EQ(
        parse({{CGM_CLIP_RECTANGLE, points({{0, 0}, {100, 100}})},
               {CGM_CELL_ARRAY, cellArray({0, 100, 200, 0, 200, 100, 2, 1, 8, 1}, {255, 0, 0, 0, 0, 255})}}),
        FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_GE(kd.polygons.size(), 1u);
    EXPECT_EQ(brushColour(kd.polygons[0]), packRgb(255, 0, 0));
    for (const PolygonObject& polygon : kd.polygons)
        for (const VectorPoint& corner : polygon.corners) {
            EXPECT_GE(corner.x, 0.0f);
            EXPECT_LE(corner.x, 100.0f);
        }
}

TEST_F(CellArrayTest, ArraysThatCannotBeDrawnAreIgnored)
{
    const struct {
        const char* what;
        Params params;
    } cases[] = {
        {"no columns", cellArray({0, 0, 4, 4, 4, 0, 0, 2, 8, 1}, {1, 2, 3})},
        {"negative rows", cellArray({0, 0, 4, 4, 4, 0, 2, -1, 8, 1}, {1, 2, 3})},
        {"an unknown mode", cellArray({0, 0, 4, 4, 4, 0, 1, 1, 8, 2}, {1, 2, 3})},
        {"a precision of 3 bits", cellArray({0, 0, 4, 4, 4, 0, 1, 1, 3, 1}, {1, 2, 3})},
        {"cut inside the mode", Params().words({0, 0, 4, 4, 4, 0, 1, 1, 8}).byte(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(parse({{CGM_CELL_ARRAY, c.params, true}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().count(KernelOp::AddPolygon), 0);
        EXPECT_EQ(kernelDouble().count(KernelOp::AddPen), 0);
        nextCase();
    }
}

TEST_F(CellArrayTest, AFailedAddEndsTheParseWithItsResult)
{
    const Params params = cellArray({0, 0, 2, 1, 2, 0, 2, 1, 8, 1}, {1, 2, 3, 4, 5, 6});
    kernelDouble().failAt(KernelOp::AddPolygon, 2, FLT_ERR_NOMEM);
    EXPECT_EQ(parse({{CGM_CELL_ARRAY, params}}), FLT_ERR_NOMEM);
    nextCase();
    kernelDouble().failAt(KernelOp::AddBrush, 2);
    EXPECT_EQ(parse({{CGM_CELL_ARRAY, params}}), FLT_ERR_NOMEM);
    EXPECT_EQ(kernelDouble().polygons.size(), 1u);
}

}  // namespace
