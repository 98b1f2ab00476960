// The line primitives: which lines each element yields and in what order,
// their records, the pen added once, and failures handed on unchanged.
#include <array>
#include <cmath>
#include <string>

#include "reader/output/vector_objects.h"
#include "tests/unit/reader_fixture.h"

namespace {

using LinesTest = ReaderTest;

using Segment = std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;

// Both ends are compared in order, so a line drawn backwards fails. The closing line of a polygon,
// for example, has to run from the last point to the first and not the other way round.
void expectLine(const LineObject& line, const Segment& segment, int32_t pen)
{
    expectHeader(line.header, 52, OBJECT_LINE);
    expectPoint(line.a, segment.first.first, segment.first.second);
    expectPoint(line.b, segment.second.first, segment.second.second);
    EXPECT_EQ(line.pen, pen);
}

// Three points give two lines, and the expected sequence puts the pen before the first of them and
// nowhere else, because each line record needs the pen's index.
TEST_F(LinesTest, FirstPolylineAddsThePenThenOneLinePerSegment)
{
    ASSERT_EQ(parse({{CGM_POLYLINE, points({{0, 0}, {10, 0}, {10, 10}})}}), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "line", "line"}));
    // -1 is what the index holds while no pen has been added. Ruling it out here keeps the two
    // line checks from passing on records that carry -1 themselves.
    ASSERT_NE(reader.vectorOutput.objects.penIndex, -1);
    expectLine(kernelDouble().lines[0], {{0, 0}, {10, 0}}, reader.vectorOutput.objects.penIndex);
    expectLine(kernelDouble().lines[1], {{10, 0}, {10, 10}}, reader.vectorOutput.objects.penIndex);
    // After the add, the remembered pen agrees with the current look, which is the condition under
    // which the next primitive reuses the index instead of adding another pen.
    EXPECT_FALSE(penOutdated(&reader.vectorOutput.objects, reader.look));
    // The vector's own object count covers the two lines and leaves out the pen.
    EXPECT_EQ(reader.vector.objects.count, 2);
}

// One row of the table below: an element, its raw parameters, and the lines expected in drawing
// order. An empty list still expects one pen.
struct PointListCase {
    const char* name;
    Code code;
    Params params;
    std::vector<Segment> lines;
};

TEST_F(LinesTest, EachElementJoinsItsPointsInItsOwnWay)
{
    // Point k is (k, 100 + k), so p(2) is (2, 102). No two points share a coordinate and x differs
    // from y, which makes a skipped point, a repeated one or swapped axes show up.
    const auto p = [](int32_t k) { return std::pair<int32_t, int32_t>{k, 100 + k}; };
    const Params fivePoints = points({p(0), p(1), p(2), p(3), p(4)});
    // A point takes 4 bytes here, two 16-bit coordinates, and a remainder is dropped: 7 bytes hold
    // one point and draw nothing, 10 bytes hold two and draw one line. DISJOINT POLYLINE pairs its
    // points, so the fifth has no partner. A polygon returns to its start, so even two points give
    // two lines, there and back.
    const PointListCase cases[] = {
        {"polyline of 0 bytes", CGM_POLYLINE, Params(), {}},
        {"polyline of 3 bytes", CGM_POLYLINE, bytes({0, 1, 0}), {}},
        {"polyline of 1 point", CGM_POLYLINE, points({p(0)}), {}},
        {"polyline of 7 bytes", CGM_POLYLINE, points({p(0)}).raw({0, 1, 0}), {}},
        {"polyline of 10 bytes", CGM_POLYLINE, points({p(0), p(1)}).raw({0, 9}), {{p(0), p(1)}}},
        {"polyline of 5", CGM_POLYLINE, fivePoints, {{p(0), p(1)}, {p(1), p(2)}, {p(2), p(3)}, {p(3), p(4)}}},
        {"disjoint of 5", CGM_DISJOINT_POLYLINE, fivePoints, {{p(0), p(1)}, {p(2), p(3)}}},
        {"disjoint of 2", CGM_DISJOINT_POLYLINE, points({p(0), p(1)}), {{p(0), p(1)}}},
        {"disjoint of 1", CGM_DISJOINT_POLYLINE, points({p(0)}), {}},
        {"polygon of 3", CGM_POLYGON, points({p(0), p(1), p(2)}), {{p(0), p(1)}, {p(1), p(2)}, {p(2), p(0)}}},
        {"polygon of 2", CGM_POLYGON, points({p(0), p(1)}), {{p(0), p(1)}, {p(1), p(0)}}},
        {"polygon of 1", CGM_POLYGON, points({p(0)}), {}},
        {"polygon of 0", CGM_POLYGON, Params(), {}},
    };
    for (const PointListCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{c.code, c.params, true}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().pens.size(), 1u) << "the pen step runs even without lines";
        // Fatal on purpose: the loop below indexes both lists with the same i, so their sizes must
        // agree first.
        ASSERT_EQ(kernelDouble().lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            expectLine(kernelDouble().lines[i], c.lines[i], reader.vectorOutput.objects.penIndex);
        // A polygon that draws anything is expected to copy exactly one point through the kernel,
        // and the open elements none. With fewer than two points there is no closing line and no
        // copy either.
        EXPECT_EQ(kernelDouble().count(KernelOp::CopyPoint),
                  c.code.elementId == CGM_POLYGON.elementId && !c.lines.empty() ? 1 : 0);
        // The next row counts its pens from zero and its lines from index 0, so the records of
        // this one have to be gone by then.
        nextCase();
    }
}

