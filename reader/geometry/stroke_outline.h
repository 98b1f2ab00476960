// The outline of a wide stroke as convex pieces: a quadrilateral along each
// segment, a wedge at each join (mitre, bevel or round) and a cap at each
// open end (butt, square, triangle or round). The pieces overlap where they
// meet; filled by the nonzero rule (the host fills pieces so) they cover the
// stroke once.
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"

enum class StrokeCap { Butt, Round, Square, Triangle };
enum class StrokeJoin { Mitre, Round, Bevel };

struct StrokeShape {
    double width;  // VDC
    StrokeCap startCap, endCap;
    StrokeJoin join;
    double mitreLimit;  // a mitre longer than this many widths is bevelled
};

// Sides of the polygon that stands for a round cap or join's circle: a
// round join takes one triangle for each sixteenth of a turn it turns, or less.
constexpr int32_t ROUND_SIDES = 16;

// The pieces of the polyline through `count` points (back to the first when
// `closed`: joins everywhere, no caps) stroked with `shape`. Repeated points
// are passed over. 1, or the sink's first other result.
int32_t strokeOutline(const GeoPoint* points, int32_t count, bool closed, const StrokeShape& shape,
                      const PieceSink& sink);
