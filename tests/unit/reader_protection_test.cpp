// Protection regions as the reader draws through them: BEGIN PROTECTION REGION
// .. END PROTECTION REGION bound a region without drawing, and PROTECTION
// REGION INDICATOR has it clip (keep the inside) or shield (keep the outside)
// lines, filled pieces, ellipses and texts, together with the clip rectangle.
#include <cmath>
#include <vector>

#include "tests/unit/geometry_support.h"
#include "tests/unit/reader_fixture.h"
#include "tests/unit/structure_elements.h"

namespace {

using ProtectionTest = ReaderTest;

constexpr int32_t OFF = 1, CLIP = 2, SHIELD = 3;
constexpr int32_t SOLID = 1;

// Region 7: the triangle x >= 0, y >= 0, x + y <= 300.
std::vector<Element> triangleRegion()
{
    return {{CGM_BEGIN_PROTECTION_REGION, words({7})},
            {CGM_POLYGON, points({{0, 0}, {300, 0}, {0, 300}})},
            {CGM_END_PROTECTION_REGION, Params()}};
}

Element indicator(int32_t use)
{
    return {CGM_PROTECTION_REGION_INDICATOR, words({7, use})};
}

// The triangle region, its indicator, then `drawn`.
std::vector<Element> withRegion(int32_t use, std::vector<Element> drawn)
{
    std::vector<Element> elements = triangleRegion();
    elements.push_back(indicator(use));
    elements.insert(elements.end(), drawn.begin(), drawn.end());
    return elements;
}

Quad quadOf(const PolygonObject& polygon)
{
    Quad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
    return quad;
}

struct Segment {
    float ax, ay, bx, by;
};

void expectLines(const std::vector<LineObject>& lines, const std::vector<Segment>& expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(lines[i].a, expected[i].ax, expected[i].ay);
        expectPoint(lines[i].b, expected[i].bx, expected[i].by);
    }
}

TEST_F(ProtectionTest, TheDefinitionDrawsNothingAndARegionClipsOnlyWhileItsIndicatorSaysSo)
{
    std::vector<Element> elements = triangleRegion();
    for (const Element& element : std::vector<Element>{{CGM_POLYLINE, points({{-100, 100}, {400, 100}})},
                                                       indicator(CLIP),
                                                       {CGM_POLYLINE, points({{-100, 100}, {400, 100}})},
                                                       indicator(OFF),
                                                       {CGM_POLYLINE, points({{-100, 100}, {400, 100}})}})
        elements.push_back(element);
    ASSERT_EQ(parse(elements), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().polygons.empty()) << "the region's polygon is not drawn";
    expectLines(kernelDouble().lines, {{-100, 100, 400, 100}, {0, 100, 200, 100}, {-100, 100, 400, 100}});
}

// A circle bounds a region as its flattened outline, an open polyline as the
// contour it closes: the line y = 500 is kept where it crosses them.
TEST_F(ProtectionTest, ClosedShapesAndOpenLinesBoundTheRegion)
{
    struct Case {
        const char* name;
        Element boundary;
        float from, to;
    };
    const Case cases[] = {
        {"circle", {CGM_CIRCLE, words({500, 500, 100})}, 400, 600},
        {"open polyline", {CGM_POLYLINE, points({{100, 100}, {900, 100}, {500, 900}})}, 300, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{CGM_BEGIN_PROTECTION_REGION, words({7})},
                         c.boundary,
                         {CGM_END_PROTECTION_REGION, Params()},
                         indicator(CLIP),
                         {CGM_POLYLINE, points({{0, 500}, {1000, 500}})}}),
                  FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().ellipses.empty());
        ASSERT_EQ(kernelDouble().lines.size(), 1u);
        EXPECT_NEAR(kernelDouble().lines[0].a.x, c.from, 0.01);
        EXPECT_NEAR(kernelDouble().lines[0].b.x, c.to, 0.01);
        EXPECT_EQ(kernelDouble().lines[0].a.y, 500.0f);
        nextCase();
    }
}