// The point of the cubic p0, c1, c2, p3 at t.
std::pair<double, double> bezierAt(const std::array<std::pair<double, double>, 4>& q, double t)
{
    // The four weights add up to 1, giving the first point at t = 0 and the last at t = 1. At t =
    // 1/2 they are 1/8, 3/8, 3/8, 1/8, which puts the first test curve at (12000 / 8, 0) = (1500,
    // 0).
    const double s = 1 - t, w[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i)
        x += w[i] * q[i].first, y += w[i] * q[i].second;
    return {x, y};
}

// POLYBEZIER is the curve, flattened: joined lines from each curve's first to
// its last point whose corners lie on it, curves grouped by the continuity.
TEST_F(LinesTest, PolybezierDrawsItsCurvesFlattened)
{
    using Curve = std::array<std::pair<double, double>, 4>;
    // Continuity 2 lets a curve start at the previous one's last point, so 7 points make two
    // curves (4 + 3). Under 1, and under the -9 tried here, each curve takes 4 points of its own,
    // so 7 points make one curve and leave 3 unused. The expected control points are spelled out
    // per curve.
    const struct {
        const char* name;
        int32_t continuity;
        std::vector<std::pair<int32_t, int32_t>> points;
        std::vector<Curve> curves;
    } cases[] = {
        {"one curve",
         1,
         {{0, 0}, {1000, 3000}, {2000, -3000}, {3000, 0}},
         {{{{0, 0}, {1000, 3000}, {2000, -3000}, {3000, 0}}}}},
        {"discontinuous, 8 points",
         1,
         {{0, 0}, {0, 900}, {900, 900}, {900, 0}, {2000, 0}, {2000, 900}, {2900, 900}, {2900, 0}},
         {{{{0, 0}, {0, 900}, {900, 900}, {900, 0}}}, {{{2000, 0}, {2000, 900}, {2900, 900}, {2900, 0}}}}},
        {"continuous, 7 points",
         2,
         {{0, 0}, {0, 900}, {900, 900}, {900, 0}, {900, -900}, {1800, -900}, {1800, 0}},
         {{{{0, 0}, {0, 900}, {900, 900}, {900, 0}}}, {{{900, 0}, {900, -900}, {1800, -900}, {1800, 0}}}}},
        {"another value is discontinuous; a part curve is left out",
         -9,
         {{0, 0}, {0, 900}, {900, 900}, {900, 0}, {2000, 0}, {2000, 900}, {2900, 900}},
         {{{{0, 0}, {0, 900}, {900, 900}, {900, 0}}}}},
        {"3 points", 2, {{0, 0}, {10, 10}, {20, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The continuity is the first word of the parameters and the points follow it.
        Params params = words({c.continuity});
        for (auto [x, y] : c.points)
            params.point(x, y);
        ASSERT_EQ(parse({{CGM_POLYBEZIER, params, true}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().pens.size(), 1u);
        const auto& lines = kernelDouble().lines;
        // This index runs on across all curves of the case: each curve begins at the line after
        // the one that ended its predecessor, and the check after the loop demands that no line is
        // left over.
        size_t next = 0;
        for (const Curve& curve : c.curves) {
            ASSERT_LT(next, lines.size());
            EXPECT_EQ(lines[next].a.x, curve[0].first);
            EXPECT_EQ(lines[next].a.y, curve[0].second);
            // Each corner lies on the curve, the curve's parameter rising along the lines.
            double t = 0;
            // Walks the lines of one curve until its end point is reached. Since t carries over
            // from corner to corner, a corner that jumps back along the curve finds no sample
            // close to it and fails the distance check.
            for (; next < lines.size(); ++next) {
                const LineObject& line = lines[next];
                EXPECT_EQ(line.pen, reader.vectorOutput.objects.penIndex);
                // Starting values that the first sample replaces: 2 lies outside the parameter
                // range and no real distance comes near 1e300.
                double best = 2, bestDistance = 1e300;
                // The bound lies slightly above 1 because adding 1e-4 repeatedly gathers rounding
                // error and could otherwise miss the last sample; the min then keeps the evaluated
                // parameter at 1 or below.
                for (double u = t; u <= 1.0000001; u += 1e-4) {
                    const auto [x, y] = bezierAt(curve, std::min(u, 1.0));
                    const double distance = std::hypot(x - line.b.x, y - line.b.y);
                    if (distance < bestDistance)
                        bestDistance = distance, best = u;
                }
                // The tolerance fits the sampling step. The fastest curve here moves 3 *
                // hypot(1000, 3000), about 9487 units per unit of t, at its ends, so neighbouring
                // samples are at most about 0.95 apart and a corner on the curve is within about
                // 0.48 of one. A coarser step would need a larger tolerance.
                EXPECT_LT(bestDistance, 0.5);
                t = best;
                // The parameter is tested along with the position, so that reaching the end
                // point's coordinates early would not count as the end of the curve.
                if (line.b.x == static_cast<float>(curve[3].first) &&
                    line.b.y == static_cast<float>(curve[3].second) && t > 0.999) {
                    // The break skips the loop's own increment, so the line just consumed is
                    // stepped over here.
                    ++next;
                    break;
                }
                // The curve has not ended yet, so another line must follow, and it must start
                // exactly where this one stopped. The last line of a curve leaves the loop before
                // this check, because a discontinuous curve may start elsewhere: (2000, 0) after
                // (900, 0).
                ASSERT_LT(next + 1, lines.size());
                EXPECT_EQ(lines[next + 1].a.x, line.b.x) << "the lines join";
                EXPECT_EQ(lines[next + 1].a.y, line.b.y);
            }
        }
        // For a case without curves next is still 0, so this also demands that nothing was drawn.
        EXPECT_EQ(next, lines.size());
        if (!c.curves.empty()) {
            EXPECT_GT(lines.size(), 2 * c.curves.size()) << "curved, not straight through the control points";
        }
        nextCase();
    }
    // A continuity without points, a single byte where a whole word is needed, and nothing at all:
    // none is an error, and each draws no lines.
    for (const Params& shortList : {words({1}), bytes({1}), Params()}) {
        ASSERT_EQ(parse({{CGM_POLYBEZIER, shortList, true}}), FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().lines.empty());
        EXPECT_EQ(kernelDouble().pens.size(), 1u) << "the pen step runs even without lines";
        nextCase();
    }
}

// A NON-UNIFORM RATIONAL B-SPLINE quarter circle (order 3, weights 1, sqrt(2) / 2,
// 1), in 64-bit reals: joined lines with the line pen from its first control
// point to its last, their corners on the circle. Its NON-UNIFORM B-SPLINE
// twin without the weights is the parabola's Bezier curve, inside the circle.
TEST_F(LinesTest, SplinesDrawTheirCurvesFlattened)
{
    // Selects 64-bit floating-point reals. It has to come before the spline, whose knots and
    // weights are written below with real64 and would be read at the wrong width otherwise.
    const Element realPrecision{CGM_REAL_PRECISION, words({0, 12, 52})};
    const Element extent{CGM_VDC_EXTENT, words({-10000, -10000, 10000, 10000})};
    // Three control points and order 3, followed by the points in 16-bit coordinates.
    const Params head = words({3, 3}).raw(points({{10000, 0}, {10000, 10000}, {0, 10000}}).bytes);
    // Three points and order 3 need 3 + 3 = 6 knots: 0, 0, 0, 1, 1, 1. The last two values, 0 and
    // 1, are the parameter range to draw. Repeating each end knot three times makes the curve
    // start and end at its outer control points.
    Params spline = head;
    for (const double value : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 1.0})
        spline.real64(value);
    // The weights come after everything else, so the rational spline is the plain one with three
    // more reals.
    Params rational = spline;
    // The middle weight is the cosine of 45 degrees, half the angle of the arc, which is what
    // makes the curve an exact circle. Halfway, x and y are both 10000 * (0.25 + 0.35355) /
    // 0.85355, about 7071.
    for (const double weight : {1.0, std::sqrt(0.5), 1.0})
        rational.real64(weight);
    for (const bool weighted : {true, false}) {
        SCOPED_TRACE(weighted ? "rational" : "not rational");
        const Code code = weighted ? CGM_NON_UNIFORM_RATIONAL_B_SPLINE : CGM_NON_UNIFORM_B_SPLINE;
        ASSERT_EQ(parse({realPrecision, extent, {code, weighted ? rational : spline, true}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().pens.size(), 1u);
        const auto& lines = kernelDouble().lines;
        // Must stop the test on failure, since front() and back() below need at least one line.
        ASSERT_GT(lines.size(), 8u);
        expectPoint(lines.front().a, 10000, 0);
        expectPoint(lines.back().b, 0, 10000);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].pen, reader.vectorOutput.objects.penIndex);
            if (i + 1 < lines.size()) {
                EXPECT_EQ(lines[i + 1].a.x, lines[i].b.x) << "the lines join";
                EXPECT_EQ(lines[i + 1].a.y, lines[i].b.y);
            }
            const double x = lines[i].b.x, y = lines[i].b.y;
            if (weighted) {
                // Single-precision values near 10000 are about 0.001 apart, so 0.01 leaves room
                // for rounding but not for a corner off the circle.
                EXPECT_NEAR(std::hypot(x, y), 10000, 0.01);
                continue;
            }
            // (10000 (1 - t^2), 10000 (2t - t^2)): t from y up to 1/2, from x after.
            const double fromY = 1 - std::sqrt(1 - y / 10000);
            // Solves the parabola for t from one coordinate, then checks both against it. Each
            // half uses the coordinate that changes quickly there: y flattens towards t = 1 and x
            // towards t = 0, where a small rounding error would become a large one in t. The
            // middle corner (7500, 7500) gives 1 - sqrt(0.25) = 0.5.
            const double t = fromY <= 0.5 ? fromY : std::sqrt(1 - x / 10000);
            EXPECT_NEAR(x, 10000 * (1 - t * t), 0.05);
            EXPECT_NEAR(y, 10000 * (2 * t - t * t), 0.05);
        }
        nextCase();
    }
}

TEST_F(LinesTest, ExtremeCoordinatesConvertExactly)
{
    // Both ends of the signed 16-bit range on both axes, so a lost sign or an overflow on the way
    // to the record would show.
    ASSERT_EQ(parse({{CGM_POLYLINE, points({{-32768, 32767}, {32767, -32768}})}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().lines.size(), 1u);
    expectLine(kernelDouble().lines[0], {{-32768, 32767}, {32767, -32768}},
               reader.vectorOutput.objects.penIndex);
}

// Setting the colour to the black it already has must not cost a new pen; (0, 0, 9) must. Five
// lines therefore share two pens, the first three on one and the last two on the other.
TEST_F(LinesTest, ThePenIsAddedAgainOnlyAfterItChanged)
{
    const Element line{CGM_POLYLINE, points({{0, 0}, {1, 1}})};
    ASSERT_EQ(
        parse(
            {line, line, {CGM_LINE_COLOUR, rgb(0, 0, 0)}, line, {CGM_LINE_COLOUR, rgb(0, 0, 9)}, line, line}),
        FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().pens.size(), 2u);
    // Blue sits in the third byte of the packed colour, so 9 becomes 0x090000.
    EXPECT_EQ(kernelDouble().pens[1].pen.colour, 0x090000u);
    const auto& lines = kernelDouble().lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].pen, lines[2].pen);
    EXPECT_NE(lines[2].pen, lines[3].pen);
    EXPECT_EQ(lines[3].pen, reader.vectorOutput.objects.penIndex);
    EXPECT_EQ(lines[4].pen, reader.vectorOutput.objects.penIndex);
}

// A line record needs a pen index, so when the pen cannot be added the element gives up before its
// first line, and the index keeps its -1.
TEST_F(LinesTest, NoPenMeansNoLinesAndNoMemory)
{
    kernelDouble().failAt(KernelOp::AddPen, 1);
    EXPECT_EQ(parse({{CGM_POLYLINE, points({{0, 0}, {1, 1}})}}), FLT_ERR_NOMEM);
    EXPECT_TRUE(kernelDouble().lines.empty());
    EXPECT_EQ(reader.vectorOutput.objects.penIndex, -1);
    EXPECT_TRUE(penOutdated(&reader.vectorOutput.objects, reader.look))
        << "the next primitive would try again";
}

// vkAddLine failing at its k-th call: the parse ends with exactly its result,
// and the lines before it stay in the vector.
TEST_F(LinesTest, ALineFailureEndsTheParseWithItsResult)
{
    // The results are deliberately mixed, with negative values, a positive one and 0. A result of
    // 0 from the kernel stops the drawing like the others, so the reader may not judge by sign
    // alone and has to return the value as it came.
    const struct {
        Code code;
        Params params;
        int failingCall;
        int32_t result;
    } cases[] = {
        {CGM_POLYLINE, points({{0, 0}, {1, 0}, {1, 1}}), 2, -1},
        {CGM_POLYLINE, points({{0, 0}, {1, 0}, {1, 1}}), 2, 0},
        {CGM_POLYLINE, points({{0, 0}, {1, 0}, {1, 1}}), 1, 7},
        {CGM_DISJOINT_POLYLINE, points({{0, 0}, {1, 0}, {1, 1}, {2, 2}}), 2, -9},
        {CGM_POLYGON, points({{0, 0}, {1, 0}, {1, 1}}), 3, -123},  // the closing line
        {CGM_POLYBEZIER, words({1}).raw(points({{0, 0}, {3000, 0}, {3000, 3000}, {6000, 6000}}).bytes), 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code.elementId << " failing at " << c.failingCall);
        // Calls are counted from 1 and the failure has to be set up before the parse. Failing at 3
        // lets two lines through.
        kernelDouble().failAt(KernelOp::AddLine, c.failingCall, c.result);
        // A second element that must not be reached. Some cases fail on the last line of their
        // element, where the call count alone could not tell whether the parse really stopped.
        const Element more{CGM_POLYLINE, points({{5, 5}, {6, 6}})};
        EXPECT_EQ(parse({{c.code, c.params}, more}), c.result);
        EXPECT_EQ(kernelDouble().count(KernelOp::AddLine), c.failingCall) << "nothing after the failure";
        EXPECT_EQ(reader.vector.objects.count, c.failingCall - 1);
        nextCase();
    }
}

}  // namespace
