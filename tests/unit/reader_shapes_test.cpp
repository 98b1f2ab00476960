// The shape primitives: rectangle, circle, arcs and ellipse records, the
// lengths each accepts, the pen and brush step, and failures handed on.
#include <string>
#include <vector>

#include "reader/output/vector_objects.h"
#include "tests/unit/reader_fixture.h"

namespace {

using ShapesTest = ReaderTest;

// Pen and brush are compared with the reader's current indices, so call this while the ellipse's
// own pen and brush are still the latest added. The radii are compared exactly, which works
// because the tests use whole numbers that a float holds without rounding. The start and end
// points are left to the caller, as they matter for arcs.
void expectEllipse(const EllipseObject& ellipse, const CgmReader& reader, float cx, float cy,
                   int32_t fullFigure, float radiusX, float radiusY)
{
    expectHeader(ellipse.header, 92, OBJECT_ELLIPSE);
    expectPoint(ellipse.centre, cx, cy);
    EXPECT_EQ(ellipse.fullFigure, fullFigure);
    EXPECT_EQ(ellipse.radiusX, radiusX);
    EXPECT_EQ(ellipse.radiusY, radiusY);
    EXPECT_EQ(ellipse.word76, 0u);
    EXPECT_EQ(ellipse.word80, 0u);
    EXPECT_EQ(ellipse.pen, reader.vectorOutput.objects.penIndex);
    EXPECT_EQ(ellipse.brush, reader.vectorOutput.objects.brushIndex);
}

// The element gives two opposite corners and the other two are made from them: x changes first,
// then y. The second y, 5, is below the first, 20, which shows that the corners are kept as given
// and not sorted.
TEST_F(ShapesTest, RectangleIsAPolygonOfItsFourCornersInOrder)
{
    ASSERT_EQ(parse({{CGM_RECTANGLE, words({10, 20, 30, 5})}}), FLT_SUCCESS);
    // Pen and brush come first because the polygon stores their indices.
    EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "brush", "polygon"}));
    const PolygonObject& polygon = kernelDouble().polygons.at(0);
    expectHeader(polygon.header, 88, OBJECT_POLYGON);
    expectPoint(polygon.corners[0], 10, 20);
    expectPoint(polygon.corners[1], 30, 20);
    expectPoint(polygon.corners[2], 30, 5);
    expectPoint(polygon.corners[3], 10, 5);
    EXPECT_EQ(polygon.pen, reader.vectorOutput.objects.penIndex);
    EXPECT_EQ(polygon.brush, reader.vectorOutput.objects.brushIndex);
    // An index of -1 means that nothing was added, and two of those would still pass the
    // comparisons above.
    EXPECT_NE(reader.vectorOutput.objects.penIndex, -1);
    EXPECT_NE(reader.vectorOutput.objects.brushIndex, -1);
}

