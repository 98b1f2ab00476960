#include "reader/output/vector_output.h"

#include <cmath>

#include "cgm/param_cursor.h"
#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/geometry/clipping.h"
#include "reader/geometry/trapezoids.h"
#include "reader/output/picture.h"
#include "reader/output/vector_objects.h"

namespace {

constexpr double FULL_TURN = 2 * 3.14159265358979323846;

CgmVectorOutput* outputOf(void* target)
{
    return static_cast<CgmVectorOutput*>(target);
}

bool clippingOn(const CgmVectorOutput* out)
{
    return out->clip.on;
}

BoxPlace placeInClip(const CgmVectorOutput* out, const ClipBox& bounds)
{
    return clippingOn(out) ? placeOfBox(bounds, out->clip.box) : BoxPlace::Inside;
}

VectorPoint vectorPointOf(GeoPoint point)
{
    VectorPoint result = {};
    result.x = static_cast<float>(point.x);
    result.y = static_cast<float>(point.y);
    return result;
}

GeoPoint geoPointOf(const VectorPoint& point)
{
    return {point.x, point.y};
}

// The open figure's boundary: lines and open curves join its current region,
// closed outlines become regions of their own.

bool samePoint(const GeoPoint& a, const GeoPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

int32_t regionStart(const PointBuffer& buffer)
{
    return buffer.contours == 0 ? 0 : buffer.contourEnds[buffer.contours - 1];
}

int32_t figureAddOpen(CgmVectorOutput* out, const GeoPoint* points, int32_t count)
{
    PointBuffer* figure = &out->figure;
    const bool continues = figure->count > regionStart(*figure);
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 && continues && samePoint(pointBufferLast(*figure), points[0]))
            continue;  // where the last primitive ended
        const int32_t result = pointBufferAppend(figure, points[i]);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

int32_t figureAddClosed(CgmVectorOutput* out, const PointBuffer& contours)
{
    PointBuffer* figure = &out->figure;
    int32_t result = pointBufferEndContour(figure);
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours && result == FLT_SUCCESS; ++k) {
        for (int32_t i = start; i < contours.contourEnds[k] && result == FLT_SUCCESS; ++i)
            result = pointBufferAppend(figure, contours.points[i]);
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(figure);
        start = contours.contourEnds[k];
    }
    return result;
}

// Lines, each cut to the clip rectangle, or into the open figure.

int32_t addLineClipped(CgmVectorOutput* out, GeoPoint a, GeoPoint b, int32_t pen)
{
    if (out->figureOpen) {
        const GeoPoint ends[2] = {a, b};
        return figureAddOpen(out, ends, 2);
    }
    if (clippingOn(out) && !clipSegment(&a, &b, out->clip.box))
        return FLT_SUCCESS;
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.a = vectorPointOf(a);
    line.b = vectorPointOf(b);
    line.pen = pen;
    return vkAddLine(out->vector, &line);
}

int32_t addPolylineClipped(CgmVectorOutput* out, const GeoPoint* points, int32_t count, bool closed, int32_t pen)
{
    if (out->figureOpen) {
        const int32_t result = figureAddOpen(out, points, count);
        return result == FLT_SUCCESS && closed && count > 1 ? figureAddOpen(out, points, 1) : result;
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t result = addLineClipped(out, points[i], points[i + 1], pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (closed && count > 1)
        return addLineClipped(out, points[count - 1], points[0], pen);
    return FLT_SUCCESS;
}

// An element's own point list: 16-bit integers (the default, and the bulk of
// most files) get their own loop; every other VDC form goes through the
// general decoder.
struct Int16Points {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat)
    {
        return CgmPoint{static_cast<double>(static_cast<int16_t>(bytes[0] << 8 | bytes[1])),
                        static_cast<double>(static_cast<int16_t>(bytes[2] << 8 | bytes[3]))};
    }
};

struct AnyPoints {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat format)
    {
        return CgmPoint{cgm_detail::decode(bytes, format),
                        cgm_detail::decode(bytes + cgmNumberBytes(format), format)};
    }
};

void setPoint(VectorPoint* point, const CgmPoint& decoded)
{
    point->x = static_cast<float>(decoded.x);
    point->y = static_cast<float>(decoded.y);
    point->z = 0.0f;
}

// Adds `line`'s two points: through clipping (or into the open figure) when
// `routed`, else as it is.
int32_t addLine(CgmVectorOutput* out, const LineObject& line, bool routed)
{
    if (routed)
        return addLineClipped(out, geoPointOf(line.a), geoPointOf(line.b), line.pen);
    return vkAddLine(out->vector, &line);
}

// One line for every two consecutive points of the run (in pairs: for every
// pair), and, when closed, one from the last point back to the first. One
// record serves all the lines.
template <typename Points>
int32_t addEncodedLines(CgmVectorOutput* out, const CgmPointRun& run, CgmRunJoin join, int32_t pen)
{
    const CgmNumberFormat format = run.format;
    const int32_t pointBytes = 2 * cgmNumberBytes(format);
    const uint8_t* bytes = run.bytes;
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.pen = pen;
    const int32_t step = join == CgmRunJoin::Pairs ? 2 : 1;
    const bool closed = join == CgmRunJoin::Closed;
    const bool routed = clippingOn(out) || out->figureOpen;
    for (int32_t i = 0; i < run.count - 1; i += step) {
        setPoint(&line.a, Points::at(bytes + i * pointBytes, format));
        setPoint(&line.b, Points::at(bytes + (i + 1) * pointBytes, format));
        int32_t result = addLine(out, line, routed);
        if (result != FLT_SUCCESS)
            return result;
        if (closed && run.count - i == 2) {
            // The closing edge, from the last point (the end of the line just added) back to the first.
            vkCopyPoint(&line.a, &line.b);
            setPoint(&line.b, Points::at(bytes, format));
            result = addLine(out, line, routed);
            if (result != FLT_SUCCESS)
                return result;
        }
    }
    return FLT_SUCCESS;
}

// Filled pieces, each intersected with the clip rectangle.

struct PieceTarget {
    CgmVectorOutput* out;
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
    return vkAddPolygon(target->out->vector, &polygon);
}

int32_t addPieceToTarget(void* context, const Quad& piece)
{
    PieceTarget* target = static_cast<PieceTarget*>(context);
    if (!clippingOn(target->out))
        return addPieceObject(context, piece);
    return clipPiece(piece, target->out->clip.box, PieceSink{addPieceObject, context});
}

int32_t addPieceClipped(CgmVectorOutput* out, const Quad& piece, int32_t pen, int32_t brush)
{
    PieceTarget target = {out, pen, brush};
    return addPieceToTarget(&target, piece);
}

// Fills the even-odd interior of the contours with the brush: pieces drawn
// with the invisible pen.
int32_t fillContours(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours)
{
    ensureBrush(out, look);
    const int32_t pen = ensureNullPen(out);
    if (pen != FLT_SUCCESS || out->objects.brushIndex < 0)
        return FLT_ERR_NOMEM;
    PieceTarget target = {out, out->objects.nullPenIndex, out->objects.brushIndex};
    return fillEvenOdd(contours.points, contours.contourEnds, contours.contours,
                       PieceSink{addPieceToTarget, &target});
}

int32_t drawContours(CgmVectorOutput* out, const PointBuffer& outline, int32_t pen)
{
    int32_t start = 0;
    for (int32_t k = 0; k < outline.contours; ++k) {
        const int32_t end = outline.contourEnds[k];
        const int32_t result = addPolylineClipped(out, outline.points + start, end - start, true, pen);
        if (result != FLT_SUCCESS)
            return result;
        start = end;
    }
    return FLT_SUCCESS;
}

// The edges whose flags make them visible.
int32_t drawFlaggedEdges(CgmVectorOutput* out, const PointBuffer& outline, const CgmEdgeFlags& flags,
                         int32_t pen)
{
    int32_t start = 0;
    for (int32_t k = 0; k < outline.contours; ++k) {
        const int32_t end = outline.contourEnds[k];
        for (int32_t i = start; i < end; ++i) {
            if (!flags.visible(flags.context, i))
                continue;
            const GeoPoint& to = outline.points[i + 1 < end ? i + 1 : start];
            const int32_t result = addLineClipped(out, outline.points[i], to, pen);
            if (result != FLT_SUCCESS)
                return result;
        }
        start = end;
    }
    return FLT_SUCCESS;
}

// A closed area outside a figure: filled as the interior style says, its
// boundary (or, with `flags`, the flagged edges) with the boundary pen.
int32_t drawClosedArea(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                       const CgmEdgeFlags* flags)
{
    if (look.fill == AreaFill::Filled) {
        const int32_t result = fillContours(out, look, contours);
        if (result != FLT_SUCCESS)
            return result;
    }
    int32_t pen = -1;
    const int32_t result = boundaryPen(out, look, &pen);
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    if (flags != nullptr && look.fill != AreaFill::Hollow)
        return drawFlaggedEdges(out, contours, *flags, pen);
    return drawContours(out, contours, pen);
}

// Ellipses.

// The parameters of an arc item's start and end on `frame`, in the turn the
// kernel draws it (counter-clockwise); false where a direction is missing.
bool itemArc(const EllipseObject& ellipse, const ConicFrame& frame, double* from, double* sweep)
{
    const GeoPoint centre = geoPointOf(ellipse.centre);
    const GeoPoint start = {ellipse.start.x - centre.x, ellipse.start.y - centre.y};
    const GeoPoint end = {ellipse.end.x - centre.x, ellipse.end.y - centre.y};
    double to = 0;
    if (!conicParameter(frame, start, from) || !conicParameter(frame, end, &to))
        return false;
    *sweep = arcSweep(*from, to);
    return true;
}

// An ellipse item as flattened lines with its pen and, when whole, pieces of
// the brush where it fills.
int32_t addFlattenedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                            const ConicFrame& frame)
{
    // The kernel draws items counter-clockwise: flatten in that turn.
    ConicFrame turned = frame;
    if (frame.u.x * frame.v.y - frame.u.y * frame.v.x < 0)
        turned.v = {-frame.v.x, -frame.v.y};
    double from = 0, sweep = FULL_TURN;
    if (ellipse.fullFigure == 0 && !itemArc(ellipse, turned, &from, &sweep))
        return FLT_SUCCESS;
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    int32_t result = appendConicArc(turned, from, sweep, pictureTolerance(out->picture), outline);
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    if (result != FLT_SUCCESS)
        return result;
    const bool whole = ellipse.fullFigure != 0;
    if (out->figureOpen)
        return whole ? figureAddClosed(out, *outline) : figureAddOpen(out, outline->points, outline->count);
    if (whole && look.brush.brush.style != BRUSH_HOLLOW) {
        result = fillContours(out, look, *outline);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (ellipse.pen == out->objects.nullPenIndex)
        return FLT_SUCCESS;
    return addPolylineClipped(out, outline->points, whole ? outline->count - 1 : outline->count, whole,
                              ellipse.pen);
}

int32_t addEllipseClipped(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame)
{
    if (out->figureOpen)
        return addFlattenedEllipse(out, look, ellipse, frame);
    switch (placeInClip(out, ellipseBounds(frame))) {
        case BoxPlace::Inside:
            return vkAddEllipse(out->vector, &ellipse);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addFlattenedEllipse(out, look, ellipse, frame);
}

// Rectangles.

// A rectangle that crosses the clip rectangle: its fill as a clipped piece,
// its outline as clipped lines.
int32_t addClippedRectangle(CgmVectorOutput* out, const CgmLook& look, const PolygonObject& polygon)
{
    Quad quad;
    for (int32_t i = 0; i < 4; ++i)
        quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
    if (look.brush.brush.style != BRUSH_HOLLOW) {
        int32_t result = ensureNullPen(out);
        if (result == FLT_SUCCESS)
            result = addPieceClipped(out, quad, out->objects.nullPenIndex, polygon.brush);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (polygon.pen == out->objects.nullPenIndex)
        return FLT_SUCCESS;
    return addPolylineClipped(out, quad.corners, 4, true, polygon.pen);
}

int32_t addRectangleToFigure(CgmVectorOutput* out, const PolygonObject& polygon)
{
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    int32_t result = FLT_SUCCESS;
    for (int32_t i = 0; i < 4 && result == FLT_SUCCESS; ++i)
        result = pointBufferAppend(outline, {polygon.corners[i].x, polygon.corners[i].y});
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    return result == FLT_SUCCESS ? figureAddClosed(out, *outline) : result;
}

// Markers.

int32_t addMarkerCircle(CgmVectorOutput* out, const MarkerShape& shape, GeoPoint centre)
{
    const CgmMarkerItems& items = out->objects.markerItems;
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = vectorPointOf(centre);
    ellipse.fullFigure = 1;
    ellipse.radiusX = ellipse.radiusY = static_cast<float>(shape.radius);
    ellipse.pen = items.pen;
    ellipse.brush = shape.round == MarkerRound::Disc ? items.disc : items.ring;
    const double r = shape.radius;
    const ClipBox bounds = {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    if (shape.round == MarkerRound::Disc || placeInClip(out, bounds) == BoxPlace::Inside)
        return vkAddEllipse(out->vector, &ellipse);
    const ConicFrame frame = {centre, {r, 0}, {0, r}};
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    const int32_t result = appendConicArc(frame, 0, FULL_TURN, pictureTolerance(out->picture), outline);
    if (result != FLT_SUCCESS)
        return result;
    return addPolylineClipped(out, outline->points, outline->count, false, items.pen);
}

// Text.

// The font for `font` along `escapement`, `width` thousandths as wide as its
// face: one the vector already holds, or a new one. A font of other than its
// face's width says so in its LOGFONTA as a width of `width` against a height
// of -1000 (the vector's drawing takes the ratio). -1 when none can be added.
int32_t fontFor(CgmVectorOutput* out, FontChoice font, int32_t escapement, int32_t width)
{
    constexpr int32_t BOLD_WEIGHT = 700, WIDTH_UNITS = 1000;
    CgmKernelObjects& objects = out->objects;
    for (int32_t i = 0; i < objects.addedCount; ++i) {
        const AddedFont& added = objects.added[i];
        if (added.escapement == escapement && added.width == width && added.font.family == font.family &&
            added.font.bold == font.bold && added.font.italic == font.italic)
            return objects.fontIndex = added.index;
    }
    FontDescriptor& descriptor = objects.font;
    lstrcpyA(descriptor.font.faceName, cgmFaceName(font.family));
    descriptor.font.weight = font.bold ? BOLD_WEIGHT : 0;
    descriptor.font.italic = font.italic ? 1 : 0;
    descriptor.font.escapement = descriptor.font.orientation = escapement;
    const bool natural = width == WIDTH_UNITS;
    descriptor.font.height = natural ? 0 : -WIDTH_UNITS;
    descriptor.font.width = natural ? 0 : width;
    objects.fontIndex = vkAddFont(out->vector, &descriptor);
    if (objects.fontIndex < 0)
        return -1;
    int32_t slot = objects.addedCount;
    if (slot == MAX_ADDED_FONTS) {
        slot = objects.nextReplaced;
        objects.nextReplaced = (objects.nextReplaced + 1) % MAX_ADDED_FONTS;
    } else {
        ++objects.addedCount;
    }
    objects.added[slot] = AddedFont{font, escapement, width, objects.fontIndex};
    return objects.fontIndex;
}

// Cells.

constexpr int32_t BRUSH_CACHE_SIZE = 256;

// Solid brushes added for one cell image, by colour, so that pieces of one
// colour share a brush (a brush lost from the cache is added again).
struct CellBrushes {
    CgmVectorOutput* out;
    PackedRgb colour[BRUSH_CACHE_SIZE];
    int32_t index[BRUSH_CACHE_SIZE];
};

// The solid brush of `colour`, added when the cache does not hold it; -1 when it cannot be added.
int32_t brushFor(CellBrushes* brushes, PackedRgb colour)
{
    const uint32_t slot = (colour * 2654435761u) >> 24;  // 8 bits of a multiplicative hash
    if (brushes->index[slot] >= 0 && brushes->colour[slot] == colour)
        return brushes->index[slot];
    const BrushDescriptor brush = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const int32_t index = vkAddBrush(brushes->out->vector, &brush);
    if (index >= 0) {
        brushes->colour[slot] = colour;
        brushes->index[slot] = index;
    }
    return index;
}

int32_t addCellPiece(void* context, const Quad& piece, PackedRgb colour)
{
    auto* brushes = static_cast<CellBrushes*>(context);
    const int32_t brush = brushFor(brushes, colour);
    if (brush < 0)
        return FLT_ERR_NOMEM;
    return addPieceClipped(brushes->out, piece, brushes->out->objects.nullPenIndex, brush);
}

// The operations.

void setExtent(void* target, VectorPoint first, VectorPoint second)
{
    CgmVectorOutput* out = outputOf(target);
    out->picture.extentMin = out->vector->extentMin = first;
    out->picture.extentMax = out->vector->extentMax = second;
}

void setBackground(void* target, PackedRgb colour)
{
    CgmVectorOutput* out = outputOf(target);
    out->picture.background = out->vector->background = colour;
}

void setClip(void* target, const CgmClip& clip)
{
    outputOf(target)->clip = clip;
}

int32_t prepare(void* target, const CgmLook& look, CgmPrimitive primitive)
{
    CgmVectorOutput* out = outputOf(target);
    switch (primitive) {
        case CgmPrimitive::Lines:
            return ensurePen(out, look);
        case CgmPrimitive::Polygon:
            // A hollow polygon is its outline in the line pen; a filled one adds what it needs as it draws.
            return look.fill == AreaFill::Hollow && !out->figureOpen ? ensurePen(out, look) : FLT_SUCCESS;
        case CgmPrimitive::Shape: {
            int32_t pen = -1;
            const int32_t result = ensurePenAndBrush(out, look);
            return result != FLT_SUCCESS ? result : shapePen(out, look, &pen);
        }
        case CgmPrimitive::Arc:
            return ensurePenAndBrush(out, look);
        case CgmPrimitive::Markers:
            return ensureMarkerItems(out, look.markerColour);
    }
    return FLT_SUCCESS;
}

int32_t addLines(void* target, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join)
{
    CgmVectorOutput* out = outputOf(target);
    const int32_t result = ensurePen(out, look);
    if (result != FLT_SUCCESS)
        return result;
    const int32_t pen = out->objects.penIndex;
    if (run.points != nullptr)
        return addPolylineClipped(out, run.points, run.count, join == CgmRunJoin::Closed, pen);
    if (run.format == CGM_INT16)
        return addEncodedLines<Int16Points>(out, run, join, pen);
    return addEncodedLines<AnyPoints>(out, run, join, pen);
}

int32_t addArea(void* target, const CgmLook& look, const PointBuffer& contours, const CgmEdgeFlags* flags)
{
    CgmVectorOutput* out = outputOf(target);
    if (out->figureOpen)
        return figureAddClosed(out, contours);
    return drawClosedArea(out, look, contours, flags);
}

// A hollow polygon outside a figure is its outline in the line pen, straight
// from the element's points; any other is a closed area.
int32_t addPolygon(void* target, const CgmLook& look, const CgmPointRun& run)
{
    CgmVectorOutput* out = outputOf(target);
    if (!out->figureOpen && look.fill == AreaFill::Hollow && run.points == nullptr)
        return addLines(target, look, run, CgmRunJoin::Closed);
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    const int32_t pointBytes = 2 * cgmNumberBytes(run.format);
    for (int32_t i = 0; i < run.count; ++i) {
        const CgmPoint point = run.points != nullptr ? CgmPoint{run.points[i].x, run.points[i].y}
                                                     : AnyPoints::at(run.bytes + i * pointBytes, run.format);
        const int32_t result = pointBufferAppend(outline, {point.x, point.y});
        if (result != FLT_SUCCESS)
            return result;
    }
    const int32_t result = pointBufferEndContour(outline);
    return result != FLT_SUCCESS ? result : addArea(target, look, *outline, nullptr);
}

int32_t addRectangle(void* target, const CgmLook& look, GeoPoint first, GeoPoint second)
{
    CgmVectorOutput* out = outputOf(target);
    int32_t pen = -1;
    const int32_t result = shapePen(out, look, &pen);
    if (result != FLT_SUCCESS)
        return result;
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    polygon.corners[0] = vectorPointOf({first.x, first.y});
    polygon.corners[1] = vectorPointOf({second.x, first.y});
    polygon.corners[2] = vectorPointOf({second.x, second.y});
    polygon.corners[3] = vectorPointOf({first.x, second.y});
    polygon.pen = pen;
    polygon.brush = out->objects.brushIndex;
    if (out->figureOpen)
        return addRectangleToFigure(out, polygon);
    switch (placeInClip(out, boxBetween(first, second))) {
        case BoxPlace::Inside:
            return vkAddPolygon(out->vector, &polygon);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addClippedRectangle(out, look, polygon);
}

int32_t addConic(void* target, const CgmLook& look, const CgmConic& conic)
{
    CgmVectorOutput* out = outputOf(target);
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = vectorPointOf(conic.centre);
    ellipse.fullFigure = conic.whole ? 1 : 0;
    ellipse.radiusX = conic.radiusX;
    ellipse.radiusY = conic.radiusY;
    if (!conic.whole) {
        ellipse.start = vectorPointOf(conic.start);
        ellipse.end = vectorPointOf(conic.end);
    }
    ellipse.pen = out->objects.penIndex;
    if (conic.whole) {
        const int32_t result = shapePen(out, look, &ellipse.pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    ellipse.brush = out->objects.brushIndex;
    if (conic.flattened)
        return addFlattenedEllipse(out, look, ellipse, conic.frame);
    return addEllipseClipped(out, look, ellipse, conic.frame);
}

int32_t addText(void* target, const CgmTextRun& text)
{
    CgmVectorOutput* out = outputOf(target);
    if (placeInClip(out, {text.position.x, text.position.y, text.position.x, text.position.y}) !=
        BoxPlace::Inside)
        return FLT_SUCCESS;  // a text is drawn whole where its position is inside the clip rectangle
    if (fontFor(out, text.font, text.escapement, text.stretch) < 0)
        return FLT_ERR_NOMEM;
    TextObject object = {};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position.x = static_cast<float>(text.position.x);
    object.position.y = static_cast<float>(text.position.y);
    object.colour = text.colour;
    object.font = out->objects.fontIndex;
    const int32_t length = lstrlenA(text.characters);
    object.width = length == 0 ? 0.0f : static_cast<float>(length) * text.height;
    object.height = text.height;
    storeAddress(object.text, text.characters);
    return vkAddText(out->vector, &object);
}

int32_t addCells(void* target, const CgmCellImage& cells)
{
    CgmVectorOutput* out = outputOf(target);
    const int32_t result = ensureNullPen(out);
    if (result != FLT_SUCCESS)
        return result;
    CellBrushes brushes;
    brushes.out = out;
    for (int32_t& index : brushes.index)
        index = -1;
    return drawCellArray(cells.bytes, cells.length, cells.listOffset, cells.format, cells.frame, cells.colour,
                         cells.context, CellPieceSink{addCellPiece, &brushes});
}

int32_t addMarker(void* target, const CgmLook& look, const MarkerShape& shape, GeoPoint centre)
{
    CgmVectorOutput* out = outputOf(target);
    if (placeInClip(out, ClipBox{centre.x, centre.y, centre.x, centre.y}) == BoxPlace::Outside)
        return FLT_SUCCESS;
    const int32_t result = ensureMarkerItems(out, look.markerColour);
    if (result != FLT_SUCCESS)
        return result;
    for (int32_t i = 0; i < shape.strokeCount; ++i) {
        const MarkerStroke& stroke = shape.strokes[i];
        const int32_t added = addLineClipped(out, GeoPoint{stroke.x0, stroke.y0}, GeoPoint{stroke.x1, stroke.y1},
                                             out->objects.markerItems.pen);
        if (added != FLT_SUCCESS)
            return added;
    }
    return shape.round == MarkerRound::None ? FLT_SUCCESS : addMarkerCircle(out, shape, centre);
}

int32_t beginFigure(void* target)
{
    CgmVectorOutput* out = outputOf(target);
    pointBufferClear(&out->figure);
    out->figureOpen = true;
    return FLT_SUCCESS;
}

int32_t newRegion(void* target)
{
    CgmVectorOutput* out = outputOf(target);
    return out->figureOpen ? pointBufferEndContour(&out->figure) : FLT_SUCCESS;
}

int32_t endFigure(void* target, const CgmLook& look)
{
    CgmVectorOutput* out = outputOf(target);
    if (!out->figureOpen)
        return FLT_SUCCESS;
    out->figureOpen = false;
    const int32_t result = pointBufferEndContour(&out->figure);
    if (result != FLT_SUCCESS || out->figure.contours == 0)
        return result;
    return drawClosedArea(out, look, out->figure, nullptr);
}

constexpr CgmOutputOps VECTOR_OPS = {setExtent,  setBackground, setClip,     prepare,   addLines,
                                     addArea,    addPolygon,    addRectangle, addConic,  addText,
                                     addCells,   addMarker,     beginFigure,  newRegion, endFigure};

}  // namespace

void cgmVectorOutputReset(CgmVectorOutput* output, VectorHandle* vector)
{
    constexpr PackedRgb WHITE = 0xFFFFFF;
    vkInit(vector);
    vector->readerWord = 1;
    vector->background = WHITE;
    output->vector = vector;
    resetKernelObjects(&output->objects);
    output->picture = CgmPictureLook{{}, {}, WHITE};
    output->clip = CgmClip{};
    output->figureOpen = false;
    output->figure = EMPTY_POINT_BUFFER;
    output->outline = EMPTY_POINT_BUFFER;
}

void cgmVectorOutputRelease(CgmVectorOutput* output)
{
    pointBufferFree(&output->figure);
    pointBufferFree(&output->outline);
}

CgmOutput cgmVectorOutput(CgmVectorOutput* output)
{
    return CgmOutput{&VECTOR_OPS, output};
}
