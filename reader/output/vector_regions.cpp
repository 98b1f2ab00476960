/*
 * Keeps a small table of clip regions and cuts segments and convex pieces by those that are both
 * defined and switched on. Defining a region and setting its use may come in either order, since
 * both find or take a slot by region index and then rebuild the list of slots in use. Clipping
 * walks that list by recursion: a stage function gives the clipper itself as the sink, one stage
 * further on, until the list ends and the caller's sink gets the rest. The table must be reset
 * before its first use and released at the end.
 */
#include "reader/output/vector_regions.h"

#include "host/raster_kernel.h"
#include "host/results.h"

namespace {

// The slot of region `index`, taking a free one for a new index; null when all are taken.
CgmVectorRegion* slotOf(CgmVectorRegions* regions, int32_t index)
{
    for (int32_t i = 0; i < regions->count; ++i) {
        if (regions->regions[i].index == index)
            return &regions->regions[i];
    }
    if (regions->count == CGM_MAX_PROTECTION_REGIONS)
        return nullptr;
    // A new slot gets just its index here; it relies on the reset for being undefined, off and
    // without memory.
    CgmVectorRegion* region = &regions->regions[regions->count++];
    region->index = index;
    return region;
}

// Leaves `use` as it was, so a region defined anew keeps its setting. The list of regions in use
// is not touched; that is left to the caller.
void forgetShape(CgmVectorRegion* region)
{
    pointBufferClear(&region->contours);
    if (region->crossings != nullptr)
        rkFree(region->crossings);
    region->crossings = nullptr;
    region->defined = false;
}

// Must run after each change of `defined` or `use`, as clipping reads the list alone. With three
// slots of which slot 1 is off, the list becomes 0, 2 with a count of 2.
void listInUse(CgmVectorRegions* regions)
{
    regions->inUseCount = 0;
    for (int32_t i = 0; i < regions->count; ++i) {
        const CgmVectorRegion& region = regions->regions[i];
        if (region.defined && region.use != CgmRegionUse::Off)
            regions->inUse[regions->inUseCount++] = i;
    }
}

// The result points at the region's own contours, so it must be made from the stored region, not a
// copy, and not outlive its shape.
RegionClip clipOf(const CgmVectorRegion& region)
{
    return RegionClip{&region.contours, region.bounds, region.use == CgmRegionUse::Shield};
}

// One stage of the chain: the regions in use from `stage` on, then `last`.
template <typename Sink>
struct Stage {
    CgmVectorRegions* regions;
    int32_t stage;
    Sink last;
    CgmWorkBudget* budget;
};

int32_t segmentStage(void* context, GeoPoint a, GeoPoint b)
{
    const auto* stage = static_cast<const Stage<SegmentSink>*>(context);
    // With two regions in use, stages 0 and 1 clip and stage 2 hands over to `last`; with none,
    // stage 0 does so at once.
    if (stage->stage == stage->regions->inUseCount)
        return stage->last.add(stage->last.context, a, b);
    CgmVectorRegion& region = stage->regions->regions[stage->regions->inUse[stage->stage]];
    // `next` lives in this call's frame, so the sink that points at it holds just until the clip
    // call returns.
    Stage<SegmentSink> next = {stage->regions, stage->stage + 1, stage->last, stage->budget};
    return clipSegmentToRegion(a, b, clipOf(region), region.crossings, SegmentSink{segmentStage, &next},
                               stage->budget);
}

int32_t pieceStage(void* context, const Quad& piece)
{
    const auto* stage = static_cast<const Stage<PieceSink>*>(context);
    if (stage->stage == stage->regions->inUseCount)
        return addPiece(stage->last, piece);
    CgmVectorRegion& region = stage->regions->regions[stage->regions->inUse[stage->stage]];
    Stage<PieceSink> next = {stage->regions, stage->stage + 1, stage->last, stage->budget};
    return clipPieceToRegion(piece, clipOf(region), &region.scratch, &region.cut,
                             PieceSink{pieceStage, &next}, stage->budget);
}

}  // namespace

