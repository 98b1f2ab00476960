#include "reader/output/vector_strokes.h"

#include <cmath>
#include <cstring>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/geometry/stroke_outline.h"
#include "reader/geometry/trapezoids.h"
#include "reader/output/picture.h"
#include "reader/output/vector_items.h"

namespace {

// The pen styles' dashes in multiples of the width, as the host draws them.
constexpr double DASH[] = {18, 6}, DOT[] = {3, 3}, DASH_DOT[] = {9, 6, 3, 6},
                 DASH_DOT_DOT[] = {9, 3, 3, 3, 3, 3};

// The line's width in VDC: the pen's whole units, or in finer units the width itself.
double lineWidthOf(const CgmVectorOutput* out, int32_t penWidth, double exactWidth)
{
    return out->objects.units == 1.0 ? penWidth : exactWidth;
}

double lineWidthOf(const CgmVectorOutput* out, const CgmLook& look)
{
    return lineWidthOf(out, look.pen.pen.width, look.lineWidth);
}

// Whether a pen of `style` and `penWidth` (`exactWidth` in finer units) with `stroke` is outlined.
bool outlinedPen(const CgmVectorOutput* out, const CgmStroke& stroke, uint32_t style, int32_t penWidth,
                 double exactWidth)
{
    if (!capOrJoinShows(stroke))
        return false;  // the pen's own round ends and corners: every file that gives neither
    const double width = lineWidthOf(out, penWidth, exactWidth);
    return width * out->objects.units >= CGM_OUTLINED_WIDTH &&
           width * CGM_OUTLINED_SIDES >= pictureSpan(out->picture) && style != PEN_NULL;
}

// An outlined line of no cap given ends butt, as the conformance suite's pictures draw it.
StrokeCap capOf(CgmCap cap)
{
    switch (cap) {
        case CgmCap::Round:
            return StrokeCap::Round;
        case CgmCap::Square:
            return StrokeCap::Square;
        case CgmCap::Triangle:
            return StrokeCap::Triangle;
        default:
            return StrokeCap::Butt;
    }
}

StrokeJoin joinOf(CgmJoin join)
{
    return join == CgmJoin::Mitre   ? StrokeJoin::Mitre
           : join == CgmJoin::Bevel ? StrokeJoin::Bevel
                                    : StrokeJoin::Round;
}

// What one run is drawn with.
struct StrokeRun {
    CgmVectorOutput* out;
    const CgmLook* look;
    int32_t pen;  // of lines not outlined
    bool outline;
    double lengths[CGM_DASH_LENGTHS];
    DashPattern pattern;        // no entries: solid
    const GeoPoint* lineStart;  // the first and last point of the line being walked
    const GeoPoint* lineEnd;
};

// The pattern the run is cut by: the look's own, or where the outline is
// filled, the pen style's dashes at the pen's width.
DashPattern patternOf(StrokeRun* run)
{
    const CgmLook& look = *run->look;
    if (look.stroke.dashCount > 0)
        return {look.stroke.dashes, look.stroke.dashCount};
    if (!run->outline)
        return {nullptr, 0};
    const double* units = nullptr;
    int32_t count = 0;
    switch (look.pen.pen.style) {
        case PEN_DASH:
            units = DASH, count = 2;
            break;
        case PEN_DOT:
            units = DOT, count = 2;
            break;
        case PEN_DASH_DOT:
            units = DASH_DOT, count = 4;
            break;
        case PEN_DASH_DOT_DOT:
            units = DASH_DOT_DOT, count = 6;
            break;
        default:
            return {nullptr, 0};
    }
    for (int32_t i = 0; i < count; ++i)
        run->lengths[i] = units[i] * lineWidthOf(run->out, look);
    return {run->lengths, count};
}

// Decodes the run into `lines`, one contour per line: the whole run, closed
// by its first point again, or each pair of points.
int32_t gatherLines(PointBuffer* lines, const CgmPointRun& run, CgmRunJoin join)
{
    pointBufferClear(lines);
    int32_t result = FLT_SUCCESS;
    for (int32_t i = 0; i < run.count && result == FLT_SUCCESS; ++i) {
        if (join == CgmRunJoin::Pairs && i % 2 == 0 && i + 1 == run.count)
            break;  // an unpaired last point
        result = pointBufferAppend(lines, decodedPoint(run, i));
        if (result == FLT_SUCCESS && join == CgmRunJoin::Pairs && i % 2 == 1)
            result = pointBufferEndContour(lines);
    }
    if (result == FLT_SUCCESS && join == CgmRunJoin::Closed && run.count > 1)
        result = pointBufferAppend(lines, decodedPoint(run, 0));
    return result == FLT_SUCCESS ? pointBufferEndContour(lines) : result;
}

double linesLength(const PointBuffer& lines)
{
    double length = 0;
    for (int32_t k = 0, start = 0; k < lines.contours; start = lines.contourEnds[k++])
        length += polylineLength(lines.points + start, lines.contourEnds[k] - start);
    return length;
}

int32_t addSweptPiece(void* context, const Quad& piece)
{
    CgmVectorOutput* out = static_cast<CgmVectorOutput*>(context);
    return addPieceClipped(out, piece, out->objects.nullPenIndex, out->strokeBrush.index);
}

// A piece of the outline as the horizontal trapezoids every filled area is
// made of: a saved picture then reads back as it was saved (a slanted
// piece's rounded corners would be cut into other slivers at each load).
int32_t addOutlinePiece(void* context, const Quad& piece)
{
    const int32_t ends[1] = {4};
    return fillEvenOdd(piece.corners, ends, 1, PieceSink{addSweptPiece, context},
                       static_cast<CgmVectorOutput*>(context)->budget);
}

int32_t ensureStrokeBrush(CgmVectorOutput* out, PackedRgb colour)
{
    int32_t result = ensureNullPen(&out->objects);
    if (result != FLT_SUCCESS || (out->strokeBrush.index >= 0 && out->strokeBrush.colour == colour))
        return result;
    const BrushDescriptor brush = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const int32_t index = vkAddBrush(out->objects.vector, &brush);
    if (index < 0)
        return FLT_ERR_NOMEM;
    out->strokeBrush = {colour, index};
    return FLT_SUCCESS;
}

// One dash, or a whole line: its outline filled, or its lines with the pen.
int32_t drawPolyline(StrokeRun* run, const GeoPoint* points, int32_t count, bool closed)
{
    CgmVectorOutput* out = run->out;
    if (!run->outline)
        return addPolylineClipped(out, points, count, closed, run->pen);
    const CgmStroke& stroke = run->look->stroke;
    const StrokeCap lineCap = capOf(stroke.cap);
    const StrokeCap dashCap = stroke.dashCap == CgmDashCap::Match ? lineCap : StrokeCap::Butt;
    const bool startsLine = points[0].x == run->lineStart->x && points[0].y == run->lineStart->y;
    const bool endsLine = points[count - 1].x == run->lineEnd->x && points[count - 1].y == run->lineEnd->y;
    const StrokeShape shape = {lineWidthOf(out, *run->look), startsLine ? lineCap : dashCap,
                               endsLine ? lineCap : dashCap, joinOf(stroke.join), stroke.mitreLimit};
    return strokeOutline(points, count, closed, shape, PieceSink{addOutlinePiece, out});
}

int32_t flushDash(StrokeRun* run)
{
    PointBuffer* dash = &run->out->strokeDash;
    const int32_t result =
        dash->count > 1 ? drawPolyline(run, dash->points, dash->count, false) : FLT_SUCCESS;
    pointBufferClear(dash);
    return result;
}

int32_t addDashPiece(void* context, GeoPoint a, GeoPoint b, bool continues)
{
    StrokeRun* run = static_cast<StrokeRun*>(context);
    if (!workBudgetCharge(run->out->budget, WORK_PER_ITEM))
        return FLT_SUCCESS;  // the load's work is spent: the rest of the dashes are left out
    PointBuffer* dash = &run->out->strokeDash;
    int32_t result = continues ? FLT_SUCCESS : flushDash(run);
    if (result == FLT_SUCCESS && pointBufferEmpty(*dash))
        result = pointBufferAppend(dash, a);
    return result == FLT_SUCCESS ? pointBufferAppend(dash, b) : result;
}

// Where the run's walk starts: on from the last walk where the pattern runs
// on (the same pattern, or the same element), else at the initial offset.
DashPhase startPhase(CgmVectorOutput* out, const CgmStroke& stroke, const DashPattern& pattern)
{
    CgmDashWalk& walk = out->dashWalk;
    const bool samePattern = walk.count == pattern.count &&
                             std::memcmp(walk.lengths, pattern.lengths, sizeof(double) * pattern.count) == 0;
    const bool runsOn =
        stroke.continuation == CgmContinuation::Continue || stroke.continuation == CgmContinuation::Adaptive;
    if (samePattern && (walk.element == stroke.element || runsOn))
        return walk.phase;
    return dashPhaseAt(pattern, stroke.dashOffset);
}

void keepPhase(CgmVectorOutput* out, const CgmStroke& stroke, const DashPattern& pattern, DashPhase phase)
{
    CgmDashWalk& walk = out->dashWalk;
    std::memcpy(walk.lengths, pattern.lengths, sizeof(double) * pattern.count);
    walk.count = pattern.count;
    walk.element = stroke.element;
    walk.phase = phase;
}

int32_t drawLines(StrokeRun* run, const PointBuffer& lines)
{
    CgmVectorOutput* out = run->out;
    const DashPattern& pattern = run->pattern;
    DashPhase phase = {};
    int64_t budget = CGM_MOST_DASH_STEPS;
    if (pattern.count > 0)
        phase = startPhase(out, run->look->stroke, pattern);
    int32_t start = 0;
    for (int32_t k = 0; k < lines.contours; ++k) {
        const int32_t end = lines.contourEnds[k];
        const GeoPoint* points = lines.points + start;
        const int32_t count = end - start;
        start = end;
        if (count < 2)
            continue;
        run->lineStart = &points[0];
        run->lineEnd = &points[count - 1];
        const bool closed =
            count > 2 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
        int32_t result = FLT_SUCCESS;
        if (pattern.count == 0) {
            result = drawPolyline(run, points, closed ? count - 1 : count, closed);
        } else {
            pointBufferClear(&out->strokeDash);
            result = walkDashes(points, count, pattern, &phase, &budget, DashSink{addDashPiece, run});
            if (result == FLT_SUCCESS)
                result = flushDash(run);
        }
        if (result != FLT_SUCCESS)
            return result;
    }
    if (pattern.count > 0)
        keepPhase(out, run->look->stroke, pattern, phase);
    return FLT_SUCCESS;
}

// Draws the contours of `lines` with `look` (its pen at index `pen`).
int32_t strokeLines(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& lines, int32_t pen)
{
    StrokeRun stroke = {};
    stroke.out = out;
    stroke.look = &look;
    stroke.pen = pen;
    stroke.outline = strokeOutlined(out, look) && lines.count <= CGM_MOST_OUTLINED_POINTS;
    stroke.pattern = patternOf(&stroke);
    if (stroke.outline) {
        const int32_t result = ensureStrokeBrush(out, look.pen.pen.colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (stroke.pattern.count > 0 &&
        !(dashSteps(stroke.pattern, linesLength(lines), lines.count) <= CGM_MOST_DASH_STEPS))
        stroke.pattern = {nullptr, 0};  // too fine a pattern for the run's length: solid
    return drawLines(&stroke, lines);
}

// The edges' attributes as a line look.
CgmLook edgeAsLine(const CgmLook& look)
{
    CgmLook edge = look;
    edge.pen.pen.style = look.edge.style;
    edge.pen.pen.width = look.edge.width;
    edge.lineWidth = look.edge.exactWidth;
    edge.pen.pen.colour = look.edge.colour;
    edge.stroke = look.edge.stroke;
    return edge;
}

// The line look a closed area's boundary is stroked with: the edges', or
// the line's, in the fill colour where hollow.
CgmLook boundaryAsLine(const CgmLook& look)
{
    const CgmBoundaryPen pen = boundaryPenOf(look);
    if (pen == CgmBoundaryPen::Edge || pen == CgmBoundaryPen::None)
        return edgeAsLine(look);
    CgmLook line = look;
    if (pen == CgmBoundaryPen::Hollow)
        line.pen.pen.colour = look.hollowColour;
    return line;
}

}  // namespace

bool strokeOutlined(const CgmVectorOutput* out, const CgmLook& look)
{
    return outlinedPen(out, look.stroke, look.pen.pen.style, look.pen.pen.width, look.lineWidth);
}

bool boundaryStrokedHere(const CgmVectorOutput* out, const CgmLook& look)
{
    // As boundaryAsLine makes the look, without its copy: the edges' pen and
    // stroke, or the line's (whose colour does not matter here).
    const CgmBoundaryPen pen = boundaryPenOf(look);
    if (pen != CgmBoundaryPen::Edge && pen != CgmBoundaryPen::None)
        return strokeDrawnHere(out, look);
    const CgmStroke& stroke = look.edge.stroke;
    return !out->figureOpen && (stroke.dashCount > 0 || outlinedPen(out, stroke, look.edge.style,
                                                                    look.edge.width, look.edge.exactWidth));
}

int32_t addStrokedLines(CgmVectorOutput* out, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join)
{
    PointBuffer* lines = &out->strokeRun;
    const int32_t result = gatherLines(lines, run, join);
    return result != FLT_SUCCESS ? result : strokeLines(out, look, *lines, out->objects.penIndex);
}

int32_t addStrokedEdges(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                        const CgmEdgeFlags& flags, int32_t pen)
{
    // Each run of visible edges one line, started after an invisible edge so
    // that a run through a contour's first point stays whole.
    PointBuffer* lines = &out->strokeRun;
    pointBufferClear(lines);
    int32_t result = FLT_SUCCESS;
    for (int32_t k = 0, start = 0; k < contours.contours && result == FLT_SUCCESS;
         start = contours.contourEnds[k++]) {
        const int32_t end = contours.contourEnds[k], size = end - start;
        int32_t first = 0;
        while (first < size && flags.visible(flags.context, start + first))
            ++first;
        const bool allVisible = first == size;
        bool inRun = false;  // the line being gathered has its first point
        for (int32_t step = 0; step < size && result == FLT_SUCCESS; ++step) {
            const int32_t from = start + (first + 1 + step) % size;
            if (!allVisible && !flags.visible(flags.context, from)) {
                result = pointBufferEndContour(lines);
                inRun = false;
                continue;
            }
            const int32_t to = from + 1 < end ? from + 1 : start;
            if (!inRun)
                result = pointBufferAppend(lines, contours.points[from]);
            if (result == FLT_SUCCESS)
                result = pointBufferAppend(lines, contours.points[to]);
            inRun = true;
        }
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(lines);
    }
    if (result != FLT_SUCCESS)
        return result;
    return strokeLines(out, boundaryAsLine(look), *lines, pen);
}

int32_t addStrokedBoundary(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                           int32_t pen)
{
    // Each contour closed by its first point again.
    PointBuffer* lines = &out->strokeRun;
    pointBufferClear(lines);
    int32_t result = FLT_SUCCESS;
    for (int32_t k = 0, start = 0; k < contours.contours && result == FLT_SUCCESS;
         start = contours.contourEnds[k++]) {
        const int32_t end = contours.contourEnds[k];
        for (int32_t i = start; i < end && result == FLT_SUCCESS; ++i)
            result = pointBufferAppend(lines, contours.points[i]);
        if (result == FLT_SUCCESS && end - start > 1)
            result = pointBufferAppend(lines, contours.points[start]);
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(lines);
    }
    if (result != FLT_SUCCESS)
        return result;
    return strokeLines(out, boundaryAsLine(look), *lines, pen);
}
