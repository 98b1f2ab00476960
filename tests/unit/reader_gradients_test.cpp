// INTERIOR STYLE interpolated with INTERPOLATED INTERIOR: filled shapes become
// pieces of graded colour that follow the gradient's stages.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reader/geometry/gradients.h"
#include "tests/unit/reader_fixture.h"

namespace {

constexpr int32_t INTERPOLATED = 6;

// A fixed-point real (the default REAL PRECISION) of whole and 1/65536 parts.
Params fixedReal(double value)
{
    // Rounds to the nearest 1/65536: 0.25 becomes 16384 and 1/255 becomes 257. The result is
    // written as one integer of four bytes.
    const auto scaled = static_cast<int64_t>(std::lround(value * 65536));
    return Params().integer(scaled, 4);
}

// One stage is split up in the element: the designators are written together first, then the
// colours together.
struct Stage {
    double at;  // the designator (ignored for the first colour)
    uint8_t r, g, b;
};

// INTERPOLATED INTERIOR of `style` with the offsets and the colours at their stages.
Params interpolation(int32_t style, std::initializer_list<std::pair<int32_t, int32_t>> offsets,
                     const std::vector<Stage>& stages)
{
    Params params = Params().word(style);
    for (auto [x, y] : offsets)
        params.point(x, y);
    // The count is of designators, one fewer than the colours, because the first colour lies at
    // the gradient's start. Two stages give a count of 1, one real and two colours. Style 3 writes
    // a count of 0 and no designators, yet its colours still follow.
    const int32_t count = style == 3 ? 0 : static_cast<int32_t>(stages.size()) - 1;
    params.word(count);
    // Starting at 1 passes over the first stage's designator, which has no place in the element.
    for (int32_t i = 1; i <= count; ++i)
        params.raw(fixedReal(stages[i].at).bytes);
    for (const Stage& stage : stages)
        params.rgb(stage.r, stage.g, stage.b);
    return params;
}

// A drawn polygon reduced to its place and colour, enough to sort the pieces along the gradient
// and compare neighbours.
struct Piece {
    GeoPoint centre;
    PackedRgb colour;
};

// The largest difference of the three components, so a bound on it holds for each of them: (0,
// 255, 40) against (3, 250, 40) gives 5.
int32_t levelDifference(PackedRgb a, PackedRgb b)
{
    return std::max(
        {std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

// The tests look at what reached the kernel double: each recorded polygon names its brush by an
// index into the recorded brushes, and the colour is read from there.
class GradientTest : public ReaderTest {
protected:
    // The filled pieces drawn (those with a solid brush), with the centres of their corners.
    std::vector<Piece> pieces()
    {
        std::vector<Piece> found;
        for (const PolygonObject& polygon : kernelDouble().polygons) {
            // An index out of range, a negative one included once it is converted, makes at()
            // throw instead of reading past the brushes.
            const BrushDescriptor& brush = kernelDouble().brushes.at(static_cast<size_t>(polygon.brush));
            if (brush.brush.style != BRUSH_SOLID)
                continue;
            GeoPoint centre = {0, 0};
            // The mean of the four corners, which for a trapezoid is not exactly the centre of its
            // area but does to put the pieces in order.
            for (const VectorPoint& corner : polygon.corners)
                centre = {centre.x + corner.x / 4, centre.y + corner.y / 4};
            found.push_back({centre, brush.brush.colour});
        }
        return found;
    }

    // Shoelace formula: the sum is twice the signed area, and dropping the sign makes the
    // direction of the corners irrelevant. A square of 10 x 10 sums to 200 or -200 and gives 100.
    static double areaOf(const PolygonObject& polygon)
    {
        double twice = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const VectorPoint& a = polygon.corners[i];
            const VectorPoint& b = polygon.corners[(i + 1) % 4];
            twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        return std::fabs(twice) / 2;
    }

    // Tells on which side of each edge the point lies. It is outside when two edges disagree,
    // which holds for convex pieces in either corner order. A point on an edge has side 0, sets
    // neither flag for it and so can count as inside.
    static bool contains(const PolygonObject& polygon, GeoPoint point)
    {
        bool below = false, above = false;
        // A piece shrunk to a single point has side 0 for every edge and would otherwise hold any
        // point.
        if (areaOf(polygon) == 0)
            return false;
        for (int32_t i = 0; i < 4; ++i) {
            const VectorPoint& a = polygon.corners[i];
            const VectorPoint& b = polygon.corners[(i + 1) % 4];
            const double side = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
            below = below || side < 0;
            above = above || side > 0;
        }
        return !(below && above);
    }

    // The colour of the filled piece that holds `point`.
    PackedRgb colourAt(GeoPoint point)
    {
        // The first match is taken, so on an edge shared by two pieces the one drawn earlier gives
        // the colour.
        for (const PolygonObject& polygon : kernelDouble().polygons) {
            const BrushDescriptor& brush = kernelDouble().brushes.at(static_cast<size_t>(polygon.brush));
            if (brush.brush.style == BRUSH_SOLID && contains(polygon, point))
                return brush.brush.colour;
        }
        // The failure does not end the test, since a function that returns a value cannot use the
        // fatal form; the caller goes on with colour 0.
        ADD_FAILURE() << "no piece holds (" << point.x << ", " << point.y << ")";
        return 0;
    }
};

TEST_F(GradientTest, ParallelGradientRunsInStepsOfOneLevelFromTheFirstColourToTheLast)
{
    ASSERT_EQ(
        parse({{CGM_INTERIOR_STYLE, words({INTERPOLATED})},
               {CGM_INTERPOLATED_INTERIOR, interpolation(1, {{4000, 0}}, {{0, 0, 255, 40}, {1, 255, 0, 40}})},
               {CGM_RECTANGLE, words({0, 0, 4000, 100})}}),
        FLT_SUCCESS);
    std::vector<Piece> found = pieces();
    // Fatal, because front() and back() below need at least one piece.
    ASSERT_GT(found.size(), 200u);
    // The order of drawing is not under test, so the pieces are put in order along the gradient
    // before neighbours are compared.
    std::sort(found.begin(), found.end(),
              [](const Piece& a, const Piece& b) { return a.centre.x < b.centre.x; });
    EXPECT_LE(levelDifference(found.front().colour, packRgb(0, 255, 40)), 1);
    EXPECT_LE(levelDifference(found.back().colour, packRgb(255, 0, 40)), 1);
    for (size_t i = 1; i < found.size(); ++i) {
        EXPECT_GE(redOf(found[i].colour), redOf(found[i - 1].colour)) << i;
        EXPECT_LE(greenOf(found[i].colour), greenOf(found[i - 1].colour)) << i;
        EXPECT_LE(levelDifference(found[i].colour, found[i - 1].colour), 1) << i;
    }
    double area = 0;
    for (const PolygonObject& polygon : kernelDouble().polygons)
        area += areaOf(polygon);
    // A gap or overlap one unit wide over the height of 100 would change the sum by 100, far
    // beyond the tolerance of 4.
    EXPECT_NEAR(area, 4000.0 * 100, 4.0);  // the pieces cover the rectangle once
}

TEST_F(GradientTest, StagesPlaceTheirColoursAtTheirDesignators)
{
    // Red at 0, green at a quarter of the way, blue at the end.
    ASSERT_EQ(parse({{CGM_FILL_REFERENCE_POINT, points({{100, 0}})},
                     {CGM_INTERIOR_STYLE, words({INTERPOLATED})},
                     {CGM_INTERPOLATED_INTERIOR,
                      interpolation(1, {{8000, 0}}, {{0, 255, 0, 0}, {0.25, 0, 255, 0}, {1, 0, 0, 255}})},
                     {CGM_RECTANGLE, words({100, 0, 8100, 50})}}),
              FLT_SUCCESS);
    // The gradient starts at the reference point, x 100, and is 8000 long, so the green stage is
    // at 100 + 0.25 * 8000 = 2100. At 5100 the way is 0.625, midway between 0.25 and 1, hence half
    // green and half blue.
    EXPECT_LE(levelDifference(colourAt({100, 25}), packRgb(255, 0, 0)), 2);
    EXPECT_LE(levelDifference(colourAt({2100, 25}), packRgb(0, 255, 0)), 2);
    EXPECT_LE(levelDifference(colourAt({5100, 25}), packRgb(0, 128, 128)), 2);
    EXPECT_LE(levelDifference(colourAt({8100, 25}), packRgb(0, 0, 255)), 2);
}

TEST_F(GradientTest, EachFilledShapeTakesTheGradient)
{
    const Params radial = interpolation(2, {{400, 0}, {0, 400}}, {{0, 255, 255, 255}, {1, 0, 0, 0}});
    const Params triangular =
        interpolation(3, {{800, 0}, {0, 800}}, {{0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}});
    struct Case {
        const char* name;
        Params gradient;
        Element shape;
        GeoPoint at;
        PackedRgb expected;
    };
    // All gradients start at (500, 500). For the radial one (500, 100) is 400 away, the full
    // radius, and takes the last colour; (700, 500) is 200 away and takes the middle grey. For the
    // triangular one (1300, 500) is the corner at the first offset, which has the second colour.
    const Case cases[] = {
        {"radial circle, centre",
         radial,
         {CGM_CIRCLE, words({500, 500, 450})},
         {500, 500},
         packRgb(255, 255, 255)},
        {"radial polygon, rim",
         radial,
         {CGM_POLYGON, points({{0, 0}, {1000, 0}, {500, 1000}})},
         {500, 100},
         packRgb(0, 0, 0)},
        {"radial ellipse, half way",
         radial,
         {CGM_ELLIPSE, words({500, 500, 900, 500, 500, 700})},
         {700, 500},
         packRgb(128, 128, 128)},
        {"triangular rectangle, corner",
         triangular,
         {CGM_RECTANGLE, words({500, 500, 1300, 1300})},
         {1300, 500},
         packRgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{CGM_FILL_REFERENCE_POINT, points({{500, 500}})},
                         {CGM_INTERIOR_STYLE, words({INTERPOLATED})},
                         {CGM_INTERPOLATED_INTERIOR, c.gradient},
                         c.shape}),
                  FLT_SUCCESS);
        // An ellipse object has one brush for its whole area, so circles and ellipses must be cut
        // into polygons too.
        EXPECT_TRUE(kernelDouble().ellipses.empty());
        EXPECT_GT(pieces().size(), 20u);
        EXPECT_LE(levelDifference(colourAt(c.at), c.expected), 6);
        // Empties the double, so that colourAt cannot find a piece of the case before.
        nextCase();
    }
}

TEST_F(GradientTest, AHugeAreaStaysUnderThePieceLimit)
{
    // 255 stages from black to white and back over the whole VDC range, on a
    // polygon whose zigzag edge sweeps into 200 trapezoids.
    std::vector<Stage> stages;
    // Red swings between 0 and 255 from each stage to the next, so steps of one level would take
    // 255 * 255 = 65025 bands for a single sweep.
    for (int32_t i = 0; i <= 255; ++i)
        stages.push_back({i / 255.0, static_cast<uint8_t>(i % 2 ? 255 : 0), 0, 0});
    Params zigzag;
    // The left edge jumps between x -32700 and -32000 while y climbs by 320 a point, from -32000
    // to 32000 at point 200.
    for (int32_t i = 0; i <= 200; ++i)
        zigzag.point(i % 2 ? -32000 : -32700, -32000 + 320 * i);
    zigzag.point(32000, 32000).point(32000, -32000);
    ASSERT_EQ(parse({{CGM_INTERIOR_STYLE, words({INTERPOLATED})},
                     {CGM_INTERPOLATED_INTERIOR, interpolation(2, {{32000, 0}, {0, 32000}}, stages)},
                     {CGM_POLYGON, zigzag}}),
              FLT_SUCCESS);
    const size_t drawn = pieces().size();
    // The lower bound shows that the gradient is coarsened to fit, not dropped for a flat fill.
    EXPECT_GT(drawn, 1000u);
    EXPECT_LE(drawn, static_cast<size_t>(GRADED_PIECE_LIMIT));
}

// Without the gradient element there is nothing to grade by, and the rectangle must come out
// whole, as one solid polygon.
TEST_F(GradientTest, InterpolatedStyleWithoutAGradientFillsInTheFillColour)
{
    ASSERT_EQ(parse({{CGM_FILL_COLOUR, rgb(10, 20, 30)},
                     {CGM_INTERIOR_STYLE, words({INTERPOLATED})},
                     {CGM_RECTANGLE, words({0, 0, 100, 100})}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().polygons.size(), 1u);
    const BrushDescriptor& brush =
        kernelDouble().brushes.at(static_cast<size_t>(kernelDouble().polygons[0].brush));
    EXPECT_EQ(brush.brush.style, static_cast<uint32_t>(BRUSH_SOLID));
    EXPECT_EQ(brush.brush.colour, packRgb(10, 20, 30));
}

}  // namespace
