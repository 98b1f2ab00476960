// Shape primitives: RECTANGLE as a four-corner polygon object; CIRCLE,
// CIRCULAR ARC CENTRE and ELLIPSE as ellipse objects. Each is drawn with the
// current pen and filled with the current brush.
#include <cmath>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"

namespace {

constexpr int32_t RECTANGLE_POINTS = 2;
constexpr int32_t CIRCLE_VALUES = 3;      // centre, radius
constexpr int32_t ARC_CENTRE_VALUES = 7;  // centre, start and end vectors, radius
constexpr int32_t ELLIPSE_VALUES = 6;     // centre, two conjugate diameter end points
constexpr float SMALLEST_RADIUS = 0.001f;

bool hasVdcValues(const CgmReader* reader, int32_t count)
{
    return hasLength(reader, count * cgmVdcBytes(reader->precisions));
}

VectorPoint pointOf(double x, double y)
{
    VectorPoint point = {};
    point.x = static_cast<float>(x);
    point.y = static_cast<float>(y);
    return point;
}

VectorPoint pointOf(const CgmPoint& point)
{
    return pointOf(point.x, point.y);
}

// An ellipse record about `centre`, with the current pen and brush; the
// caller sets the figure and the radii.
EllipseObject ellipseTemplate(const CgmReader* reader, const CgmPoint& centre)
{
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = pointOf(centre);
    ellipse.pen = reader->penIndex;
    ellipse.brush = reader->brushIndex;
    return ellipse;
}

// Adds the brush when it is dirty, keeping the kernel's index.
void ensureBrush(CgmReader* reader)
{
    if (!reader->brushDirty)
        return;
    reader->brushIndex = vkAddBrush(&reader->vector, &reader->brush);
    if (reader->brushIndex >= 0)
        reader->brushDirty = 0;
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

}  // namespace

int32_t ensurePenAndBrush(CgmReader* reader)
{
    const int32_t pen = ensurePen(reader);
    ensureBrush(reader);  // tried even when the pen could not be added
    if (pen != FLT_SUCCESS)
        return pen;
    return reader->brushIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t readRectangle(CgmReader* reader)
{
    if (reader->stream.length / cgmPointBytes(reader->precisions) != RECTANGLE_POINTS)
        return refuseElement(reader, FLT_ERR_FORMAT, "a RECTANGLE is two points");
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint first = cgmReadPoint(&cursor);
    const CgmPoint second = cgmReadPoint(&cursor);
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    polygon.corners[0] = pointOf(first.x, first.y);
    polygon.corners[1] = pointOf(second.x, first.y);
    polygon.corners[2] = pointOf(second.x, second.y);
    polygon.corners[3] = pointOf(first.x, second.y);
    polygon.pen = reader->penIndex;
    polygon.brush = reader->brushIndex;
    return vkAddPolygon(&reader->vector, &polygon);
}

int32_t readCircle(CgmReader* reader)
{
    if (!hasVdcValues(reader, CIRCLE_VALUES))
        return refuseElement(reader, FLT_ERR_FORMAT, "a CIRCLE is a point and a radius");
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    EllipseObject ellipse = ellipseTemplate(reader, centre);
    ellipse.fullFigure = 1;
    ellipse.radiusX = static_cast<float>(cgmReadVdc(&cursor));
    ellipse.radiusY = ellipse.radiusX;
    return vkAddEllipse(&reader->vector, &ellipse);
}

int32_t readArc3Point(CgmReader* reader)
{
    return ignoreElement(reader, "three-point arcs are not drawn");
}

int32_t readArcCentre(CgmReader* reader)
{
    // Any other length, that of a closed arc (with its close type) among them, skips the element.
    if (!hasVdcValues(reader, ARC_CENTRE_VALUES))
        return ignoreElement(reader, "not a centre, two vectors and a radius: not drawn");
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    const CgmPoint start = cgmReadPoint(&cursor);
    const CgmPoint end = cgmReadPoint(&cursor);
    EllipseObject ellipse = ellipseTemplate(reader, centre);
    ellipse.start = pointOf(centre.x + start.x, centre.y + start.y);
    ellipse.end = pointOf(centre.x + end.x, centre.y + end.y);
    ellipse.fullFigure = 0;
    ellipse.radiusX = static_cast<float>(cgmReadVdc(&cursor));
    ellipse.radiusY = ellipse.radiusX;
    return vkAddEllipse(&reader->vector, &ellipse);
}

int32_t readEllipse(CgmReader* reader)
{
    if (!hasVdcValues(reader, ELLIPSE_VALUES))
        return refuseElement(reader, FLT_ERR_FORMAT, "an ELLIPSE is three points");
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    const CgmPoint ends[2] = {cgmReadPoint(&cursor), cgmReadPoint(&cursor)};
    EllipseObject ellipse = ellipseTemplate(reader, centre);
    ellipse.fullFigure = 1;
    ellipseRadii(centre, ends, &ellipse.radiusX, &ellipse.radiusY);
    if (ellipse.radiusX < SMALLEST_RADIUS || ellipse.radiusY < SMALLEST_RADIUS)
        return ignoreElement(reader, "a radius is 0 as its conjugate diameters are read: not drawn");
    return vkAddEllipse(&reader->vector, &ellipse);
}
