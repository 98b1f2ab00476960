/*
 * Turns drawing operations into the contours of one region while passing state changes on to the
 * output behind it. The operations table is handed out with the collector as its target, so each
 * call finds its way back to the same contour buffer. Lines and arcs extend the contour in
 * progress; closed primitives end it, add their own and end that too. Start must come before the
 * first operation and Finish after the last, since an open contour is ended only there or by a
 * later operation. Once the point limit is passed, further geometry is dropped, yet the operations
 * still succeed so that the load goes on.
 */
#include "reader/output/region_collector.h"

#include <algorithm>

#include "host/results.h"
#include "reader/geometry/curves.h"

namespace {

constexpr double FULL_TURN = 2 * 3.14159265358979323846;

CgmRegionCollector* collectorOf(void* target)
{
    // The target is the collector that cgmRegionCollectorOutput put beside the operations table.
    return static_cast<CgmRegionCollector*>(target);
}

// Whether `more` points still fit the region; once one does not, the region is
// too large and what it held is forgotten.
bool roomFor(CgmRegionCollector* collector, int64_t more)
{
    // The sum is taken in 64 bits, so a huge count cannot wrap round. With 4000 points held, 96
    // more fit and 97 do not. The flag is tested first, because the cleared buffer would otherwise
    // seem to have room again.
    if (!collector->tooLarge && collector->contours.count + more <= CGM_MAX_REGION_POINTS)
        return true;
    collector->tooLarge = true;
    pointBufferClear(&collector->contours);
    return false;
}

// After points were appended whose number was not known before.
int32_t checkSize(CgmRegionCollector* collector, int32_t result)
{
    // Asking for no further points tests the count already reached. The result is passed through
    // unchanged, so a failed append is still reported even when the region is too large.
    roomFor(collector, 0);
    return result;
}

// Serves both BEGIN FIGURE and NEW REGION: what follows either must not continue the contour
// before it.
int32_t endContour(void* target)
{
    return pointBufferEndContour(&collectorOf(target)->contours);
}

// The extent, like the other state passed on below, outlasts the region's definition; the drawing
// output would be out of date afterwards if it were kept back here.
void forwardExtent(void* target, VectorPoint first, VectorPoint second)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    drawing.ops->extent(drawing.target, first, second);
}

void forwardBackground(void* target, PackedRgb colour)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    drawing.ops->background(drawing.target, colour);
}

void forwardClip(void* target, const CgmClip& clip)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    drawing.ops->clip(drawing.target, clip);
}

void forwardUseRegion(void* target, int32_t index, CgmRegionUse use)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    drawing.ops->useRegion(drawing.target, index, use);
}

// The collector ignores the look, so there are no pens or brushes to make ready.
int32_t prepare(void*, const CgmLook&, CgmPrimitive)
{
    return FLT_SUCCESS;
}

