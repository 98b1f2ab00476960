// Shape primitives: RECTANGLE as a four-corner polygon object; CIRCLE,
// CIRCULAR ARC CENTRE and ELLIPSE as ellipse objects (a slanted ellipse as
// flattened lines and pieces). Each is filled with the current brush and
// outlined as its interior style says (reader/areas.h); what crosses the clip
// rectangle is clipped (reader/output.h).
#include <cmath>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/core/handlers.h"
#include "reader/output/vector_output.h"
#include "reader/primitives/areas.h"
#include "reader/primitives/figures.h"

namespace {

constexpr int32_t RECTANGLE_POINTS = 2;
constexpr int32_t CIRCLE_VALUES = 3;      // centre, radius
constexpr int32_t ARC_CENTRE_VALUES = 7;  // centre, start and end vectors, radius
constexpr int32_t ELLIPSE_VALUES = 6;     // centre, two conjugate diameter end points
constexpr float SMALLEST_RADIUS = 0.001f;
constexpr int32_t CLOSE_TYPE_BYTES = 2;  // an enumeration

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

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

// The frame of a circle about `centre` (counter-clockwise, as the kernel draws it).
ConicFrame circleAbout(const VectorPoint& centre, float radius)
{
    return circleFrame({{centre.x, centre.y}, radius}, true);
}

// Whether one conjugate diameter end point lies level with the centre and the
// other straight above or below it: the ellipse that ellipseRadii takes exactly.
bool axisDiameters(const CgmPoint& centre, const CgmPoint (&ends)[2])
{
    auto level = [&](const CgmPoint& end) { return end.y == centre.y && end.x != centre.x; };
    auto above = [&](const CgmPoint& end) { return end.x == centre.x; };
    return (level(ends[0]) && above(ends[1])) || (above(ends[0]) && level(ends[1]));
}

// A rectangle that crosses the clip rectangle: its fill as a clipped piece, its
// outline as clipped lines.
int32_t addClippedRectangle(CgmReader* reader, const PolygonObject& polygon)
{
    Quad quad;
    for (int32_t i = 0; i < 4; ++i)
        quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
    if (reader->brush.brush.style != BRUSH_HOLLOW) {
        int32_t result = ensureNullPen(reader);
        if (result == FLT_SUCCESS)
            result = addPieceClipped(reader, quad, reader->nullPenIndex, polygon.brush);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (polygon.pen == reader->nullPenIndex)
        return FLT_SUCCESS;
    return addPolylineClipped(reader, quad.corners, 4, true, polygon.pen);
}

int32_t addRectangleToFigure(CgmReader* reader, const PolygonObject& polygon)
{
    PointBuffer* outline = &reader->outline;
    pointBufferClear(outline);
    int32_t result = FLT_SUCCESS;
    for (int32_t i = 0; i < 4 && result == FLT_SUCCESS; ++i)
        result = pointBufferAppend(outline, {polygon.corners[i].x, polygon.corners[i].y});
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    return result == FLT_SUCCESS ? figureAddClosed(reader, *outline) : result;
}

// The pen and brush step, then the pen the shape's outline takes.
int32_t ensureShapePens(CgmReader* reader, int32_t* pen)
{
    const int32_t result = ensurePenAndBrush(reader);
    return result != FLT_SUCCESS ? result : shapePen(reader, pen);
}

// An empty interior whose edges are off: nothing of the shape is drawn.
bool drawsNothing(const CgmReader* reader, int32_t pen)
{
    return pen == reader->nullPenIndex && reader->brush.brush.style == BRUSH_HOLLOW;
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

void ensureBrush(CgmReader* reader)
{
    if (!reader->brushDirty)
        return;
    reader->brushIndex = vkAddBrush(&reader->vector, &reader->brush);
    if (reader->brushIndex >= 0)
        reader->brushDirty = 0;
}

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
        return failWith(reader, CgmFault::RectangleNotTwoPoints);
    int32_t pen = -1;
    const int32_t result = ensureShapePens(reader, &pen);
    if (result != FLT_SUCCESS)
        return result;
    if (drawsNothing(reader, pen))
        return failWith(reader, CgmFault::NothingVisible);

    CgmCursor cursor = parameters(reader);
    const CgmPoint first = cgmReadPoint(&cursor);
    const CgmPoint second = cgmReadPoint(&cursor);
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    polygon.corners[0] = pointOf(first.x, first.y);
    polygon.corners[1] = pointOf(second.x, first.y);
    polygon.corners[2] = pointOf(second.x, second.y);
    polygon.corners[3] = pointOf(first.x, second.y);
    polygon.pen = pen;
    polygon.brush = reader->brushIndex;
    if (inFigure(reader))
        return addRectangleToFigure(reader, polygon);
    switch (placeInClip(reader, boxBetween(geoPointOf(first), geoPointOf(second)))) {
        case BoxPlace::Inside:
            return vkAddPolygon(&reader->vector, &polygon);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addClippedRectangle(reader, polygon);
}

int32_t readCircle(CgmReader* reader)
{
    if (!hasVdcValues(reader, CIRCLE_VALUES))
        return failWith(reader, CgmFault::CircleNotPointAndRadius);
    int32_t pen = -1;
    const int32_t result = ensureShapePens(reader, &pen);
    if (result != FLT_SUCCESS)
        return result;
    if (drawsNothing(reader, pen))
        return failWith(reader, CgmFault::NothingVisible);

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    EllipseObject ellipse = ellipseTemplate(reader, centre);
    ellipse.pen = pen;
    ellipse.fullFigure = 1;
    ellipse.radiusX = static_cast<float>(cgmReadVdc(&cursor));
    ellipse.radiusY = ellipse.radiusX;
    return addEllipseClipped(reader, ellipse, circleAbout(ellipse.centre, ellipse.radiusX));
}

int32_t readArcCentre(CgmReader* reader)
{
    // A closed arc carries its close type after the radius; 7 values alone are drawn open.
    if (hasLength(reader, ARC_CENTRE_VALUES * cgmVdcBytes(reader->precisions) + CLOSE_TYPE_BYTES))
        return readArcCentreClose(reader);
    if (!hasVdcValues(reader, ARC_CENTRE_VALUES))
        return failWith(reader, CgmFault::ArcCentreLayout);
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
    return addEllipseClipped(reader, ellipse, circleAbout(ellipse.centre, ellipse.radiusX));
}

int32_t readEllipse(CgmReader* reader)
{
    if (!hasVdcValues(reader, ELLIPSE_VALUES))
        return failWith(reader, CgmFault::EllipseNotThreePoints);
    int32_t pen = -1;
    const int32_t result = ensureShapePens(reader, &pen);
    if (result != FLT_SUCCESS)
        return result;
    if (drawsNothing(reader, pen))
        return failWith(reader, CgmFault::NothingVisible);

    CgmCursor cursor = parameters(reader);
    const CgmPoint centre = cgmReadPoint(&cursor);
    const CgmPoint ends[2] = {cgmReadPoint(&cursor), cgmReadPoint(&cursor)};
    EllipseObject ellipse = ellipseTemplate(reader, centre);
    ellipse.pen = pen;
    ellipse.fullFigure = 1;
    const ConicFrame frame = {geoPointOf(centre),
                              {ends[0].x - centre.x, ends[0].y - centre.y},
                              {ends[1].x - centre.x, ends[1].y - centre.y}};
    UprightEllipse upright;
    if (axisDiameters(centre, ends)) {
        ellipseRadii(centre, ends, &ellipse.radiusX, &ellipse.radiusY);
    } else if (uprightEllipse(frame, &upright)) {
        // Slanted diameters of an ellipse whose axes are upright (a circle's, say).
        ellipse.radiusX = static_cast<float>(upright.radiusX);
        ellipse.radiusY = static_cast<float>(upright.radiusY);
    } else if (frame.u.x * frame.v.y != frame.u.y * frame.v.x) {
        return addFlattenedEllipse(reader, ellipse, frame);
    }
    if (ellipse.radiusX < SMALLEST_RADIUS || ellipse.radiusY < SMALLEST_RADIUS)
        return failWith(reader, CgmFault::FlatEllipse);
    return addEllipseClipped(reader, ellipse, frame);
}
