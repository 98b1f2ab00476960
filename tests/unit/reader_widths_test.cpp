// Line and edge widths as the host's integer pens hold them: widths finer than
// whole VDC units drawn in finer vector units (and saved so), files that do not
// need them left in VDC; the default width of absolute mode; hollow interiors
// outlined in the fill colour; figures' connecting edges, gaps and closing edges.
#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/reader_fixture.h"
#include "writer/writer.h"

namespace {

using WidthsTest = ReaderTest;

constexpr int32_t ABSOLUTE = 0, SCALED = 1;
constexpr int32_t HOLLOW = 0, SOLID = 1;

Params floats(std::initializer_list<float> values)
{
    Params params;
    for (float value : values)
        params.real32(value);
    return params;
}

std::vector<Element> operator+(std::vector<Element> head, const std::vector<Element>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Floating point VDC over 170 by 100 units, widths and edges in absolute mode.
const std::vector<Element> DRAWING_SHEET = {{CGM_VDC_TYPE, words({1})},
                                            {CGM_VDC_REAL_PRECISION, words({0, 9, 23})},
                                            {CGM_VDC_EXTENT, floats({0, 0, 170, 100})},
                                            {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})},
                                            {CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})}};

Element lineWidth(float width)
{
    return {CGM_LINE_WIDTH, floats({width})};
}

Element line(float x1, float y1, float x2, float y2)
{
    return {CGM_POLYLINE, floats({x1, y1, x2, y2})};
}

int32_t penOfLine(size_t index)
{
    return kernelDouble().pens.at(static_cast<size_t>(kernelDouble().lines.at(index).pen)).pen.width;
}

// The two widths of an S1000D drawing, 0.3 and 0.13 of a 170-unit extent: both
// round to 0 VDC units, so the vector takes units of 1/256 VDC (the extent's
// 170 becomes 43520, the first power of two past 2^15) and every coordinate,
// length and width the items carry is in them.
TEST_F(WidthsTest, WidthsFinerThanVdcUnitsAreDrawnInFinerUnits)
{
    ASSERT_EQ(parse(DRAWING_SHEET +
                    std::vector<Element>{
                        lineWidth(0.3f),
                        {CGM_CLIP_RECTANGLE, floats({0, 0, 100, 100})},
                        {CGM_CLIP_INDICATOR, words({1})},
                        line(10, 20, 150, 20),  // cut at x 100
                        lineWidth(0.13f),
                        line(10, 30, 60, 30),
                        {CGM_CHARACTER_HEIGHT, floats({2.5f})},
                        {CGM_TEXT, floats({20, 40}).word(1).string("S1")},
                        {CGM_EDGE_VISIBILITY, words({1})},
                        {CGM_EDGE_WIDTH, floats({0.2f})},
                        {CGM_INTERIOR_STYLE, words({SOLID})},
                        {CGM_CIRCLE, floats({50, 50, 4})},
                    }),
              FLT_SUCCESS);
    constexpr float UNITS = 256;
    EXPECT_EQ(reader.vectorOutput.objects.units, UNITS);
    EXPECT_EQ(reader.vector.extentMax.x, 170 * UNITS);
    EXPECT_EQ(reader.vector.extentMax.y, 100 * UNITS);
    ASSERT_EQ(kernelDouble().lines.size(), 2u);
    expectPoint(kernelDouble().lines[0].a, 10 * UNITS, 20 * UNITS);
    expectPoint(kernelDouble().lines[0].b, 100 * UNITS, 20 * UNITS);
    EXPECT_EQ(penOfLine(0), 77);  // 0.3 * 256
    EXPECT_EQ(penOfLine(1), 33);  // 0.13 * 256
    ASSERT_EQ(kernelDouble().texts.size(), 1u);
    EXPECT_EQ(kernelDouble().texts[0].object.height, 2.5f * UNITS);
    expectPoint(kernelDouble().texts[0].object.position, 20 * UNITS, 40 * UNITS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
    const EllipseObject& circle = kernelDouble().ellipses[0];
    expectPoint(circle.centre, 50 * UNITS, 50 * UNITS);
    EXPECT_EQ(circle.radiusX, 4 * UNITS);
    EXPECT_EQ(kernelDouble().pens.at(static_cast<size_t>(circle.pen)).pen.width, 51);  // 0.2 * 256
}

// Files whose widths whole VDC units hold, or that give none before their
// first primitive, stay in VDC: their pens and points as they always were.
TEST_F(WidthsTest, FilesWhoseWidthsVdcUnitsHoldStayInVdc)
{
    const struct {
        const char* name;
        std::vector<Element> elements;
        int32_t width;  // of the one line's pen
    } cases[] = {
        {"real VDC, a whole width", DRAWING_SHEET + std::vector<Element>{lineWidth(2.0f), line(0, 0, 9, 9)},
         2},
        {"real VDC, a width rounding loses little of",
         DRAWING_SHEET + std::vector<Element>{lineWidth(9.1f), line(0, 0, 9, 9)}, 9},
        {"real VDC, no width: absolute mode's thinnest line",
         DRAWING_SHEET + std::vector<Element>{line(0, 0, 9, 9)}, 0},
        {"a fine width only after the first primitive",
         DRAWING_SHEET + std::vector<Element>{{CGM_TEXT, floats({1, 1}).word(1).string("a")},
                                              lineWidth(0.3f),
                                              line(0, 0, 9, 9)},
         0},
        {"integer VDC, a whole width",
         {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})},
          {CGM_LINE_WIDTH, words({5})},
          {CGM_POLYLINE, points({{0, 0}, {9, 9}})}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.elements), FLT_SUCCESS);
        EXPECT_EQ(reader.vectorOutput.objects.units, 1.0);
        ASSERT_EQ(kernelDouble().lines.size(), 1u);
        expectPoint(kernelDouble().lines[0].b, 9, 9);
        EXPECT_EQ(penOfLine(0), c.width);
        nextCase();
    }
}

