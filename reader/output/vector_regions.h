// The protection regions the vector output clips to. Each region in use is
// one stage: a segment or piece is cut by the first region in use, what it
// keeps by the next, and so on; what the last keeps goes to the caller's
// sink (the clip rectangle, then the vector). Each region keeps its own
// working memory, as the stages run nested.
#pragma once

#include <cstdint>

#include "reader/geometry/region_clipping.h"
#include "reader/output/output.h"

struct CgmVectorRegion {
    int32_t index;  // the file's region index
    CgmRegionUse use;
    bool defined;
    PointBuffer contours;
    ClipBox bounds;
    RegionCrossing* crossings;  // room for one crossing per point of the contours
    PointBuffer scratch, cut;
};

struct CgmVectorRegions {
    CgmVectorRegion regions[CGM_MAX_PROTECTION_REGIONS];
    int32_t count;
    int32_t inUse[CGM_MAX_PROTECTION_REGIONS];  // regions defined and not off, by slot
    int32_t inUseCount;
};

void resetVectorRegions(CgmVectorRegions* regions);
void releaseVectorRegions(CgmVectorRegions* regions);

// 1, or FLT_ERR_NOMEM (the region is then left undefined).
int32_t defineVectorRegion(CgmVectorRegions* regions, int32_t index, const PointBuffer& contours);
void useVectorRegion(CgmVectorRegions* regions, int32_t index, CgmRegionUse use);

inline bool regionsInUse(const CgmVectorRegions& regions)
{
    return regions.inUseCount > 0;
}

// Where a box lies against what every region in use keeps.
BoxPlace placeInRegions(const CgmVectorRegions& regions, const ClipBox& box, CgmWorkBudget* budget);
// What the regions in use keep of a segment or of a convex piece, handed to
// `sink`; the work is paid from `budget` (reader/geometry/region_clipping.h).
int32_t clipSegmentToRegions(CgmVectorRegions* regions, GeoPoint a, GeoPoint b, const SegmentSink& sink,
                             CgmWorkBudget* budget);
int32_t clipPieceToRegions(CgmVectorRegions* regions, const Quad& piece, const PieceSink& sink,
                           CgmWorkBudget* budget);
