/*
 * Turns lines, quads, contours and ellipses into host vector objects, cutting them to the clip
 * rectangle on the way. Lines and ellipses first check for an open figure, which takes their
 * geometry unclipped and without a pen. An ellipse that cannot stay one object is flattened into
 * reader->outline, and that buffer then feeds fillContours and addPolylineClipped. Each flattening
 * clears the shared buffer, so its points last only until the next curve. FLT_SUCCESS also covers
 * shapes of which nothing is left to draw.
 */
#include "reader/output.h"

#include <cmath>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/figures.h"
#include "reader/handlers.h"
#include "reader/trapezoids.h"

namespace {

constexpr double DEFAULT_SPAN = 32767.0;
constexpr double PICTURE_MARGIN = 0.1;  // of the span, around the extent

// Travels as the untyped context of a PieceSink. It lives on the caller's stack, so it is valid
// only during the fill or clip call it is passed to.
struct PieceTarget {
    CgmReader* reader;
    int32_t pen;
    int32_t brush;
};

int32_t addPieceObject(void* context, const Quad& piece)
{
    const PieceTarget* target = static_cast<const PieceTarget*>(context);
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    for (int32_t i = 0; i < 4; ++i)
        polygon.corners[i] = vectorPointOf(piece.corners[i]);
    polygon.pen = target->pen;
    polygon.brush = target->brush;
    return vkAddPolygon(&target->reader->vector, &polygon);
}

int32_t addPieceToTarget(void* context, const Quad& piece)
{
    PieceTarget* target = static_cast<PieceTarget*>(context);
    if (!clippingOn(target->reader))
        return addPieceObject(context, piece);
    // The same context goes on to addPieceObject, so both callbacks must agree that it points to a
    // PieceTarget.
    return clipPiece(piece, target->reader->clipBox, PieceSink{addPieceObject, context});
}

GeoPoint geoPointOf(const VectorPoint& point)
{
    return {point.x, point.y};
}

// The box around the whole ellipse of `frame`.
ClipBox ellipseBounds(const ConicFrame& frame)
{
    // A point of the ellipse has x = u.x cos t + v.x sin t, whose largest value is hypot(u.x,
    // v.x). With u = (3, 4) and v = (-4, 3) both half sizes are 5.
    const double halfWidth = std::hypot(frame.u.x, frame.v.x);
    const double halfHeight = std::hypot(frame.u.y, frame.v.y);
    return {frame.centre.x - halfWidth, frame.centre.y - halfHeight, frame.centre.x + halfWidth,
            frame.centre.y + halfHeight};
}

// The parameters of an arc item's start and end on `frame`, in the turn the
// kernel draws it (counter-clockwise); false where a direction is missing.
bool itemArc(const EllipseObject& ellipse, const ConicFrame& frame, double* from, double* sweep)
{
    const GeoPoint centre = geoPointOf(ellipse.centre);
    // The item stores its ends as points; conicParameter gets them as directions from the centre.
    const GeoPoint start = {ellipse.start.x - centre.x, ellipse.start.y - centre.y};
    const GeoPoint end = {ellipse.end.x - centre.x, ellipse.end.y - centre.y};
    double to = 0;
    if (!conicParameter(frame, start, from) || !conicParameter(frame, end, &to))
        return false;
    *sweep = arcSweep(*from, to);
    return true;
}

}  // namespace