// A save of the finer vector writes its widths scaled as its coordinates: the
// reloaded file draws the two widths in the same ratio to each other and to the picture.
TEST_F(WidthsTest, ASaveKeepsFineWidthsApart)
{
    ASSERT_EQ(parse(DRAWING_SHEET + std::vector<Element>{lineWidth(0.3f), line(10, 20, 150, 20),
                                                         lineWidth(0.13f), line(10, 30, 60, 30)}),
              FLT_SUCCESS);
    const std::string saved = writeTempFile("fine-widths.cgm", {});
    ASSERT_EQ(writeMetafile(&reader.vector, saved.c_str()), FLT_SUCCESS);
    cgmReaderRelease(&reader);
    resetKernelDouble();
    const int32_t file = rkOpen(saved.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    ASSERT_GE(file, 0);
    ASSERT_EQ(cgmReaderParse(&reader, file), FLT_SUCCESS);
    EXPECT_EQ(reader.vectorOutput.objects.units, 1.0);  // whole VDC units hold them now
    ASSERT_EQ(kernelDouble().lines.size(), 2u);
    const double span = reader.vector.extentMax.x - reader.vector.extentMin.x;  // 170 mapped onto 32000
    EXPECT_NEAR(penOfLine(0) / span, 0.3 / 170, 1 / span);  // within a unit of the saved file
    EXPECT_NEAR(penOfLine(1) / span, 0.13 / 170, 1 / span);
}

// Until the file gives a width: absolute mode's is the thinnest line (0, the
// nominal width as ISO 8632-1 has it drawn), the other modes keep theirs.
TEST_F(WidthsTest, TheDefaultWidthOfAbsoluteModeIsTheThinnestLine)
{
    const struct {
        const char* name;
        std::vector<Element> declarations;
        bool real;
        int32_t lineWidth, edgeWidth;
    } cases[] = {
        {"integer VDC, absolute",
         {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})},
          {CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})}},
         false,
         0,
         0},
        {"integer VDC, scaled: 1 VDC unit as ever",
         {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({SCALED})}},
         false,
         1,
         1},
        {"real VDC, scaled: the nominal 1/500 of 0..1000",
         {{CGM_VDC_TYPE, words({1})},
          {CGM_VDC_REAL_PRECISION, words({0, 9, 23})},
          {CGM_VDC_EXTENT, floats({0, 0, 1000, 1000})}},
         true,
         2,
         2},
        {"absolute, the mode given after the extent",
         {{CGM_VDC_EXTENT, points({{0, 0}, {100, 100}})},
          {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({ABSOLUTE})}},
         false,
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Params box = c.real ? floats({10, 10, 20, 20}) : points({{10, 10}, {20, 20}});
        ASSERT_EQ(parse(c.declarations + std::vector<Element>{{CGM_EDGE_VISIBILITY, words({1})},
                                                              {CGM_INTERIOR_STYLE, words({SOLID})},
                                                              {CGM_RECTANGLE, box},
                                                              {CGM_POLYLINE, box}}),
                  FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().polygons.size(), 1u);
        EXPECT_EQ(penOfLine(0), c.lineWidth);
        const size_t edge = static_cast<size_t>(kernelDouble().polygons[0].pen);
        EXPECT_EQ(kernelDouble().pens.at(edge).pen.width, c.edgeWidth);
        nextCase();
    }
}