// A radius of -5 stays -5, unlike the radii of ELLIPSE, which come out positive. A full figure
// leaves its start and end points at zero.
TEST_F(ShapesTest, CircleKeepsItsRadiusAsRead)
{
    ASSERT_EQ(parse({{CGM_CIRCLE, words({100, -200, 50})}, {CGM_CIRCLE, words({0, 0, -5})}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 2u);
    expectEllipse(kernelDouble().ellipses[0], reader, 100, -200, 1, 50, 50);
    expectEllipse(kernelDouble().ellipses[1], reader, 0, 0, 1, -5, -5);
    expectPoint(kernelDouble().ellipses[0].start, 0, 0);
    expectPoint(kernelDouble().ellipses[0].end, 0, 0);
}

TEST_F(ShapesTest, CentreArcRunsFromTheCentrePlusTheStartVectorToTheCentrePlusTheEndVector)
{
    // Centre (100, 100), start vector (50, 0), end vector (0, 50) and radius 50, so the arc runs
    // from (150, 100) to (100, 150). The closed form has one more word, the close type, which is
    // absent here.
    const Params arc = words({100, 100, 50, 0, 0, 50, 50});
    ASSERT_EQ(parse({{CGM_CIRCULAR_ARC_CENTRE, arc}, {CGM_CIRCULAR_ARC_CENTRE_CLOSE, arc}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 2u) << "a closed arc of 14 bytes is drawn open";
    for (const EllipseObject& ellipse : kernelDouble().ellipses) {
        expectEllipse(ellipse, reader, 100, 100, 0, 50, 50);
        expectPoint(ellipse.start, 150, 100);
        expectPoint(ellipse.end, 100, 150);
    }

    nextCase();
    // The sums are exact integers, beyond the 16-bit range too.
    ASSERT_EQ(parse({{CGM_CIRCULAR_ARC_CENTRE, words({32000, -32000, 32000, -32000, 1, 1, 9})}}),
              FLT_SUCCESS);
    // 32000 + 32000 = 64000 would wrap in a 16-bit sum, yet a float holds it exactly. The radius
    // of 9 does not match the start vector's length, and the end points follow the vectors
    // regardless.
    expectPoint(kernelDouble().ellipses.at(0).start, 64000, -64000);
    expectPoint(kernelDouble().ellipses.at(0).end, 32001, -31999);
}

// A radiusX of 0 marks a case whose ellipse must not be added; radiusY is then not looked at.
struct EllipseCase {
    const char* name;
    std::vector<int32_t> params;  // centre, first and second conjugate diameter end points
    float radiusX;                // 0: dropped
    float radiusY;
};

TEST_F(ShapesTest, EllipseRadiiComeFromTheEndPointsOnTheAxes)
{
    // The end point level with the centre gives radiusX and the one straight above or below it
    // gives radiusY, whichever comes first. Off centre: (60, 200) lies 40 from x = 100 and (100,
    // 230) lies 30 from y = 200, hence 40 and 30. Two points on the vertical leave radiusX without
    // a source, and an end point on the centre gives no radius, so both of those are dropped.
    const EllipseCase cases[] = {
        {"axes in order", {0, 0, 40, 0, 0, -25}, 40, 25},
        {"axes reversed", {0, 0, 0, -25, 40, 0}, 40, 25},
        {"off centre", {100, 200, 60, 200, 100, 230}, 40, 30},
        {"both on the vertical", {0, 0, 0, 30, 0, -20}, 0, 0},
        {"zero radius", {0, 0, 0, 0, 40, 0}, 0, 0},
    };
    for (const EllipseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Params params;
        for (int32_t value : c.params)
            params.word(value);
        // A dropped ellipse is no error: the parse succeeds for each case.
        ASSERT_EQ(parse({{CGM_ELLIPSE, params}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().pens.size(), 1u) << "pen and brush are added even for a dropped ellipse";
        EXPECT_EQ(kernelDouble().brushes.size(), 1u);
        if (c.radiusX == 0) {
            EXPECT_TRUE(kernelDouble().ellipses.empty());
        } else {
            ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
            expectEllipse(kernelDouble().ellipses[0], reader, static_cast<float>(c.params[0]),
                          static_cast<float>(c.params[1]), 1, c.radiusX, c.radiusY);
        }
        nextCase();
    }
}

// A wrong length fails RECTANGLE, CIRCLE and ELLIPSE before any pen or brush;
// the other shapes skip the element and the parse goes on.
TEST_F(ShapesTest, EachShapeChecksItsLengthFirst)
{
    // The objects column counts polygons and ellipses together. RECTANGLE takes 8 bytes and puts
    // up with a few spare ones, 10 and 11 here but not 12, while CIRCLE and ELLIPSE want exactly 6
    // and 12.
    const struct {
        Code code;
        int32_t length;
        int32_t result;
        size_t objects;
    } cases[] = {
        // clang-format off
        {CGM_RECTANGLE, 8, FLT_SUCCESS, 1},    {CGM_RECTANGLE, 10, FLT_SUCCESS, 1},
        {CGM_RECTANGLE, 11, FLT_SUCCESS, 1},   {CGM_RECTANGLE, 12, FLT_ERR_FORMAT, 0},
        {CGM_RECTANGLE, 7, FLT_ERR_FORMAT, 0}, {CGM_RECTANGLE, 0, FLT_ERR_FORMAT, 0},
        {CGM_CIRCLE, 6, FLT_SUCCESS, 1},       {CGM_CIRCLE, 5, FLT_ERR_FORMAT, 0},
        {CGM_CIRCLE, 8, FLT_ERR_FORMAT, 0},    {CGM_ELLIPSE, 12, FLT_SUCCESS, 1},
        {CGM_ELLIPSE, 10, FLT_ERR_FORMAT, 0},  {CGM_ELLIPSE, 14, FLT_ERR_FORMAT, 0},
        {CGM_CIRCULAR_ARC_CENTRE, 14, FLT_SUCCESS, 1},  {CGM_CIRCULAR_ARC_CENTRE, 12, FLT_SUCCESS, 0},
        {CGM_CIRCULAR_ARC_CENTRE, 15, FLT_SUCCESS, 0},  {CGM_CIRCULAR_ARC_CENTRE_CLOSE, 12, FLT_SUCCESS, 0},
        {CGM_CIRCULAR_ARC_CENTRE, 16, FLT_SUCCESS, 0},  // CLOSE's length: an open arc has no close type
        {CGM_CIRCULAR_ARC_3_POINT, 12, FLT_SUCCESS, 1}, {CGM_CIRCULAR_ARC_3_POINT, 10, FLT_SUCCESS, 0},
        {CGM_CIRCULAR_ARC_3_POINT_CLOSE, 12, FLT_SUCCESS, 0},
        // clang-format on
    };
    // Words 0, 0, 40, 0, 0, 40, 40, 1: a visible shape of every kind.
    const std::vector<uint8_t> values = {0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 40, 0, 40, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code.elementId << " of " << c.length << " bytes");
        // Each case sends the first bytes of the same 16, so a length above 16 would read past the
        // end of the vector. Six bytes make a circle of radius 40 at the origin; twelve make an
        // ellipse with end points (40, 0) and (0, 40), or an arc through three points that are not
        // on one line.
        const Params params = Params().raw(Bytes(values.begin(), values.begin() + c.length));
        // The polyline behind the shape shows whether the parse went on: its line is there after a
        // skipped element and missing after a failure.
        EXPECT_EQ(parse({{c.code, params, true}, {CGM_POLYLINE, points({{0, 0}, {1, 1}})}}), c.result);
        EXPECT_EQ(kernelDouble().polygons.size() + kernelDouble().ellipses.size(), c.objects);
        EXPECT_EQ(kernelDouble().pens.size(), c.result == FLT_SUCCESS ? 1u : 0u)
            << "shared with the polyline";
        // The polyline needs no brush, so one brush for each drawn shape shows that a skipped arc
        // stopped before the pen and brush step.
        EXPECT_EQ(kernelDouble().brushes.size(), c.objects);
        EXPECT_EQ(kernelDouble().lines.size(), c.result == FLT_SUCCESS ? 1u : 0u);
        nextCase();
    }
}

// Nothing changes the look between these shapes, so the first one's pen and brush serve them all,
// and the polyline uses the same pen because no edge attribute was given.
TEST_F(ShapesTest, PenAndBrushAreAddedOnceForARunOfShapes)
{
    ASSERT_EQ(parse({{CGM_RECTANGLE, words({0, 0, 1, 1})},
                     {CGM_CIRCLE, words({0, 0, 1})},
                     {CGM_ELLIPSE, words({0, 0, 1, 0, 0, 1})},
                     {CGM_CIRCULAR_ARC_CENTRE, words({0, 0, 1, 0, 0, 1, 1})},
                     {CGM_POLYLINE, points({{0, 0}, {1, 1}})}}),
              FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().sequence,
              (std::vector<std::string>{"pen", "brush", "polygon", "ellipse", "ellipse", "ellipse", "line"}));
    EXPECT_EQ(kernelDouble().lines.at(0).pen, kernelDouble().polygons.at(0).pen);
}

// A filled shape's outline: the line pen while the file gives no edge
// attribute (as files that never speak of edges always drew), else the edge
// pen while EDGE VISIBILITY is on and the invisible pen while it is off.
TEST_F(ShapesTest, FilledShapesAreOutlinedByTheLinePenUntilTheFileGivesEdges)
{
    struct Case {
        const char* name;
        std::vector<Element> edges;
        enum { LINE_PEN, EDGE_PEN, NO_PEN } outline;
    };
    const Case cases[] = {
        {"no edge attribute", {}, Case::LINE_PEN},
        {"edges off", {{CGM_EDGE_VISIBILITY, words({0})}}, Case::NO_PEN},
        {"an edge colour alone: edges stay off", {{CGM_EDGE_COLOUR, rgb(255, 0, 0)}}, Case::NO_PEN},
        {"edges on", {{CGM_EDGE_VISIBILITY, words({1})}, {CGM_EDGE_COLOUR, rgb(255, 0, 0)}}, Case::EDGE_PEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Line and edge colours differ, so the colour of the outline tells which pen drew it.
        std::vector<Element> elements = {{CGM_LINE_COLOUR, rgb(0, 255, 0)}, {CGM_INTERIOR_STYLE, words({1})}};
        elements.insert(elements.end(), c.edges.begin(), c.edges.end());
        elements.push_back({CGM_RECTANGLE, words({0, 0, 10, 10})});
        elements.push_back({CGM_CIRCLE, words({0, 0, 5})});
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().polygons.size(), 1u);
        ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
        // The pen is found through the polygon's index, not by its place in the list, so other
        // pens may be recorded as well. The check for -1 has to come before the cast to size_t.
        const int32_t pen = kernelDouble().polygons[0].pen;
        EXPECT_EQ(kernelDouble().ellipses[0].pen, pen);
        ASSERT_GE(pen, 0);
        const LogPen& drawn = kernelDouble().pens.at(static_cast<size_t>(pen)).pen;
        switch (c.outline) {
            case Case::LINE_PEN:
                EXPECT_EQ(drawn.colour, 0x00FF00u) << "the line colour";
                break;
            case Case::EDGE_PEN:
                // Red sits in the low byte of a packed colour, so rgb(255, 0, 0) reads 0x0000FF.
                EXPECT_EQ(drawn.colour, 0x0000FFu) << "the edge colour";
                break;
            case Case::NO_PEN:
                EXPECT_EQ(drawn.style, PEN_NULL);
                break;
        }
        nextCase();
    }
}

// The sequence lists attempts, failed ones included: the pen add fails, yet "pen" is there and
// "brush" follows. No polygon is tried after that. The failed object stays outdated, so it is
// still due to be added, while the one that succeeded keeps its index.
TEST_F(ShapesTest, BothAddsAreTriedBeforeAMissingOneFailsTheShape)
{
    const Element rectangle{CGM_RECTANGLE, words({0, 0, 1, 1})};
    kernelDouble().failAt(KernelOp::AddPen, 1);
    EXPECT_EQ(parse({rectangle}), FLT_ERR_NOMEM);
    EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "brush"}));
    EXPECT_TRUE(penOutdated(&reader.vectorOutput.objects, reader.look));
    EXPECT_FALSE(brushOutdated(&reader.vectorOutput.objects, reader.look));
    EXPECT_NE(reader.vectorOutput.objects.brushIndex, -1);
    nextCase();

    // The same with the roles swapped: the pen is up to date, and the brush index stays at -1
    // because its add gave none.
    kernelDouble().failAt(KernelOp::AddBrush, 1);
    EXPECT_EQ(parse({{CGM_CIRCLE, words({0, 0, 1})}}), FLT_ERR_NOMEM);
    EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "brush"}));
    EXPECT_FALSE(penOutdated(&reader.vectorOutput.objects, reader.look));
    EXPECT_TRUE(brushOutdated(&reader.vectorOutput.objects, reader.look));
    EXPECT_EQ(reader.vectorOutput.objects.brushIndex, -1);
}

