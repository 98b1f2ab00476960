// B-splines as NON-UNIFORM B-SPLINE and NON-UNIFORM RATIONAL B-SPLINE give
// them, their checks, and their flattening into points.
//
// A spline of order k (degree k - 1) over n control points has n + k knots;
// its curve runs over the parameters knot[k - 1] to knot[n], of which the
// element draws the part between its start and end values. Flattening follows
// curves.h: within the tolerance, each knot span in at most MAX_CUBIC_STEPS
// segments, and an element in a bounded amount of work (MAX_SPLINE_WORK).
#pragma once

#include <cstdint>

#include "reader/geometry/curves.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"

// Orders above this are refused: a point costs order^2 / 2 blends.
constexpr int32_t MAX_SPLINE_ORDER = 32;
// The blends an element's flattening may take, at least one point a span: an
// element needing more at its order is refused.
constexpr int64_t MAX_SPLINE_WORK = int64_t{1} << 23;

struct Spline {
    int32_t order;
    int32_t count;             // control points
    const GeoPoint* controls;  // count of them
    const double* knots;       // order + count of them
    const double* weights;     // count of them; null for a non-rational spline
    double start, end;         // the parameter range drawn
};

enum class SplineCheck : int32_t {
    Valid,
    Order,              // below 2 or above MAX_SPLINE_ORDER
    FewPoints,          // fewer control points than the order
    TooLarge,           // more work than MAX_SPLINE_WORK
    NotFinite,          // a control point, knot, weight or range value that is not finite
    KnotsDecrease,      // a knot below the one before it
    WeightNotPositive,  // a weight of zero or below
    EmptyRange,         // start and end, held to the curve's parameters, hold none of it
};

// The checks of the order and the count alone, before the rest is read.
SplineCheck checkSplineShape(int32_t order, int32_t count);

// Every check of the spline: Valid, or the first that fails.
SplineCheck checkSpline(const Spline& spline);

// Appends the points of a valid spline from its start to its end value (both
// held to the curve's parameters), end points included, at the detail's
// tolerance; one whose points the detail's budget cannot pay for is its chord.
// 1, or FLT_ERR_NOMEM.
int32_t appendSpline(const Spline& spline, const CurveDetail& detail, PointBuffer* buffer);
