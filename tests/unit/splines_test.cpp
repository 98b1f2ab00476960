// Splines: a clamped B-spline is the Bezier curve it equals, a rational one
// draws a circle exactly, the parameter range cuts the curve, each malformed
// spline is refused by its check, and the flattening stays bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/results.h"
#include "reader/geometry/curves.h"
#include "reader/geometry/splines.h"
#include "reader/geometry/work_budget.h"
#include "tests/support/module_test.h"
#include "tests/unit/geometry_support.h"

namespace {

using SplineTest = ModuleTest;

// The spline flattened, as a list of points.
std::vector<GeoPoint> flatten(const Spline& spline, double tolerance)
{
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    EXPECT_EQ(checkSpline(spline), SplineCheck::Valid);
    EXPECT_EQ(appendSpline(spline, unboundedDetail(tolerance), &buffer), FLT_SUCCESS);
    std::vector<GeoPoint> points(buffer.points, buffer.points + buffer.count);
    pointBufferFree(&buffer);
    return points;
}

double distanceToPolyline(GeoPoint p, const std::vector<GeoPoint>& polyline)
{
    double nearest = 1e300;
    for (size_t k = 0; k + 1 < polyline.size(); ++k)
        nearest = std::min(nearest, distanceToSegment(p, polyline[k], polyline[k + 1]));
    return nearest;
}

// The Bezier curve of `controls` at t, by de Casteljau.
GeoPoint bezier(std::vector<GeoPoint> controls, double t)
{
    for (size_t n = controls.size(); n > 1; --n) {
        for (size_t i = 0; i + 1 < n; ++i)
            controls[i] = {controls[i].x + t * (controls[i + 1].x - controls[i].x),
                           controls[i].y + t * (controls[i + 1].y - controls[i].y)};
    }
    return controls[0];
}

void expectNear(GeoPoint p, GeoPoint q, double tolerance)
{
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
}

// The polyline and the Bezier curve over [from, to] lie within `tolerance` of each
// other: corners on the curve, the curve's dense sampling near the lines.
void expectBezier(const std::vector<GeoPoint>& polyline, const std::vector<GeoPoint>& controls, double from,
                  double to, double tolerance)
{
    ASSERT_GE(polyline.size(), 2u);
    expectNear(polyline.front(), bezier(controls, from), 1e-9);
    expectNear(polyline.back(), bezier(controls, to), 1e-9);
    for (int i = 0; i <= 2000; ++i) {
        const GeoPoint p = bezier(controls, from + (to - from) * i / 2000.0);
        EXPECT_LE(distanceToPolyline(p, polyline), tolerance) << "at " << i;
    }
}

TEST_F(SplineTest, AClampedSplineIsTheBezierCurveOfItsControlPoints)
{
    const double tolerance = 0.25;
    const std::vector<GeoPoint> quadratic = {{0, 0}, {500, 1000}, {1000, 0}};
    const std::vector<GeoPoint> cubic = {{0, 0}, {0, 900}, {2000, -900}, {1000, 300}};
    const double quadraticKnots[] = {0, 0, 0, 1, 1, 1};
    const double cubicKnots[] = {2, 2, 2, 2, 6, 6, 6, 6};  // any interval: the same curve
    const std::vector<GeoPoint> quadraticPoints =
        flatten({3, 3, quadratic.data(), quadraticKnots, nullptr, 0, 1}, tolerance);
    expectBezier(quadraticPoints, quadratic, 0, 1, tolerance);
    expectBezier(flatten({4, 4, cubic.data(), cubicKnots, nullptr, 2, 6}, tolerance), cubic, 0, 1, tolerance);

    // Weights all alike change nothing.
    const double weights[] = {3, 3, 3};
    const std::vector<GeoPoint> weighted =
        flatten({3, 3, quadratic.data(), quadraticKnots, weights, 0, 1}, tolerance);
    ASSERT_EQ(weighted.size(), quadraticPoints.size());
    for (size_t i = 0; i < weighted.size(); ++i)
        expectNear(weighted[i], quadraticPoints[i], 1e-9);
}

// The points lie on the circle of `radius` about the origin, and its arc from
// angle 0 over `sweep` lies near the lines.
void expectArc(const std::vector<GeoPoint>& points, double radius, double sweep, double tolerance)
{
    ASSERT_GT(points.size(), 8u);
    for (const GeoPoint& p : points)
        EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-6);
    for (int i = 0; i <= 4000; ++i) {
        const double angle = sweep * i / 4000;
        EXPECT_LE(distanceToPolyline({radius * std::cos(angle), radius * std::sin(angle)}, points),
                  tolerance);
    }
}

