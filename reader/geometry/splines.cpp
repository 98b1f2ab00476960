#include "reader/geometry/splines.h"

#include <algorithm>
#include <cmath>

#include "host/results.h"
#include "reader/geometry/curves.h"

namespace {

// A control point in homogeneous form: its coordinates times its weight, and the weight.
struct Homogeneous {
    double x, y, w;
};

int32_t degreeOf(const Spline& spline)
{
    return spline.order - 1;
}

double weightOf(const Spline& spline, int32_t index)
{
    return spline.weights != nullptr ? spline.weights[index] : 1.0;
}

// The blends de Boor's algorithm takes for one point: order (order - 1) / 2.
int64_t blendsPerPoint(int32_t order)
{
    return int64_t{order} * (order - 1) / 2;
}

bool allFinite(const double* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool controlsFinite(const Spline& spline)
{
    for (int32_t i = 0; i < spline.count; ++i) {
        if (!std::isfinite(spline.controls[i].x) || !std::isfinite(spline.controls[i].y))
            return false;
    }
    return true;
}

bool knotsRise(const Spline& spline)
{
    for (int32_t i = 1; i < spline.order + spline.count; ++i) {
        if (spline.knots[i] < spline.knots[i - 1])
            return false;
    }
    return true;
}

bool weightsPositive(const Spline& spline)
{
    for (int32_t i = 0; spline.weights != nullptr && i < spline.count; ++i) {
        if (!(spline.weights[i] > 0))
            return false;
    }
    return true;
}

// The parameters drawn: the start and end values held to the curve's.
struct Range {
    double from, to;
};

Range drawnRange(const Spline& spline)
{
    return {std::max(spline.start, spline.knots[degreeOf(spline)]),
            std::min(spline.end, spline.knots[spline.count])};
}

// The point at t of the knot span [knot[span], knot[span + 1]], which is not
// empty: de Boor's algorithm on the span's order control points, in
// homogeneous form. Every knot interval it divides by holds the span.
GeoPoint pointInSpan(const Spline& spline, int32_t span, double t)
{
    const int32_t degree = degreeOf(spline);
    Homogeneous d[MAX_SPLINE_ORDER];
    for (int32_t j = 0; j <= degree; ++j) {
        const int32_t index = span - degree + j;
        const double w = weightOf(spline, index);
        d[j] = {spline.controls[index].x * w, spline.controls[index].y * w, w};
    }
    for (int32_t r = 1; r <= degree; ++r) {
        for (int32_t j = degree; j >= r; --j) {
            const int32_t index = span - degree + j;
            const double left = spline.knots[index], right = spline.knots[index + degree + 1 - r];
            const double a = (t - left) / (right - left), b = 1 - a;
            d[j] = {b * d[j - 1].x + a * d[j].x, b * d[j - 1].y + a * d[j].y, b * d[j - 1].w + a * d[j].w};
        }
    }
    return {d[degree].x / d[degree].w, d[degree].y / d[degree].w};
}

// Segments for the whole of a knot span. On the span's own parameter u in
// [0, 1], |C''(u)| <= degree (degree - 1) times the sum of two neighbouring
// edges of the span's control polygon (each knot interval the derivatives
// divide by holds the span), so at most that times its length L; uniform
// steps stray |C''| / (8 n^2). Weights that differ bend a rational curve
// more: L grows by the square of their ratio.
double spanSteps(const Spline& spline, int32_t span, double tolerance)
{
    const int32_t degree = degreeOf(spline);
    double length = 0, lightest = weightOf(spline, span), heaviest = lightest;
    for (int32_t index = span - degree + 1; index <= span; ++index) {
        const GeoPoint a = spline.controls[index - 1], b = spline.controls[index];
        length += std::hypot(b.x - a.x, b.y - a.y);
        lightest = std::min(lightest, weightOf(spline, index - 1));
        heaviest = std::max(heaviest, weightOf(spline, index - 1));
    }
    const double ratio = heaviest / lightest;
    const double bend = degree * (degree - 1) * length * ratio * ratio;
    const double steps = tolerance > 0 ? std::ceil(std::sqrt(bend / (8 * tolerance))) : MAX_CUBIC_STEPS;
    return std::isfinite(steps) ? std::min<double>(steps, MAX_CUBIC_STEPS) : MAX_CUBIC_STEPS;
}

// The part of span `span` within the range: false when none of it is.
bool spanPart(const Spline& spline, int32_t span, const Range& range, Range* part)
{
    const double from = std::max(range.from, spline.knots[span]);
    const double to = std::min(range.to, spline.knots[span + 1]);
    *part = {from, to};
    return spline.knots[span] < spline.knots[span + 1] && from < to;
}

// Segments for the drawn part of a span: its share of the whole span's.
double partSteps(const Spline& spline, int32_t span, const Range& part, double tolerance)
{
    const double share = (part.to - part.from) / (spline.knots[span + 1] - spline.knots[span]);
    return std::ceil(spanSteps(spline, span, tolerance) * std::min(share, 1.0));
}

// The straight line from the drawn part's first point to its last.
int32_t appendChord(const Spline& spline, Range range, PointBuffer* buffer)
{
    Range part{};
    int32_t first = -1, last = -1;
    Range firstPart{}, lastPart{};
    for (int32_t span = degreeOf(spline); span < spline.count; ++span) {
        if (!spanPart(spline, span, range, &part))
            continue;
        if (first < 0)
            first = span, firstPart = part;
        last = span, lastPart = part;
    }
    if (first < 0)
        return FLT_SUCCESS;
    const int32_t result = pointBufferAppend(buffer, pointInSpan(spline, first, firstPart.from));
    return result != FLT_SUCCESS ? result : pointBufferAppend(buffer, pointInSpan(spline, last, lastPart.to));
}

}  // namespace

SplineCheck checkSplineShape(int32_t order, int32_t count)
{
    if (order < 2 || order > MAX_SPLINE_ORDER)
        return SplineCheck::Order;
    if (count < order)
        return SplineCheck::FewPoints;
    if ((int64_t{count} - order + 1) * blendsPerPoint(order) > MAX_SPLINE_WORK)
        return SplineCheck::TooLarge;
    return SplineCheck::Valid;
}

SplineCheck checkSpline(const Spline& spline)
{
    const SplineCheck shape = checkSplineShape(spline.order, spline.count);
    if (shape != SplineCheck::Valid)
        return shape;
    const bool weightsFinite = spline.weights == nullptr || allFinite(spline.weights, spline.count);
    if (!controlsFinite(spline) || !allFinite(spline.knots, spline.order + spline.count) || !weightsFinite ||
        !std::isfinite(spline.start) || !std::isfinite(spline.end))
        return SplineCheck::NotFinite;
    if (!knotsRise(spline))
        return SplineCheck::KnotsDecrease;
    if (!weightsPositive(spline))
        return SplineCheck::WeightNotPositive;
    const Range range = drawnRange(spline);
    return range.from < range.to ? SplineCheck::Valid : SplineCheck::EmptyRange;
}

int32_t appendSpline(const Spline& spline, const CurveDetail& detail, PointBuffer* buffer)
{
    const double tolerance = detail.tolerance;
    const Range range = drawnRange(spline);
    const int32_t firstSpan = degreeOf(spline), endSpan = spline.count;
    // Steps by the tolerance; past the work an element may take, each span's
    // steps cut by the same share, one at least.
    double total = 0;
    Range part{};
    for (int32_t span = firstSpan; span < endSpan; ++span) {
        if (spanPart(spline, span, range, &part))
            total += partSteps(spline, span, part, tolerance);
    }
    const double budget = static_cast<double>(MAX_SPLINE_WORK) / blendsPerPoint(spline.order);
    const double cut = total > budget ? budget / total : 1.0;

    int64_t points = 1;
    for (int32_t span = firstSpan; span < endSpan; ++span) {
        if (spanPart(spline, span, range, &part))
            points +=
                std::max(1, static_cast<int32_t>(std::floor(partSteps(spline, span, part, tolerance) * cut)));
    }
    if (!workBudgetCharge(detail.budget, points * WORK_PER_ITEM))
        return appendChord(spline, range, buffer);  // the load's work cannot pay for the curve

    bool first = true;
    for (int32_t span = firstSpan; span < endSpan; ++span) {
        if (!spanPart(spline, span, range, &part))
            continue;
        const int32_t steps =
            std::max(1, static_cast<int32_t>(std::floor(partSteps(spline, span, part, tolerance) * cut)));
        for (int32_t i = first ? 0 : 1; i <= steps; ++i) {
            const double t = i == steps ? part.to : part.from + (part.to - part.from) * i / steps;
            const int32_t result = pointBufferAppend(buffer, pointInSpan(spline, span, t));
            if (result != FLT_SUCCESS)
                return result;
        }
        first = false;
    }
    return FLT_SUCCESS;
}
