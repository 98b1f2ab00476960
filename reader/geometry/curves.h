// Curves as the metafile gives them, and their flattening into points.
//
// Tolerance: a flattened curve stays within `tolerance` VDC units of the true
// curve; the reader takes a quarter of a device pixel of a picture whose VDC
// extent spans 4000 pixels (curveTolerance). A curve never takes more than
// MAX_STEPS_PER_TURN segments a full turn, nor a cubic more than MAX_CUBIC_STEPS.
//
// A cubic takes as many uniform steps as its bend asks at the tolerance. One
// whose control points reach outside the view is halved (up to
// MAX_SPLIT_DEPTH times) into parts: a part whose control points all lie
// outside the view is drawn as its chord, which stays within the control points
// and so outside the view, and the other parts are flattened as above. The
// steps follow the curve's extent within the view, however far it reaches.
//
// Each point is paid from the load's work budget (reader/work_budget.h); a
// curve (or a part of one) that cannot be paid for is drawn as its chord.
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"
#include "reader/geometry/work_budget.h"

constexpr double TOLERANCE_PIXELS = 0.25;
constexpr double TOLERANCE_SPAN_PIXELS = 4000.0;
constexpr int32_t MAX_STEPS_PER_TURN = 4096;
constexpr int32_t MAX_CUBIC_STEPS = 1024;
constexpr int32_t MAX_SPLIT_DEPTH = 10;

// How a curve is flattened: its tolerance, the view beyond which it is drawn
// as chords, and the budget that pays for its points (null: no limit).
struct CurveDetail {
    double tolerance;
    ClipBox view;
    CgmWorkBudget* budget;
};

// At `tolerance` everywhere, without a budget.
CurveDetail unboundedDetail(double tolerance);

// The flattening tolerance for a picture whose VDC extent's longer side is `span`.
double curveTolerance(double span);

// An ellipse by its centre and the vectors from it to the end points of two
// conjugate diameters: the points centre + cos(t) u + sin(t) v. Rising t runs
// from u towards v, the direction ISO 8632-1 gives an elliptical arc.
struct ConicFrame {
    GeoPoint centre;
    GeoPoint u, v;
};

// The parameter t at which the ray from the centre along `direction` meets the
// curve; false for a flat frame (u, v parallel) or a zero direction.
bool conicParameter(const ConicFrame& frame, GeoPoint direction, double* t);

// The sweep of rising t from `from` to `to`, in (0, 2 pi]: equal ends give a full turn.
double arcSweep(double from, double to);

// An ellipse whose axes lie along x and y: its radii, and whether rising t
// turns counter-clockwise (x towards y). False for a flat or slanted ellipse.
struct UprightEllipse {
    double radiusX, radiusY;
    bool counterClockwise;
};
bool uprightEllipse(const ConicFrame& frame, UprightEllipse* upright);

// Appends the points of the arc from t = from over `sweep` (end points
// included). 1, or FLT_ERR_NOMEM.
int32_t appendConicArc(const ConicFrame& frame, double from, double sweep, const CurveDetail& detail,
                       PointBuffer* buffer);

// Appends the points of the cubic Bezier p0, c1, c2, p3 after p0, up to p3.
int32_t appendCubic(GeoPoint p0, GeoPoint c1, GeoPoint c2, GeoPoint p3, const CurveDetail& detail,
                    PointBuffer* buffer);

// The circle through three points and whether a, b, c turn counter-clockwise
// on it; false when they are collinear or two coincide.
struct Circle {
    GeoPoint centre;
    double radius;
};
bool circleThrough(GeoPoint a, GeoPoint b, GeoPoint c, Circle* circle, bool* counterClockwise);

// The frame of a circle: counter-clockwise, or clockwise (t rising clockwise).
ConicFrame circleFrame(const Circle& circle, bool counterClockwise);
