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
    double units;  // vector units to a VDC unit: 1 unless the file's widths want finer ones
    int32_t penIndex;
    int32_t brushIndex;
    uint32_t penChanges;  // the look's count the pen was added for
    uint32_t brushChanges;
    bool penAdded;
    bool brushAdded;
    PenDescriptor edgePen;
    int32_t edgeIndex;
    PenDescriptor hollowPen;  // the last added for a hollow boundary of other than the line colour
    int32_t hollowIndex;
    int32_t nullPenIndex;
    CgmMarkerItems markerItems;
    FontDescriptor font;  // the font last added
    int32_t fontIndex;
    AddedFont added[MAX_ADDED_FONTS];
    int32_t addedCount;
    int32_t nextReplaced;  // which remembered font gives way to the next one
    int32_t backingBrush;  // the solid brush of the auxiliary colour behind hatches, -1 until added
    PackedRgb backingColour;
    PenDescriptor backingPen;  // the solid pen of the auxiliary colour under dashed lines
    int32_t backingPenIndex;   // -1 until added
};

// Forgets every object; they will be added to `vector`, in VDC units.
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
// The solid brush of `colour` that backs hatched interiors; -1 when it could not be added.
int32_t ensureBackingBrush(CgmKernelObjects* objects, PackedRgb colour);
// The solid pen of `colour` and `width` under dashed lines; -1 when it could not be added.
int32_t ensureBackingPen(CgmKernelObjects* objects, PackedRgb colour, int32_t width);
// The thin pen and the solid and hollow brushes of markers in `colour`.
int32_t ensureMarkerItems(CgmKernelObjects* objects, PackedRgb colour);

// Which pen draws the boundary of a closed area (reader/primitives/areas.h):
// the line pen; the line pen in the fill colour (hollow, without visible
// edges, the fill colour another than the line's); the edge pen; none.
enum class CgmBoundaryPen { Line, Hollow, Edge, None };
CgmBoundaryPen boundaryPenOf(const CgmLook& look);
// The pen index the boundary of a closed area is drawn with, or -1 for none.
int32_t boundaryPen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen);
// The pen of a RECTANGLE, CIRCLE or ELLIPSE item: the boundary pen, or the
// invisible pen where the boundary is not drawn.
int32_t shapePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen);

// The vector's coordinates are VDC times `units`, a power of two, so that
// widths finer than whole VDC units stay whole numbers of the vector's units
// (the host's pens hold integer widths). These add an item with every
// coordinate and length in those units; with `units` 1 the record goes as it is.
int32_t addLineInUnits(const CgmKernelObjects* objects, const LineObject& line);
int32_t addPolygonInUnits(const CgmKernelObjects* objects, const PolygonObject& polygon);
int32_t addEllipseInUnits(const CgmKernelObjects* objects, const EllipseObject& ellipse);
int32_t addTextInUnits(const CgmKernelObjects* objects, const TextObject& text);
// `extentMin`, `extentMax` (VDC) as the vector's extent.
void setExtentInUnits(const CgmKernelObjects* objects, VectorPoint extentMin, VectorPoint extentMax);
// A pen width in the vector's units: `whole` (whole VDC units) when they are
// VDC, else `exact` (VDC) in them, rounded.
int32_t penWidthInUnits(const CgmKernelObjects* objects, int32_t whole, double exact);
