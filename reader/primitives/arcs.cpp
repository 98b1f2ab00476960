// Arcs beyond the centre arc: ELLIPTICAL ARC and its CLOSE form, CIRCULAR ARC
// 3 POINT and its CLOSE form, CIRCULAR ARC CENTRE REVERSED, and the closed
// (pie and chord) CIRCULAR ARC CENTRE CLOSE.
//
// An open arc on an upright ellipse (a circle's always) becomes one ellipse
// item from its start to its end direction, turned to the kernel's
// counter-clockwise sense; one on a slanted ellipse becomes flattened lines. A
// closed arc is a closed area (reader/primitives/areas.cpp): its outline is the flattened arc, then
// the centre (pie) or straight back to the start (chord). Elements of another
// length than their layout are skipped, as CIRCULAR ARC CENTRE's are.
#include <cmath>

#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/geometry/curves.h"

namespace {

constexpr int32_t PIE = 0;  // close type; 1 is chord
constexpr int32_t CLOSE_TYPE_BYTES = 2;

// The element's parameters read in order: points, VDC values and a close type.
struct ArcParams {
    CgmCursor cursor;

    double value() { return cgmReadVdc(&cursor); }
    GeoPoint point()
    {
        const CgmPoint p = cgmReadPoint(&cursor);
        return {p.x, p.y};
    }
    int32_t closeType() { return cgmReadEnum(&cursor); }
};

ArcParams paramsOf(const CgmReader* reader)
{
    return ArcParams{parameters(reader)};
}

// Whether the element holds `values` VDC values, and a close type when `closed`.
bool hasValues(const CgmReader* reader, int32_t values, bool closed)
{
    return hasLength(reader,
                     values * cgmVdcBytes(reader->declared.precisions) + (closed ? CLOSE_TYPE_BYTES : 0));
}

GeoPoint plus(GeoPoint a, GeoPoint b)
{
    return {a.x + b.x, a.y + b.y};
}

GeoPoint minus(GeoPoint a, GeoPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

// The parameters of the arc from the ray `startDirection` to `endDirection`.
bool arcOnFrame(const ConicFrame& frame, GeoPoint startDirection, GeoPoint endDirection, double* from,
                double* sweep)
{
    double to = 0;
    if (!conicParameter(frame, startDirection, from) || !conicParameter(frame, endDirection, &to))
        return false;
    *sweep = arcSweep(*from, to);
    return true;
}

int32_t addOpenArc(CgmReader* reader, const ConicFrame& frame, GeoPoint startDirection, GeoPoint endDirection)
{
    int32_t result = prepareFor(reader, CgmPrimitive::Arc);
    double from = 0, sweep = 0;
    if (result != FLT_SUCCESS || !arcOnFrame(frame, startDirection, endDirection, &from, &sweep))
        return result;  // a flat ellipse or a missing direction draws nothing
    // An arc whose ellipse reaches out of the picture (a nearly straight one
    // of a huge circle, say) is flattened too, so that its item holds no
    // centre or radius far outside the picture's coordinates.
    UprightEllipse upright;
    if (uprightEllipse(frame, &upright) && withinPicture(reader->picture, frame)) {
        CgmConic arc = {};
        arc.frame = frame;
        arc.centre = frame.centre;
        const GeoPoint start = plus(frame.centre, startDirection), end = plus(frame.centre, endDirection);
        arc.start = upright.counterClockwise ? start : end;
        arc.end = upright.counterClockwise ? end : start;
        arc.radiusX = static_cast<float>(upright.radiusX);
        arc.radiusY = static_cast<float>(upright.radiusY);
        return drawConic(reader, arc);
    }
    PointBuffer* outline = &reader->scratch;
    pointBufferClear(outline);
    result = appendConicArc(frame, from, sweep, curveDetailOf(reader->picture, &reader->budget), outline);
    if (result != FLT_SUCCESS)
        return result;
    return drawLines(reader, decodedRun(outline->points, outline->count), CgmRunJoin::Open);
}

int32_t addClosedArc(CgmReader* reader, const ConicFrame& frame, GeoPoint startDirection,
                     GeoPoint endDirection, int32_t closeType)
{
    double from = 0, sweep = 0;
    if (!arcOnFrame(frame, startDirection, endDirection, &from, &sweep))
        return FLT_SUCCESS;
    PointBuffer* outline = &reader->scratch;
    pointBufferClear(outline);
    int32_t result =
        appendConicArc(frame, from, sweep, curveDetailOf(reader->picture, &reader->budget), outline);
    if (result == FLT_SUCCESS && closeType == PIE)
        result = pointBufferAppend(outline, frame.centre);
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    if (result != FLT_SUCCESS)
        return result;
    return drawArea(reader, *outline);
}

ConicFrame ellipseFrame(ArcParams* params)
{
    const GeoPoint centre = params->point();
    const GeoPoint first = params->point();
    const GeoPoint second = params->point();
    return {centre, minus(first, centre), minus(second, centre)};
}

// A three-point arc: its circle, turned from the first point through the second.
// Where the first and last points are one, the arc is the whole circle that
// has the first and middle points as a diameter's ends.
bool threePointFrame(GeoPoint first, GeoPoint middle, GeoPoint last, ConicFrame* frame)
{
    Circle circle;
    bool counterClockwise = true;
    if (first.x == last.x && first.y == last.y && (first.x != middle.x || first.y != middle.y)) {
        const GeoPoint half = {(middle.x - first.x) / 2, (middle.y - first.y) / 2};
        *frame = circleFrame({{first.x + half.x, first.y + half.y}, std::hypot(half.x, half.y)}, true);
        return std::isfinite(frame->u.x);
    }
    if (!circleThrough(first, middle, last, &circle, &counterClockwise))
        return false;
    *frame = circleFrame(circle, counterClockwise);
    return true;
}

int32_t readArc3PointOf(CgmReader* reader, bool closed)
{
    if (!hasValues(reader, 6, closed))
        return failWith(reader, CgmFault::ArcLayout);
    ArcParams params = paramsOf(reader);
    const GeoPoint first = params.point(), middle = params.point(), last = params.point();
    const int32_t closeType = closed ? params.closeType() : PIE;
    ConicFrame frame;
    if (!threePointFrame(first, middle, last, &frame)) {
        // Three points on a line: the straight line from the first to the last.
        const int32_t result = prepareFor(reader, CgmPrimitive::Lines);
        const GeoPoint ends[2] = {first, last};
        return result != FLT_SUCCESS ? result : drawLines(reader, decodedRun(ends, 2), CgmRunJoin::Open);
    }
    const GeoPoint start = minus(first, frame.centre), end = minus(last, frame.centre);
    return closed ? addClosedArc(reader, frame, start, end, closeType)
                  : addOpenArc(reader, frame, start, end);
}

}  // namespace

int32_t readArc3Point(CgmReader* reader)
{
    return readArc3PointOf(reader, false);
}

int32_t readArc3PointClose(CgmReader* reader)
{
    return readArc3PointOf(reader, true);
}

int32_t readArcCentreReversed(CgmReader* reader)
{
    if (!hasValues(reader, 7, false))
        return failWith(reader, CgmFault::ArcLayout);
    ArcParams params = paramsOf(reader);
    const GeoPoint centre = params.point(), start = params.point(), end = params.point();
    const double radius = params.value();
    return addOpenArc(reader, circleFrame({centre, radius}, false), start, end);
}

int32_t readArcCentreClose(CgmReader* reader)
{
    ArcParams params = paramsOf(reader);
    const GeoPoint centre = params.point(), start = params.point(), end = params.point();
    const double radius = params.value();
    const int32_t closeType = params.closeType();
    return addClosedArc(reader, circleFrame({centre, radius}, true), start, end, closeType);
}

int32_t readEllipticalArc(CgmReader* reader)
{
    if (!hasValues(reader, 10, false))
        return failWith(reader, CgmFault::ArcLayout);
    ArcParams params = paramsOf(reader);
    const ConicFrame frame = ellipseFrame(&params);
    const GeoPoint start = params.point(), end = params.point();
    return addOpenArc(reader, frame, start, end);
}

int32_t readEllipticalArcClose(CgmReader* reader)
{
    if (!hasValues(reader, 10, true))
        return failWith(reader, CgmFault::ArcLayout);
    ArcParams params = paramsOf(reader);
    const ConicFrame frame = ellipseFrame(&params);
    const GeoPoint start = params.point(), end = params.point();
    return addClosedArc(reader, frame, start, end, params.closeType());
}
