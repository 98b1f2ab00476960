// Protection regions: BEGIN PROTECTION REGION and END PROTECTION REGION
// define region `index` by what the primitives between them bound (they are
// not drawn: a collector stands in for the output, reader/output/
// region_collector.h), and PROTECTION REGION INDICATOR has a region clip what
// is drawn to its inside (2), shield its inside (3) or neither (1). Regions
// are kept to the end of the metafile, as the clip is.
#include "host/results.h"
#include "reader/core/handlers.h"
#include "reader/output/picture.h"

namespace {

constexpr int32_t INDICATOR_OFF = 1, INDICATOR_CLIP = 2, INDICATOR_SHIELD = 3;

int32_t indexBytes(const CgmReader* reader)
{
    return cgmNumberBytes(reader->declared.precisions.index);
}

// Whether `index` is one of the region indices the reader keeps, taking it
// in when there is room.
bool keepIndex(CgmProtectionState* protection, int32_t index)
{
    for (int32_t i = 0; i < protection->indexCount; ++i) {
        if (protection->indices[i] == index)
            return true;
    }
    if (protection->indexCount == CGM_MAX_PROTECTION_REGIONS)
        return false;
    protection->indices[protection->indexCount++] = index;
    return true;
}

// The output is the reader's again.
void endDefinition(CgmReader* reader)
{
    CgmProtectionState& protection = reader->protection;
    reader->output = protection.collector.drawing;
    protection.defining = false;
}

}  // namespace

void resetProtection(CgmReader* reader)
{
    CgmProtectionState& protection = reader->protection;
    protection.indexCount = 0;
    protection.defining = false;
    protection.collector = CgmRegionCollector{};
    protection.collector.contours = EMPTY_POINT_BUFFER;
}

int32_t readBeginProtectionRegion(CgmReader* reader)
{
    if (!hasLength(reader, indexBytes(reader)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmProtectionState& protection = reader->protection;
    if (protection.defining)
        return failWith(reader, CgmFault::RegionDefinitionOpen);
    CgmCursor cursor = parameters(reader);
    const int32_t index = cgmReadIndex(&cursor);
    if (!keepIndex(&protection, index))
        return failWith(reader, CgmFault::TooManyRegions);
    cgmRegionCollectorStart(&protection.collector, reader->output, index,
                            curveDetailOf(reader->picture, &reader->budget));
    reader->output = cgmRegionCollectorOutput(&protection.collector);
    protection.defining = true;
    return FLT_SUCCESS;
}

int32_t readEndProtectionRegion(CgmReader* reader)
{
    CgmProtectionState& protection = reader->protection;
    if (!protection.defining)
        return failWith(reader, CgmFault::NoRegionDefinition);
    endDefinition(reader);
    CgmRegionCollector& collector = protection.collector;
    const int32_t result = cgmRegionCollectorFinish(&collector);
    if (result != FLT_SUCCESS)
        return result;
    if (collector.tooLarge)
        return failWith(reader, CgmFault::RegionTooLarge);
    return reader->output.ops->defineRegion(reader->output.target, collector.index, collector.contours);
}

int32_t readProtectionRegionIndicator(CgmReader* reader)
{
    if (!hasLength(reader, 2 * indexBytes(reader)))
        return failWith(reader, CgmFault::NotRegionIndicator);
    CgmCursor cursor = parameters(reader);
    const int32_t index = cgmReadIndex(&cursor);
    const int32_t indicator = cgmReadIndex(&cursor);
    if (indicator < INDICATOR_OFF || indicator > INDICATOR_SHIELD)
        return failWith(reader, CgmFault::NotRegionIndicator);
    if (!keepIndex(&reader->protection, index))
        return failWith(reader, CgmFault::TooManyRegions);
    const CgmRegionUse use = indicator == INDICATOR_CLIP     ? CgmRegionUse::Clip
                             : indicator == INDICATOR_SHIELD ? CgmRegionUse::Shield
                                                             : CgmRegionUse::Off;
    reader->output.ops->useRegion(reader->output.target, index, use);
    return FLT_SUCCESS;
}

void dropOpenRegionDefinition(CgmReader* reader)
{
    if (reader->protection.defining)
        endDefinition(reader);
}
