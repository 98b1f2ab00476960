// Closed figures (BEGIN FIGURE .. END FIGURE): the primitives between them add
// no objects of their own but the boundary of one area, filled at END FIGURE
// by the interior style and drawn as every closed area is (reader/areas.h).
// An open primitive (a polyline, an open arc, a curve) continues the current
// region of the boundary; a closed one (a polygon, a rectangle, a whole
// ellipse, a closed arc) adds regions of its own, as NEW REGION starts one.
#pragma once

#include <cstdint>

#include "reader/core/reader.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"

inline bool inFigure(const CgmReader* reader)
{
    return reader->figureOpen != 0;
}

// The points continue the current region.
int32_t figureAddOpen(CgmReader* reader, const GeoPoint* points, int32_t count);
// The contours become regions of their own.
int32_t figureAddClosed(CgmReader* reader, const PointBuffer& contours);
