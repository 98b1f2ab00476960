// Independent checks for the geometry tests: even-odd point-in-polygon by ray
// crossing, point-in-piece by the sides' turning, and a piece sink that keeps pieces.
#pragma once

#include <cmath>
#include <vector>

#include "reader/geometry/geometry.h"

using Contour = std::vector<GeoPoint>;

// Even-odd: a ray to +x crosses the contours' edges an odd number of times.
inline bool insideEvenOdd(const std::vector<Contour>& contours, GeoPoint p)
{
    bool inside = false;
    for (const Contour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const GeoPoint& a = contour[i];
            const GeoPoint& b = contour[(i + 1) % contour.size()];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// Inside a convex piece (corners in either turning order; a repeated corner
// allowed, also one repeated up to rounding).
inline bool insidePiece(const Quad& piece, GeoPoint p)
{
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const GeoPoint& a = piece.corners[i];
        const GeoPoint& b = piece.corners[(i + 1) % 4];
        if (std::hypot(b.x - a.x, b.y - a.y) < 1e-9)
            continue;
        const double turn = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        positive += turn > 0;
        negative += turn < 0;
    }
    return positive == 0 || negative == 0;
}

inline double distanceToSegment(GeoPoint p, GeoPoint a, GeoPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

inline double pieceArea(const Quad& piece)
{
    double twice = 0;
    for (int i = 0; i < 4; ++i) {
        const GeoPoint& a = piece.corners[i];
        const GeoPoint& b = piece.corners[(i + 1) % 4];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

struct PieceList {
    std::vector<Quad> pieces;
    int32_t failAt = 0;  // 1-based piece whose add returns -5
    PieceSink sink()
    {
        return {[](void* context, const Quad& piece) {
                    auto* list = static_cast<PieceList*>(context);
                    list->pieces.push_back(piece);
                    return list->failAt == static_cast<int32_t>(list->pieces.size()) ? -5 : 1;
                },
                this};
    }
};
