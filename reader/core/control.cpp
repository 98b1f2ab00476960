// Control elements: CLIP RECTANGLE and CLIP INDICATOR, which decide what the
// output clips what is drawn to.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/geometry/clipping.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

}  // namespace

// Nothing is clipped after a reset: showClip needs both flags, and one starts false. The output is
// not told here.
void resetClip(CgmReader* reader)
{
    reader->clip = CgmClipState{true, false, ClipBox{}};
}

int32_t readClipRectangle(CgmReader* reader)
{
    if (!hasLength(reader, 2 * cgmPointBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotTwoPoints);
    CgmCursor cursor = parameters(reader);
    // Read in its own statement because the order in which function arguments are evaluated is not
    // fixed, and the first point must come off the cursor first.
    const GeoPoint first = geoPointOf(cgmReadPoint(&cursor));
    reader->clip.box = boxBetween(first, geoPointOf(cgmReadPoint(&cursor)));
    reader->clip.rectangleSet = true;
    showClip(reader);
    return FLT_SUCCESS;
}

int32_t readClipIndicator(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    CgmCursor cursor = parameters(reader);
    // Only the flag changes; the box stays, so switching off and on again restores the same clip.
    reader->clip.indicator = cgmReadEnum(&cursor) != 0;
    showClip(reader);
    return FLT_SUCCESS;
}
