/*
 * Turns lines, closed areas and ellipses into the host's line, polygon and ellipse items. While a
 * figure is open, lines and ellipses are not drawn but gathered into the figure's contours, with a
 * list of the edges that are gaps. Otherwise each line or filled piece is cut first by the
 * protection regions in use, then by the clip box, and what is left is added with a pen or brush
 * index. Areas are drawn from the bottom up: backing, fill, backing of the dashes, boundary.
 * Ellipses stay single items when they lie inside the clip and are flattened into the shared
 * `out->outline` when they cross it.
 */
#include "reader/output/vector_items.h"

#include "cgm/param_cursor.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/geometry/clipping.h"
#include "reader/geometry/gradients.h"
#include "reader/geometry/trapezoids.h"
#include "reader/output/picture.h"
#include "reader/output/vector_strokes.h"

namespace {

constexpr double FULL_TURN = 2 * 3.14159265358979323846;

GeoPoint geoPointOf(const VectorPoint& point)
{
    return {point.x, point.y};
}

// An element's own point list: 16-bit integers (the default, and the bulk of
// most files) and 32-bit reals (VDC TYPE real's default) get loops of their
// own; every other VDC form goes through the general decoder.
struct Int16Points {
    // Big-endian two's complement, x before y: the bytes FF FE make 0xFFFE, which the cast to 16
    // bits turns into -2.
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat)
    {
        return CgmPoint{static_cast<double>(static_cast<int16_t>(bytes[0] << 8 | bytes[1])),
                        static_cast<double>(static_cast<int16_t>(bytes[2] << 8 | bytes[3]))};
    }
};

struct Float32Points {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat)
    {
        return CgmPoint{cgm_detail::decodeFloat32(bytes), cgm_detail::decodeFloat32(bytes + 4)};
    }
};

struct AnyPoints {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat format)
    {
        return CgmPoint{cgm_detail::decode(bytes, format),
                        cgm_detail::decode(bytes + cgmNumberBytes(format), format)};
    }
};

// Coordinates are narrowed to float here, the precision the items hold; the lines of a run are
// then built from the same rounded values and meet exactly.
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
    return addLineInUnits(&out->objects, line);
}