// Overwrites the pointers without freeing them, so regions that hold memory go through
// releaseVectorRegions instead.
void resetVectorRegions(CgmVectorRegions* regions)
{
    for (CgmVectorRegion& region : regions->regions)
        region = CgmVectorRegion{0,
                                 CgmRegionUse::Off,
                                 false,
                                 EMPTY_POINT_BUFFER,
                                 ClipBox{},
                                 nullptr,
                                 EMPTY_POINT_BUFFER,
                                 EMPTY_POINT_BUFFER};
    regions->count = 0;
    regions->inUseCount = 0;
}

void releaseVectorRegions(CgmVectorRegions* regions)
{
    // Slots are taken in order from 0, so those from `count` on never held memory.
    for (int32_t i = 0; i < regions->count; ++i) {
        CgmVectorRegion& region = regions->regions[i];
        forgetShape(&region);
        pointBufferFree(&region.contours);
        pointBufferFree(&region.scratch);
        pointBufferFree(&region.cut);
    }
    resetVectorRegions(regions);
}

int32_t defineVectorRegion(CgmVectorRegions* regions, int32_t index, const PointBuffer& contours)
{
    CgmVectorRegion* region = slotOf(regions, index);
    if (region == nullptr || contours.count > CGM_MAX_REGION_POINTS)
        return FLT_SUCCESS;  // beyond the bounds the reader keeps to: not a region
    forgetShape(region);
    // Takes the region off the list before anything can fail, so a failed definition leaves no
    // undefined region in use.
    listInUse(regions);
    int32_t result = pointBufferAppendContours(&region->contours, contours);
    // With no points nothing is allocated and `crossings` stays null, yet the region still becomes
    // defined.
    if (result == FLT_SUCCESS && contours.count > 0) {
        region->crossings = static_cast<RegionCrossing*>(
            rkAlloc(static_cast<uint32_t>(sizeof(RegionCrossing) * contours.count)));
        result = region->crossings != nullptr ? FLT_SUCCESS : FLT_ERR_NOMEM;
    }
    if (result != FLT_SUCCESS) {
        // Drops contours that may have been copied before the failure; the list already leaves
        // this slot out.
        forgetShape(region);
        return result;
    }
    region->bounds = contoursBounds(region->contours);
    region->defined = true;
    listInUse(regions);
    return FLT_SUCCESS;
}

void useVectorRegion(CgmVectorRegions* regions, int32_t index, CgmRegionUse use)
{
    CgmVectorRegion* region = slotOf(regions, index);
    if (region == nullptr)
        return;
    // A use set before the shape is kept in the slot and takes effect once the region is defined.
    // Switching off keeps the shape, so switching on again needs no new definition.
    region->use = use;
    listInUse(regions);
}

BoxPlace placeInRegions(const CgmVectorRegions& regions, const ClipBox& box, CgmWorkBudget* budget)
{
    // With no region in use the box counts as inside; the loop ends early once the place is
    // Outside.
    BoxPlace place = BoxPlace::Inside;
    for (int32_t i = 0; i < regions.inUseCount && place != BoxPlace::Outside; ++i)
        place =
            combinedPlace(place, placeOfBoxInRegion(box, clipOf(regions.regions[regions.inUse[i]]), budget));
    return place;
}

int32_t clipSegmentToRegions(CgmVectorRegions* regions, GeoPoint a, GeoPoint b, const SegmentSink& sink,
                             CgmWorkBudget* budget)
{
    // The sink must not define, switch or release regions while the call runs, as the stages read
    // the list and the regions' working memory throughout.
    Stage<SegmentSink> first = {regions, 0, sink, budget};
    return segmentStage(&first, a, b);
}

int32_t clipPieceToRegions(CgmVectorRegions* regions, const Quad& piece, const PieceSink& sink,
                           CgmWorkBudget* budget)
{
    Stage<PieceSink> first = {regions, 0, sink, budget};
    return pieceStage(&first, piece);
}
