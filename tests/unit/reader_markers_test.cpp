// POLYMARKER: the items each marker type adds at each point, in the marker
// size and colour, the pen and brushes added once per colour, and failures.
#include <cmath>
#include <string>

#include "reader/core/handlers.h"
#include "tests/unit/reader_fixture.h"

namespace {

using MarkersTest = ReaderTest;

// Absolute marker sizes, then the marker type, size and colour given.
std::vector<Element> markerHead(int32_t type, int32_t size, Params colour = rgb(0, 0, 0))
{
    // The mode comes before the size because it decides how the size is read: as a length in
    // drawing coordinates when absolute, as a scale factor otherwise.
    return {{CGM_MARKER_SIZE_SPECIFICATION_MODE, words({0})},
            {CGM_MARKER_TYPE, words({type})},
            {CGM_MARKER_SIZE, words({size})},
            {CGM_MARKER_COLOUR, colour}};
}

// Works on its own copy of the head and keeps the order, which matters since a later element
// replaces an earlier setting, as when a test switches the marker type between two POLYMARKERs.
std::vector<Element> with(std::vector<Element> elements, std::initializer_list<Element> more)
{
    elements.insert(elements.end(), more);
    return elements;
}

// Checks the end points alone; the tests that care about a marker's pen compare it separately.
void expectLine(const LineObject& line, float ax, float ay, float bx, float by)
{
    expectPoint(line.a, ax, ay);
    expectPoint(line.b, bx, by);
}

TEST_F(MarkersTest, APlusAtEachPointInTheMarkerColour)
{
    ASSERT_EQ(
        parse(with(markerHead(2, 10, rgb(255, 0, 0)), {{CGM_POLYMARKER, points({{100, 200}, {300, 400}})}})),
        FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    // The pen and both brushes are added together before the first item, although a plus uses no
    // brush. Two points then give two lines each.
    EXPECT_EQ(kd.sequence,
              (std::vector<std::string>{"pen", "brush", "brush", "line", "line", "line", "line"}));
    const LogPen& pen = kd.pens.at(0).pen;
    EXPECT_EQ(pen.style, PEN_SOLID);
    EXPECT_EQ(pen.width, 0);
    EXPECT_EQ(pen.colour, packRgb(255, 0, 0));
    // Size 10 means arms of 5 on either side of the point, the horizontal line first and the
    // vertical one second: 95 to 105 across, 195 to 205 up.
    expectLine(kd.lines.at(0), 95, 200, 105, 200);
    expectLine(kd.lines.at(1), 100, 195, 100, 205);
    expectLine(kd.lines.at(2), 295, 400, 305, 400);
    expectLine(kd.lines.at(3), 300, 395, 300, 405);
    // The marker pen has an index of its own in markerItems, apart from the penIndex that the line
    // primitives use.
    for (const LineObject& line : kd.lines)
        EXPECT_EQ(line.pen, reader.vectorOutput.objects.markerItems.pen);
}

TEST_F(MarkersTest, ACircleIsHollowAndADotFilled)
{
    // The type changes from 4 to 1 between the two elements while size and colour stay, so both
    // markers can share one pen and one pair of brushes.
    ASSERT_EQ(parse(with(markerHead(4, 20, rgb(0, 0, 255)), {{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})},
                                                             {CGM_POLYMARKER, points({{50, 60}})},
                                                             {CGM_MARKER_TYPE, words({1})},
                                                             {CGM_POLYMARKER, points({{70, 80}})}})),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.ellipses.size(), 2u);
    ASSERT_EQ(kd.brushes.size(), 2u);
    const EllipseObject& circle = kd.ellipses[0];
    expectPoint(circle.centre, 50, 60);
    EXPECT_EQ(circle.fullFigure, 1);
    // Half of the marker size of 20.
    EXPECT_EQ(circle.radiusX, 10.0f);
    EXPECT_EQ(circle.radiusY, 10.0f);
    // An ellipse holds its brush as an index in the order the brushes were added, hence the lookup
    // in the recorded list.
    EXPECT_EQ(kd.brushes.at(circle.brush).brush.style, BRUSH_HOLLOW);
    const EllipseObject& dot = kd.ellipses[1];
    expectPoint(dot.centre, 70, 80);
    // As wide as a line of the nominal width, whatever the marker size.
    EXPECT_EQ(dot.radiusX, static_cast<float>(nominalLineWidth(&reader) / 2));
    // A dot that followed the marker size would have radius 10 like the circle.
    EXPECT_LT(dot.radiusX, 5.0f);
    EXPECT_EQ(dot.radiusY, dot.radiusX);
    EXPECT_EQ(kd.brushes.at(dot.brush).brush.style, BRUSH_SOLID);
    EXPECT_EQ(kd.brushes.at(dot.brush).brush.colour, packRgb(0, 0, 255));
    EXPECT_EQ(dot.pen, circle.pen);
}