// One line for every two consecutive points of the run (in pairs: for every
// pair), and, when closed, one from the last point back to the first. One
// record serves all the lines.
template <typename Points>
int32_t addEncodedLines(CgmVectorOutput* out, const CgmPointRun& run, CgmRunJoin join, int32_t pen)
{
    const CgmNumberFormat format = run.format;
    const int32_t pointBytes = 2 * cgmNumberBytes(format);
    const auto pointAt = [&run, format, pointBytes](int32_t i) {
        return Points::at(run.bytes + i * pointBytes, format);
    };
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.pen = pen;
    // Decided once for the run, as neither the clip nor the figure state changes while its lines
    // are added.
    const bool routed = clippingOn(out) || out->figureOpen;
    if (join == CgmRunJoin::Pairs) {
        for (int32_t i = 0; i + 1 < run.count; i += 2) {
            setPoint(&line.a, pointAt(i));
            setPoint(&line.b, pointAt(i + 1));
            const int32_t result = addLine(out, line, routed);
            if (result != FLT_SUCCESS)
                return result;
        }
        return FLT_SUCCESS;
    }
    // Each line starts where the last one ended: every point is decoded once.
    setPoint(&line.b, pointAt(0));
    for (int32_t i = 1; i < run.count; ++i) {
        line.a = line.b;
        setPoint(&line.b, pointAt(i));
        const int32_t result = addLine(out, line, routed);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (join != CgmRunJoin::Closed || run.count < 2)
        return FLT_SUCCESS;
    // The closing edge, from the last point (the end of the line just added) back to the first.
    vkCopyPoint(&line.a, &line.b);
    setPoint(&line.b, pointAt(0));
    return addLine(out, line, routed);
}

// The context that travels through the chain of piece sinks below: regions, then clip box, then
// the polygon item.
struct PieceTarget {
    CgmVectorOutput* out;
    int32_t pen;
    int32_t brush;
};

// The end of the chain: the piece is added as a four-cornered polygon, with no further clipping.
int32_t addPieceObject(void* context, const Quad& piece)
{
    const PieceTarget* target = static_cast<const PieceTarget*>(context);
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    for (int32_t i = 0; i < 4; ++i)
        polygon.corners[i] = vectorPointOf(piece.corners[i]);
    polygon.pen = target->pen;
    polygon.brush = target->brush;
    return addPolygonInUnits(&target->out->objects, polygon);
}

int32_t addPieceInClipBox(void* context, const Quad& piece)
{
    PieceTarget* target = static_cast<PieceTarget*>(context);
    if (!target->out->clip.on)
        return addPieceObject(context, piece);
    // Clipping may leave any number of pieces, so each goes on to the sink with the same context.
    return clipPiece(piece, target->out->clip.box, PieceSink{addPieceObject, context});
}

int32_t addPieceToTarget(void* context, const Quad& piece)
{
    // The regions come first and hand their pieces to the clip box step; with no region in use
    // that step is called directly.
    CgmVectorOutput* out = static_cast<PieceTarget*>(context)->out;
    if (!regionsInUse(out->regions))
        return addPieceInClipBox(context, piece);
    return clipPieceToRegions(&out->regions, piece, PieceSink{addPieceInClipBox, context}, out->budget);
}

struct LineTarget {
    CgmVectorOutput* out;
    int32_t pen;
};

// The last step for a line, called directly or once for each part the regions leave of it.
int32_t addLineInClipBox(void* context, GeoPoint a, GeoPoint b)
{
    const LineTarget* target = static_cast<const LineTarget*>(context);
    CgmVectorOutput* out = target->out;
    // clipSegment moves the ends of a and b to the box's border; a line with nothing inside is
    // dropped, which counts as success.
    if (out->clip.on && !clipSegment(&a, &b, out->clip.box))
        return FLT_SUCCESS;
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.a = vectorPointOf(a);
    line.b = vectorPointOf(b);
    line.pen = target->pen;
    return addLineInUnits(&out->objects, line);
}

int32_t drawContours(CgmVectorOutput* out, const PointBuffer& outline, int32_t pen)
{
    int32_t start = 0;
    for (int32_t k = 0; k < outline.contours; ++k) {
        // Contour ends are exclusive: ends of 4 and 7 mean the points 0 to 3 and 4 to 6. Each is
        // drawn closed, so a contour need not repeat its first point.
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
            // Flags are asked for by a point's index in the whole outline, not in its contour.
            if (!flags.visible(flags.context, i))
                continue;
            // The last edge goes back to the contour's own start: in a contour of points 4 to 6,
            // edge 6 runs from point 6 to point 4.
            const GeoPoint& to = outline.points[i + 1 < end ? i + 1 : start];
            const int32_t result = addLineClipped(out, outline.points[i], to, pen);
            if (result != FLT_SUCCESS)
                return result;
        }
        start = end;
    }
    return FLT_SUCCESS;
}

// The parameters of an arc item's start and end on `frame`, in the turn the
// kernel draws it (counter-clockwise); false where a direction is missing.
bool itemArc(const EllipseObject& ellipse, const ConicFrame& frame, double* from, double* sweep)
{
    ConicFrame centred = frame;
    // The item's centre replaces the frame's, so that centre, start and end all come from the same
    // record.
    centred.centre = geoPointOf(ellipse.centre);
    return arcThrough(centred, geoPointOf(ellipse.start), geoPointOf(ellipse.end), from, sweep);
}

// The solid brush of `colour`, added when the cache does not hold it; -1 when it cannot be added.
int32_t solidBrushFor(SolidBrushes* brushes, PackedRgb colour)
{
    const uint32_t slot = (colour * 2654435761u) >> 24;  // 8 bits of a multiplicative hash
    // An index of -1 marks an empty slot and is tested first, since the colour beside it is not
    // set then. For a colour value of 1 the product's top byte gives slot 158.
    if (brushes->index[slot] >= 0 && brushes->colour[slot] == colour)
        return brushes->index[slot];
    const BrushDescriptor brush = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const int32_t index = vkAddBrush(brushes->out->objects.vector, &brush);
    // Two colours that share a slot push each other out: the one that returns is added again,
    // which costs a further brush but draws the same. A failed addition leaves the slot as it was.
    if (index >= 0) {
        brushes->colour[slot] = colour;
        brushes->index[slot] = index;
    }
    return index;
}

