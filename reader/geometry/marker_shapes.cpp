#include "reader/geometry/marker_shapes.h"

namespace {

constexpr double HALF_SQRT2 = 0.70710678118654752440;

void addStroke(MarkerShape* shape, double x0, double y0, double x1, double y1)
{
    shape->strokes[shape->strokeCount++] = MarkerStroke{x0, y0, x1, y1};
}

// Two strokes through (x, y): from -d to +d along (dx, dy) and along (-dy, dx).
void addPair(MarkerShape* shape, double x, double y, double dx, double dy)
{
    addStroke(shape, x - dx, y - dy, x + dx, y + dy);
    addStroke(shape, x + dy, y - dx, x - dy, y + dx);
}

}  // namespace

MarkerShape markerShape(int32_t type, double x, double y, double size, double dotRadius)
{
    MarkerShape shape = {};
    const double half = size / 2;
    switch (type) {
        case MARKER_DOT:
            shape.round = MarkerRound::Disc;
            shape.radius = dotRadius;
            break;
        case MARKER_PLUS:
            addPair(&shape, x, y, half, 0);
            break;
        case MARKER_CIRCLE:
            shape.round = MarkerRound::Ring;
            shape.radius = half;
            break;
        case MARKER_CROSS:
            addPair(&shape, x, y, half, half);
            break;
        default:  // the asterisk, and every type there is no shape for
            addPair(&shape, x, y, half, 0);
            addPair(&shape, x, y, half * HALF_SQRT2, half * HALF_SQRT2);
            break;
    }
    return shape;
}
