// What the vector output adds for a primitive: lines cut to the clip
// rectangle, filled pieces intersected with it, ellipses kept whole, left
// out or flattened as they lie against it; or, while a figure is open, the
// figure's boundary instead. Each returns 1 or the first failure.
#pragma once

#include <cstdint>

#include "reader/geometry/clipping.h"
#include "reader/output/vector_output.h"

// The clip rectangle or a protection region clips what is added.
bool clippingOn(const CgmVectorOutput* out);
// Where `bounds` lies against the clip rectangle and the regions in use:
// always Inside without clipping.
BoxPlace placeInClip(const CgmVectorOutput* out, const ClipBox& bounds);

// Inline, as every point added is made here: out of line, its two doubles
// went through the stack into one conversion, a store the load stalled on.
inline VectorPoint vectorPointOf(GeoPoint point)
{
    VectorPoint result = {};
    result.x = static_cast<float>(point.x);
    result.y = static_cast<float>(point.y);
    return result;
}

// The open figure's boundary: points continue its current region (a point
// where the last primitive ended is not repeated); contours become regions
// of their own. A region ends at NEW REGION, at a closed primitive and at
// END FIGURE; the gap before a primitive and the edge that closes a region
// are left undrawn unless a CONNECTING EDGE came just before.
int32_t figureAddOpen(CgmVectorOutput* out, const GeoPoint* points, int32_t count);
int32_t figureAddClosed(CgmVectorOutput* out, const PointBuffer& contours);
int32_t figureEndRegion(CgmVectorOutput* out);

// The line a-b, or the lines joining `count` points (and back to the first
// when `closed`), with the pen at index `pen`.
int32_t addLineClipped(CgmVectorOutput* out, GeoPoint a, GeoPoint b, int32_t pen);
int32_t addPolylineClipped(CgmVectorOutput* out, const GeoPoint* points, int32_t count, bool closed,
                           int32_t pen);
// The lines of a run as `join` joins them; an element's own points are
// decoded as they are added, one record serving all of its lines.
int32_t addRunLines(CgmVectorOutput* out, const CgmPointRun& run, CgmRunJoin join, int32_t pen);

// A four-corner polygon item with the given pen and brush.
int32_t addPieceClipped(CgmVectorOutput* out, const Quad& piece, int32_t pen, int32_t brush);
// The even-odd interior of the contours as pieces of the look's brush (or,
// graded, of the gradient's colours), drawn with the invisible pen; adds
// that brush and pen as needed.
int32_t fillContours(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours);
// TRANSPARENCY off: the even-odd interior of the contours filled in the
// auxiliary colour, where the look fills them with a hatch; nothing otherwise.
int32_t backHatch(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours);
// TRANSPARENCY off: into `pen` the pen a dashed line or boundary of the look
// is backed with (solid, of its width, in the auxiliary colour), or -1 where
// the look's line (`boundary`: its boundary's) is not dashed or is
// transparent. 1, or FLT_ERR_NOMEM where the pen could not be added.
int32_t dashBackingPen(CgmVectorOutput* out, const CgmLook& look, bool boundary, int32_t* pen);
// TRANSPARENCY off: under a dashed boundary (or, with `flags`, its flagged
// edges), the same drawn solid in the auxiliary colour, which shows in the gaps.
int32_t backDashedBoundary(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                           const CgmEdgeFlags* flags);
// The same under an ellipse item's dashed curve (its boundary, or an arc's line).
int32_t backDashedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame);
constexpr int32_t BRUSH_CACHE_SIZE = 256;

// Solid brushes added for one cell image or graded area, by colour, so that
// pieces of one colour share a brush (a brush lost from the cache is added again).
struct SolidBrushes {
    CgmVectorOutput* out;
    PackedRgb colour[BRUSH_CACHE_SIZE];
    int32_t index[BRUSH_CACHE_SIZE];
};

void resetSolidBrushes(SolidBrushes* brushes, CgmVectorOutput* out);
// A piece of `colour` (a SolidBrushes context), with the invisible pen, which must have been added.
int32_t addSolidPiece(void* context, const Quad& piece, PackedRgb colour);

// A closed area outside a figure: filled as the interior style says, its
// boundary (or, with `flags`, the flagged edges) drawn with the boundary pen.
int32_t drawClosedArea(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                       const CgmEdgeFlags* flags);

// An ellipse item, or what clipping makes of it: `frame` is the same ellipse,
// flattened where it crosses the clip rectangle (or inside a figure).
int32_t addEllipseClipped(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame);
// An ellipse item as flattened lines with its pen and, when whole, pieces of
// the look's brush where it fills.
int32_t addFlattenedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                            const ConicFrame& frame);
// An ellipse item whose curve the vector output strokes (reader/output/vector_strokes.h):
// a whole one filled as its item (or, `flattened`, as pieces) with the invisible
// pen, then its boundary stroked with the pen at `ellipse.pen`; an arc stroked as lines.
int32_t addStrokedEllipse(CgmVectorOutput* out, const CgmLook& look, const EllipseObject& ellipse,
                          const ConicFrame& frame, bool flattened);