// The interior as pieces of graded colour: bands a device pixel or a colour
// level wide at 4000 pixels over the picture (reader/geometry/gradients.h).
int32_t fillGraded(CgmVectorOutput* out, const Gradient& gradient, const PointBuffer& contours)
{
    constexpr double PICTURE_PIXELS = 4000;
    // The pieces are added with the null pen's index, which addSolidPiece reads without making the
    // pen itself.
    if (ensureNullPen(&out->objects) != FLT_SUCCESS)
        return FLT_ERR_NOMEM;
    SolidBrushes brushes;
    resetSolidBrushes(&brushes, out);
    // The step passed is the span over 4000: about 8.19 VDC units for the default span of 32767.
    return fillGradedEvenOdd(contours.points, contours.contourEnds, contours.contours, gradient,
                             pictureSpan(out->picture) / PICTURE_PIXELS,
                             GradedPieceSink{addSolidPiece, &brushes}, out->budget);
}

}  // namespace

// Tells whether lines need routing through the clipping steps at all.
bool clippingOn(const CgmVectorOutput* out)
{
    return out->clip.on || regionsInUse(out->regions);
}

BoxPlace placeInClip(const CgmVectorOutput* out, const ClipBox& bounds)
{
    const BoxPlace place = out->clip.on ? placeOfBox(bounds, out->clip.box) : BoxPlace::Inside;
    // Once the clip box shuts the bounds out, no region can bring them back, so the regions are
    // not looked at. Otherwise both answers are combined.
    if (place == BoxPlace::Outside || !regionsInUse(out->regions))
        return place;
    return combinedPlace(place, placeInRegions(out->regions, bounds, out->budget));
}

namespace {

// The edge from the open region's last point to `next`: a gap, not drawn,
// unless a CONNECTING EDGE came or the two are one point.
int32_t figureJoin(CgmVectorOutput* out, GeoPoint next)
{
    const PointBuffer& figure = out->figure;
    const bool connected = out->connectPending;
    // A CONNECTING EDGE counts for one join only, so it is used up here even when there is no gap
    // to connect.
    out->connectPending = false;
    // An empty region has no last point, hence no edge leading to `next`.
    if (figure.count == pointBufferContourStart(figure) || connected)
        return FLT_SUCCESS;
    const GeoPoint& last = pointBufferLast(figure);
    if (last.x == next.x && last.y == next.y)
        return FLT_SUCCESS;
    // An edge is known by the point it leaves. With five points in the figure, the gap leaves
    // point 4, so this must run before the next points are appended.
    return indexListAppend(&out->figureHidden, figure.count - 1);
}

}  // namespace

int32_t figureAddOpen(CgmVectorOutput* out, const GeoPoint* points, int32_t count)
{
    // The join is judged against the region's last point, so it comes before the append. An empty
    // run leaves a pending CONNECTING EDGE for the next primitive.
    const int32_t result = count > 0 ? figureJoin(out, points[0]) : FLT_SUCCESS;
    return result == FLT_SUCCESS ? pointBufferContinue(&out->figure, points, count) : result;
}

int32_t figureAddClosed(CgmVectorOutput* out, const PointBuffer& contours)
{
    // The region in progress is ended first, closing edge included, so that the new contours stand
    // apart from it.
    const int32_t result = figureEndRegion(out);
    return result == FLT_SUCCESS ? pointBufferAppendContours(&out->figure, contours) : result;
}

int32_t figureEndRegion(CgmVectorOutput* out)
{
    const PointBuffer& figure = out->figure;
    const int32_t start = pointBufferContourStart(figure);
    // The closing edge is judged like any other gap: it is hidden unless the region already ends
    // on its start or a CONNECTING EDGE is pending.
    const int32_t result = figure.count > start ? figureJoin(out, figure.points[start]) : FLT_SUCCESS;
    // Also cleared for an empty region, where figureJoin was not called, so that the request does
    // not pass to the next region.
    out->connectPending = false;
    return result == FLT_SUCCESS ? pointBufferEndContour(&out->figure) : result;
}

int32_t addLineClipped(CgmVectorOutput* out, GeoPoint a, GeoPoint b, int32_t pen)
{
    // Figure lines are gathered unclipped and without their pen.
    if (out->figureOpen) {
        const GeoPoint ends[2] = {a, b};
        return figureAddOpen(out, ends, 2);
    }
    LineTarget target = {out, pen};
    if (!regionsInUse(out->regions))
        return addLineInClipBox(&target, a, b);
    return clipSegmentToRegions(&out->regions, a, b, SegmentSink{addLineInClipBox, &target}, out->budget);
}

