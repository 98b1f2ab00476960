// Control elements: CLIP RECTANGLE and CLIP INDICATOR, which decide what the
// handlers clip what they add to (reader/output.h).
#include "host/results.h"
#include "reader/core/handlers.h"
#include "reader/geometry/clipping.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

}  // namespace

int32_t readClipRectangle(CgmReader* reader)
{
    if (!hasLength(reader, 2 * cgmPointBytes(reader->precisions)))
        return failWith(reader, CgmFault::NotTwoPoints);
    CgmCursor cursor = parameters(reader);
    const GeoPoint first = geoPointOf(cgmReadPoint(&cursor));
    reader->clipBox = boxBetween(first, geoPointOf(cgmReadPoint(&cursor)));
    reader->clipRectangleSet = 1;
    return FLT_SUCCESS;
}

int32_t readClipIndicator(CgmReader* reader)
{
    if (!hasLength(reader, ENUM_BYTES))
        return failWith(reader, CgmFault::NotOneEnumeration);
    CgmCursor cursor = parameters(reader);
    reader->clipIndicator = cgmReadEnum(&cursor) != 0 ? 1 : 0;
    return FLT_SUCCESS;
}
