#include "reader/text/text_on_path.h"

#include <cmath>

#include "reader/geometry/path_walk.h"

namespace {

// Where along the path the alignment puts the text's start, as a share of the
// room the path leaves beyond the text.
float alongShare(const TextGeometry& g)
{
    switch (g.horizontal) {
        case ALIGN_CENTRE:
            return 0.5f;
        case ALIGN_RIGHT:
            return 1;
        case ALIGN_CONTINUOUS_HORIZONTAL:
            return std::isfinite(g.continuousHorizontal) ? g.continuousHorizontal : 0;
        default:
            return 0;
    }
}

}  // namespace

bool cgmLayOutTextOnPath(const TextGeometry& geometry, const float* advances, int32_t count,
                         const PointBuffer& path, bool turned, TextPlacement* placement, int32_t* escapements)
{
    if (count > MAX_LAID_CHARACTERS)
        count = MAX_LAID_CHARACTERS;
    const double length = pathLength(path);
    if (!(length > 0))
        return false;
    // The straight text from the origin, left aligned, along x: its characters'
    // advances and lift. Its vectors keep their lengths (the width factor).
    TextGeometry straight = geometry;
    straight.path = TEXT_PATH_RIGHT;
    straight.horizontal = ALIGN_LEFT;
    straight.baseX = std::hypot(geometry.baseX, geometry.baseY), straight.baseY = 0;
    straight.upX = 0, straight.upY = std::hypot(geometry.upX, geometry.upY);
    cgmLayOutText(straight, advances, count, 0, 0, 0, 0, placement);
    // As CHARACTER ORIENTATION turns it: the escapement and slant, and the
    // first character's offset from the text's position.
    TextGeometry oriented = straight;
    oriented.upX = geometry.upX, oriented.upY = geometry.upY;
    oriented.baseX = geometry.baseX, oriented.baseY = geometry.baseY;
    TextPlacement upright;
    cgmLayOutText(oriented, advances, count > 0 ? 1 : 0, 0, 0, 0, 0, &upright);
    placement->slanted = upright.slanted;
    placement->runs = false;
    if (count == 0)
        return true;

    const float em = placement->height / geometry.face.capHeight;
    const double textLength = placement->x[count - 1] + advances[count - 1] * em * placement->stretch;
    const double start = alongShare(geometry) * (length - textLength);
    const float lift = placement->y[0];
    for (int32_t i = 0; i < count; ++i) {
        GeoPoint point{}, direction{};
        pathPointAt(path, start + placement->x[i], &point, &direction);
        if (turned) {
            placement->x[i] = static_cast<float>(point.x - direction.y * lift);
            placement->y[i] = static_cast<float>(point.y + direction.x * lift);
            escapements[i] =
                cgmEscapementOf(static_cast<float>(direction.x), static_cast<float>(direction.y));
        } else {
            placement->x[i] = static_cast<float>(point.x) + upright.x[0];
            placement->y[i] = static_cast<float>(point.y) + upright.y[0];
            escapements[i] = upright.escapement;
        }
    }
    return true;
}
