#include "reader/geometry/region_clipping.h"

#include <algorithm>
#include <cmath>

#include "host/results.h"
#include "reader/geometry/trapezoids.h"

namespace {

double cross(GeoPoint a, GeoPoint b)
{
    return a.x * b.y - a.y * b.x;
}

GeoPoint minus(GeoPoint a, GeoPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

GeoPoint along(GeoPoint a, GeoPoint d, double t)
{
    return {a.x + d.x * t, a.y + d.y * t};
}

// Calls `edge(from, to)` for every edge of every contour, each closing back to its first point.
template <typename Edge>
void forEachEdge(const PointBuffer& contours, Edge edge)
{
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours; ++k) {
        const int32_t end = contours.contourEnds[k];
        for (int32_t i = start; i < end; ++i)
            edge(contours.points[i], contours.points[i + 1 < end ? i + 1 : start]);
        start = end;
    }
}

bool payForEdges(CgmWorkBudget* budget, const PointBuffer& contours)
{
    return workBudgetCharge(budget,
                            (int64_t{contours.count} + REGION_EDGES_PER_UNIT - 1) / REGION_EDGES_PER_UNIT);
}

bool keptAt(const RegionClip& region, GeoPoint point)
{
    return insideContours(*region.contours, point) != region.keepOutside;
}

// Where the segment a + t d crosses the edge from p (e along it): a + t d,
// held exactly on a line either of them keeps along x or y, and at p itself
// where p lies on the segment's line.
GeoPoint crossingPoint(GeoPoint a, GeoPoint d, double t, GeoPoint p, GeoPoint e, bool pOnLine)
{
    if (pOnLine)
        return p;
    GeoPoint point = along(a, d, t);
    if (d.x == 0)
        point.x = a.x;
    if (d.y == 0)
        point.y = a.y;
    if (e.x == 0)
        point.x = p.x;
    if (e.y == 0)
        point.y = p.y;
    return point;
}

// Where in (0, 1) the segment a + t d crosses the contours, unsorted. An edge
// counts when its ends lie on different sides of the segment's line, an end
// on the line counting as on the left: as if the line ran a hair to its
// right, so that every crossing counted changes the side of the region and a
// vertex the segment only touches is crossed twice or not at all.
int32_t crossingsOf(GeoPoint a, GeoPoint d, const PointBuffer& contours, RegionCrossing* crossings)
{
    int32_t count = 0;
    forEachEdge(contours, [&](GeoPoint p, GeoPoint q) {
        const double pSide = cross(d, minus(p, a)), qSide = cross(d, minus(q, a));
        if ((pSide >= 0) == (qSide >= 0))
            return;
        const GeoPoint e = minus(q, p);
        const double t = cross(minus(p, a), e) / cross(d, e);
        if (t > 0 && t < 1)
            crossings[count++] = {t, crossingPoint(a, d, t, qSide == 0 ? q : p, e, pSide == 0 || qSide == 0)};
    });
    return count;
}

int32_t emitStretch(GeoPoint from, GeoPoint to, const SegmentSink& sink)
{
    if (from.x == to.x && from.y == to.y)
        return FLT_SUCCESS;
    return sink.add(sink.context, from, to);
}

double signedArea(const Quad& piece)
{
    double twice = 0;
    for (int32_t i = 0; i < 4; ++i)
        twice += cross(piece.corners[i], piece.corners[(i + 1) % 4]);
    return twice / 2;
}

// Cuts the polygon held in `polygon` to the left of p-q (to the right when
// `turn` is negative), Sutherland-Hodgman: the result replaces it.
int32_t cutBySide(PointBuffer* polygon, GeoPoint p, GeoPoint q, double turn)
{
    const int32_t count = polygon->count;
    const GeoPoint side = minus(q, p);
    for (int32_t i = 0; i < count; ++i) {
        const GeoPoint a = polygon->points[i], b = polygon->points[(i + 1) % count];
        const double da = turn * cross(side, minus(a, p)), db = turn * cross(side, minus(b, p));
        int32_t result = FLT_SUCCESS;
        if (da >= 0)
            result = pointBufferAppend(polygon, a);
        if (result == FLT_SUCCESS && (da >= 0) != (db >= 0))
            result = pointBufferAppend(polygon, along(a, minus(b, a), da / (da - db)));
        if (result != FLT_SUCCESS)
            return result;
    }
    const int32_t kept = polygon->count - count;
    std::copy(polygon->points + count, polygon->points + polygon->count, polygon->points);
    polygon->count = kept;
    return FLT_SUCCESS;
}

// One contour of the region (`count` points) cut to the convex piece,
// appended to `cut` as a contour of its own.
int32_t appendCutContour(const GeoPoint* points, int32_t count, const Quad& piece, double turn,
                         PointBuffer* scratch, PointBuffer* cut)
{
    pointBufferClear(scratch);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t result = pointBufferAppend(scratch, points[i]);
        if (result != FLT_SUCCESS)
            return result;
    }
    for (int32_t i = 0; i < 4 && scratch->count > 0; ++i) {
        const GeoPoint p = piece.corners[i], q = piece.corners[(i + 1) % 4];
        if (p.x == q.x && p.y == q.y)
            continue;  // the repeated corner of a triangle
        const int32_t result = cutBySide(scratch, p, q, turn);
        if (result != FLT_SUCCESS)
            return result;
    }
    if (scratch->count < 3)
        return FLT_SUCCESS;
    for (int32_t i = 0; i < scratch->count; ++i) {
        const int32_t result = pointBufferAppend(cut, scratch->points[i]);
        if (result != FLT_SUCCESS)
            return result;
    }
    return pointBufferEndContour(cut);
}

