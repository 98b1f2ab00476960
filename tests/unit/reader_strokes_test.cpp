// Private line types, caps, joins and mitre limit as a metafile gives them:
// the lines a polyline of a defined pattern is cut into, continuation across
// elements, an undefined type drawn solid, and wide strokes filled as
// outlines; a file without these elements draws as before.
#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/reader_fixture.h"

namespace {

using StrokesTest = ReaderTest;

constexpr Code DEFINITION = CGM_LINE_AND_EDGE_TYPE_DEFINITION;
const Element ABSOLUTE_WIDTHS = {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({0})};
// Line type -11: a repeat length of 30 VDC, dash 20, gap 10.
const Element DASH_20_GAP_10 = {DEFINITION, words({-11, 30, 2, 1})};
const Element LINE_TYPE_11 = {CGM_LINE_TYPE, words({-11})};
const Element EXTENT_1000 = {CGM_VDC_EXTENT, words({0, 0, 1000, 1000})};

using Xs = std::vector<std::pair<float, float>>;

// The x ranges the lines cover, a line that goes on from the last one's end
// merged with it, to a thousandth of a VDC.
Xs lineXs(const std::vector<LineObject>& lines)
{
    Xs xs;
    for (const LineObject& line : lines) {
        const auto rounded = [](float x) { return std::round(x * 1000) / 1000; };
        if (!xs.empty() && xs.back().second == rounded(line.a.x))
            xs.back().second = rounded(line.b.x);
        else
            xs.push_back({rounded(line.a.x), rounded(line.b.x)});
    }
    return xs;
}

struct PatternCase {
    const char* name;
    std::vector<Element> elements;
    Xs lines;
};

TEST_F(StrokesTest, APrivateLineTypeCutsLinesIntoItsDashes)
{
    const Element line = {CGM_POLYLINE, points({{0, 0}, {100, 0}})};
    const Element second = {CGM_POLYLINE, points({{200, 0}, {240, 0}})};
    const PatternCase cases[] = {
        {"defined",
         {ABSOLUTE_WIDTHS, DASH_20_GAP_10, LINE_TYPE_11, line},
         {{0, 20}, {30, 50}, {60, 80}, {90, 100}}},
        {"undefined: solid",
         {ABSOLUTE_WIDTHS, DASH_20_GAP_10, {CGM_LINE_TYPE, words({-12})}, line},
         {{0, 100}}},
        {"initial offset of a third",
         {ABSOLUTE_WIDTHS,
          DASH_20_GAP_10,
          LINE_TYPE_11,
          {CGM_LINE_TYPE_INITIAL_OFFSET, words({0, 21845})},
          line},
         {{0, 10}, {20, 40}, {50, 70}, {80, 100}}},  // a third as 21845/65536
        {"restart at each element",
         {ABSOLUTE_WIDTHS,
          DASH_20_GAP_10,
          LINE_TYPE_11,
          {CGM_LINE_TYPE_CONTINUATION, words({3})},
          line,
          second},
         {{0, 20}, {30, 50}, {60, 80}, {90, 100}, {200, 220}, {230, 240}}},
        {"continue from the element before",
         {ABSOLUTE_WIDTHS,
          DASH_20_GAP_10,
          LINE_TYPE_11,
          {CGM_LINE_TYPE_CONTINUATION, words({2})},
          line,
          second},
         {{0, 20}, {30, 50}, {60, 80}, {90, 100}, {200, 210}, {220, 240}}},
        {"scaled: the repeat length in line widths",
         {{DEFINITION, words({-11, 3, 0, 2, 1})},
          ABSOLUTE_WIDTHS,
          {CGM_LINE_WIDTH, words({10})},
          LINE_TYPE_11,
          line},
         {{0, 20}, {30, 50}, {60, 80}, {90, 100}}},
        {"an odd list: each cycle starts with a dash",
         {ABSOLUTE_WIDTHS, {DEFINITION, words({-11, 40, 1, 1, 2})}, LINE_TYPE_11, line},
         {{0, 10}, {20, 50}, {60, 90}}},
        {"redefined",
         {ABSOLUTE_WIDTHS, DASH_20_GAP_10, {DEFINITION, words({-11, 50, 1, 1})}, LINE_TYPE_11, line},
         {{0, 25}, {50, 75}}},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.elements), FLT_SUCCESS);
        EXPECT_EQ(lineXs(kernelDouble().lines), c.lines);
        EXPECT_EQ(kernelDouble().pens.back().pen.style, PEN_SOLID);
        nextCase();
    }
}

TEST_F(StrokesTest, APatternTooFineForItsLineIsDrawnSolid)
{
    // A repeat length of 1/65536 VDC over a line of 30000: 2e9 dashes.
    ASSERT_EQ(parse({{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({1})},
                     {DEFINITION, words({-11, 0, 1, 1, 1})},
                     LINE_TYPE_11,
                     {CGM_POLYLINE, points({{0, 0}, {30000, 0}})}}),
              FLT_SUCCESS);
    EXPECT_EQ(lineXs(kernelDouble().lines), (Xs{{0, 30000}}));
}

