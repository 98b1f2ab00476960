/*
 * Measures a path of contours and finds the point and direction at a distance along it. Both
 * queries run on one walker, which takes the pieces contour by contour and stops once its callback
 * returns true, so a length from the one is a distance the other agrees with.
 */
#include "reader/geometry/path_walk.h"

#include <cmath>

namespace {

// Calls `piece(from, to, length)` for every piece of positive length, in path
// order, until it returns true.
template <typename Piece>
void forEachPiece(const PointBuffer& path, Piece piece)
{
    int32_t start = 0;
    // The extra pass, k == contours, takes the points after the last ended contour; it is empty
    // when every contour has been ended.
    for (int32_t k = 0; k <= path.contours; ++k) {
        const int32_t end = k < path.contours ? path.contourEnds[k] : path.count;
        for (int32_t i = start + 1; i < end; ++i) {
            const GeoPoint from = path.points[i - 1], to = path.points[i];
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            if (length > 0 && std::isfinite(length) && piece(from, to, length))
                return;
        }
        // Starting afresh here keeps the jump between contours from becoming a piece.
        start = end;
    }
}

GeoPoint along(GeoPoint from, GeoPoint direction, double distance)
{
    return {from.x + direction.x * distance, from.y + direction.y * distance};
}

}  // namespace

double pathLength(const PointBuffer& path)
{
    double total = 0;
    forEachPiece(path, [&](GeoPoint, GeoPoint, double length) {
        total += length;
        return false;
    });
    return total;
}

bool pathPointAt(const PointBuffer& path, double distance, GeoPoint* point, GeoPoint* direction)
{
    bool found = false, any = false;
    double walked = 0;
    GeoPoint lastEnd{}, lastDirection{};
    forEachPiece(path, [&](GeoPoint from, GeoPoint to, double length) {
        // The walker passes on only finite lengths above 0, so this division is defined.
        const GeoPoint unit{(to.x - from.x) / length, (to.y - from.y) / length};
        const bool first = !any;
        any = true;
        // Before the start: straight back along the first piece.
        if ((first && distance < 0) || distance <= walked + length) {
            *point = along(from, unit, distance - walked);
            *direction = unit;
            found = true;
            return true;
        }
        // With pieces 3 and 4 long, distance 5 passes the first (walked = 3) and lands 2 along the
        // second.
        walked += length;
        lastEnd = to, lastDirection = unit;
        return false;
    });
    // No usable piece gives false with the outputs untouched. Otherwise the distance lies past the
    // end: 10 on a path of 7 goes 3 beyond lastEnd.
    if (found || !any)
        return found;
    *point = along(lastEnd, lastDirection, distance - walked);
    *direction = lastDirection;
    return true;
}
