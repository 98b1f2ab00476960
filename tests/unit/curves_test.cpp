// Curves: the parameter of a ray on an ellipse given by conjugate diameters,
// arc sweeps and directions, upright ellipses, circles through three points,
// and flattening that stays within the tolerance of the true curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/results.h"
#include "reader/geometry/curves.h"
#include "tests/support/module_test.h"
#include "tests/unit/geometry_support.h"

namespace {

// Checks the curve geometry against formulas written out here: points on an ellipse are centre +
// cos t * u + sin t * v, and cubics are evaluated in Bernstein form. Flattened curves are
// collected in a PointBuffer, copied into a vector and measured by how far the true curve strays
// from the polyline. An arc appends its own start point but a cubic does not, so cubic tests that
// measure the polyline append the start first. Further cases cover step limits, the view, the work
// budget and a failed allocation.
constexpr double PI = 3.14159265358979323846;

using CurveTest = ModuleTest;

// Copies the points, so a test can free the buffer before its checks; a failing ASSERT returns at
// once and would skip a later free.
std::vector<GeoPoint> pointsOf(const PointBuffer& buffer)
{
    return std::vector<GeoPoint>(buffer.points, buffer.points + buffer.count);
}

// The largest distance from a dense sampling of `curve` to the polyline.
template <typename Curve>
double worstDistance(const std::vector<GeoPoint>& polyline, Curve curve)
{
    // Measures from curve to polyline, not the other way round. A polyline of fewer than two
    // points has no segment, so the result stays at 1e300 and fails any tolerance used here.
    double worst = 0;
    for (int i = 0; i <= 2000; ++i) {
        const GeoPoint p = curve(i / 2000.0);
        double nearest = 1e300;
        for (size_t k = 0; k + 1 < polyline.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, polyline[k], polyline[k + 1]));
        worst = std::max(worst, nearest);
    }
    return worst;
}

// A quarter pixel of 4000 is one part in 16000, so 32000 gives 2. A size of -1 gives the same
// tolerance as a size of 1.
TEST_F(CurveTest, ToleranceIsAQuarterPixelOfA4000PixelPicture)
{
    EXPECT_DOUBLE_EQ(curveTolerance(32000), 2.0);
    EXPECT_DOUBLE_EQ(curveTolerance(-1), 1.0 / 16000);
}