// Declaring the same green again keeps the pen and brushes; (9, 9, 9) adds one pen and two brushes
// more, which makes 2 and 4. Type 5 draws two lines per marker, so the four markers give 8 lines,
// and the new pen first appears at index 6, the fourth marker.
TEST_F(MarkersTest, ThePenAndBrushesAreAddedAgainOnlyForANewColour)
{
    ASSERT_EQ(parse(with(markerHead(5, 10, rgb(0, 255, 0)), {{CGM_POLYMARKER, points({{0, 0}})},
                                                             {CGM_POLYMARKER, points({{10, 10}})},
                                                             {CGM_MARKER_COLOUR, rgb(0, 255, 0)},
                                                             {CGM_POLYMARKER, points({{20, 20}})},
                                                             {CGM_MARKER_COLOUR, rgb(9, 9, 9)},
                                                             {CGM_POLYMARKER, points({{30, 30}})}})),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    ASSERT_EQ(kd.pens.size(), 2u);
    EXPECT_EQ(kd.pens[1].pen.colour, packRgb(9, 9, 9));
    EXPECT_EQ(kd.brushes.size(), 4u);
    ASSERT_EQ(kd.lines.size(), 8u);
    EXPECT_EQ(kd.lines[5].pen, 0);
    EXPECT_EQ(kd.lines[6].pen, 1);
}

TEST_F(MarkersTest, AMarkerInsideTheClipIsCutToItAndOneOutsideLeftOut)
{
    // A plus on the clip rectangle's right edge, another just beyond it (its
    // arm would reach inside), and a circle across the edge.
    ASSERT_EQ(parse(with(markerHead(2, 20), {{CGM_CLIP_RECTANGLE, points({{0, 0}, {100, 100}})},
                                             {CGM_POLYMARKER, points({{100, 50}, {105, 50}})},
                                             {CGM_MARKER_TYPE, words({4})},
                                             {CGM_POLYMARKER, points({{95, 20}})}})),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    // A circle crossing the edge cannot stay a full ellipse record. Centred at x = 95 with radius
    // 10 it would reach 105, so it arrives as lines.
    EXPECT_EQ(kd.ellipses.size(), 0u);
    ASSERT_GT(kd.lines.size(), 2u);
    // The arms are 10 long. The horizontal one, 90 to 110, is cut at 100, while the vertical one
    // lies on the edge and stays whole. The marker at 105 adds nothing, though its left arm would
    // reach back to 95: the position of the centre decides.
    expectLine(kd.lines[0], 90, 50, 100, 50);
    expectLine(kd.lines[1], 100, 40, 100, 60);
    // The circle: flattened, its ends on the circle or cut at the edge.
    for (size_t i = 2; i < kd.lines.size(); ++i) {
        SCOPED_TRACE(i);
        for (const VectorPoint& end : {kd.lines[i].a, kd.lines[i].b}) {
            // An end off the circle is accepted if it lies exactly on the edge, where the clip put
            // it.
            const bool onCircle = std::abs(std::hypot(end.x - 95.0, end.y - 20.0) - 10.0) < 0.05;
            EXPECT_TRUE(onCircle || end.x == 100.0f) << end.x << ", " << end.y;
            EXPECT_LE(end.x, 100.0f);
        }
    }
}

// A point is two words. Three words hold one point, hence one plus of two lines, and the odd word
// is ignored without an error.
TEST_F(MarkersTest, OnlyWholePointsAreDrawn)
{
    const struct {
        const char* what;
        Params params;
        size_t lines;
    } cases[] = {
        {"no parameters", Params(), 0},
        {"half a point", words({7}), 0},
        {"a point and a half", words({1, 2, 3}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(parse(with(markerHead(2, 4), {{CGM_POLYMARKER, c.params, true}})), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().lines.size(), c.lines);
        nextCase();
    }
}

// The third line belongs to the same single marker, so a failure in the middle of a marker ends
// the parse as well. In the second half the pen fails, and the circle that would need it is not
// added.
TEST_F(MarkersTest, AFailedAddEndsTheParseWithItsResult)
{
    kernelDouble().failAt(KernelOp::AddLine, 3, FLT_ERR_NOMEM);
    EXPECT_EQ(parse(with(markerHead(3, 10), {{CGM_POLYMARKER, points({{0, 0}})}})), FLT_ERR_NOMEM);
    nextCase();
    kernelDouble().failAt(KernelOp::AddPen, 1);
    EXPECT_EQ(parse(with(markerHead(4, 10), {{CGM_POLYMARKER, points({{0, 0}})}})), FLT_ERR_NOMEM);
    EXPECT_EQ(kernelDouble().ellipses.size(), 0u);
}

}  // namespace