// The extreme corners of the pieces.
struct Reach {
    double left = INFINITY, right = -INFINITY, bottom = INFINITY;
    double diagonal = -INFINITY;  // x - y: the mitre of the corner below reaches 120
};

Reach reachOf(const std::vector<PolygonObject>& polygons)
{
    Reach reach;
    for (const PolygonObject& polygon : polygons) {
        for (const VectorPoint& corner : polygon.corners) {
            reach.left = std::fmin(reach.left, corner.x);
            reach.right = std::fmax(reach.right, corner.x);
            reach.bottom = std::fmin(reach.bottom, corner.y);
            reach.diagonal = std::fmax(reach.diagonal, static_cast<double>(corner.x) - corner.y);
        }
    }
    return reach;
}

TEST_F(StrokesTest, WideStrokesOfCapsAndJoinsAreFilledOutlines)
{
    const std::vector<Element> wide = {EXTENT_1000, ABSOLUTE_WIDTHS, {CGM_LINE_WIDTH, words({20})}};
    const Element corner = {CGM_POLYLINE, points({{0, 0}, {100, 0}, {100, 100}})};
    const auto draw = [&](std::vector<Element> attributes) {
        std::vector<Element> elements = wide;
        elements.insert(elements.end(), attributes.begin(), attributes.end());
        elements.push_back(corner);
        EXPECT_EQ(parse(elements), FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().lines.empty());
        const Reach reach = reachOf(kernelDouble().polygons);
        const PackedRgb brush =
            kernelDouble().brushes.empty() ? 1 : kernelDouble().brushes.back().brush.colour;
        EXPECT_EQ(brush, 0u) << "the line colour";
        nextCase();
        return reach;
    };
    const Reach mitre = draw({{CGM_LINE_JOIN, words({2})}, {CGM_LINE_CAP, words({2, 1})}});
    EXPECT_FLOAT_EQ(mitre.right, 110);
    EXPECT_FLOAT_EQ(mitre.bottom, -10);
    EXPECT_FLOAT_EQ(mitre.left, 0);
    EXPECT_FLOAT_EQ(mitre.diagonal, 120);
    const Reach bevel = draw({{CGM_LINE_JOIN, words({2})}, {CGM_MITRE_LIMIT, words({1, 13107})}});
    EXPECT_FLOAT_EQ(bevel.right, 110);
    EXPECT_FLOAT_EQ(bevel.diagonal, 110);  // the limit of 1.2 widths bevels the mitre of 1.41
    const Reach belowOne = draw({{CGM_LINE_JOIN, words({2})}, {CGM_MITRE_LIMIT, words({0, 0})}});
    EXPECT_FLOAT_EQ(belowOne.diagonal, 110) << "a limit below 1 bevels as 1 does";
    const Reach square = draw({{CGM_LINE_CAP, words({4, 1})}, {CGM_LINE_JOIN, words({4})}});
    EXPECT_FLOAT_EQ(square.left, -10);
    // A narrow pen draws as before, the join notwithstanding: 3 VDC, below a 250th of the extent.
    for (const int32_t width : {1, 3}) {
        ASSERT_EQ(parse({EXTENT_1000,
                         ABSOLUTE_WIDTHS,
                         {CGM_LINE_WIDTH, words({width})},
                         {CGM_LINE_JOIN, words({2})},
                         corner}),
                  FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().lines.size(), 2u);
        EXPECT_TRUE(kernelDouble().polygons.empty());
        nextCase();
    }
}

TEST_F(StrokesTest, APrivateEdgeTypeCutsTheEdgesOfAFilledArea)
{
    ASSERT_EQ(parse({{CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({0})},
                     ABSOLUTE_WIDTHS,
                     DASH_20_GAP_10,
                     {CGM_INTERIOR_STYLE, words({1})},
                     {CGM_EDGE_VISIBILITY, words({1})},
                     {CGM_EDGE_TYPE, words({-11})},
                     {CGM_POLYGON, points({{0, 0}, {100, 0}, {100, 100}})}}),
              FLT_SUCCESS);
    // The first edge as the pattern cuts it; the pattern runs on round the corners.
    const Xs lines = lineXs(kernelDouble().lines);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ((Xs(lines.begin(), lines.begin() + 4)), (Xs{{0, 20}, {30, 50}, {60, 80}, {90, 100}}));
    EXPECT_GT(lines.size(), 6u);
    EXPECT_FALSE(kernelDouble().polygons.empty()) << "the fill";
}

double linesLength(const std::vector<LineObject>& lines)
{
    double length = 0;
    for (const LineObject& line : lines)
        length += std::hypot(line.b.x - line.a.x, line.b.y - line.a.y);
    return length;
}