int32_t addPolylineClipped(CgmVectorOutput* out, const GeoPoint* points, int32_t count, bool closed,
                           int32_t pen)
{
    if (out->figureOpen) {
        // A closed run's own closing edge is one of its lines, not a gap.
        const int32_t result = figureAddOpen(out, points, count);
        return result == FLT_SUCCESS && closed && count > 1 ? pointBufferContinue(&out->figure, points, 1)
                                                            : result;
    }
    // Four closed points give three lines here and a fourth from the last point to the first
    // below; a single point gives none.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t result = addLineClipped(out, points[i], points[i + 1], pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (closed && count > 1)
        return addLineClipped(out, points[count - 1], points[0], pen);
    return FLT_SUCCESS;
}

// Takes a finished piece through regions and clip box. It does not look at an open figure, and
// both indices must already be valid.
int32_t addPieceClipped(CgmVectorOutput* out, const Quad& piece, int32_t pen, int32_t brush)
{
    PieceTarget target = {out, pen, brush};
    return addPieceToTarget(&target, piece);
}

// Fills the even-odd interior of the contours with the brush: pieces drawn
// with the invisible pen.
void resetSolidBrushes(SolidBrushes* brushes, CgmVectorOutput* out)
{
    brushes->out = out;
    // The colours need no reset, because a slot's colour is read only when its index is not
    // negative.
    for (int32_t& index : brushes->index)
        index = -1;
}

// The sink of a graded fill: looks up the piece's colour in the brush cache and sends the piece
// on. The null pen must have been made before; a brush that cannot be added ends the fill.
int32_t addSolidPiece(void* context, const Quad& piece, PackedRgb colour)
{
    auto* brushes = static_cast<SolidBrushes*>(context);
    const int32_t brush = solidBrushFor(brushes, colour);
    if (brush < 0)
        return FLT_ERR_NOMEM;
    return addPieceClipped(brushes->out, piece, brushes->out->objects.nullPenIndex, brush);
}

int32_t fillContours(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours)
{
    // A graded fill makes a brush for each colour it needs, so the look's own brush is not
    // prepared.
    if (look.fill == AreaFill::Graded)
        return fillGraded(out, look.gradient, contours);
    ensureBrush(&out->objects, look);
    const int32_t pen = ensureNullPen(&out->objects);
    // ensureBrush leaves its outcome in `brushIndex`, negative when there is no brush; it is
    // checked here together with the pen's result.
    if (pen != FLT_SUCCESS || out->objects.brushIndex < 0)
        return FLT_ERR_NOMEM;
    PieceTarget target = {out, out->objects.nullPenIndex, out->objects.brushIndex};
    return fillEvenOdd(contours.points, contours.contourEnds, contours.contours,
                       PieceSink{addPieceToTarget, &target}, out->budget);
}

// Lays the auxiliary colour under a hatched fill, over the same contours. It has to run before
// fillContours, or it would cover the hatching.
int32_t backHatch(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours)
{
    if (!look.backing.opaque || look.fill != AreaFill::Filled || look.brush.brush.style != BRUSH_HATCHED)
        return FLT_SUCCESS;
    const int32_t brush = ensureBackingBrush(&out->objects, look.backing.colour);
    if (ensureNullPen(&out->objects) != FLT_SUCCESS || brush < 0)
        return FLT_ERR_NOMEM;
    PieceTarget target = {out, out->objects.nullPenIndex, brush};
    return fillEvenOdd(contours.points, contours.contourEnds, contours.contours,
                       PieceSink{addPieceToTarget, &target}, out->budget);
}

