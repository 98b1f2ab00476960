// Arcs as the reader adds them: upright arcs as one ellipse item whose start
// and end follow the arc's sense, slanted ones as lines along the ellipse, and
// closed arcs (pie, chord) as filled pieces of the right area.
#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/geometry_support.h"
#include "tests/unit/reader_fixture.h"

namespace {

using ArcsTest = ReaderTest;

constexpr double PI = 3.14159265358979323846;
constexpr int32_t SOLID = 1, PIE = 0, CHORD = 1;

double piecesArea()
{
    double area = 0;
    for (const PolygonObject& polygon : kernelDouble().polygons) {
        Quad quad;
        for (int i = 0; i < 4; ++i)
            quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
        area += pieceArea(quad);
    }
    return area;
}

// Upright arcs: the item runs counter-clockwise, so an arc the file turns
// clockwise has its start and end exchanged.
TEST_F(ArcsTest, UprightArcsAreEllipseItemsTurnedCounterClockwise)
{
    struct Case {
        std::string name;
        Code code;
        Params params;
        float centreX, centreY, radiusX, radiusY;
        std::pair<float, float> start, end;
    };
    const Case cases[] = {
        {"elliptical, x then y",
         CGM_ELLIPTICAL_ARC,
         words({100, 100, 140, 100, 100, 125, 10, 0, 0, 10}),
         100,
         100,
         40,
         25,
         {110, 100},
         {100, 110}},
        {"elliptical, y then x (clockwise)",
         CGM_ELLIPTICAL_ARC,
         words({100, 100, 100, 125, 140, 100, 10, 0, 0, 10}),
         100,
         100,
         40,
         25,
         {100, 110},
         {110, 100}},
        {"three points, counter-clockwise",
         CGM_CIRCULAR_ARC_3_POINT,
         words({10, 0, 0, 10, -10, 0}),
         0,
         0,
         10,
         10,
         {10, 0},
         {-10, 0}},
        {"three points, clockwise",
         CGM_CIRCULAR_ARC_3_POINT,
         words({-10, 0, 0, 10, 10, 0}),
         0,
         0,
         10,
         10,
         {10, 0},
         {-10, 0}},
        {"centre reversed",
         CGM_CIRCULAR_ARC_CENTRE_REVERSED,
         words({50, 50, 5, 0, 0, 5, 20}),
         50,
         50,
         20,
         20,
         {50, 55},
         {55, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{c.code, c.params}}), FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
        EXPECT_TRUE(kernelDouble().lines.empty());
        const EllipseObject& arc = kernelDouble().ellipses[0];
        expectHeader(arc.header, 92, OBJECT_ELLIPSE);
        EXPECT_EQ(arc.fullFigure, 0);
        EXPECT_NEAR(arc.centre.x, c.centreX, 1e-4);
        EXPECT_NEAR(arc.centre.y, c.centreY, 1e-4);
        EXPECT_NEAR(arc.radiusX, c.radiusX, 1e-4);
        EXPECT_NEAR(arc.radiusY, c.radiusY, 1e-4);
        EXPECT_NEAR(arc.start.x, c.start.first, 1e-4);
        EXPECT_NEAR(arc.start.y, c.start.second, 1e-4);
        EXPECT_NEAR(arc.end.x, c.end.first, 1e-4);
        EXPECT_NEAR(arc.end.y, c.end.second, 1e-4);
        EXPECT_EQ(arc.pen, reader.vectorOutput.objects.penIndex);
        nextCase();
    }
}

TEST_F(ArcsTest, SlantedEllipticalArcFollowsItsConjugateDiametersFromFirstTowardSecond)
{
    // u = (300, 300), v = (-100, 100) about (1000, 1000); the arc from the ray
    // along u to the ray along v takes the quarter between them.
    ASSERT_EQ(parse({{CGM_ELLIPTICAL_ARC, words({1000, 1000, 1300, 1300, 900, 1100, 3, 3, -1, 1})}}),
              FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().ellipses.empty());
    const auto& lines = kernelDouble().lines;
    ASSERT_GT(lines.size(), 3u);
    expectPoint(lines.front().a, 1300, 1300);
    EXPECT_NEAR(lines.back().b.x, 900, 1e-3);
    EXPECT_NEAR(lines.back().b.y, 1100, 1e-3);
    for (size_t i = 0; i < lines.size(); ++i) {
        // On the ellipse: (p - c) = cos t u + sin t v with cos t, sin t >= 0.
        const double dx = lines[i].b.x - 1000.0, dy = lines[i].b.y - 1000.0;
        const double a = (dx + dy) / 600.0, b = (dy - dx) / 200.0;
        EXPECT_NEAR(a * a + b * b, 1.0, 1e-4);
        EXPECT_GE(a, -1e-6);
        EXPECT_GE(b, -1e-6);
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i + 1].a.x, lines[i].b.x);
        }
    }
}