// A hollow interior's boundary is drawn in the fill colour with the line
// attributes; while edges show, with the edge attributes; in the line colour
// until the file gives a fill colour.
TEST_F(WidthsTest, AHollowBoundaryIsDrawnInTheFillColour)
{
    constexpr PackedRgb RED = packRgb(255, 0, 0), BLUE = packRgb(0, 0, 255), GREEN = packRgb(0, 255, 0);
    const Element blueLine{CGM_LINE_COLOUR, rgb(0, 0, 255)}, redFill{CGM_FILL_COLOUR, rgb(255, 0, 0)};
    const Element edgesOn{CGM_EDGE_VISIBILITY, words({1})}, greenEdge{CGM_EDGE_COLOUR, rgb(0, 255, 0)};
    const Element polygon{CGM_POLYGON, points({{0, 0}, {50, 0}, {50, 50}})};
    const Element circle{CGM_CIRCLE, points({{70, 70}}).word(10)};
    const struct {
        const char* name;
        std::vector<Element> attributes;
        PackedRgb outline;
    } cases[] = {
        {"a fill colour", {blueLine, redFill}, RED},
        {"edges given but off", {blueLine, redFill, greenEdge}, RED},
        {"edges on", {blueLine, redFill, greenEdge, edgesOn}, GREEN},
        {"no fill colour given: the line pen's first colour", {blueLine}, 0},
        {"fill colour as the line's: the line pen", {blueLine, {CGM_FILL_COLOUR, rgb(0, 0, 255)}}, BLUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.attributes +
                        std::vector<Element>{{CGM_INTERIOR_STYLE, words({HOLLOW})}, polygon, circle}),
                  FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().polygons.empty()) << "nothing filled";
        ASSERT_EQ(kernelDouble().lines.size(), 3u);
        for (const LineObject& side : kernelDouble().lines)
            EXPECT_EQ(kernelDouble().pens.at(static_cast<size_t>(side.pen)).pen.colour, c.outline);
        ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
        EXPECT_EQ(kernelDouble().pens.at(static_cast<size_t>(kernelDouble().ellipses[0].pen)).pen.colour,
                  c.outline);
        nextCase();
    }
}

// A solid figure with its edges on: the primitives' own lines are its edges,
// the gap between two primitives and the edge closing a region are not,
// unless a CONNECTING EDGE came just before; the interior is the whole closed region.
TEST_F(WidthsTest, ConnectingEdgesAreDrawnWhereGapsAndClosingEdgesAreNot)
{
    const Element begin{CGM_BEGIN_FIGURE, {}}, end{CGM_END_FIGURE, {}}, connect{CGM_CONNECTING_EDGE, {}};
    const Element firstSide{CGM_POLYLINE, points({{0, 0}, {0, 100}, {100, 100}})};
    const Element afterGap{CGM_POLYLINE, points({{100, 90}, {100, 0}})};
    const struct {
        const char* name;
        std::vector<Element> figure;
        size_t edges;
        bool filled = true;
    } cases[] = {
        {"no connecting edge: the closing edge undrawn", {begin, firstSide, end}, 2},
        {"a connecting edge at the end closes the region with an edge", {begin, firstSide, connect, end}, 3},
        {"a gap undrawn, and the closing edge", {begin, firstSide, afterGap, end}, 3},
        {"a connecting edge over the gap", {begin, firstSide, connect, afterGap, end}, 4},
        {"both connected", {begin, firstSide, connect, afterGap, connect, end}, 5},
        {"a closed primitive keeps its own closing edge",
         {begin, {CGM_POLYGON, points({{0, 0}, {0, 100}, {100, 100}})}, end},
         3},
        {"connecting edges outside a figure change nothing", {connect, firstSide, connect}, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(std::vector<Element>{{CGM_INTERIOR_STYLE, words({SOLID})},
                                             {CGM_FILL_COLOUR, rgb(255, 0, 0)},
                                             {CGM_EDGE_VISIBILITY, words({1})}} +
                        c.figure),
                  FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().lines.size(), c.edges);
        EXPECT_EQ(kernelDouble().polygons.empty(), !c.filled) << "the figure's interior filled";
        nextCase();
    }
}

}  // namespace