int32_t addLines(void* target, const CgmLook&, const CgmPointRun& run, CgmRunJoin join)
{
    CgmRegionCollector* collector = collectorOf(target);
    // The extra point is the closing one added at the end; it is counted for open runs too, so a
    // run that would exactly fill the region is refused.
    if (!roomFor(collector, int64_t{run.count} + 1))
        return FLT_SUCCESS;
    for (int32_t i = 0; i < run.count; ++i) {
        const GeoPoint point = decodedPoint(run, i);
        const int32_t result = pointBufferContinue(&collector->contours, &point, 1);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (join != CgmRunJoin::Closed || run.count < 2)
        return FLT_SUCCESS;
    // The first point is repeated to bring the contour back to its start, so that whatever
    // continues it next sets off from there.
    const GeoPoint first = decodedPoint(run, 0);
    return pointBufferContinue(&collector->contours, &first, 1);
}

// The edge flags are ignored: an edge that would not be drawn still bounds the region.
int32_t addArea(void* target, const CgmLook&, const PointBuffer& contours, const CgmEdgeFlags*)
{
    CgmRegionCollector* collector = collectorOf(target);
    if (!roomFor(collector, contours.count))
        return FLT_SUCCESS;
    return pointBufferAppendContours(&collector->contours, contours);
}

// A closed contour of its own, from `count` points.
template <typename Point>
int32_t addContour(CgmRegionCollector* collector, int32_t count, Point point)
{
    if (!roomFor(collector, count))
        return FLT_SUCCESS;
    // Ends whatever lines or arcs left open, so that their points do not run into this contour.
    int32_t result = pointBufferEndContour(&collector->contours);
    for (int32_t i = 0; i < count && result == FLT_SUCCESS; ++i)
        result = pointBufferAppend(&collector->contours, point(i));
    return result == FLT_SUCCESS ? pointBufferEndContour(&collector->contours) : result;
}

int32_t addPolygon(void* target, const CgmLook&, const CgmPointRun& run)
{
    return addContour(collectorOf(target), run.count, [&](int32_t i) { return decodedPoint(run, i); });
}

int32_t addRectangle(void* target, const CgmLook&, GeoPoint first, GeoPoint second)
{
    // The corners go round the rectangle: (0, 0) and (10, 5) give (0, 0), (10, 0), (10, 5), (0,
    // 5). Any two opposite corners will do.
    const GeoPoint corners[4] = {first, {second.x, first.y}, second, {first.x, second.y}};
    return addContour(collectorOf(target), 4, [&](int32_t i) { return corners[i]; });
}

// An arc of a clockwise frame arrives with its ends swapped, as its
// counter-clockwise item runs (reader/primitives/arcs.cpp): its points from
// `first` on are turned back to run from its start to its end, the way the
// boundary (or text path) it continues goes.
void runAsTheArcGoes(const ConicFrame& frame, PointBuffer* contours, int32_t first)
{
    // A negative cross product of the two axes marks a clockwise frame: u = (1, 0), v = (0, -1)
    // gives -1. Only the points from `first` on are reversed; those before belong to earlier
    // primitives.
    if (frame.u.x * frame.v.y - frame.u.y * frame.v.x < 0)
        std::reverse(contours->points + first, contours->points + contours->count);
}

// A whole ellipse is a contour of its own; an arc continues the current one.
int32_t addConic(void* target, const CgmLook&, const CgmConic& conic)
{
    CgmRegionCollector* collector = collectorOf(target);
    PointBuffer* contours = &collector->contours;
    if (!roomFor(collector, 0))
        return FLT_SUCCESS;  // the flattening is bounded: its points are counted after
    if (conic.whole) {
        int32_t result = pointBufferEndContour(contours);
        if (result == FLT_SUCCESS)
            result = appendConicArc(conic.frame, 0, FULL_TURN, collector->detail, contours);
        return checkSize(collector, result == FLT_SUCCESS ? pointBufferEndContour(contours) : result);
    }
    // The start and end are given for the counter-clockwise turn, so the sweep is worked out on a
    // frame that turns that way, and the original frame decides later whether to reverse.
    const ConicFrame turned = counterClockwiseFrame(conic.frame);
    double from = 0, sweep = 0;
    // An arc whose ends give no direction adds nothing and does not end the load.
    if (!arcThrough(turned, conic.start, conic.end, &from, &sweep))
        return FLT_SUCCESS;
    // Must be noted before the arc is appended, as it marks where the arc's own points begin.
    const int32_t first = contours->count;
    const int32_t result = appendConicArc(turned, from, sweep, collector->detail, contours);
    if (result == FLT_SUCCESS)
        runAsTheArcGoes(conic.frame, contours, first);
    return checkSize(collector, result);
}

int32_t ignoreText(void*, const CgmTextRun&)
{
    return FLT_SUCCESS;
}

int32_t ignoreCells(void*, const CgmCellImage&)
{
    return FLT_SUCCESS;
}

int32_t ignoreMarker(void*, const CgmLook&, const MarkerShape&, GeoPoint)
{
    return FLT_SUCCESS;
}

int32_t endFigure(void* target, const CgmLook&)
{
    return endContour(target);
}

// Structures are passed on so that each begin the drawing output sees is matched by its end.
int32_t forwardBeginStructure(void* target, const CgmStructure& structure)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    return drawing.ops->beginStructure(drawing.target, structure);
}

int32_t forwardEndStructure(void* target)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    return drawing.ops->endStructure(drawing.target);
}

// Regions are not defined within a region's definition (the reader refuses it).
int32_t ignoreRegion(void*, int32_t, const PointBuffer&)
{
    return FLT_SUCCESS;
}

// This is told at most once, so it has to be passed on here or the drawing output would not learn
// of it.
void forwardRefineUnits(void* target)
{
    const CgmOutput& drawing = collectorOf(target)->drawing;
    drawing.ops->refineUnits(drawing.target);
}

// A region's boundary is its primitives' outlines joined: every edge bounds it.
int32_t ignoreConnectEdge(void*)
{
    return FLT_SUCCESS;
}

// The entries are matched to CgmOutputOps by position. Several share one signature (beginFigure,
// newRegion, endStructure, connectEdge), so a swap among those would still compile.
constexpr CgmOutputOps COLLECTOR_OPS = {forwardExtent,
                                        forwardBackground,
                                        forwardClip,
                                        prepare,
                                        addLines,
                                        addArea,
                                        addPolygon,
                                        addRectangle,
                                        addConic,
                                        ignoreText,
                                        ignoreCells,
                                        ignoreMarker,
                                        endContour,
                                        endContour,
                                        endFigure,
                                        forwardBeginStructure,
                                        forwardEndStructure,
                                        ignoreRegion,
                                        forwardUseRegion,
                                        forwardRefineUnits,
                                        ignoreConnectEdge};

}  // namespace

// The contours are cleared, not freed, so the buffer must be a valid one before the first start.
// Clearing `tooLarge` lets a collector that overflowed be used for another region.
void cgmRegionCollectorStart(CgmRegionCollector* collector, CgmOutput drawing, int32_t index,
                             const CurveDetail& detail)
{
    collector->drawing = drawing;
    collector->index = index;
    collector->detail = detail;
    pointBufferClear(&collector->contours);
    collector->tooLarge = false;
}

int32_t cgmRegionCollectorFinish(CgmRegionCollector* collector)
{
    return pointBufferEndContour(&collector->contours);
}

void cgmRegionCollectorRelease(CgmRegionCollector* collector)
{
    pointBufferFree(&collector->contours);
}

// The output points at the collector, which must stay in place for as long as the output is used.
// `keepsHidden` keeps its default, false, whatever the drawing output has.
CgmOutput cgmRegionCollectorOutput(CgmRegionCollector* collector)
{
    return CgmOutput{&COLLECTOR_OPS, collector};
}