TEST_F(SplineTest, ARationalQuadraticDrawsACircle)
{
    const double radius = 10000, tolerance = curveTolerance(20000), half = std::sqrt(0.5);
    const double pi = std::acos(-1.0);
    // A quarter: order 3, three control points, the middle weight sqrt(2) / 2.
    const GeoPoint quarter[] = {{radius, 0}, {radius, radius}, {0, radius}};
    const double quarterKnots[] = {0, 0, 0, 1, 1, 1};
    const double quarterWeights[] = {1, half, 1};
    const std::vector<GeoPoint> points =
        flatten({3, 3, quarter, quarterKnots, quarterWeights, 0, 1}, tolerance);
    expectArc(points, radius, pi / 2, tolerance);
    expectNear(points.front(), quarter[0], 1e-9);
    expectNear(points.back(), quarter[2], 1e-9);

    // The whole circle: four quarters joined at double knots.
    const double r = radius;
    const GeoPoint square[] = {{r, 0}, {r, r}, {0, r}, {-r, r}, {-r, 0}, {-r, -r}, {0, -r}, {r, -r}, {r, 0}};
    const double knots[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const double weights[] = {1, half, 1, half, 1, half, 1, half, 1};
    const std::vector<GeoPoint> circle = flatten({3, 9, square, knots, weights, 0, 4}, tolerance);
    expectArc(circle, radius, 2 * pi, tolerance);
    expectNear(circle.front(), circle.back(), 1e-9);
}

// A spline whose points the load's work cannot pay for is drawn as its
// chord, and what it could not pay for is not spent.
TEST_F(SplineTest, ASplineTheBudgetCannotPayForIsItsChord)
{
    const GeoPoint quarter[] = {{10000, 0}, {10000, 10000}, {0, 10000}};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const Spline spline = {3, 3, quarter, knots, nullptr, 0, 1};
    CgmWorkBudget budget = workBudgetCreate();
    ASSERT_TRUE(workBudgetCharge(&budget, workBudgetLeft(&budget) - WORK_PER_ITEM));
    const int64_t left = workBudgetLeft(&budget);
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    const CurveDetail detail = {curveTolerance(20000), ClipBox{-1e9, -1e9, 1e9, 1e9}, &budget};
    ASSERT_EQ(appendSpline(spline, detail, &buffer), FLT_SUCCESS);
    ASSERT_EQ(buffer.count, 2);
    expectNear(buffer.points[0], quarter[0], 1e-9);
    expectNear(buffer.points[1], quarter[2], 1e-9);
    EXPECT_EQ(workBudgetLeft(&budget), left);
    pointBufferFree(&buffer);
}

TEST_F(SplineTest, TheParameterRangeCutsTheCurve)
{
    const std::vector<GeoPoint> controls = {{0, 0}, {500, 1000}, {1000, 0}};
    const double knots[] = {0, 0, 0, 4, 4, 4};
    const struct {
        const char* name;
        double start, end;
        double from, to;  // of the Bezier parameter
    } cases[] = {
        {"a middle part", 1, 3, 0.25, 0.75},
        {"held to the knots", -10, 2, 0, 0.5},
        {"the whole of a wider range", -1, 99, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectBezier(flatten({3, 3, controls.data(), knots, nullptr, c.start, c.end}, 0.25), controls, c.from,
                     c.to, 0.25);
    }
}

TEST_F(SplineTest, EachMalformedSplineFailsItsCheck)
{
    const GeoPoint controls[] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    const double rising[] = {0, 0, 0, 1, 2, 2, 2};
    const double falling[] = {0, 0, 0, 2, 1, 2, 2};
    const double flat[] = {1, 1, 1, 1, 1, 1, 1};
    const double nan = std::nan("");
    const double notFinite[] = {0, 0, nan, 1, 2, 2, 2};
    const double weights[] = {1, 1, 1, 1};
    const double zeroWeight[] = {1, 0, 1, 1};
    const double negativeWeight[] = {1, 1, 1, -2};
    const struct {
        const char* name;
        Spline spline;
        SplineCheck check;
    } cases[] = {
        {"valid", {3, 4, controls, rising, weights, 0, 2}, SplineCheck::Valid},
        {"order 1", {1, 4, controls, rising, nullptr, 0, 2}, SplineCheck::Order},
        {"order above the most",
         {MAX_SPLINE_ORDER + 1, 40, controls, rising, nullptr, 0, 2},
         SplineCheck::Order},
        {"fewer points than the order", {3, 2, controls, rising, nullptr, 0, 2}, SplineCheck::FewPoints},
        {"a negative count", {3, -5, controls, rising, nullptr, 0, 2}, SplineCheck::FewPoints},
        {"too much work",
         {MAX_SPLINE_ORDER, 1 << 20, controls, rising, nullptr, 0, 2},
         SplineCheck::TooLarge},
        {"a knot not a number", {3, 4, controls, notFinite, nullptr, 0, 2}, SplineCheck::NotFinite},
        {"an infinite end", {3, 4, controls, rising, nullptr, 0, INFINITY}, SplineCheck::NotFinite},
        {"knots falling", {3, 4, controls, falling, nullptr, 0, 2}, SplineCheck::KnotsDecrease},
        {"a zero weight", {3, 4, controls, rising, zeroWeight, 0, 2}, SplineCheck::WeightNotPositive},
        {"a negative weight", {3, 4, controls, rising, negativeWeight, 0, 2}, SplineCheck::WeightNotPositive},
        {"start after end", {3, 4, controls, rising, nullptr, 1.5, 0.5}, SplineCheck::EmptyRange},
        {"a range outside the knots", {3, 4, controls, rising, nullptr, 3, 5}, SplineCheck::EmptyRange},
        {"knots all equal", {3, 4, controls, flat, nullptr, 0, 2}, SplineCheck::EmptyRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkSpline(c.spline), c.check);
    }
}

// A spline of the largest order the work allows, huge against a tiny
// tolerance: the points stay within the work an element may take.
TEST_F(SplineTest, TheFlatteningIsBoundedByTheWork)
{
    const int32_t order = MAX_SPLINE_ORDER;
    const int64_t blends = int64_t{order} * (order - 1) / 2;
    const int32_t count = static_cast<int32_t>(MAX_SPLINE_WORK / blends) + order - 1;
    ASSERT_EQ(checkSplineShape(order, count), SplineCheck::Valid);
    ASSERT_EQ(checkSplineShape(order, count + 1), SplineCheck::TooLarge);
    std::vector<GeoPoint> controls(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        controls[static_cast<size_t>(i)] = {i * 1e6, (i % 2) * 1e7};
    std::vector<double> knots(static_cast<size_t>(order + count));
    for (size_t i = 0; i < knots.size(); ++i)
        knots[i] = static_cast<double>(i);
    const Spline spline = {order, count, controls.data(), knots.data(), nullptr, -1e30, 1e30};
    const std::vector<GeoPoint> points = flatten(spline, 1e-6);
    const int64_t spans = count - order + 1;
    EXPECT_GE(static_cast<int64_t>(points.size()), spans + 1);
    EXPECT_LE(static_cast<int64_t>(points.size()), spans + 1 + MAX_SPLINE_WORK / blends);
}

}  // namespace