// Where the region's contours run along the piece's sides, rounding leaves
// the cut a hair off them, and the sweep would hand on slivers between the
// two: pieces this small a share of the piece are left out.
constexpr double SLIVER_SHARE = 1e-9;

struct SliverFilter {
    PieceSink sink;
    double smallest;
};

int32_t addUnlessSliver(void* context, const Quad& piece)
{
    const SliverFilter* filter = static_cast<const SliverFilter*>(context);
    return std::fabs(signedArea(piece)) <= filter->smallest ? FLT_SUCCESS : addPiece(filter->sink, piece);
}

}  // namespace

ClipBox contoursBounds(const PointBuffer& contours)
{
    if (contours.count == 0)
        return ClipBox{};
    ClipBox bounds = {contours.points[0].x, contours.points[0].y, contours.points[0].x, contours.points[0].y};
    for (int32_t i = 1; i < contours.count; ++i) {
        const GeoPoint& p = contours.points[i];
        bounds.left = std::min(bounds.left, p.x);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::min(bounds.bottom, p.y);
        bounds.top = std::max(bounds.top, p.y);
    }
    return bounds;
}

bool insideContours(const PointBuffer& contours, GeoPoint point)
{
    bool inside = false;
    forEachEdge(contours, [&](GeoPoint a, GeoPoint b) {
        if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y))
            inside = !inside;
    });
    return inside;
}

BoxPlace placeOfBoxInRegion(const ClipBox& box, const RegionClip& region, CgmWorkBudget* budget)
{
    if (placeOfBox(box, region.bounds) == BoxPlace::Outside)
        return region.keepOutside ? BoxPlace::Inside : BoxPlace::Outside;
    if (!payForEdges(budget, *region.contours))
        return BoxPlace::Outside;
    bool crossed = false;
    forEachEdge(*region.contours,
                [&](GeoPoint a, GeoPoint b) { crossed = crossed || clipSegment(&a, &b, box); });
    if (crossed)
        return BoxPlace::Crossing;
    return keptAt(region, {box.left, box.bottom}) ? BoxPlace::Inside : BoxPlace::Outside;
}

int32_t clipSegmentToRegion(GeoPoint a, GeoPoint b, const RegionClip& region, RegionCrossing* crossings,
                            const SegmentSink& sink, CgmWorkBudget* budget)
{
    if (placeOfBox(boxBetween(a, b), region.bounds) == BoxPlace::Outside)
        return region.keepOutside ? sink.add(sink.context, a, b) : FLT_SUCCESS;
    if (!payForEdges(budget, *region.contours))
        return FLT_SUCCESS;
    const GeoPoint d = minus(b, a);
    const int32_t count = crossingsOf(a, d, *region.contours, crossings);
    std::sort(crossings, crossings + count,
              [](const RegionCrossing& x, const RegionCrossing& y) { return x.t < y.t; });
    // The side of the first stretch decides; every crossing changes it.
    bool kept = keptAt(region, along(a, d, (count > 0 ? crossings[0].t : 1) / 2));
    GeoPoint runStart = a;
    for (int32_t i = 0; i < count; ++i) {
        if (i + 1 < count && crossings[i + 1].t == crossings[i].t) {
            ++i;  // crossed twice at one point (a vertex only touched): no change
            continue;
        }
        kept = !kept;
        if (kept) {
            runStart = crossings[i].point;
            continue;
        }
        const int32_t result = emitStretch(runStart, crossings[i].point, sink);
        if (result != FLT_SUCCESS)
            return result;
    }
    return kept ? emitStretch(runStart, b, sink) : FLT_SUCCESS;
}

int32_t clipPieceToRegion(const Quad& piece, const RegionClip& region, PointBuffer* scratch, PointBuffer* cut,
                          const PieceSink& sink, CgmWorkBudget* budget)
{
    if (placeOfBox(boundsOf(piece), region.bounds) == BoxPlace::Outside)
        return region.keepOutside ? addPiece(sink, piece) : FLT_SUCCESS;
    const double area = signedArea(piece);
    if (!(area != 0) || !std::isfinite(area) || !payForEdges(budget, *region.contours))
        return FLT_SUCCESS;
    const double turn = area > 0 ? 1 : -1;
    // Inside: the region cut to the piece. Outside: the piece with that cut
    // as holes, which the even-odd rule takes away.
    pointBufferClear(cut);
    int32_t result = FLT_SUCCESS;
    if (region.keepOutside) {
        for (int32_t i = 0; i < 4 && result == FLT_SUCCESS; ++i)
            result = pointBufferAppend(cut, piece.corners[i]);
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(cut);
    }
    const PointBuffer& contours = *region.contours;
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours && result == FLT_SUCCESS; ++k) {
        const int32_t end = contours.contourEnds[k];
        result = appendCutContour(contours.points + start, end - start, piece, turn, scratch, cut);
        start = end;
    }
    if (result != FLT_SUCCESS)
        return result;
    if (region.keepOutside && cut->contours == 1)
        return addPiece(sink, piece);  // no part of the region within the piece
    SliverFilter filter = {sink, std::fabs(area) * SLIVER_SHARE};
    return fillEvenOdd(cut->points, cut->contourEnds, cut->contours, PieceSink{addUnlessSliver, &filter},
                       budget);
}

BoxPlace combinedPlace(BoxPlace first, BoxPlace second)
{
    if (first == BoxPlace::Outside || second == BoxPlace::Outside)
        return BoxPlace::Outside;
    if (first == BoxPlace::Inside && second == BoxPlace::Inside)
        return BoxPlace::Inside;
    return BoxPlace::Crossing;
}