TEST_F(ArcsTest, ClosedArcsFillTheirPieOrChord)
{
    struct Case {
        std::string name;
        Code code;
        Params params;
        double area;
        double arcLength;  // flattening within 2 VDC units loses at most that much of the area per unit
    };
    // Quarter of a circle of radius 1000; of an ellipse 2000 x 500 (|det| = 10^6) a half.
    const double quarter = PI * 1000 * 1000 / 4;
    const Case cases[] = {
        {"centre close, pie", CGM_CIRCULAR_ARC_CENTRE_CLOSE, words({0, 0, 1, 0, 0, 1, 1000, PIE}), quarter,
         1571},
        {"centre close, chord", CGM_CIRCULAR_ARC_CENTRE_CLOSE, words({0, 0, 1, 0, 0, 1, 1000, CHORD}),
         quarter - 500000, 1571},
        {"three point close, chord", CGM_CIRCULAR_ARC_3_POINT_CLOSE,
         words({1000, 0, 0, 1000, -1000, 0, CHORD}), 2 * quarter, 3142},
        {"elliptical close, pie", CGM_ELLIPTICAL_ARC_CLOSE, words({0, 0, 2000, 0, 0, 500, 1, 0, -1, 0, PIE}),
         PI * 1e6 / 2, 4300},
        {"slanted elliptical close, chord", CGM_ELLIPTICAL_ARC_CLOSE,
         words({0, 0, 1000, 1000, -250, 250, 1, 1, -1, -1, CHORD}), PI * 500000 / 2, 3300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{CGM_VDC_EXTENT, words({0, 0, 32000, 32000})},
                         {CGM_EDGE_VISIBILITY, words({0})},
                         {CGM_INTERIOR_STYLE, words({SOLID})},
                         {c.code, c.params}}),
                  FLT_SUCCESS);
        EXPECT_LE(piecesArea(), c.area + 1);
        EXPECT_GE(piecesArea(), c.area - 2 * c.arcLength);
        for (const PolygonObject& polygon : kernelDouble().polygons)
            EXPECT_EQ(polygon.pen, reader.vectorOutput.objects.nullPenIndex);
        EXPECT_TRUE(kernelDouble().lines.empty()) << "edges off";
        nextCase();
    }
}

TEST_F(ArcsTest, HollowClosedArcDrawsItsBoundaryWithTheLinePen)
{
    ASSERT_EQ(parse({{CGM_CIRCULAR_ARC_CENTRE_CLOSE, words({0, 0, 1, 0, 0, 1, 1000, PIE})}}), FLT_SUCCESS);
    const auto& lines = kernelDouble().lines;
    ASSERT_GT(lines.size(), 3u);
    EXPECT_TRUE(kernelDouble().polygons.empty());
    expectPoint(lines.front().a, 1000, 0);
    expectPoint(lines[lines.size() - 2].b, 0, 0);  // to the centre
    expectPoint(lines.back().b, 1000, 0);          // and back to the start
}

TEST_F(ArcsTest, ThreeCollinearPointsDrawTheLineFromFirstToLast)
{
    ASSERT_EQ(parse({{CGM_CIRCULAR_ARC_3_POINT, words({0, 0, 5, 5, 10, 10})}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().lines.size(), 1u);
    expectPoint(kernelDouble().lines[0].a, 0, 0);
    expectPoint(kernelDouble().lines[0].b, 10, 10);
    EXPECT_TRUE(kernelDouble().ellipses.empty());
}

// First and last points one: the whole circle on the first and middle points
// as a diameter's ends (not a dot at the first point).
TEST_F(ArcsTest, ThreePointArcBackToItsStartIsTheCircleOnItsDiameter)
{
    ASSERT_EQ(parse({{CGM_CIRCULAR_ARC_3_POINT, words({0, 0, 60, 80, 0, 0})}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
    const EllipseObject& circle = kernelDouble().ellipses[0];
    EXPECT_NEAR(circle.centre.x, 30, 1e-4);
    EXPECT_NEAR(circle.centre.y, 40, 1e-4);
    EXPECT_NEAR(circle.radiusX, 50, 1e-4);
    EXPECT_NEAR(circle.radiusY, 50, 1e-4);
}

TEST_F(ArcsTest, SlantedEllipsesFollowTheirConjugateDiameters)
{
    // Slanted diameters of a circle: one upright ellipse item.
    ASSERT_EQ(parse({{CGM_ELLIPSE, words({0, 0, 30, 30, -30, 30})}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
    EXPECT_NEAR(kernelDouble().ellipses[0].radiusX, std::sqrt(1800.0), 1e-4);
    EXPECT_NEAR(kernelDouble().ellipses[0].radiusY, std::sqrt(1800.0), 1e-4);
    nextCase();

    // A slanted ellipse: pieces when filled, and a closed run of lines on it, here its edge.
    ASSERT_EQ(parse({{CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_EDGE_VISIBILITY, words({1})},
                     {CGM_ELLIPSE, words({0, 0, 0, 2500, 4000, 1000})}}),
              FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().ellipses.empty());
    const auto& lines = kernelDouble().lines;
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines.back().b.x, lines.front().a.x);
    EXPECT_EQ(lines.back().b.y, lines.front().a.y);
    for (const LineObject& line : lines) {
        // (p - c) = cos t (0, 2500) + sin t (4000, 1000).
        const double sine = line.a.x / 4000.0, cosine = (line.a.y - 1000.0 * sine) / 2500.0;
        EXPECT_NEAR(sine * sine + cosine * cosine, 1.0, 1e-4);
        EXPECT_EQ(line.pen, reader.vectorOutput.objects.edgeIndex);
    }
    EXPECT_NEAR(piecesArea(), PI * 2500 * 4000, PI * 1e7 * 2e-3);
    nextCase();

    // Hollow, the same run of lines with the line pen.
    ASSERT_EQ(parse({{CGM_ELLIPSE, words({0, 0, 0, 2500, 4000, 1000})}}), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().polygons.empty());
    ASSERT_GT(kernelDouble().lines.size(), 8u);
    EXPECT_EQ(kernelDouble().lines[0].pen, reader.vectorOutput.objects.penIndex);
}

}  // namespace