TEST_F(ShapesTest, AShapeFailureEndsTheParseWithItsResult)
{
    // Results 0 and 2 end the parse just as the negative ones do, and each comes back unchanged. A
    // failed pen or brush add differs: it is reported as FLT_ERR_NOMEM.
    const struct {
        Code code;
        Params params;
        KernelOp op;
        int32_t result;
    } cases[] = {
        {CGM_RECTANGLE, words({0, 0, 1, 1}), KernelOp::AddPolygon, 0},
        {CGM_RECTANGLE, words({0, 0, 1, 1}), KernelOp::AddPolygon, -1},
        {CGM_CIRCLE, words({0, 0, 1}), KernelOp::AddEllipse, -42},
        {CGM_CIRCULAR_ARC_CENTRE, words({0, 0, 1, 0, 0, 1, 1}), KernelOp::AddEllipse, 2},
        {CGM_ELLIPSE, words({0, 0, 1, 0, 0, 1}), KernelOp::AddEllipse, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code.elementId << " returning " << c.result);
        // The second add fails, so the first shape goes through and the third must never be tried;
        // two calls in all show that.
        kernelDouble().failAt(c.op, 2, c.result);
        const Element shape{c.code, c.params};
        EXPECT_EQ(parse({shape, shape, shape}), c.result);
        EXPECT_EQ(kernelDouble().count(c.op), 2);
        // The first shape alone is counted: neither the failed one nor the pen and brush added
        // before it.
        EXPECT_EQ(reader.vector.objects.count, 1);
        nextCase();
    }
}

}  // namespace
