// Shape primitives: RECTANGLE, CIRCLE, CIRCULAR ARC CENTRE and ELLIPSE, handed
// to the output as a rectangle or an ellipse (a slanted ellipse to be
// flattened). Each is filled with the fill attributes and outlined as its
// interior style says (reader/primitives/areas.cpp).
#include <cmath>

#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t RECTANGLE_POINTS = 2;
constexpr int32_t CIRCLE_VALUES = 3;      // centre, radius
constexpr int32_t ARC_CENTRE_VALUES = 7;  // centre, start and end vectors, radius
constexpr int32_t ELLIPSE_VALUES = 6;     // centre, two conjugate diameter end points
constexpr float SMALLEST_RADIUS = 0.001f;
constexpr int32_t CLOSE_TYPE_BYTES = 2;  // an enumeration

bool hasVdcValues(const CgmReader* reader, int32_t count)
{
    return hasLength(reader, count * cgmVdcBytes(reader->declared.precisions));
}

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

// A point as the host's items hold it (single precision), in VDC.
GeoPoint itemPoint(double x, double y)
{
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The frame of a circle about `centre` (counter-clockwise, as the kernel draws it).
ConicFrame circleAbout(GeoPoint centre, float radius)
{
    return circleFrame({centre, radius}, true);
}

// Whether one conjugate diameter end point lies level with the centre and the
// other straight above or below it: the ellipse that ellipseRadii takes exactly.
bool axisDiameters(const CgmPoint& centre, const CgmPoint (&ends)[2])
{
    auto level = [&](const CgmPoint& end) { return end.y == centre.y && end.x != centre.x; };
    auto above = [&](const CgmPoint& end) { return end.x == centre.x; };
    return (level(ends[0]) && above(ends[1])) || (above(ends[0]) && level(ends[1]));
}

// The radii of an axis-aligned ellipse from one end point of each conjugate
// diameter: a point off the centre's vertical sets the x radius, a point on it
// the y radius. Slanted diameters leave a radius at 0.
void ellipseRadii(const CgmPoint& centre, const CgmPoint (&ends)[2], float* radiusX, float* radiusY)
{
    *radiusX = 0.0f;
    *radiusY = 0.0f;
    for (const CgmPoint& end : ends) {
        if (end.x != centre.x)
            *radiusX = static_cast<float>(std::fabs(end.x - centre.x));
        else
            *radiusY = static_cast<float>(std::fabs(end.y - centre.y));
    }
}

// The shape step: the line and fill attributes ready; the fault when the
// shape would show nothing.
int32_t prepareShape(CgmReader* reader)
{
    const int32_t result = prepareFor(reader, CgmPrimitive::Shape);
    if (result != FLT_SUCCESS)
        return result;
    return shapeInvisible(currentLook(reader)) ? failWith(reader, CgmFault::NothingVisible) : FLT_SUCCESS;
}

bool shapeFailed(const CgmReader* reader, int32_t result)
{
    return result != FLT_SUCCESS || reader->fault != CgmFault::None;
}

}  // namespace

int32_t readRectangle(CgmReader* reader)
{
    if (reader->stream.length / cgmPointBytes(reader->declared.precisions) != RECTANGLE_POINTS)
        return failWith(reader, CgmFault::RectangleNotTwoPoints);
    const int32_t result = prepareShape(reader);
    if (shapeFailed(reader, result))
        return result;
    CgmCursor cursor = parameters(reader);
    const CgmPoint first = cgmReadPoint(&cursor);
    const CgmPoint second = cgmReadPoint(&cursor);
    return drawRectangle(reader, geoPointOf(first), geoPointOf(second));
}

int32_t readCircle(CgmReader* reader)
{
    if (!hasVdcValues(reader, CIRCLE_VALUES))
        return failWith(reader, CgmFault::CircleNotPointAndRadius);
    const int32_t result = prepareShape(reader);
    if (shapeFailed(reader, result))
        return result;
    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    CgmConic circle = {};
    circle.centre = itemPoint(centre.x, centre.y);
    circle.whole = true;
    circle.radiusX = circle.radiusY = static_cast<float>(cgmReadVdc(&cursor));
    circle.frame = circleAbout(circle.centre, circle.radiusX);
    return drawConic(reader, circle);
}

int32_t readArcCentre(CgmReader* reader)
{
    // CIRCULAR ARC CENTRE CLOSE carries its close type after the radius; one
    // of 7 values alone is drawn open.
    const bool closeForm = isElement(reader->stream, CGM_CIRCULAR_ARC_CENTRE_CLOSE);
    if (closeForm &&
        hasLength(reader, ARC_CENTRE_VALUES * cgmVdcBytes(reader->declared.precisions) + CLOSE_TYPE_BYTES))
        return readArcCentreClose(reader);
    if (!hasVdcValues(reader, ARC_CENTRE_VALUES))
        return failWith(reader, CgmFault::ArcCentreLayout);
    const int32_t result = prepareFor(reader, CgmPrimitive::Arc);
    if (result != FLT_SUCCESS)
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    const CgmPoint start = cgmReadPoint(&cursor);
    const CgmPoint end = cgmReadPoint(&cursor);
    CgmConic arc = {};
    arc.centre = itemPoint(centre.x, centre.y);
    arc.start = itemPoint(centre.x + start.x, centre.y + start.y);
    arc.end = itemPoint(centre.x + end.x, centre.y + end.y);
    arc.radiusX = arc.radiusY = static_cast<float>(cgmReadVdc(&cursor));
    arc.frame = circleAbout(arc.centre, arc.radiusX);
    return drawConic(reader, arc);
}

int32_t readEllipse(CgmReader* reader)
{
    if (!hasVdcValues(reader, ELLIPSE_VALUES))
        return failWith(reader, CgmFault::EllipseNotThreePoints);
    const int32_t result = prepareShape(reader);
    if (shapeFailed(reader, result))
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    const CgmPoint ends[2] = {cgmReadPoint(&cursor), cgmReadPoint(&cursor)};
    CgmConic ellipse = {};
    ellipse.centre = itemPoint(centre.x, centre.y);
    ellipse.whole = true;
    ellipse.frame = {geoPointOf(centre),
                     {ends[0].x - centre.x, ends[0].y - centre.y},
                     {ends[1].x - centre.x, ends[1].y - centre.y}};
    const ConicFrame& frame = ellipse.frame;
    UprightEllipse upright;
    if (axisDiameters(centre, ends)) {
        ellipseRadii(centre, ends, &ellipse.radiusX, &ellipse.radiusY);
    } else if (uprightEllipse(frame, &upright)) {
        // Slanted diameters of an ellipse whose axes are upright (a circle's, say).
        ellipse.radiusX = static_cast<float>(upright.radiusX);
        ellipse.radiusY = static_cast<float>(upright.radiusY);
    } else if (frame.u.x * frame.v.y != frame.u.y * frame.v.x) {
        ellipse.flattened = true;
        return drawConic(reader, ellipse);
    }
    if (ellipse.radiusX < SMALLEST_RADIUS || ellipse.radiusY < SMALLEST_RADIUS)
        return failWith(reader, CgmFault::FlatEllipse);
    return drawConic(reader, ellipse);
}
