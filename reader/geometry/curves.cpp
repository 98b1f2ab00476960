/*
 * Turns ellipse arcs and cubic Beziers into points appended to a PointBuffer, with step counts
 * derived from the tolerance in CurveDetail. A cubic is first sorted against the view by recursive
 * halving, and only the parts the view may show get fine steps, while an arc is stepped evenly in
 * its parameter. Both charge the budget in CurveDetail before they produce stepped points and fall
 * back to a chord when the charge is refused. The other functions prepare input for the arcs: they
 * find parameters, sweeps and circles, or tell whether an ellipse is upright.
 */
#include "reader/geometry/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/results.h"
#include "reader/geometry/clipping.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2 * PI;
constexpr double SLANT_TOLERANCE = 1e-9;  // of the larger radius squared: still upright

double cross(GeoPoint a, GeoPoint b)
{
    return a.x * b.y - a.y * b.x;
}

GeoPoint minus(GeoPoint a, GeoPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

// The larger singular value of the matrix whose columns are u and v: the
// longest radius of the ellipse.
double longestRadius(const ConicFrame& frame)
{
    // a, b and c are the entries of the symmetric matrix M M^T, whose larger eigenvalue is half +
    // spread. For u = (3, 0), v = (0, 2): a = 9, b = 0, c = 4, so 6.5 + 2.5 = 9 and the radius is
    // 3.
    const double a = frame.u.x * frame.u.x + frame.v.x * frame.v.x;
    const double b = frame.u.x * frame.u.y + frame.v.x * frame.v.y;
    const double c = frame.u.y * frame.u.y + frame.v.y * frame.v.y;
    const double half = (a + c) / 2, spread = std::hypot((a - c) / 2, b);
    return std::sqrt(half + spread);
}

// Segments for `sweep` radians of an ellipse whose longest radius is `radius`:
// a chord of the unit circle over an angle h strays 1 - cos(h/2) from it, and
// the frame stretches that by at most `radius`.
int32_t conicSteps(double radius, double sweep, double tolerance)
{
    // Solving radius * (1 - cos(h/2)) = tolerance for h gives the step. Radius 100 at tolerance 1
    // gives 2 acos(0.99), about 0.283, hence 23 steps a full turn. From a share of 1 upwards the
    // formula is left for quarter turns.
    const double share = radius > 0 && tolerance > 0 ? tolerance / radius : 1;
    const double step = share >= 1 ? PI / 2 : 2 * std::acos(1 - share);
    // The cap shrinks with the sweep: half a turn gets at most 2048 steps. It also catches the
    // infinite quotient that arises when 1 - share rounds to 1 and the step becomes 0.
    const double most = std::ceil(MAX_STEPS_PER_TURN * sweep / TWO_PI);
    const double steps = std::min(std::ceil(sweep / step), most);
    return std::max(1, static_cast<int32_t>(steps));
}

struct Cubic {
    GeoPoint p0, c1, c2, p3;
};

// Uniform steps stray at most |B''| / (8 n^2), and |B''| <= 6 max(|p0 - 2 c1 + c2|, |c1 - 2 c2 + p3|).
int32_t cubicSteps(const Cubic& curve, double tolerance)
{
    const GeoPoint p0 = curve.p0, c1 = curve.c1, c2 = curve.c2, p3 = curve.p3;
    // Setting 6 * bend / (8 n^2) equal to the tolerance gives n = sqrt(0.75 * bend / tolerance): a
    // bend of 300 at tolerance 1 takes 15 steps.
    const double bend = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                                 std::hypot(c1.x - 2 * c2.x + p3.x, c1.y - 2 * c2.y + p3.y));
    double steps = tolerance > 0 ? std::ceil(std::sqrt(0.75 * bend / tolerance)) : MAX_CUBIC_STEPS;
    // Written as a negation so that NaN ends up at one step too, along with the 0 of a straight,
    // evenly spaced cubic. The conversion to an integer below needs a finite value.
    if (!(steps >= 1))
        steps = 1;
    return static_cast<int32_t>(std::min<double>(steps, MAX_CUBIC_STEPS));
}

