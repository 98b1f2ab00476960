// The pens, brushes and marker items the vector output adds for a look: each
// added when the look has changed since it was last added, its index kept
// (CgmKernelObjects). Each returns 1, or FLT_ERR_NOMEM where the kernel gave no index.
#pragma once

#include <cstdint>

#include "host/results.h"
#include "host/vector_records.h"
#include "reader/output/output.h"
#include "reader/text/text_fonts.h"

constexpr int32_t MAX_ADDED_FONTS = 16;  // fonts remembered with their index in the vector

// What markers are drawn with: a thin pen, a solid and a hollow brush, all
// added for `colour`; -1 until added.
struct CgmMarkerItems {
    PackedRgb colour;
    int32_t pen;
    int32_t disc;
    int32_t ring;
};

// A font the vector holds: the choice, the angle, the width and the charset it was made for.
struct AddedFont {
    FontChoice font;
    int32_t escapement;
    int32_t width;  // thousandths of the face's own
    uint8_t charset;
    int32_t index;
};

// The kernel objects added so far, each with its index in the vector (-1
// until added): the line pen and brush as of a count of the look's changes,
// the edge pen last added, the invisible pen of filled pieces, the marker
// items and the fonts.
struct CgmKernelObjects {
    VectorHandle* vector;
    int32_t penIndex;
    int32_t brushIndex;
    uint32_t penChanges;  // the look's count the pen was added for
    uint32_t brushChanges;
    bool penAdded;
    bool brushAdded;
    PenDescriptor edgePen;
    int32_t edgeIndex;
    int32_t nullPenIndex;
    CgmMarkerItems markerItems;
    FontDescriptor font;  // the font last added
    int32_t fontIndex;
    AddedFont added[MAX_ADDED_FONTS];
    int32_t addedCount;
    int32_t nextReplaced;  // which remembered font gives way to the next one
};

// Forgets every object; they will be added to `vector`.
void resetKernelObjects(CgmKernelObjects* objects, VectorHandle* vector);

// Whether the pen or brush of `look` is yet to be added: never added, or
// changed since. Inline, as every line asks.
inline bool penOutdated(const CgmKernelObjects* objects, const CgmLook& look)
{
    return !objects->penAdded || objects->penChanges != look.penChanges;
}

inline bool brushOutdated(const CgmKernelObjects* objects, const CgmLook& look)
{
    return !objects->brushAdded || objects->brushChanges != look.brushChanges;
}

// Adds the line pen of `look` (ensurePen's work when it is outdated).
int32_t addLinePen(CgmKernelObjects* objects, const CgmLook& look);

// The line pen of `look`.
inline int32_t ensurePen(CgmKernelObjects* objects, const CgmLook& look)
{
    if (penOutdated(objects, look))
        return addLinePen(objects, look);
    return objects->penIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}
// The brush of `look`; its index is -1 when it could not be added.
void ensureBrush(CgmKernelObjects* objects, const CgmLook& look);
// The pen, then the brush (tried even when the pen could not be added).
int32_t ensurePenAndBrush(CgmKernelObjects* objects, const CgmLook& look);
// The invisible pen that filled pieces are drawn with, once per load.
int32_t ensureNullPen(CgmKernelObjects* objects);
// The thin pen and the solid and hollow brushes of markers in `colour`.
int32_t ensureMarkerItems(CgmKernelObjects* objects, PackedRgb colour);

// The pen index the boundary of a closed area is drawn with, or -1 for none
// (reader/primitives/areas.h says which).
int32_t boundaryPen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen);
// The pen of a RECTANGLE, CIRCLE or ELLIPSE item: the boundary pen, or the
// invisible pen where the boundary is not drawn.
int32_t shapePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen);
