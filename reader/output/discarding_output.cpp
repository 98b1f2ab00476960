/*
 * Provides an output whose operations accept everything and draw nothing. Each callback ignores
 * its arguments, and those with a result return FLT_SUCCESS, so a caller carries on as if the
 * drawing had worked. The callbacks are gathered in one constant table, which cgmDiscardingOutput
 * hands out by reference.
 */
#include "reader/output/discarding_output.h"

#include "host/results.h"

namespace {

void ignoreExtent(void*, VectorPoint, VectorPoint) {}
void ignoreBackground(void*, PackedRgb) {}
void ignoreClip(void*, const CgmClip&) {}
int32_t ignorePrepare(void*, const CgmLook&, CgmPrimitive)
{
    return FLT_SUCCESS;
}
int32_t ignoreLines(void*, const CgmLook&, const CgmPointRun&, CgmRunJoin)
{
    return FLT_SUCCESS;
}
int32_t ignoreArea(void*, const CgmLook&, const PointBuffer&, const CgmEdgeFlags*)
{
    return FLT_SUCCESS;
}
int32_t ignorePolygon(void*, const CgmLook&, const CgmPointRun&)
{
    return FLT_SUCCESS;
}
int32_t ignoreRectangle(void*, const CgmLook&, GeoPoint, GeoPoint)
{
    return FLT_SUCCESS;
}
int32_t ignoreConic(void*, const CgmLook&, const CgmConic&)
{
    return FLT_SUCCESS;
}
int32_t ignoreText(void*, const CgmTextRun&)
{
    return FLT_SUCCESS;
}
int32_t ignoreCells(void*, const CgmCellImage&)
{
    return FLT_SUCCESS;
}
int32_t ignoreMarker(void*, const CgmLook&, const MarkerShape&, GeoPoint)
{
    return FLT_SUCCESS;
}
int32_t ignoreFigure(void*)
{
    return FLT_SUCCESS;
}
int32_t ignoreEndFigure(void*, const CgmLook&)
{
    return FLT_SUCCESS;
}
int32_t ignoreBeginStructure(void*, const CgmStructure&)
{
    return FLT_SUCCESS;
}
int32_t ignoreRegion(void*, int32_t, const PointBuffer&)
{
    return FLT_SUCCESS;
}
void ignoreRegionUse(void*, int32_t, CgmRegionUse) {}
void ignoreUnits(void*) {}

// The entries are matched to the members of CgmOutputOps by position, so a change of order there
// must be repeated here. ignoreFigure fills four slots that share its signature; the compiler
// cannot notice if such entries are swapped.
constexpr CgmOutputOps DISCARDING_OPS = {
    ignoreExtent,    ignoreBackground, ignoreClip,      ignorePrepare,        ignoreLines,  ignoreArea,
    ignorePolygon,   ignoreRectangle,  ignoreConic,     ignoreText,           ignoreCells,  ignoreMarker,
    ignoreFigure,    ignoreFigure,     ignoreEndFigure, ignoreBeginStructure, ignoreFigure, ignoreRegion,
    ignoreRegionUse, ignoreUnits,      ignoreFigure};

// The context can be null because no callback reads it.
constexpr CgmOutput DISCARDING = {&DISCARDING_OPS, nullptr};

}  // namespace

const CgmOutput& cgmDiscardingOutput()
{
    // The object is constant and has static lifetime, so the reference stays valid and can be
    // shared by several readers.
    return DISCARDING;
}