// The points of the curve after p0 up to p3 in uniform steps; its chord when
// the budget cannot pay for them.
int32_t appendUniformCubic(const Cubic& curve, const CurveDetail& detail, PointBuffer* buffer)
{
    int32_t n = cubicSteps(curve, detail.tolerance);
    if (!workBudgetCharge(detail.budget, n * WORK_PER_ITEM))
        n = 1;
    const GeoPoint p0 = curve.p0, c1 = curve.c1, c2 = curve.c2, p3 = curve.p3;
    for (int32_t i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        const double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
        // The last point is p3 itself, not its computed value, so the next part or curve starts
        // exactly where this one ends.
        const GeoPoint point = i == n ? p3
                                      : GeoPoint{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x,
                                                 w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
        const int32_t result = pointBufferAppend(buffer, point);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

ClipBox controlBox(const Cubic& curve)
{
    // A Bezier curve stays within the hull of its control points, so this box holds the whole
    // curve without any of it being evaluated.
    return {std::min({curve.p0.x, curve.c1.x, curve.c2.x, curve.p3.x}),
            std::min({curve.p0.y, curve.c1.y, curve.c2.y, curve.p3.y}),
            std::max({curve.p0.x, curve.c1.x, curve.c2.x, curve.p3.x}),
            std::max({curve.p0.y, curve.c1.y, curve.c2.y, curve.p3.y})};
}

GeoPoint middle(GeoPoint a, GeoPoint b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Where the view sees the curve, flattened; beyond it, chords (see curves.h).
int32_t appendSeenCubic(const Cubic& curve, const CurveDetail& detail, int32_t depth, PointBuffer* buffer)
{
    const ClipBox box = controlBox(curve);
    const bool finite = std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.bottom) &&
                        std::isfinite(box.top);
    // Coordinates that are not finite can't be placed or usefully halved, so such a curve goes
    // straight to uniform steps, whose count is capped.
    const BoxPlace place = finite ? placeOfBox(box, detail.view) : BoxPlace::Inside;
    if (place == BoxPlace::Outside)
        return pointBufferAppend(buffer, curve.p3);
    if (place == BoxPlace::Inside || depth == MAX_SPLIT_DEPTH)
        return appendUniformCubic(curve, detail, buffer);
    // de Casteljau at t = 1/2.
    const GeoPoint a = middle(curve.p0, curve.c1), b = middle(curve.c1, curve.c2),
                   c = middle(curve.c2, curve.p3);
    // `half` lies on the curve and is shared by both parts. The first part must be appended in
    // full before the second, because the buffer holds the points in curve order.
    const GeoPoint ab = middle(a, b), bc = middle(b, c), half = middle(ab, bc);
    const int32_t result = appendSeenCubic({curve.p0, a, ab, half}, detail, depth + 1, buffer);
    return result != FLT_SUCCESS ? result
                                 : appendSeenCubic({half, bc, c, curve.p3}, detail, depth + 1, buffer);
}

}  // namespace

CurveDetail unboundedDetail(double tolerance)
{
    // With infinite sides no finite control box reaches beyond the view, so appendSeenCubic
    // neither splits a curve nor replaces it by a chord.
    const double far = std::numeric_limits<double>::infinity();
    return {tolerance, {-far, -far, far, far}, nullptr};
}

double curveTolerance(double span)
{
    // The absolute value lets an extent that runs backwards count the same. A span of 32000 gives
    // 32000 * 0.25 / 4000 = 2 VDC.
    return std::fabs(span) * TOLERANCE_PIXELS / TOLERANCE_SPAN_PIXELS;
}

bool conicParameter(const ConicFrame& frame, GeoPoint direction, double* t)
{
    // direction = a u + b v, solved by Cramer's rule.
    const double det = cross(frame.u, frame.v);
    if (det == 0 || !std::isfinite(det) || (direction.x == 0 && direction.y == 0))
        return false;
    // The parameter is not the direction's own angle unless the frame is a circle's. With u = (2,
    // 0), v = (0, 1) and direction (2, 1), a and b are both 1, so t is pi/4 although the ray rises
    // at about 27 degrees.
    const double a = cross(direction, frame.v) / det;
    const double b = cross(frame.u, direction) / det;
    *t = std::atan2(b, a);
    return std::isfinite(*t);
}

double arcSweep(double from, double to)
{
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by one turn:
    // from 3 pi/2 to pi/2 gives -pi, then pi.
    double sweep = std::fmod(to - from, TWO_PI);
    if (sweep <= 0)
        sweep += TWO_PI;
    return sweep;
}

bool uprightEllipse(const ConicFrame& frame, UprightEllipse* upright)
{
    // sqrt(a) and sqrt(c) are the ellipse's half extents in x and y, and b measures its slant.
    // Only with b near 0 are the extents the radii. The vectors themselves may be oblique: u = (1,
    // 1), v = (-1, 1) give a = c = 2, b = 0, a circle.
    const double a = frame.u.x * frame.u.x + frame.v.x * frame.v.x;
    const double b = frame.u.x * frame.u.y + frame.v.x * frame.v.y;
    const double c = frame.u.y * frame.u.y + frame.v.y * frame.v.y;
    const double det = cross(frame.u, frame.v);
    if (det == 0 || !std::isfinite(det) || std::fabs(b) > SLANT_TOLERANCE * std::max(a, c))
        return false;
    *upright = {std::sqrt(a), std::sqrt(c), det > 0};
    return true;
}

int32_t appendConicArc(const ConicFrame& frame, double from, double sweep, const CurveDetail& detail,
                       PointBuffer* buffer)
{
    int32_t steps = conicSteps(longestRadius(frame), sweep, detail.tolerance);
    if (!workBudgetCharge(detail.budget, (int64_t{steps} + 1) * WORK_PER_ITEM))
        steps = 1;  // the chord
    // Starts at 0 and so appends the arc's first point as well, unlike appendCubic, which leaves
    // p0 to the caller.
    for (int32_t i = 0; i <= steps; ++i) {
        const double t = from + sweep * i / steps;
        const double cosine = std::cos(t), sine = std::sin(t);
        const GeoPoint point = {frame.centre.x + cosine * frame.u.x + sine * frame.v.x,
                                frame.centre.y + cosine * frame.u.y + sine * frame.v.y};
        const int32_t result = pointBufferAppend(buffer, point);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

int32_t appendCubic(GeoPoint p0, GeoPoint c1, GeoPoint c2, GeoPoint p3, const CurveDetail& detail,
                    PointBuffer* buffer)
{
    return appendSeenCubic({p0, c1, c2, p3}, detail, 0, buffer);
}

bool circleThrough(GeoPoint a, GeoPoint b, GeoPoint c, Circle* circle, bool* counterClockwise)
{
    const GeoPoint ab = minus(b, a), ac = minus(c, a);
    const double turn = cross(ab, ac);
    const double scale = std::max(ab.x * ab.x + ab.y * ab.y, ac.x * ac.x + ac.y * ac.y);
    // `turn` is twice the triangle's signed area, so comparing it with a squared length makes the
    // test independent of the drawing's scale. The negated form rejects NaN too.
    if (!(std::fabs(turn) > 1e-12 * scale))
        return false;
    // The centre relative to a, from |p - a|^2 = 2 p.(x - a) for x = b and x = c.
    const double lengthB = ab.x * ab.x + ab.y * ab.y, lengthC = ac.x * ac.x + ac.y * ac.y;
    // For a = (0, 0), b = (2, 0), c = (0, 2), turn is 4 and both squared lengths are 4, so the
    // offset is (8/8, 8/8) = (1, 1).
    const GeoPoint offset = {(ac.y * lengthB - ab.y * lengthC) / (2 * turn),
                             (ab.x * lengthC - ac.x * lengthB) / (2 * turn)};
    circle->centre = {a.x + offset.x, a.y + offset.y};
    circle->radius = std::hypot(offset.x, offset.y);
    *counterClockwise = turn > 0;
    return std::isfinite(circle->radius);
}

ConicFrame circleFrame(const Circle& circle, bool counterClockwise)
{
    const double r = circle.radius;
    // Negating v turns the frame over, so arcs on it still run with rising t and uprightEllipse
    // reports them as clockwise.
    return {circle.centre, {r, 0}, {0, counterClockwise ? r : -r}};
}