// Finds the pen for the solid line beneath a dashed one. Success with `*pen` still at -1 means
// there is nothing to back: transparency is on, a figure is open, there is no boundary pen, or the
// line is not dashed. Callers therefore test both the result and the pen.
int32_t dashBackingPen(CgmVectorOutput* out, const CgmLook& look, bool boundary, int32_t* pen)
{
    *pen = -1;
    const CgmBoundaryPen which = boundary ? boundaryPenOf(look) : CgmBoundaryPen::Line;
    if (!look.backing.opaque || out->figureOpen || which == CgmBoundaryPen::None)
        return FLT_SUCCESS;
    const bool edge = which == CgmBoundaryPen::Edge;
    const uint32_t style = edge ? look.edge.style : look.pen.pen.style;
    const int32_t dashes = edge ? look.edge.stroke.dashCount : look.stroke.dashCount;
    // A line is dashed either by its private dash list or by one of the pen styles from PEN_DASH
    // to PEN_DASH_DOT_DOT.
    if (dashes == 0 && (style < PEN_DASH || style > PEN_DASH_DOT_DOT))
        return FLT_SUCCESS;
    // The backing takes the width of the line above it, so that it fills the gaps without showing
    // at the sides.
    const int32_t width = edge ? penWidthInUnits(&out->objects, look.edge.width, look.edge.exactWidth)
                               : penWidthInUnits(&out->objects, look.pen.pen.width, look.lineWidth);
    *pen = ensureBackingPen(&out->objects, look.backing.colour, width);
    return *pen >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

namespace {

// TRANSPARENCY off: under a dashed boundary (or its flagged edges), the
// same drawn solid in the auxiliary colour, which shows in the gaps.
}  // namespace

// Does nothing, successfully, when no backing pen is called for. It must be called before the
// dashed boundary itself is drawn, which then lies on top.
int32_t backDashedBoundary(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                           const CgmEdgeFlags* flags)
{
    int32_t pen = -1;
    const int32_t result = dashBackingPen(out, look, true, &pen);
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    return flags != nullptr ? drawFlaggedEdges(out, contours, *flags, pen) : drawContours(out, contours, pen);
}

// A closed area outside a figure: filled as the interior style says, its
// boundary (or, with `flags`, the flagged edges) with the boundary pen.
int32_t drawClosedArea(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                       const CgmEdgeFlags* flags)
{
    // Hollow and Empty areas skip the fill and go straight to the boundary.
    if (look.fill == AreaFill::Filled || look.fill == AreaFill::Graded) {
        int32_t result = backHatch(out, look, contours);
        if (result == FLT_SUCCESS)
            result = fillContours(out, look, contours);
        if (result != FLT_SUCCESS)
            return result;
    }
    int32_t pen = -1;
    const int32_t result = boundaryPen(&out->objects, look, &pen);
    // Success with a negative pen means that the area has no boundary to draw.
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    const bool stroked = boundaryStrokedHere(out, look);
    // A hollow area ignores the edge flags: its whole boundary is drawn, as the boundary is all it
    // shows.
    const bool flagged = flags != nullptr && look.fill != AreaFill::Hollow;
    // The backing follows the same choice of edges as the boundary, so nothing solid appears where
    // an edge is left out.
    const int32_t backed = backDashedBoundary(out, look, contours, flagged ? flags : nullptr);
    if (backed != FLT_SUCCESS)
        return backed;
    // `stroked` picks the routines of the stroke code, which take the look's stroke; otherwise
    // plain lines with the pen are enough.
    if (flagged)
        return stroked ? addStrokedEdges(out, look, contours, *flags, pen)
                       : drawFlaggedEdges(out, contours, *flags, pen);
    if (stroked)
        return addStrokedBoundary(out, look, contours, pen);
    return drawContours(out, contours, pen);
}

namespace {

// The curve of an ellipse item flattened into `out->outline` in the turn the
// kernel draws it (counter-clockwise), one contour; `*drawn` false for an arc
// whose ends give no direction.
int32_t flattenEllipseItem(CgmVectorOutput* out, const EllipseObject& ellipse, const ConicFrame& frame,
                           bool* drawn)
{
    const ConicFrame turned = counterClockwiseFrame(frame);
    // A whole ellipse keeps these values, a full turn from angle 0; for an arc, itemArc replaces
    // them.
    double from = 0, sweep = FULL_TURN;
    *drawn = ellipse.fullFigure != 0 || itemArc(ellipse, turned, &from, &sweep);
    PointBuffer* outline = &out->outline;
    // The outline is scratch space shared by the ellipse functions here, so each flattening
    // overwrites the last. For an arc without a direction it is left empty.
    pointBufferClear(outline);
    if (!*drawn)
        return FLT_SUCCESS;
    const int32_t result =
        appendConicArc(turned, from, sweep, curveDetailOf(out->picture, out->budget), outline);
    return result == FLT_SUCCESS ? pointBufferEndContour(outline) : result;
}

}  // namespace

// An ellipse item as flattened lines with its pen and, when whole, pieces of
// the brush where it fills.
int32_t addFlattenedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                            const ConicFrame& frame)
{
    bool drawn = false;
    int32_t result = flattenEllipseItem(out, ellipse, frame, &drawn);
    if (result != FLT_SUCCESS || !drawn)
        return result;
    const PointBuffer* outline = &out->outline;
    const bool whole = ellipse.fullFigure != 0;
    // In a figure a whole ellipse becomes a contour of its own, while an arc carries on the
    // current region.
    if (out->figureOpen)
        return whole ? figureAddClosed(out, *outline) : figureAddOpen(out, outline->points, outline->count);
    if (whole && look.brush.brush.style != BRUSH_HOLLOW) {
        result = fillContours(out, look, *outline);
        if (result != FLT_SUCCESS)
            return result;
    }
    // The null pen marks an ellipse wanted for its fill alone; addStrokedEllipse relies on this.
    if (ellipse.pen == out->objects.nullPenIndex)
        return FLT_SUCCESS;
    // A flattened full turn repeats its first point at the end. The repeat is left out and the run
    // closed instead: 65 points become 64 points and 64 lines, with none of zero length.
    return addPolylineClipped(out, outline->points, whole ? outline->count - 1 : outline->count, whole,
                              ellipse.pen);
}