TEST_F(CurveTest, RayParameterFollowsTheConjugateFrame)
{
    struct Case {
        std::string name;
        ConicFrame frame;
        GeoPoint direction;
        double t;
    };
    // The parameter is not the geometric angle: direction (10, 4) in the frame u = (10, 0), v =
    // (0, 4) is 1 u + 1 v, hence PI / 4, though the ray itself rises by only about 22 degrees. The
    // direction is a vector from the centre, so a centre of (5, 5) changes nothing.
    const Case cases[] = {
        {"along u", {{5, 5}, {10, 0}, {0, 4}}, {3, 0}, 0},
        {"along v", {{5, 5}, {10, 0}, {0, 4}}, {0, 1}, PI / 2},
        {"against u", {{0, 0}, {10, 0}, {0, 4}}, {-1, 0}, PI},
        {"diagonal of a stretched circle", {{0, 0}, {10, 0}, {0, 4}}, {10, 4}, PI / 4},
        {"v clockwise of u", {{0, 0}, {10, 0}, {0, -4}}, {0, 1}, -PI / 2},
        {"slanted frame, along u + v", {{0, 0}, {3, 3}, {-3, 3}}, {0, 6}, PI / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a parameter left unwritten cannot pass.
        double t = 99;
        ASSERT_TRUE(conicParameter(c.frame, c.direction, &t));
        EXPECT_NEAR(t, c.t, 1e-12);
    }
    // Parallel diameters span no area and a zero vector points nowhere, so neither has a
    // parameter; t is not read after these calls.
    double t;
    EXPECT_FALSE(conicParameter({{0, 0}, {2, 1}, {4, 2}}, {1, 0}, &t)) << "flat frame";
    EXPECT_FALSE(conicParameter({{0, 0}, {2, 0}, {0, 2}}, {0, 0}, &t)) << "no direction";
}

// A sweep is never negative here: from PI / 2 to 0 it goes on through 3 * PI / 2, and from -3 to 3
// it takes 6 rather than the short way back. Equal ends mean 2 * PI, not an empty arc.
TEST_F(CurveTest, SweepRunsForwardAndEqualEndsMakeAFullTurn)
{
    EXPECT_NEAR(arcSweep(0, PI / 2), PI / 2, 1e-15);
    EXPECT_NEAR(arcSweep(PI / 2, 0), 3 * PI / 2, 1e-15);
    EXPECT_NEAR(arcSweep(-3, 3), 6, 1e-15);
    EXPECT_NEAR(arcSweep(1, 1), 2 * PI, 1e-15);
}

TEST_F(CurveTest, UprightEllipsesAreRecognisedWithTheirTurn)
{
    struct Case {
        std::string name;
        ConicFrame frame;
        bool upright;
        double radiusX, radiusY;
        bool counterClockwise;
    };
    // An ellipse is upright when u.x * u.y + v.x * v.y is zero. The slanted circle gives 900 - 900
    // = 0 and radius sqrt(30 * 30 + 30 * 30); the slanted ellipse gives 900 - 100 and the skewed
    // one 0 + 500. The flat frame also gives 0, but is refused for having no area. The turn
    // follows the sign of the cross product of u and v: 40 * 25 for "x then y", -40 * 25 when
    // mirrored, while the radii stay positive.
    const Case cases[] = {
        {"x then y", {{0, 0}, {40, 0}, {0, 25}}, true, 40, 25, true},
        {"y then x", {{0, 0}, {0, 25}, {40, 0}}, true, 40, 25, false},
        {"mirrored", {{0, 0}, {-40, 0}, {0, 25}}, true, 40, 25, false},
        {"circle on slanted diameters",
         {{0, 0}, {30, 30}, {-30, 30}},
         true,
         std::sqrt(1800.0),
         std::sqrt(1800.0),
         true},
        {"slanted", {{0, 0}, {30, 30}, {-10, 10}}, false, 0, 0, false},
        {"skewed conjugates of a slanted ellipse", {{0, 0}, {40, 0}, {20, 25}}, false, 0, 0, false},
        {"flat", {{0, 0}, {40, 0}, {20, 0}}, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UprightEllipse upright{};
        ASSERT_EQ(uprightEllipse(c.frame, &upright), c.upright);
        if (!c.upright)
            continue;
        EXPECT_NEAR(upright.radiusX, c.radiusX, 1e-9);
        EXPECT_NEAR(upright.radiusY, c.radiusY, 1e-9);
        EXPECT_EQ(upright.counterClockwise, c.counterClockwise);
    }
}

TEST_F(CurveTest, FlattenedArcsLieOnTheEllipseAndStayWithinTheTolerance)
{
    struct Case {
        std::string name;
        ConicFrame frame;
        double from, sweep, tolerance;
    };
    // A positive sweep turns from u toward v, so the arc with v pointing down runs clockwise. With
    // tolerance 10 on a radius of 1 even one point would be close enough, yet at least two are
    // required.
    const Case cases[] = {
        {"quarter of a circle", {{100, 100}, {50, 0}, {0, 50}}, 0, PI / 2, 0.01},
        {"slanted full ellipse", {{0, 0}, {300, 100}, {-20, 60}}, 0, 2 * PI, 0.25},
        {"clockwise arc", {{0, 0}, {1000, 0}, {0, -400}}, 1, 4, 0.5},
        {"tolerance beyond the size", {{0, 0}, {1, 0}, {0, 1}}, 0, 2 * PI, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointBuffer buffer = EMPTY_POINT_BUFFER;
        ASSERT_EQ(appendConicArc(c.frame, c.from, c.sweep, unboundedDetail(c.tolerance), &buffer),
                  FLT_SUCCESS);
        const std::vector<GeoPoint> points = pointsOf(buffer);
        pointBufferFree(&buffer);
        ASSERT_GE(points.size(), 2u);
        auto on = [&](double t) {
            return GeoPoint{c.frame.centre.x + std::cos(t) * c.frame.u.x + std::sin(t) * c.frame.v.x,
                            c.frame.centre.y + std::cos(t) * c.frame.u.y + std::sin(t) * c.frame.v.y};
        };
        // The ends must lie on the curve to rounding, not merely within the tolerance, or
        // neighbouring parts of a path would not meet.
        const GeoPoint first = on(c.from), last = on(c.from + c.sweep);
        EXPECT_NEAR(points.front().x, first.x, 1e-9);
        EXPECT_NEAR(points.front().y, first.y, 1e-9);
        EXPECT_NEAR(points.back().x, last.x, 1e-9);
        EXPECT_NEAR(points.back().y, last.y, 1e-9);
        EXPECT_LE(worstDistance(points, [&](double s) { return on(c.from + s * c.sweep); }), c.tolerance);
    }
}

// A full turn of radius 1e30 at tolerance 1e-6 would need about 2e18 steps, far more than a 32-bit
// count can hold, so the limit has to apply before any such count is used.
TEST_F(CurveTest, FlatteningIsBoundedForHugeCurves)
{
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    ASSERT_EQ(appendConicArc({{0, 0}, {1e30, 0}, {0, 1e30}}, 0, 2 * PI, unboundedDetail(1e-6), &buffer),
              FLT_SUCCESS);
    // One more than the steps, because the arc includes its start point; the cubic below adds
    // exactly one point per step.
    EXPECT_EQ(buffer.count, MAX_STEPS_PER_TURN + 1);
    pointBufferClear(&buffer);
    ASSERT_EQ(appendCubic({0, 0}, {1e30, 0}, {0, 1e30}, {1, 1}, unboundedDetail(1e-6), &buffer), FLT_SUCCESS);
    EXPECT_EQ(buffer.count, MAX_CUBIC_STEPS);
    pointBufferFree(&buffer);
}

TEST_F(CurveTest, CubicsEndAtTheirEndPointAndStayWithinTheTolerance)
{
    struct Case {
        std::string name;
        GeoPoint p0, c1, c2, p3;
        double tolerance;
    };
    const Case cases[] = {
        {"S curve", {0, 0}, {100, 300}, {200, -300}, {300, 0}, 0.25},
        {"loop", {0, 0}, {400, 400}, {-200, 400}, {200, 0}, 0.1},
        {"straight", {0, 0}, {10, 10}, {20, 20}, {30, 30}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointBuffer buffer = EMPTY_POINT_BUFFER;
        // The cubic appends only what follows its start, so without this point the first segment
        // would be missing from the measurement.
        ASSERT_EQ(pointBufferAppend(&buffer, c.p0), FLT_SUCCESS);
        ASSERT_EQ(appendCubic(c.p0, c.c1, c.c2, c.p3, unboundedDetail(c.tolerance), &buffer), FLT_SUCCESS);
        const std::vector<GeoPoint> points = pointsOf(buffer);
        pointBufferFree(&buffer);
        // Compared exactly: the end point is the given one, not one computed from the polynomial.
        EXPECT_EQ(points.back().x, c.p3.x);
        EXPECT_EQ(points.back().y, c.p3.y);
        auto bezier = [&](double t) {
            const double s = 1 - t;
            return GeoPoint{
                s * s * s * c.p0.x + 3 * s * s * t * c.c1.x + 3 * s * t * t * c.c2.x + t * t * t * c.p3.x,
                s * s * s * c.p0.y + 3 * s * s * t * c.c1.y + 3 * s * t * t * c.c2.y + t * t * t * c.p3.y};
        };
        EXPECT_LE(worstDistance(points, bezier), c.tolerance);
    }
}

// A cubic whose control points reach a million units past a view 100 wide:
// uniform steps would take the most a curve may, and each would jump across
// the view. Halved, it is flattened where the view sees it and drawn as
// chords beyond, in far fewer points.
TEST_F(CurveTest, ACubicReachingFarOutsideTheViewIsFlattenedWhereSeen)
{
    const GeoPoint p0 = {10, 10}, c1 = {1e6, 50}, c2 = {-1e6, 50}, p3 = {90, 90};
    const double tolerance = 100.0 / 16000;
    const CurveDetail detail = {tolerance, {0, 0, 100, 100}, nullptr};
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    ASSERT_EQ(pointBufferAppend(&buffer, p0), FLT_SUCCESS);
    ASSERT_EQ(appendCubic(p0, c1, c2, p3, detail, &buffer), FLT_SUCCESS);
    const std::vector<GeoPoint> points = pointsOf(buffer);
    pointBufferFree(&buffer);
    EXPECT_LT(points.size(), size_t{MAX_CUBIC_STEPS} / 2);
    EXPECT_EQ(points.back().x, p3.x);
    EXPECT_EQ(points.back().y, p3.y);

    auto bezier = [&](double t) {
        const double s = 1 - t;
        return GeoPoint{s * s * s * p0.x + 3 * s * s * t * c1.x + 3 * s * t * t * c2.x + t * t * t * p3.x,
                        s * s * s * p0.y + 3 * s * s * t * c1.y + 3 * s * t * t * c2.y + t * t * t * p3.y};
    };
    int seen = 0;
    double worst = 0;
    // The curve crosses the view very fast: near the middle x changes by about 1.5 million per
    // unit of t, so the 100 units take only some 13 of these 200000 steps. The 2000 samples of
    // worstDistance would mostly jump over it.
    for (int i = 0; i <= 200000; ++i) {
        const GeoPoint p = bezier(i / 200000.0);
        if (p.x < 0 || p.x > 100 || p.y < 0 || p.y > 100)
            continue;
        ++seen;
        double nearest = 1e300;
        for (size_t k = 0; k + 1 < points.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, points[k], points[k + 1]));
        worst = std::max(worst, nearest);
    }
    // Guards the next check, which would hold trivially with no sample in the view.
    EXPECT_GT(seen, 10);
    EXPECT_LE(worst, tolerance);
}

// What the work budget cannot pay for is drawn as a chord: the end point only.
TEST_F(CurveTest, CurvesTheBudgetCannotPayForAreTheirChords)
{
    CgmWorkBudget budget = workBudgetCreate();
    // Leaves just enough for three items, fewer than either curve needs at this tolerance.
    ASSERT_TRUE(workBudgetCharge(&budget, workBudgetLeft(&budget) - 3 * WORK_PER_ITEM));
    const CurveDetail detail = {0.01, {-1e9, -1e9, 1e9, 1e9}, &budget};
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    ASSERT_EQ(appendCubic({0, 0}, {100, 300}, {200, -300}, {300, 0}, detail, &buffer), FLT_SUCCESS);
    ASSERT_EQ(buffer.count, 1);
    EXPECT_EQ(buffer.points[0].x, 300);
    // The buffer is not cleared, so the arc's two ends follow the cubic's one point and make
    // three; the last lies half a turn on, at (-100, 0).
    ASSERT_EQ(appendConicArc({{0, 0}, {100, 0}, {0, 100}}, 0, PI, detail, &buffer), FLT_SUCCESS);
    ASSERT_EQ(buffer.count, 3);
    EXPECT_NEAR(buffer.points[2].x, -100, 1e-9);
    pointBufferFree(&buffer);

    // A curve drawn as its chord spends nothing.
    EXPECT_EQ(budget.spent, budget.earned - 3 * WORK_PER_ITEM);
}

// The middle point decides the turn: (10, 0) to (-10, 0) by way of (0, 10) is counterclockwise,
// while passing under the centre is clockwise. Points on one line, or two that coincide, give no
// circle.
TEST_F(CurveTest, CircleThroughThreePointsAndItsTurn)
{
    Circle circle{};
    bool counterClockwise = false;
    ASSERT_TRUE(circleThrough({10, 0}, {0, 10}, {-10, 0}, &circle, &counterClockwise));
    EXPECT_NEAR(circle.centre.x, 0, 1e-12);
    EXPECT_NEAR(circle.centre.y, 0, 1e-12);
    EXPECT_NEAR(circle.radius, 10, 1e-12);
    EXPECT_TRUE(counterClockwise);

    ASSERT_TRUE(circleThrough({7, 3}, {2, -2}, {-3, 3}, &circle, &counterClockwise));
    EXPECT_NEAR(circle.centre.x, 2, 1e-12);
    EXPECT_NEAR(circle.centre.y, 3, 1e-12);
    EXPECT_NEAR(circle.radius, 5, 1e-12);
    EXPECT_FALSE(counterClockwise) << "over the bottom: clockwise";

    EXPECT_FALSE(circleThrough({0, 0}, {5, 5}, {10, 10}, &circle, &counterClockwise));
    EXPECT_FALSE(circleThrough({0, 0}, {0, 0}, {10, 10}, &circle, &counterClockwise));
}

TEST_F(CurveTest, ABufferThatCannotGrowSaysSo)
{
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    // Counts from the allocations made so far, so it is the next one that fails, whatever the
    // setup has used.
    kernelDouble().failAt(KernelOp::Alloc, kernelDouble().count(KernelOp::Alloc) + 1);
    EXPECT_EQ(appendConicArc({{0, 0}, {10, 0}, {0, 10}}, 0, 1, unboundedDetail(0.1), &buffer), FLT_ERR_NOMEM);
    EXPECT_EQ(buffer.count, 0);
    pointBufferFree(&buffer);
}

}  // namespace
