/*
 * Cuts line segments and four-cornered pieces to an upright box whose edges count as inside.
 * clipPiece compares a piece's bounds with the box, then passes it whole to the sink, drops it, or
 * cuts it side by side and hands the remaining polygon to addConvexCorners, which splits it into
 * quads again. clipSegment stands apart and moves the end points in place. The box must have left
 * <= right and bottom <= top, the order boxBetween produces.
 */
#include "reader/geometry/clipping.h"

#include <algorithm>

#include "host/results.h"

namespace {

constexpr int32_t MAX_CUT_CORNERS = 8;  // a quadrilateral cut by four lines

// The part of the polygon `in` on the inside of one side of the box (Sutherland-Hodgman).
template <typename Inside, typename Cross>
int32_t cutBySide(const GeoPoint* in, int32_t count, GeoPoint* out, Inside inside, Cross cross)
{
    // `in` and `out` must be different arrays. An empty polygon stays empty, the loop and its `%
    // count` never being reached.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const GeoPoint& a = in[i];
        const GeoPoint& b = in[(i + 1) % count];
        const bool aInside = inside(a), bInside = inside(b);
        // Writing the corner before the crossing keeps the outline's order. The square (0,0)
        // (10,0) (10,10) (0,10) cut at left = 4 gives (4,0) (10,0) (10,10) (4,10). A convex piece
        // gains at most one corner per side; for other shapes the limit drops corners instead of
        // writing past `out`.
        if (aInside && kept < MAX_CUT_CORNERS)
            out[kept++] = a;
        if (aInside != bInside && kept < MAX_CUT_CORNERS)
            out[kept++] = cross(a, b);
    }
    return kept;
}

// The point of a-b where x (or, with `atX` false, y) is `at`.
GeoPoint crossingAt(const GeoPoint& a, const GeoPoint& b, double at, bool atX)
{
    // The divisor is not zero, because cutBySide asks for a crossing only when the ends lie on
    // different sides. `at` is returned as it is, so rounding cannot move the point off that side.
    if (atX) {
        const double share = (at - a.x) / (b.x - a.x);
        return {at, a.y + (b.y - a.y) * share};
    }
    const double share = (at - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * share, at};
}

// The corners of the piece inside the box, in order.
int32_t cutToBox(const Quad& piece, const ClipBox& box, GeoPoint* corners)
{
    GeoPoint scratch[MAX_CUT_CORNERS];
    int32_t count = 4;
    // The passes alternate between the two arrays, and the fourth ends in `corners`, which
    // therefore needs room for MAX_CUT_CORNERS and not just four.
    std::copy(piece.corners, piece.corners + 4, corners);
    count = cutBySide(
        corners, count, scratch, [&](GeoPoint p) { return p.x >= box.left; },
        [&](GeoPoint a, GeoPoint b) { return crossingAt(a, b, box.left, true); });
    count = cutBySide(
        scratch, count, corners, [&](GeoPoint p) { return p.x <= box.right; },
        [&](GeoPoint a, GeoPoint b) { return crossingAt(a, b, box.right, true); });
    count = cutBySide(
        corners, count, scratch, [&](GeoPoint p) { return p.y >= box.bottom; },
        [&](GeoPoint a, GeoPoint b) { return crossingAt(a, b, box.bottom, false); });
    count = cutBySide(
        scratch, count, corners, [&](GeoPoint p) { return p.y <= box.top; },
        [&](GeoPoint a, GeoPoint b) { return crossingAt(a, b, box.top, false); });
    return count;
}

}  // namespace

bool clipSegment(GeoPoint* a, GeoPoint* b, const ClipBox& box)
{
    // Liang-Barsky: the segment a + t (b - a), 0 <= t <= 1, against each side.
    const double dx = b->x - a->x, dy = b->y - a->y;
    // From (0,0) to (10,0) with the box from x = 2 to 8 and y = -1 to 1, the left side raises
    // enter to 0.2 and the right lowers leave to 0.8, giving (2,0) to (8,0).
    double enter = 0, leave = 1;
    const double toward[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a->x - box.left, box.right - a->x, a->y - box.bottom, box.top - a->y};
    for (int32_t side = 0; side < 4; ++side) {
        // Parallel to this side: it is either wholly beyond it or not limited by it. A segment of
        // no length passes here for all four sides and is kept if its point is in the box.
        if (toward[side] == 0) {
            if (room[side] < 0)
                return false;
            continue;
        }
        const double t = room[side] / toward[side];
        if (toward[side] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (!(enter <= leave))
        return false;
    const GeoPoint start = *a;
    // An end that needs no cut keeps its exact coordinates, and a rejected segment is left
    // unchanged.
    if (leave < 1)
        *b = {start.x + leave * dx, start.y + leave * dy};
    if (enter > 0)
        *a = {start.x + enter * dx, start.y + enter * dy};
    return true;
}

BoxPlace placeOfBox(const ClipBox& bounds, const ClipBox& box)
{
    if (bounds.left >= box.left && bounds.right <= box.right && bounds.bottom >= box.bottom &&
        bounds.top <= box.top)
        return BoxPlace::Inside;
    // Strict comparisons: bounds that only touch the box are not Outside.
    if (bounds.right < box.left || bounds.left > box.right || bounds.top < box.bottom ||
        bounds.bottom > box.top)
        return BoxPlace::Outside;
    return BoxPlace::Crossing;
}

ClipBox boundsOf(const Quad& piece)
{
    ClipBox bounds = {piece.corners[0].x, piece.corners[0].y, piece.corners[0].x, piece.corners[0].y};
    for (const GeoPoint& corner : piece.corners) {
        bounds.left = std::min(bounds.left, corner.x);
        bounds.right = std::max(bounds.right, corner.x);
        bounds.bottom = std::min(bounds.bottom, corner.y);
        bounds.top = std::max(bounds.top, corner.y);
    }
    return bounds;
}

int32_t clipPiece(const Quad& piece, const ClipBox& box, const PieceSink& sink)
{
    switch (placeOfBox(boundsOf(piece), box)) {
        case BoxPlace::Inside:
            return addPiece(sink, piece);
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    GeoPoint corners[MAX_CUT_CORNERS];
    // The bounds may overlap the box while the piece itself misses it, as a slanted one can near a
    // corner. The count is then 0 and nothing is added.
    const int32_t count = cutToBox(piece, box, corners);
    return addConvexCorners(corners, count, sink);
}

int32_t addConvexCorners(const GeoPoint* corners, int32_t count, const PieceSink& sink)
{
    // A fan from corner 0, two triangles per quad. Five corners give 0 1 2 3 and 0 3 4 4, the
    // repeated corner making the last a triangle; fewer than three give nothing. A failing sink
    // stops the fan, with earlier quads already delivered.
    for (int32_t i = 1; i + 1 < count; i += 2) {
        const GeoPoint& last = corners[i + 2 < count ? i + 2 : i + 1];
        const int32_t result = addPiece(sink, Quad{{corners[0], corners[i], corners[i + 1], last}});
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

// Takes opposite corners in either order: (8,1) and (2,5) give left 2, bottom 1, right 8, top 5.
ClipBox boxBetween(GeoPoint a, GeoPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
