#include "reader/geometry/stroke_outline.h"

#include <cmath>

#include "host/results.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct Direction {
    double x, y;  // unit
};

GeoPoint offset(GeoPoint p, double dx, double dy)
{
    return {p.x + dx, p.y + dy};
}

bool directionOf(GeoPoint a, GeoPoint b, Direction* d)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    *d = {(b.x - a.x) / length, (b.y - a.y) / length};
    return true;
}

int32_t triangle(const PieceSink& sink, GeoPoint a, GeoPoint b, GeoPoint c)
{
    return addPiece(sink, Quad{{a, b, c, c}});
}

// The fan of triangles about `centre` from the direction `from` turned by
// `sweep` radians, one triangle for each ROUND_SIDES-th of a turn or less.
int32_t fan(const PieceSink& sink, GeoPoint centre, double radius, Direction from, double sweep)
{
    const double sides = std::ceil(std::fabs(sweep) * ROUND_SIDES / (2 * PI) - 1e-9);
    const int32_t steps = sides > 1 ? static_cast<int32_t>(sides) : 1;
    GeoPoint previous = offset(centre, radius * from.x, radius * from.y);
    for (int32_t k = 1; k <= steps; ++k) {
        const double angle = sweep * k / steps, c = std::cos(angle), s = std::sin(angle);
        const GeoPoint next =
            offset(centre, radius * (from.x * c - from.y * s), radius * (from.x * s + from.y * c));
        const int32_t result = triangle(sink, centre, previous, next);
        if (result != FLT_SUCCESS)
            return result;
        previous = next;
    }
    return FLT_SUCCESS;
}

int32_t disc(const PieceSink& sink, GeoPoint centre, double radius)
{
    return fan(sink, centre, radius, {1, 0}, 2 * PI - 1e-9);
}

int32_t segment(const PieceSink& sink, GeoPoint a, GeoPoint b, Direction d, double half)
{
    const double nx = -d.y * half, ny = d.x * half;
    return addPiece(sink,
                    Quad{{offset(a, nx, ny), offset(b, nx, ny), offset(b, -nx, -ny), offset(a, -nx, -ny)}});
}

// The cap at `end`, the stroke leaving it along `outward`.
int32_t cap(const PieceSink& sink, GeoPoint end, Direction outward, double half, StrokeCap kind)
{
    const double nx = -outward.y * half, ny = outward.x * half;
    const double ox = outward.x * half, oy = outward.y * half;
    switch (kind) {
        case StrokeCap::Butt:
            return FLT_SUCCESS;
        case StrokeCap::Round:  // the half disc from the left side round the end to the right
            return fan(sink, end, half, {-outward.y, outward.x}, -PI);
        case StrokeCap::Square:
            return addPiece(sink, Quad{{offset(end, nx, ny), offset(end, nx + ox, ny + oy),
                                        offset(end, -nx + ox, -ny + oy), offset(end, -nx, -ny)}});
        case StrokeCap::Triangle:
            return triangle(sink, offset(end, nx, ny), offset(end, ox, oy), offset(end, -nx, -ny));
    }
    return FLT_SUCCESS;
}

// The join at `p` from direction `in` to `out`: the wedge on the outer side of the turn.
int32_t join(const PieceSink& sink, GeoPoint p, Direction in, Direction out, const StrokeShape& shape)
{
    const double half = shape.width / 2;
    const double turn = in.x * out.y - in.y * out.x;
    if (std::fabs(turn) < 1e-12 && in.x * out.x + in.y * out.y > 0)
        return FLT_SUCCESS;                 // straight on
    const double side = turn > 0 ? -1 : 1;  // the outer side: right of a left turn
    const double ux = -in.y * side, uy = in.x * side, vx = -out.y * side, vy = out.x * side;
    if (shape.join == StrokeJoin::Round)  // the outer normal turns with the line
        return fan(sink, p, half, {ux, uy}, std::atan2(turn, in.x * out.x + in.y * out.y));
    const GeoPoint from = offset(p, ux * half, uy * half), to = offset(p, vx * half, vy * half);
    // The mitre's tip lies along the bisector of the normals, 1/cos(half the turn) half-widths out.
    const double sx = ux + vx, sy = uy + vy, squared = sx * sx + sy * sy;
    const double ratio = squared > 1e-12 ? 2 / std::sqrt(squared) : INFINITY;
    if (shape.join == StrokeJoin::Bevel || !(ratio <= shape.mitreLimit))
        return triangle(sink, p, from, to);
    const double reach = half * 2 / squared;
    return addPiece(sink, Quad{{p, from, offset(p, sx * reach, sy * reach), to}});
}

}  // namespace

int32_t strokeOutline(const GeoPoint* points, int32_t count, bool closed, const StrokeShape& shape,
                      const PieceSink& sink)
{
    const double half = shape.width / 2;
    if (!(half > 0) || count < 1)
        return FLT_SUCCESS;
    // The distinct points' segments, each with its direction.
    int32_t first = -1, last = -1;
    Direction firstDirection = {1, 0}, previous = {1, 0};
    int32_t result = FLT_SUCCESS;
    for (int32_t i = 0, from = 0; i + 1 < count && result == FLT_SUCCESS; ++i) {
        Direction d;
        if (!directionOf(points[from], points[i + 1], &d))
            continue;
        if (first < 0) {
            first = from;
            firstDirection = d;
        } else {
            result = join(sink, points[from], previous, d, shape);
        }
        if (result == FLT_SUCCESS)
            result = segment(sink, points[from], points[i + 1], d, half);
        previous = d;
        last = from = i + 1;
    }
    if (result != FLT_SUCCESS)
        return result;
    if (first < 0) {  // a dot: the caps of a line of no length
        if (shape.startCap == StrokeCap::Round)
            return disc(sink, points[0], half);
        result = cap(sink, points[0], {1, 0}, half, shape.startCap);
        return result != FLT_SUCCESS ? result : cap(sink, points[0], {-1, 0}, half, shape.startCap);
    }
    if (closed) {
        Direction back;
        if (directionOf(points[last], points[first], &back)) {
            result = join(sink, points[last], previous, back, shape);
            if (result == FLT_SUCCESS)
                result = segment(sink, points[last], points[first], back, half);
            if (result == FLT_SUCCESS)
                result = join(sink, points[first], back, firstDirection, shape);
            return result;
        }
        return join(sink, points[first], previous, firstDirection, shape);
    }
    result = cap(sink, points[first], {-firstDirection.x, -firstDirection.y}, half, shape.startCap);
    return result != FLT_SUCCESS ? result : cap(sink, points[last], previous, half, shape.endCap);
}
