// Filled areas and clipping as the reader adds them: POLYGON and POLYGON SET by
// interior style (pieces of the brush with the invisible pen, covering the
// even-odd interior), their boundaries, and what CLIP RECTANGLE does to lines,
// pieces, rectangles and ellipses.
#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/geometry_support.h"
#include "tests/unit/reader_fixture.h"

namespace {

using AreasTest = ReaderTest;

constexpr int32_t HOLLOW = 0, SOLID = 1, PATTERN = 2, HATCH = 3, EMPTY = 4;
// The closing flags are the plain ones plus 2: 1 becomes 3 and 0 becomes 2, so the low bit still
// tells whether the edge is visible.
constexpr int32_t VISIBLE = 1, INVISIBLE = 0, CLOSE_VISIBLE = 3, CLOSE_INVISIBLE = 2;

// Turns a piece recorded by the kernel double into the form the geometry helpers take. A piece is
// read as exactly four corners.
Quad quadOf(const PolygonObject& polygon)
{
    Quad quad;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
    return quad;
}

// Samples a grid over the box and compares the pieces' cover with `inside`
// (1 inside, 0 outside, -1 too near a flattened curve to tell).
template <typename Inside>
void expectCover(const std::vector<PolygonObject>& polygons, ClipBox box, Inside inside)
{
    // `covered` sums what the predicate expects, not what the pieces cover; it serves the last
    // check below.
    int mismatches = 0, covered = 0;
    for (int i = 0; i < 90; ++i) {
        for (int j = 0; j < 90; ++j) {
            // The uneven offsets keep samples off the round coordinates where the tests put their
            // edges, and differ in x and y so that diagonals are missed too. In a box from -5 to
            // 105 the first sample lies near x = -4.37, the next 1.22 further on.
            const GeoPoint p = {box.left + (box.right - box.left) * (i + 0.517) / 90,
                                box.bottom + (box.top - box.bottom) * (j + 0.443) / 90};
            // Pieces are counted rather than merely detected: a gap gives 0 and an overlap gives
            // 2, and both differ from the expected 1.
            int count = 0;
            for (const PolygonObject& polygon : polygons)
                count += insidePiece(quadOf(polygon), p);
            // The cast lets a predicate return either bool or the three-way int.
            const int expected = static_cast<int>(inside(p));
            if (expected < 0)
                continue;
            covered += expected;
            mismatches += count != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Without this, a box or predicate that expects nothing inside would pass with no pieces at
    // all.
    EXPECT_GT(covered, 0);
}

// Writes the parameters of a POLYGON SET: each point is followed directly by its edge flag.
Params setPoints(std::initializer_list<std::array<int32_t, 3>> list)
{
    Params params;
    for (const auto& [x, y, flag] : list)
        params.point(x, y).word(flag);
    return params;
}

TEST_F(AreasTest, AFilledPolygonBecomesPiecesOfItsEvenOddInterior)
{
    // A pentagram: under the even-odd rule its centre is outside.
    const Contour star = {{500, 0}, {800, 950}, {0, 360}, {1000, 360}, {200, 950}};
    // The three styles share one expected shape; they differ in the brush, checked further down.
    for (int32_t style : {SOLID, HATCH, PATTERN}) {
        SCOPED_TRACE(style);
        ASSERT_EQ(parse({{CGM_EDGE_VISIBILITY, words({0})},
                         {CGM_INTERIOR_STYLE, words({style})},
                         {CGM_POLYGON, points({{500, 0}, {800, 950}, {0, 360}, {1000, 360}, {200, 950}})}}),
                  FLT_SUCCESS);
        const auto& polygons = kernelDouble().polygons;
        ASSERT_FALSE(polygons.empty());
        EXPECT_TRUE(kernelDouble().lines.empty()) << "edges off";
        // Asserted, not just expected, because the index is used for a lookup on the next line.
        ASSERT_GE(reader.vectorOutput.objects.nullPenIndex, 0);
        EXPECT_EQ(kernelDouble().pens.at(reader.vectorOutput.objects.nullPenIndex).pen.style, PEN_NULL);
        for (const PolygonObject& polygon : polygons) {
            expectHeader(polygon.header, 88, OBJECT_POLYGON);
            EXPECT_EQ(polygon.pen, reader.vectorOutput.objects.nullPenIndex);
            // The brush is compared with the reader's current one, which works because a single
            // polygon is drawn per parse.
            EXPECT_EQ(polygon.brush, reader.vectorOutput.objects.brushIndex);
        }
        // No pattern is defined here, so the PATTERN case is filled with a solid brush like SOLID;
        // HATCH alone gets a hatched one.
        EXPECT_EQ(kernelDouble().brushes.back().brush.style, style == HATCH ? BRUSH_HATCHED : BRUSH_SOLID);
        // The box reaches 10 units past the star on all sides, so a piece that strays outside it
        // is caught as well.
        expectCover(polygons, {-10, -10, 1010, 960}, [&](GeoPoint p) { return insideEvenOdd({star}, p); });
        // Comes last because `polygons` refers into the kernel double, and the next style needs a
        // fresh start.
        nextCase();
    }
}

TEST_F(AreasTest, HollowPolygonsKeepTheirOutlineAndEmptyOnesDrawNothing)
{
    const Params triangle = points({{0, 0}, {100, 0}, {50, 80}});
    ASSERT_EQ(parse({{CGM_INTERIOR_STYLE, words({HOLLOW})}, {CGM_POLYGON, triangle}}), FLT_SUCCESS);
    // Three points give three lines, so the side from the last point back to the first is supplied
    // by the reader.
    EXPECT_EQ(kernelDouble().lines.size(), 3u);
    EXPECT_TRUE(kernelDouble().polygons.empty());
    nextCase();

    ASSERT_EQ(parse({{CGM_EDGE_VISIBILITY, words({0})},
                     {CGM_INTERIOR_STYLE, words({EMPTY})},
                     {CGM_POLYGON, triangle}}),
              FLT_SUCCESS);
    // The object count covers lines, pieces and any other kind, so it proves more than empty lists
    // of lines and polygons would.
    EXPECT_EQ(reader.vector.objects.count, 0);
}

// A hollow POLYGON outlined in the fill colour is drawn straight from its
// points; POLYGON SET gathers the same points as a closed area. Both must make
// the same kernel calls: pens, backing pens and clipped lines alike.
TEST_F(AreasTest, HollowPolygonInTheFillColourDrawsAsTheClosedAreaWould)
{
    const Element fillColour{CGM_FILL_COLOUR, rgb(0, 160, 0)};
    const struct {
        const char* name;
        std::vector<Element> prelude;
    } cases[] = {
        {"plain", {fillColour}},
        {"clipped", {fillColour, {CGM_CLIP_RECTANGLE, points({{10, -5}, {90, 60}})}}},
        {"dashed, backed", {fillColour, {CGM_LINE_TYPE, words({2})}, {CGM_TRANSPARENCY, words({0})}}},
    };
    // Draws the polygon twice after the prelude and returns the kernel's record as text. The
    // second drawing brings in whatever state the first one left, such as pens that already exist.
    // `elements` is taken by value because it is extended here.
    const auto drawn = [this](std::vector<Element> elements, Element polygon) {
        elements.push_back(polygon);
        elements.push_back(polygon);
        EXPECT_EQ(parse(elements), FLT_SUCCESS);
        const KernelDouble& kernel = kernelDouble();
        std::vector<std::string> calls = kernel.sequence;
        // The order of calls alone would not show which pens and lines were made, so their number,
        // styles, colours and end points are added to the list. A difference then shows up as one
        // readable string.
        calls.push_back("copies " + std::to_string(kernel.count(KernelOp::CopyPoint)));
        for (const PenDescriptor& pen : kernel.pens)
            calls.push_back("pen " + std::to_string(pen.pen.style) + " " + std::to_string(pen.pen.colour));
        for (const LineObject& line : kernel.lines)
            calls.push_back("line " + std::to_string(line.pen) + " " + std::to_string(line.a.x) + "," +
                            std::to_string(line.a.y) + " " + std::to_string(line.b.x) + "," +
                            std::to_string(line.b.y));
        // The list holds copies of everything, so it stays valid after the case is reset, and the
        // other polygon form starts from the same state.
        nextCase();
        return calls;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> polygon =
            drawn(c.prelude, {CGM_POLYGON, points({{0, 0}, {100, 0}, {50, 80}, {-20, 30}})});
        // The same four points as above; the flag on the last one closes the contour, which
        // POLYGON does by itself.
        const std::vector<std::string> set = drawn(
            c.prelude,
            {CGM_POLYGON_SET,
             setPoints({{0, 0, VISIBLE}, {100, 0, VISIBLE}, {50, 80, VISIBLE}, {-20, 30, CLOSE_VISIBLE}})});
        // Two lists that are both nearly empty would compare equal, so a minimum length is
        // required before the comparison counts.
        EXPECT_GT(polygon.size(), 8u);
        EXPECT_EQ(polygon, set);
    }
}

TEST_F(AreasTest, PolygonSetFillsAllItsContoursTogether)
{
    // A square with a square hole; the contours end at their closing flags.
    const Params set = setPoints({{0, 0, VISIBLE},
                                  {100, 0, VISIBLE},
                                  {100, 100, INVISIBLE},
                                  {0, 100, CLOSE_VISIBLE},
                                  {30, 30, VISIBLE},
                                  {30, 70, INVISIBLE},
                                  {70, 70, VISIBLE},
                                  {70, 30, CLOSE_INVISIBLE}});
    ASSERT_EQ(parse({{CGM_EDGE_VISIBILITY, words({0})},
                     {CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_POLYGON_SET, set}}),
              FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().lines.empty());
    // The point (50, 50) lies within both contours, an even number, and so is outside. Filled one
    // after the other, the squares would cover it twice and the count would be 2 instead of 0.
    expectCover(kernelDouble().polygons, {-5, -5, 105, 105}, [](GeoPoint p) {
        const bool outer = p.x > 0 && p.x < 100 && p.y > 0 && p.y < 100;
        const bool hole = p.x > 30 && p.x < 70 && p.y > 30 && p.y < 70;
        return outer && !hole;
    });
    nextCase();

    // Hollow: the whole boundary with the line pen, whatever the flags.
    ASSERT_EQ(parse({{CGM_POLYGON_SET, set}}), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().polygons.empty());
    // Two contours of four sides each, with the sides marked invisible included.
    ASSERT_EQ(kernelDouble().lines.size(), 8u);
    const LineObject& closing = kernelDouble().lines[3];
    expectPoint(closing.a, 0, 100);
    expectPoint(closing.b, 0, 0);
    // The second contour closes to its own first point, not to the start of the set.
    expectPoint(kernelDouble().lines[7].b, 30, 30);
    EXPECT_EQ(closing.pen, reader.vectorOutput.objects.penIndex);
}

TEST_F(AreasTest, PolygonSetWithoutAClosingFlagClosesAtItsLastPoint)
{
    // The first set gives three lines, the third of them closing it. The second has one point and
    // the third lacks its flag word; neither adds a line, and the load still succeeds.
    ASSERT_EQ(parse({{CGM_POLYGON_SET, setPoints({{0, 0, VISIBLE}, {10, 0, VISIBLE}, {10, 10, VISIBLE}})},
                     {CGM_POLYGON_SET, setPoints({{0, 0, VISIBLE}})},
                     {CGM_POLYGON_SET, Params().point(1, 1)}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().lines.size(), 3u);
    expectPoint(kernelDouble().lines[2].a, 10, 10);
    expectPoint(kernelDouble().lines[2].b, 0, 0);
}

TEST_F(AreasTest, ClippingCutsLinesAndPiecesAndFlattensCrossingEllipses)
{
    // The corners are given upper right first, so the clip rectangle has to work whichever corner
    // comes first.
    const Element clip{CGM_CLIP_RECTANGLE, points({{100, 100}, {0, 0}})};
    ASSERT_EQ(parse({clip,
                     {CGM_POLYLINE, points({{-50, 50}, {50, 50}, {50, 300}})},
                     {CGM_POLYLINE, points({{200, 200}, {300, 300}})}}),
              FLT_SUCCESS);
    // The first polyline keeps two shortened lines: one enters at x = 0, the other leaves at y =
    // 100. The second lies wholly outside and adds nothing.
    ASSERT_EQ(kernelDouble().lines.size(), 2u);
    expectPoint(kernelDouble().lines[0].a, 0, 50);
    expectPoint(kernelDouble().lines[0].b, 50, 50);
    expectPoint(kernelDouble().lines[1].a, 50, 50);
    expectPoint(kernelDouble().lines[1].b, 50, 100);
    nextCase();

    // A filled triangle over the corner: only what lies inside the rectangle.
    ASSERT_EQ(parse({clip,
                     {CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_POLYGON, points({{50, 50}, {150, 50}, {50, 150}})}}),
              FLT_SUCCESS);
    // The slanted side x + y = 200 just touches the clip corner (100, 100), so what remains is the
    // square from 50 to 100. The box runs to 160 to catch any part of the triangle, which reaches
    // 150, left uncut.
    expectCover(kernelDouble().polygons, {40, 40, 160, 160},
                [](GeoPoint p) { return p.x > 50 && p.y > 50 && p.x + p.y < 200 && p.x < 100 && p.y < 100; });
    nextCase();

    // Ellipses: inside one item, outside nothing, crossing flattened lines within the rectangle.
    ASSERT_EQ(parse({clip,
                     {CGM_CIRCLE, words({50, 50, 20})},
                     {CGM_CIRCLE, words({500, 500, 20})},
                     {CGM_CIRCLE, words({100, 50, 30})}}),
              FLT_SUCCESS);
    // The circles span 30 to 70, 480 to 520 and 70 to 130 in x: inside, outside, and crossing the
    // side at x = 100. The first alone may stay an ellipse item.
    ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
    expectPoint(kernelDouble().ellipses[0].centre, 50, 50);
    ASSERT_GT(kernelDouble().lines.size(), 4u);
    for (const LineObject& line : kernelDouble().lines) {
        for (const VectorPoint& p : {line.a, line.b}) {
            EXPECT_LE(p.x, 100.0f);
            // A point at x = 100 can be where a flattened line was cut, which lies on a chord
            // rather than on the circle. Points to the left are corners of the flattening and must
            // lie on it; the circle spans 20 to 80 in y, so no other side cuts it.
            if (p.x < 100.0f) {
                EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 50.0), 30.0, 0.01) << "corners on the circle";
            }
        }
    }
}

TEST_F(AreasTest, RectanglesAgainstTheClipRectangle)
{
    const Element clip{CGM_CLIP_RECTANGLE, points({{0, 0}, {100, 100}})};
    ASSERT_EQ(parse({clip,
                     {CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_EDGE_VISIBILITY, words({1})},
                     {CGM_RECTANGLE, words({10, 10, 20, 20})},
                     {CGM_RECTANGLE, words({200, 200, 300, 300})},
                     {CGM_RECTANGLE, words({50, 50, 150, 80})}}),
              FLT_SUCCESS);
    const auto& polygons = kernelDouble().polygons;
    // One polygon for the rectangle inside, none for the one at 200, and one for the fill of the
    // crossing one.
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].pen, reader.vectorOutput.objects.edgeIndex)
        << "the one inside is one polygon with its edge";
    // With the edge pen on the cut piece, a line would appear along the clip side at x = 100,
    // where the rectangle has no edge. Its edges are therefore separate lines.
    EXPECT_EQ(polygons[1].pen, reader.vectorOutput.objects.nullPenIndex) << "the crossing one's fill";
    expectCover({polygons[1]}, {40, 40, 160, 90},
                [](GeoPoint p) { return p.x > 50 && p.x < 100 && p.y > 50 && p.y < 80; });
    // The sides at y = 50, y = 80 and x = 50 remain, the first two shortened; the side at x = 150
    // is beyond the clip.
    ASSERT_EQ(kernelDouble().lines.size(), 3u) << "its edges, less the side beyond the clip";
    EXPECT_EQ(kernelDouble().lines[0].pen, reader.vectorOutput.objects.edgeIndex);
}

// A text cannot be cut: it is drawn whole where its position lies inside the
// clip rectangle, and left out elsewhere.
TEST_F(AreasTest, TextsAreClippedAtTheirPosition)
{
    // The second text starts 10 units left of the rectangle and is dropped, even if its letters
    // would run into it.
    ASSERT_EQ(parse({{CGM_CLIP_RECTANGLE, points({{0, 0}, {100, 100}})},
                     {CGM_TEXT, Params().point(10, 10).word(1).string("in")},
                     {CGM_TEXT, Params().point(-10, 10).word(1).string("out")}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().texts.size(), 1u);
    EXPECT_EQ(kernelDouble().texts[0].text, "in");
}

TEST_F(AreasTest, ClipIndicatorOffAddsEverythingWhole)
{
    // The rectangle is set once, before clipping is switched off. The second polyline is cut to 0
    // to 10, so the rectangle must survive while the indicator is off.
    ASSERT_EQ(parse({{CGM_CLIP_RECTANGLE, points({{0, 0}, {10, 10}})},
                     {CGM_CLIP_INDICATOR, words({0})},
                     {CGM_POLYLINE, points({{-50, 5}, {50, 5}})},
                     {CGM_CLIP_INDICATOR, words({1})},
                     {CGM_POLYLINE, points({{-50, 5}, {50, 5}})}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().lines.size(), 2u);
    expectPoint(kernelDouble().lines[0].a, -50, 5);
    expectPoint(kernelDouble().lines[1].a, 0, 5);
    expectPoint(kernelDouble().lines[1].b, 10, 5);
}

// A closed figure: its primitives add nothing of their own; END FIGURE fills the
// regions they bound together.
TEST_F(AreasTest, AClosedFigureFillsWhatItsPrimitivesBound)
{
    // Two polylines make a triangle (closed back to its start); a circle inside is a hole.
    const std::vector<Element> figure = {{CGM_BEGIN_FIGURE, Params()},
                                         {CGM_POLYLINE, points({{0, 0}, {1000, 0}})},
                                         {CGM_POLYLINE, points({{1000, 0}, {500, 900}})},
                                         {CGM_CIRCLE, words({500, 300, 100})},
                                         {CGM_END_FIGURE, Params()}};
    // An extent of 1000 flattens the circle to within 1/16 of a unit.
    std::vector<Element> solid = {{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})},
                                  {CGM_EDGE_VISIBILITY, words({0})},
                                  {CGM_INTERIOR_STYLE, words({SOLID})}};
    // The settings go in front of the same figure that is later parsed without them, so the filled
    // and hollow cases bound identical regions.
    solid.insert(solid.end(), figure.begin(), figure.end());
    ASSERT_EQ(parse(solid), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().lines.empty());
    // The circle inside the figure must not become an ellipse item; it counts only as a boundary.
    EXPECT_TRUE(kernelDouble().ellipses.empty());
    expectCover(kernelDouble().polygons, {-10, -10, 1010, 910}, [](GeoPoint p) {
        // The slanted sides rise 900 over 500 units, a slope of 1.8. The left one, from (500, 900)
        // to (0, 0), is not in the file: it exists only because the region is closed.
        const bool triangle = p.y > 0 && p.y < 1.8 * p.x && p.y < 1.8 * (1000 - p.x);
        const double fromCentre = std::hypot(p.x - 500, p.y - 300);
        // Samples within 0.1 of the circle are skipped. That is wider than the 1/16 (0.0625) by
        // which the flattening may be off, so no sample is judged where the lines and the true
        // circle may disagree.
        return std::fabs(fromCentre - 100) < 0.1 ? -1 : triangle && fromCentre > 100 ? 1 : 0;
    });
    nextCase();

    // Hollow: the regions' closed boundaries with the line pen, once, at the end.
    ASSERT_EQ(parse(figure), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().polygons.empty());
    const auto& lines = kernelDouble().lines;
    ASSERT_GT(lines.size(), 3u);
    // The second polyline begins where the first ends, so the two join without an extra line. The
    // third line is the closing side, and the circle's lines come after it.
    expectPoint(lines[0].a, 0, 0);
    expectPoint(lines[1].a, 1000, 0);
    expectPoint(lines[2].a, 500, 900);
    expectPoint(lines[2].b, 0, 0);
    nextCase();

    // A figure the file never ends is drawn at END METAFILE.
    ASSERT_EQ(parse({{CGM_BEGIN_FIGURE, Params()}, {CGM_POLYLINE, points({{0, 0}, {100, 0}, {100, 100}})}}),
              FLT_SUCCESS);
    // Two lines from the polyline and one that closes the region, though no END FIGURE asked for
    // it.
    EXPECT_EQ(kernelDouble().lines.size(), 3u);
    nextCase();

    // NEW REGION starts another region; an END FIGURE without a figure does nothing.
    ASSERT_EQ(parse({{CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_END_FIGURE, Params()},
                     {CGM_BEGIN_FIGURE, Params()},
                     {CGM_POLYLINE, points({{0, 0}, {100, 0}, {100, 100}})},
                     {CGM_NEW_REGION, Params()},
                     {CGM_POLYLINE, points({{200, 0}, {300, 0}, {300, 100}})},
                     {CGM_END_FIGURE, Params()}}),
              FLT_SUCCESS);
    // Two triangles under y = x and y = x - 200. The space between x = 100 and x = 200 must stay
    // uncovered, which fails if the second polyline is joined to the first region.
    expectCover(kernelDouble().polygons, {-10, -10, 310, 110}, [](GeoPoint p) {
        return p.y > 0 && (p.x < 100 ? p.y < p.x : p.x > 200 && p.x < 300 && p.y < p.x - 200);
    });
}

// A figure of NON-UNIFORM RATIONAL B-SPLINE outlines, as text outlines come:
// a closed circle of four rational quarters with a square hole bounded by
// an order 2 spline (a polyline), filled even-odd at END FIGURE.
TEST_F(AreasTest, AFigureOfClosedSplinesFills)
{
    constexpr int32_t R = 400;
    // Order 3 with 9 control points, the last equal to the first so that the curve closes. The
    // point bytes are appended as they are; after them come 9 + 3 = 12 knots, the parameter range
    // and 9 weights.
    Params circle = words({3, 9}).raw(
        points({{R, 0}, {R, R}, {0, R}, {-R, R}, {-R, 0}, {-R, -R}, {0, -R}, {R, -R}, {R, 0}}).bytes);
    // The inner knots 1, 2 and 3 appear twice, which splits the curve into four separate quarters
    // that meet on the axes.
    for (const double knot : {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4})
        circle.real64(knot);
    circle.real64(0).real64(4);
    // Control points on the axes weigh 1 and those at the corners sqrt(0.5), the cosine of 45
    // degrees. With these weights a quarter is an exact circular arc; with equal weights it would
    // be a parabola.
    for (int i = 0; i < 9; ++i)
        circle.real64(i % 2 == 0 ? 1 : std::sqrt(0.5));
    // Order 2 with 5 control points needs 5 + 2 = 7 knots, and has no weights because this element
    // is not rational. The curve runs straight from point to point.
    Params square =
        words({2, 5}).raw(points({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}, {-100, -100}}).bytes);
    for (const double knot : {0, 0, 1, 2, 3, 4, 4})
        square.real64(knot);
    square.real64(0).real64(4);
    // The real precision must come before the splines, since it tells the reader to take their
    // reals in the 64-bit form that real64 writes.
    ASSERT_EQ(parse({{CGM_REAL_PRECISION, words({0, 12, 52})},
                     {CGM_VDC_EXTENT, words({-500, -500, 500, 500})},
                     {CGM_EDGE_VISIBILITY, words({0})},
                     {CGM_INTERIOR_STYLE, words({SOLID})},
                     {CGM_BEGIN_FIGURE, Params()},
                     {CGM_NON_UNIFORM_RATIONAL_B_SPLINE, circle},
                     {CGM_NON_UNIFORM_B_SPLINE, square},
                     {CGM_END_FIGURE, Params()}}),
              FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().lines.empty());
    expectCover(kernelDouble().polygons, {-510, -510, 510, 510}, [](GeoPoint p) {
        const double fromCentre = std::hypot(p.x, p.y);
        const bool hole = std::fabs(p.x) < 100 && std::fabs(p.y) < 100;
        // The circle is flattened and gets the 0.1 margin; the square's sides are straight already
        // and need none.
        return std::fabs(fromCentre - R) < 0.1 ? -1 : fromCentre < R && !hole ? 1 : 0;
    });
}

// A pattern fills as its nearest solid: the mean colour of its cells; one
// never defined in the fill colour.
TEST_F(AreasTest, APatternFillsInTheMeanColourOfItsCells)
{
    const Params table = words({1, 2, 1, 0}).rgb(255, 0, 0).rgb(0, 0, 255);  // index 1, 2 x 1 cells
    // The square is small and convex, so each use of it becomes a single piece and the three
    // polygons below match the three uses in order.
    const Element square{CGM_POLYGON, points({{0, 0}, {10, 0}, {10, 10}, {0, 10}})};
    ASSERT_EQ(parse({{CGM_FILL_COLOUR, rgb(0, 200, 0)},
                     {CGM_PATTERN_TABLE, table},
                     {CGM_INTERIOR_STYLE, words({PATTERN})},
                     {CGM_PATTERN_INDEX, words({1})},
                     square,
                     {CGM_PATTERN_INDEX, words({2})},
                     square,
                     {CGM_INTERIOR_STYLE, words({SOLID})},
                     square}),
              FLT_SUCCESS);
    const auto& polygons = kernelDouble().polygons;
    ASSERT_EQ(polygons.size(), 3u);
    // Each piece is looked up by its own brush index, because the brush current at the end of the
    // parse belongs to the last square alone.
    const auto colourOf = [](const PolygonObject& polygon) {
        return kernelDouble().brushes.at(static_cast<size_t>(polygon.brush)).brush.colour;
    };
    // Red and blue each average 255 and 0 to 127.5, which is rounded up to 128; green stays 0.
    EXPECT_EQ(colourOf(polygons[0]), packRgb(128, 0, 128));
    EXPECT_EQ(colourOf(polygons[1]), packRgb(0, 200, 0)) << "pattern 2 is not defined";
    // Back to solid, the fill colour from the start applies again: using a pattern did not replace
    // it.
    EXPECT_EQ(colourOf(polygons[2]), packRgb(0, 200, 0));
}

TEST_F(AreasTest, FailuresWhileFillingAreHandedOn)
{
    const std::vector<Element> elements = {
        {CGM_INTERIOR_STYLE, words({SOLID})},
        {CGM_POLYGON, points({{0, 0}, {100, 0}, {50, 80}, {0, 80}, {60, 20}})}};
    // The polygon has to break into at least two pieces for this failure to be reached, hence its
    // notch at (60, 20).
    kernelDouble().failAt(KernelOp::AddPolygon, 2, -77);
    EXPECT_EQ(parse(elements), -77);
    // The kernel double also records the piece whose call failed. A count of 2 therefore means
    // that no third piece was tried.
    EXPECT_EQ(kernelDouble().polygons.size(), 2u);
    nextCase();

    kernelDouble().failAt(KernelOp::AddPen, 1);
    // The pen is needed before the first piece, so its failure ends the fill with no polygon
    // added.
    EXPECT_EQ(parse(elements), FLT_ERR_NOMEM) << "no invisible pen";
    EXPECT_TRUE(kernelDouble().polygons.empty());
}

}  // namespace