// Draws the curve solid in the auxiliary colour for an ellipse item with a dashed pen; it has to
// come before the dashed curve. A whole ellipse is judged by its boundary pen, an arc by the line
// pen.
int32_t backDashedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame)
{
    const bool whole = ellipse.fullFigure != 0;
    int32_t pen = -1;
    // An ellipse with the null pen has no line to back, so the look is not consulted.
    int32_t result =
        ellipse.pen == out->objects.nullPenIndex ? FLT_SUCCESS : dashBackingPen(out, look, whole, &pen);
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    bool drawn = false;
    result = flattenEllipseItem(out, ellipse, frame, &drawn);
    if (result != FLT_SUCCESS || !drawn)
        return result;
    const PointBuffer& outline = out->outline;
    return addPolylineClipped(out, outline.points, whole ? outline.count - 1 : outline.count, whole, pen);
}

// Draws an ellipse whose line goes through the stroke code: the fill first, as an ellipse without
// a line, then the outline on top. `flattened` says that no ellipse item can hold the curve, so
// its fill must be made of pieces.
int32_t addStrokedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame, bool flattened)
{
    const bool whole = ellipse.fullFigure != 0;
    if (whole && (look.brush.brush.style != BRUSH_HOLLOW || look.fill == AreaFill::Graded)) {
        int32_t result = ensureNullPen(&out->objects);
        // A copy is changed, because the original's pen is still needed for the boundary at the
        // end.
        EllipseObject fill = ellipse;
        fill.pen = out->objects.nullPenIndex;
        if (result == FLT_SUCCESS)
            result = flattened ? addFlattenedEllipse(out, look, fill, frame)
                               : addEllipseClipped(out, look, fill, frame);
        if (result != FLT_SUCCESS)
            return result;
    }
    bool drawn = false;
    // Flattened here whether or not there was a fill: a fill added as a single item leaves nothing
    // in the outline.
    const int32_t result = flattenEllipseItem(out, ellipse, frame, &drawn);
    if (result != FLT_SUCCESS || !drawn)
        return result;
    PointBuffer* outline = &out->outline;
    if (!whole)
        return addStrokedLines(out, look, decodedRun(outline->points, outline->count), CgmRunJoin::Open);
    // The flattened turn ends on its first point, which the boundary closes back to.
    if (outline->count > 1) {
        // The contour's end has to shrink with the count, as the boundary is walked by contour
        // ends.
        --outline->count;
        outline->contourEnds[0] = outline->count;
    }
    return addStrokedBoundary(out, look, *outline, ellipse.pen);
}

int32_t addEllipseClipped(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame)
{
    if (out->figureOpen)
        return addFlattenedEllipse(out, look, ellipse, frame);
    // The bounds are those of the whole ellipse, for an arc too. An arc that lies inside may thus
    // count as crossing and be flattened, but one that needs cutting is not taken for inside.
    switch (placeInClip(out, ellipseBounds(frame))) {
        case BoxPlace::Inside:
            // Nothing is cut off, so the curve stays one item instead of many lines.
            return addEllipseInUnits(&out->objects, ellipse);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addFlattenedEllipse(out, look, ellipse, frame);
}

int32_t addRunLines(CgmVectorOutput* out, const CgmPointRun& run, CgmRunJoin join, int32_t pen)
{
    if (run.points != nullptr)
        return addPolylineClipped(out, run.points, run.count, join == CgmRunJoin::Closed, pen);
    // The format is the same for all points of a run, so the decoder is chosen once here and not
    // for each point.
    if (run.format == CGM_INT16)
        return addEncodedLines<Int16Points>(out, run, join, pen);
    if (run.format == CGM_FLOAT32)
        return addEncodedLines<Float32Points>(out, run, join, pen);
    return addEncodedLines<AnyPoints>(out, run, join, pen);
}
