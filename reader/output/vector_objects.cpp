#include "reader/output/vector_objects.h"

#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace {

constexpr int32_t NO_ITEM = -1;

// The edge attributes as a pen: EDGE TYPE, EDGE WIDTH, EDGE COLOUR.
PenDescriptor edgePenOf(const CgmEdgeLook& edge)
{
    return PenDescriptor{sizeof(PenDescriptor), 1, {edge.style, edge.width, 1, edge.colour}};
}

bool samePen(const PenDescriptor& a, const PenDescriptor& b)
{
    return a.size == b.size && a.pen.style == b.pen.style && a.pen.width == b.pen.width &&
           a.pen.widthY == b.pen.widthY && a.pen.colour == b.pen.colour;
}

// Adds the edge pen when the edge attributes differ from the last one added.
int32_t ensureEdgePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    const PenDescriptor edge = edgePenOf(look.edge);
    if (objects->edgeIndex < 0 || !samePen(edge, objects->edgePen)) {
        objects->edgeIndex = vkAddPen(objects->vector, &edge);
        objects->edgePen = edge;
    }
    *pen = objects->edgeIndex;
    return objects->edgeIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

bool markerItemsReady(const CgmMarkerItems& items, PackedRgb colour)
{
    return items.pen != NO_ITEM && items.disc != NO_ITEM && items.ring != NO_ITEM && items.colour == colour;
}

void resetFont(FontDescriptor* font)
{
    *font = FontDescriptor{};
    font->size = sizeof(FontDescriptor);
    font->one = 1;
    lstrcpyA(font->font.faceName, "Arial");
}

}  // namespace

void resetKernelObjects(CgmKernelObjects* objects, VectorHandle* vector)
{
    *objects = CgmKernelObjects{};
    objects->vector = vector;
    objects->penIndex = NO_ITEM;
    objects->brushIndex = NO_ITEM;
    objects->edgePen = PenDescriptor{};  // matches no edge: the first one is added
    objects->edgeIndex = NO_ITEM;
    objects->nullPenIndex = NO_ITEM;
    objects->markerItems = {0, NO_ITEM, NO_ITEM, NO_ITEM};
    resetFont(&objects->font);
    objects->fontIndex = NO_ITEM;
}

int32_t addLinePen(CgmKernelObjects* objects, const CgmLook& look)
{
    objects->penIndex = vkAddPen(objects->vector, &look.pen);
    if (objects->penIndex < 0)
        return FLT_ERR_NOMEM;
    objects->penAdded = true;
    objects->penChanges = look.penChanges;
    return FLT_SUCCESS;
}

void ensureBrush(CgmKernelObjects* objects, const CgmLook& look)
{
    if (!brushOutdated(objects, look))
        return;
    objects->brushIndex = vkAddBrush(objects->vector, &look.brush);
    if (objects->brushIndex >= 0) {
        objects->brushAdded = true;
        objects->brushChanges = look.brushChanges;
    }
}

int32_t ensurePenAndBrush(CgmKernelObjects* objects, const CgmLook& look)
{
    const int32_t pen = ensurePen(objects, look);
    ensureBrush(objects, look);  // tried even when the pen could not be added
    if (pen != FLT_SUCCESS)
        return pen;
    return objects->brushIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t ensureNullPen(CgmKernelObjects* objects)
{
    if (objects->nullPenIndex >= 0)
        return FLT_SUCCESS;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_NULL, 1, 1, 0}};
    objects->nullPenIndex = vkAddPen(objects->vector, &pen);
    return objects->nullPenIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t ensureMarkerItems(CgmKernelObjects* objects, PackedRgb colour)
{
    CgmMarkerItems& items = objects->markerItems;
    if (markerItemsReady(items, colour))
        return FLT_SUCCESS;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_SOLID, 0, 0, colour}};
    const BrushDescriptor disc = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const BrushDescriptor ring = {sizeof(BrushDescriptor), 1, {BRUSH_HOLLOW, colour, HATCH_HORIZONTAL}};
    items = {colour, vkAddPen(objects->vector, &pen), vkAddBrush(objects->vector, &disc),
             vkAddBrush(objects->vector, &ring)};
    return items.pen >= 0 && items.disc >= 0 && items.ring >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t boundaryPen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    if (look.fill == AreaFill::Hollow || !look.edge.given) {
        const int32_t result = ensurePen(objects, look);
        *pen = objects->penIndex;
        return result;
    }
    if (!look.edge.visible) {
        *pen = NO_ITEM;
        return FLT_SUCCESS;
    }
    return ensureEdgePen(objects, look, pen);
}

int32_t shapePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    const int32_t result = boundaryPen(objects, look, pen);
    if (result != FLT_SUCCESS || *pen >= 0)
        return result;
    const int32_t none = ensureNullPen(objects);
    *pen = objects->nullPenIndex;
    return none;
}