int32_t addFlattenedEllipse(CgmReader* reader, const EllipseObject& ellipse, const ConicFrame& frame)
{
    // The kernel draws items counter-clockwise: flatten in that turn.
    ConicFrame turned = frame;
    // A negative cross product means u to v turns clockwise. Negating v reverses the turn but
    // keeps the same ellipse: u = (1, 0), v = (0, -1) gives -1, so v becomes (0, 1).
    if (frame.u.x * frame.v.y - frame.u.y * frame.v.x < 0)
        turned.v = {-frame.v.x, -frame.v.y};
    double from = 0, sweep = 2 * 3.14159265358979323846;
    // A whole ellipse keeps the full turn set above. An arc without a usable start or end
    // direction is dropped without an error.
    if (ellipse.fullFigure == 0 && !itemArc(ellipse, turned, &from, &sweep))
        return FLT_SUCCESS;
    PointBuffer* outline = &reader->outline;
    pointBufferClear(outline);
    int32_t result = appendConicArc(turned, from, sweep, curveDetail(reader), outline);
    // fillContours finds the outline through its contour ends, so the contour must be closed off
    // before filling.
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    if (result != FLT_SUCCESS)
        return result;
    const bool whole = ellipse.fullFigure != 0;
    if (inFigure(reader))
        return whole ? figureAddClosed(reader, *outline)
                     : figureAddOpen(reader, outline->points, outline->count);
    // A whole ellipse is filled with its brush, which the handlers take from the reader.
    if (whole && reader->brush.brush.style != BRUSH_HOLLOW) {
        // The fill is added before the outline, so the edge lines follow it in the object list.
        result = fillContours(reader, *outline);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (ellipse.pen == reader->nullPenIndex)
        return FLT_SUCCESS;
    // The full turn ends on its starting point again. A whole ellipse drops that duplicate and
    // lets closed add the last edge; an arc keeps all its points and stays open.
    return addPolylineClipped(reader, outline->points, whole ? outline->count - 1 : outline->count, whole,
                              ellipse.pen);
}

bool clippingOn(const CgmReader* reader)
{
    return reader->clipRectangleSet != 0 && reader->clipIndicator != 0;
}

bool pointInClip(const CgmReader* reader, GeoPoint point)
{
    return placeInClip(reader, {point.x, point.y, point.x, point.y}) == BoxPlace::Inside;
}

BoxPlace placeInClip(const CgmReader* reader, const ClipBox& bounds)
{
    return clippingOn(reader) ? placeOfBox(bounds, reader->clipBox) : BoxPlace::Inside;
}

double pictureSpan(const CgmReader* reader)
{
    const VectorPoint& low = reader->vector.extentMin;
    const VectorPoint& high = reader->vector.extentMax;
    // The absolute values allow for extent corners given in reverse order. A zero or non-finite
    // span falls back to the default, so the tolerance and margin derived from it stay usable.
    const double span = std::fmax(std::fabs(static_cast<double>(high.x) - low.x),
                                  std::fabs(static_cast<double>(high.y) - low.y));
    return span > 0 && std::isfinite(span) ? span : DEFAULT_SPAN;
}

ClipBox pictureBox(const CgmReader* reader)
{
    const VectorPoint& low = reader->vector.extentMin;
    const VectorPoint& high = reader->vector.extentMax;
    // Only four zero coordinates count as no extent. For (0, 0) to (200, 100) the span is 200 and
    // the margin 20, giving a box from (-20, -20) to (220, 120).
    const bool given = low.x != 0 || low.y != 0 || high.x != 0 || high.y != 0;
    const ClipBox picture =
        given ? boxBetween({low.x, low.y}, {high.x, high.y}) : ClipBox{0, 0, DEFAULT_SPAN, DEFAULT_SPAN};
    const double margin = pictureSpan(reader) * PICTURE_MARGIN;
    return {picture.left - margin, picture.bottom - margin, picture.right + margin, picture.top + margin};
}

bool withinPicture(const CgmReader* reader, const ConicFrame& frame)
{
    return placeOfBox(ellipseBounds(frame), pictureBox(reader)) == BoxPlace::Inside;
}

double pictureTolerance(const CgmReader* reader)
{
    return curveTolerance(pictureSpan(reader));
}

CurveDetail curveDetail(CgmReader* reader)
{
    // The budget is passed by pointer, so all curves and fills of this reader draw on the same
    // one.
    return {pictureTolerance(reader), pictureBox(reader), &reader->budget};
}

int32_t ensureNullPen(CgmReader* reader)
{
    // A negative index means the pen is not there yet. A failed add leaves it negative, so a later
    // call tries again.
    if (reader->nullPenIndex >= 0)
        return FLT_SUCCESS;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_NULL, 1, 1, 0}};
    reader->nullPenIndex = vkAddPen(&reader->vector, &pen);
    return reader->nullPenIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t addLineClipped(CgmReader* reader, GeoPoint a, GeoPoint b, int32_t pen)
{
    if (inFigure(reader)) {
        const GeoPoint ends[2] = {a, b};
        return figureAddOpen(reader, ends, 2);
    }
    // clipSegment moves a and b to the cut ends in place; false means no part of the line is left.
    if (clippingOn(reader) && !clipSegment(&a, &b, reader->clipBox))
        return FLT_SUCCESS;
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.a = vectorPointOf(a);
    line.b = vectorPointOf(b);
    line.pen = pen;
    return vkAddLine(&reader->vector, &line);
}

int32_t addPolylineClipped(CgmReader* reader, const GeoPoint* points, int32_t count, bool closed, int32_t pen)
{
    if (inFigure(reader)) {
        const int32_t result = figureAddOpen(reader, points, count);
        // The figure has no closing flag here, so the first point is handed over once more to
        // close the run.
        return result == FLT_SUCCESS && closed && count > 1 ? figureAddOpen(reader, points, 1) : result;
    }
    // Fewer than two points add nothing. Four closed points give three lines here and the closing
    // one below. On a failure the lines already added stay.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t result = addLineClipped(reader, points[i], points[i + 1], pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (closed && count > 1)
        return addLineClipped(reader, points[count - 1], points[0], pen);
    return FLT_SUCCESS;
}

int32_t addPieceClipped(CgmReader* reader, const Quad& piece, int32_t pen, int32_t brush)
{
    PieceTarget target = {reader, pen, brush};
    return addPieceToTarget(&target, piece);
}

int32_t fillContours(CgmReader* reader, const PointBuffer& contours)
{
    ensureBrush(reader);
    const int32_t pen = ensureNullPen(reader);
    // ensureBrush reports failure only through brushIndex here. Both indexes must be settled
    // before they are copied into the target.
    if (pen != FLT_SUCCESS || reader->brushIndex < 0)
        return FLT_ERR_NOMEM;
    PieceTarget target = {reader, reader->nullPenIndex, reader->brushIndex};
    return fillEvenOdd(contours.points, contours.contourEnds, contours.contours,
                       PieceSink{addPieceToTarget, &target}, &reader->budget);
}

int32_t addEllipseClipped(CgmReader* reader, const EllipseObject& ellipse, const ConicFrame& frame)
{
    // This comes before the clip test because a figure needs the outline even where it lies
    // outside the rectangle.
    if (inFigure(reader))
        return addFlattenedEllipse(reader, ellipse, frame);
    switch (placeInClip(reader, ellipseBounds(frame))) {
        case BoxPlace::Inside:
            return vkAddEllipse(&reader->vector, &ellipse);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addFlattenedEllipse(reader, ellipse, frame);
}