// A private type cuts every stroked thing: a rectangle's and a circle's
// boundary (their items keep the fill, drawn with the invisible pen), an
// open arc, and POLYGON SET's visible edges, the pattern running on over
// the invisible ones' gaps only where visible edges meet.
TEST_F(StrokesTest, APrivateTypeCutsShapeBoundariesArcsAndFlaggedEdges)
{
    const std::vector<Element> edges = {{CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({0})},
                                        ABSOLUTE_WIDTHS,
                                        DASH_20_GAP_10,
                                        {CGM_INTERIOR_STYLE, words({1})},
                                        {CGM_EDGE_VISIBILITY, words({1})},
                                        {CGM_EDGE_TYPE, words({-11})}};
    const double PI = 3.14159265358979;
    const struct {
        const char* name;
        std::vector<Element> elements;
        double dashed;     // the length the dashes cover
        double tolerance;  // of a flattened curve
        size_t polygons, ellipses;
    } cases[] = {
        // 400 round: 13 repeats and a last dash of 10.
        {"a rectangle", {{CGM_RECTANGLE, points({{0, 0}, {100, 100}})}}, 270, 1e-3, 1, 0},
        {"a circle", {{CGM_CIRCLE, words({0, 0, 100})}}, 2 * PI * 100 * 2 / 3, 8, 0, 1},
        // A quarter of 100 round, 157: 5 repeats and 7 of a dash.
        {"an open arc in the line type",
         {LINE_TYPE_11, {CGM_CIRCULAR_ARC_CENTRE, words({0, 0, 100, 0, 0, 100, 100})}},
         107,
         2,
         0,
         0},
        // Two visible edges, 200 long: 6 repeats and a dash.
        {"a polygon set's visible edges",
         {{CGM_POLYGON_SET, words({0, 0, 1, 100, 0, 1, 100, 100, 0, 0, 100, 2})}},
         140,
         1e-3,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Element> elements = edges;
        elements.insert(elements.end(), c.elements.begin(), c.elements.end());
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        EXPECT_NEAR(linesLength(kernelDouble().lines), c.dashed, c.tolerance);
        for (const LineObject& line : kernelDouble().lines)
            EXPECT_LE(std::hypot(line.b.x - line.a.x, line.b.y - line.a.y), 20.001);
        EXPECT_EQ(kernelDouble().ellipses.size(), c.ellipses);
        if (c.polygons == 1) {
            ASSERT_EQ(kernelDouble().polygons.size(), 1u);
            EXPECT_EQ(kernelDouble().pens.at(kernelDouble().polygons[0].pen).pen.style, PEN_NULL);
        }
        for (const EllipseObject& ellipse : kernelDouble().ellipses)
            EXPECT_EQ(kernelDouble().pens.at(ellipse.pen).pen.style, PEN_NULL);
        nextCase();
    }
}

TEST_F(StrokesTest, DashesOfAWideOutlinedStrokeHaveButtEndsUnlessMatched)
{
    const auto leftmostAfterFirstDash = [&](int32_t dashCap) {
        EXPECT_EQ(parse({EXTENT_1000,
                         ABSOLUTE_WIDTHS,
                         {CGM_LINE_WIDTH, words({4})},
                         DASH_20_GAP_10,
                         LINE_TYPE_11,
                         {CGM_LINE_CAP, words({4, dashCap})},
                         {CGM_POLYLINE, points({{0, 0}, {50, 0}})}}),
                  FLT_SUCCESS);
        double left = INFINITY;
        for (const PolygonObject& polygon : kernelDouble().polygons) {
            for (const VectorPoint& corner : polygon.corners) {
                if (corner.x > 25)
                    left = std::fmin(left, corner.x);
            }
        }
        nextCase();
        return left;
    };
    EXPECT_FLOAT_EQ(leftmostAfterFirstDash(2), 30);  // butt
    EXPECT_FLOAT_EQ(leftmostAfterFirstDash(3), 28);  // the line's square cap, half the width out
}

TEST_F(StrokesTest, DefaultLooksDrawAsTheyDid)
{
    const std::vector<Element> plain = {{CGM_LINE_TYPE, words({2})},
                                        {CGM_LINE_WIDTH, words({20, 0})},
                                        {CGM_POLYLINE, points({{0, 0}, {100, 0}, {100, 100}})}};
    ASSERT_EQ(parse(plain), FLT_SUCCESS);
    const std::vector<std::string> before = kernelDouble().sequence;
    nextCase();
    // A definition that is never selected and an offset leave it as it was.
    std::vector<Element> defined = {DASH_20_GAP_10, {CGM_LINE_TYPE_INITIAL_OFFSET, words({0, 100})}};
    defined.insert(defined.end(), plain.begin(), plain.end());
    ASSERT_EQ(parse(defined), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().sequence, before);
    EXPECT_EQ(before, (std::vector<std::string>{"pen", "line", "line"}));
}

}  // namespace
