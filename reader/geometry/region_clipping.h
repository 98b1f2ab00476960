// Clipping to a polygon region: closed contours whose inside is given by the
// even-odd rule (a protection region). What is kept is either the part inside
// the region or the part outside it. Segments are cut where they cross the
// contours; convex pieces are intersected with the region (or have it taken
// away) and handed on as four-corner pieces again.
#pragma once

#include <cstdint>

#include "reader/geometry/clipping.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"
#include "reader/geometry/work_budget.h"

// A region to clip to: its contours (each closed), the box around them, and
// which side of it is kept.
struct RegionClip {
    const PointBuffer* contours;
    ClipBox bounds;
    bool keepOutside;  // shield: what lies outside the region is kept
};

// Receives the visible parts of a segment one at a time; any result other than
// 1 stops the producer, which returns that result.
struct SegmentSink {
    int32_t (*add)(void* context, GeoPoint a, GeoPoint b);
    void* context;
};

// The box around every point of the contours (an empty box at 0, 0 for none).
ClipBox contoursBounds(const PointBuffer& contours);

// Whether `point` lies inside the contours by the even-odd rule.
bool insideContours(const PointBuffer& contours, GeoPoint point);

// The work below is paid from `budget` (null: no limit): one unit for every
// REGION_EDGES_PER_UNIT edges of the region that a box, segment or piece
// within its bounds is tested against (a test is a few multiplications, where
// the sweep pays one unit for each edge it sorts and pairs). What cannot be
// paid for is left out.
constexpr int32_t REGION_EDGES_PER_UNIT = 16;

// Where a box lies against what the region keeps: Crossing when a contour
// passes through the box.
BoxPlace placeOfBoxInRegion(const ClipBox& box, const RegionClip& region, CgmWorkBudget* budget);

// Where a segment crosses a contour: its parameter along the segment, and the point.
struct RegionCrossing {
    double t;
    GeoPoint point;
};

// Hands `sink` the parts of the segment a-b that the region keeps, in order
// from a: a and b themselves where they are kept, the crossings exactly on
// edges that run along x or y. `crossings` holds room for one crossing per
// point of the contours.
int32_t clipSegmentToRegion(GeoPoint a, GeoPoint b, const RegionClip& region, RegionCrossing* crossings,
                            const SegmentSink& sink, CgmWorkBudget* budget);

// Hands `sink` the part of the convex piece the region keeps, as pieces
// covering it exactly; its fill is paid from `budget` as fills are.
// `scratch` and `cut` are working buffers of the caller. 1, the sink's first
// other result, or FLT_ERR_NOMEM.
int32_t clipPieceToRegion(const Quad& piece, const RegionClip& region, PointBuffer* scratch, PointBuffer* cut,
                          const PieceSink& sink, CgmWorkBudget* budget);

// Where a box lies against two clips together: outside either is outside,
// inside both is inside.
BoxPlace combinedPlace(BoxPlace first, BoxPlace second);