// A region defined inside a hidden application structure is collected all
// the same: hiding concerns what is drawn, and a region is not drawn.
TEST_F(ProtectionTest, ARegionDefinedInAHiddenStructureClips)
{
    std::vector<Element> elements = {beginStructure("hidden"), visibility(0), STRUCTURE_BODY};
    for (const Element& element : triangleRegion())
        elements.push_back(element);
    for (const Element& element : std::vector<Element>{
             END_STRUCTURE, indicator(CLIP), {CGM_POLYLINE, points({{-100, 100}, {400, 100}})}})
        elements.push_back(element);
    ASSERT_EQ(parse(elements), FLT_SUCCESS);
    expectLines(kernelDouble().lines, {{0, 100, 200, 100}});
}

// A line across the triangle is cut where it crosses its edges; with the clip
// rectangle too, only what both keep.
TEST_F(ProtectionTest, LinesAreCutAtTheRegionsEdges)
{
    const Element line{CGM_POLYLINE, points({{-100, 100}, {400, 100}})};
    const Element clipRectangle{CGM_CLIP_RECTANGLE, points({{-50, 0}, {250, 300}})};
    struct Case {
        int32_t use;
        bool rectangle;
        std::vector<Segment> lines;
    };
    const Case cases[] = {
        {CLIP, false, {{0, 100, 200, 100}}},
        {SHIELD, false, {{-100, 100, 0, 100}, {200, 100, 400, 100}}},
        {CLIP, true, {{0, 100, 200, 100}}},
        {SHIELD, true, {{-50, 100, 0, 100}, {200, 100, 250, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use * 10 + c.rectangle);
        std::vector<Element> drawn = {line};
        if (c.rectangle)
            drawn.insert(drawn.begin(), clipRectangle);
        ASSERT_EQ(parse(withRegion(c.use, drawn)), FLT_SUCCESS);
        expectLines(kernelDouble().lines, c.lines);
        nextCase();
    }
}

// A filled rectangle 50..250 x 50..150 against the triangle: its pieces cover
// exactly what is kept, their areas adding up to the kept area.
TEST_F(ProtectionTest, FilledPiecesCoverExactlyWhatTheRegionKeeps)
{
    struct Case {
        int32_t use;
        bool rectangle;  // clip rectangle x <= 200
        double area;
    };
    const Case cases[] = {{CLIP, false, 15000}, {SHIELD, false, 5000}, {CLIP, true, 13750}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use * 10 + c.rectangle);
        std::vector<Element> drawn = {{CGM_INTERIOR_STYLE, words({SOLID})},
                                      {CGM_RECTANGLE, words({50, 50, 250, 150})}};
        if (c.rectangle)
            drawn.insert(drawn.begin(), {CGM_CLIP_RECTANGLE, points({{-1000, -1000}, {200, 1000}})});
        ASSERT_EQ(parse(withRegion(c.use, drawn)), FLT_SUCCESS);
        const auto& polygons = kernelDouble().polygons;
        double area = 0;
        for (const PolygonObject& polygon : polygons)
            area += pieceArea(quadOf(polygon));
        EXPECT_NEAR(area, c.area, 1e-6);
        const auto kept = [&](GeoPoint p) {
            const bool inRegion = p.x + p.y < 300;
            return p.x > 50 && p.x < 250 && p.y > 50 && p.y < 150 && (!c.rectangle || p.x < 200) &&
                   inRegion == (c.use == CLIP);
        };
        int mismatches = 0;
        for (int i = 0; i < 80; ++i) {
            for (int j = 0; j < 80; ++j) {
                const GeoPoint p = {40 + 220 * (i + 0.517) / 80, 40 + 120 * (j + 0.443) / 80};
                int count = 0;
                for (const PolygonObject& polygon : polygons)
                    count += insidePiece(quadOf(polygon), p);
                mismatches += count != static_cast<int>(kept(p));
            }
        }
        EXPECT_EQ(mismatches, 0);
        nextCase();
    }
}

// An ellipse inside stays one item; one across the triangle's long edge is
// flattened, and its lines are cut on that edge.
TEST_F(ProtectionTest, EllipsesAcrossTheBoundaryAreFlattenedAndCut)
{
    for (const int32_t use : {CLIP, SHIELD}) {
        SCOPED_TRACE(use);
        ASSERT_EQ(
            parse(withRegion(use, {{CGM_CIRCLE, words({50, 50, 20})}, {CGM_CIRCLE, words({200, 100, 50})}})),
            FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().ellipses.size(), use == CLIP ? 1u : 0u);
        const auto& lines = kernelDouble().lines;
        ASSERT_GE(lines.size(), 4u);
        int onEdge = 0;
        for (const LineObject& line : lines) {
            for (const VectorPoint& p : {line.a, line.b}) {
                const double side = p.x + p.y - 300.0;
                EXPECT_TRUE(use == CLIP ? side < 0.01 : side > -0.01) << p.x << ", " << p.y;
                if (std::fabs(side) < 0.01) {
                    ++onEdge;
                    continue;
                }
                EXPECT_NEAR(std::hypot(p.x - 200.0, p.y - 100.0), 50.0, 0.01) << "on the circle";
            }
        }
        EXPECT_EQ(onEdge, 2) << "cut where the circle crosses the edge";
        nextCase();
    }
}

TEST_F(ProtectionTest, TextsAreDrawnWhereTheirPositionIsKept)
{
    for (const int32_t use : {CLIP, SHIELD}) {
        ASSERT_EQ(parse(withRegion(use, {{CGM_TEXT, Params().point(50, 50).word(1).string("in")},
                                         {CGM_TEXT, Params().point(250, 250).word(1).string("out")}})),
                  FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().texts.size(), 1u);
        EXPECT_EQ(kernelDouble().texts[0].text, use == CLIP ? "in" : "out");
        nextCase();
    }
}

// Regions in use together: a line is kept where the triangle keeps it and
// the square 100..150 shields it; a region of more points than a region holds
// is not defined, and its indicator clips nothing.
TEST_F(ProtectionTest, RegionsCombineAndOneTooLargeIsNotDefined)
{
    std::vector<Element> elements = withRegion(CLIP, {{CGM_BEGIN_PROTECTION_REGION, words({8})},
                                                      {CGM_RECTANGLE, words({100, 50, 150, 150})},
                                                      {CGM_END_PROTECTION_REGION, Params()},
                                                      {CGM_PROTECTION_REGION_INDICATOR, words({8, SHIELD})},
                                                      {CGM_POLYLINE, points({{-100, 100}, {400, 100}})}});
    Params polygon;
    for (int32_t i = 0; i <= CGM_MAX_REGION_POINTS; ++i)
        polygon.point(i, i % 2 == 0 ? 0 : 100);
    for (const Element& element : std::vector<Element>{{CGM_PROTECTION_REGION_INDICATOR, words({8, OFF})},
                                                       indicator(OFF),
                                                       {CGM_BEGIN_PROTECTION_REGION, words({9})},
                                                       {CGM_POLYGON, polygon},
                                                       {CGM_END_PROTECTION_REGION, Params()},
                                                       {CGM_PROTECTION_REGION_INDICATOR, words({9, CLIP})},
                                                       {CGM_POLYLINE, points({{-100, 100}, {400, 100}})}})
        elements.push_back(element);
    ASSERT_EQ(parse(elements), FLT_SUCCESS);
    expectLines(kernelDouble().lines, {{0, 100, 100, 100}, {150, 100, 200, 100}, {-100, 100, 400, 100}});
    EXPECT_TRUE(kernelDouble().polygons.empty());
}

}  // namespace
