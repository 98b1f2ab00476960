// The pens, brushes and marker items the vector output adds for a look: each
// added when the look has changed since it was last added, its index kept
// (CgmKernelObjects). Each returns 1, or FLT_ERR_NOMEM where the kernel gave no index.
#pragma once

#include <cstdint>

#include "reader/output/vector_output.h"

void resetKernelObjects(CgmKernelObjects* objects);

// Whether the pen or brush of `look` is yet to be added: never added, or
// changed since.
bool penOutdated(const CgmVectorOutput* out, const CgmLook& look);
bool brushOutdated(const CgmVectorOutput* out, const CgmLook& look);

// The line pen of `look`.
int32_t ensurePen(CgmVectorOutput* out, const CgmLook& look);
// The brush of `look`; its index is -1 when it could not be added.
void ensureBrush(CgmVectorOutput* out, const CgmLook& look);
// The pen, then the brush (tried even when the pen could not be added).
int32_t ensurePenAndBrush(CgmVectorOutput* out, const CgmLook& look);
// The invisible pen that filled pieces are drawn with, once per load.
int32_t ensureNullPen(CgmVectorOutput* out);
// The thin pen and the solid and hollow brushes of markers in `colour`.
int32_t ensureMarkerItems(CgmVectorOutput* out, PackedRgb colour);

// The pen index the boundary of a closed area is drawn with, or -1 for none
// (reader/primitives/areas.h says which).
int32_t boundaryPen(CgmVectorOutput* out, const CgmLook& look, int32_t* pen);
// The pen of a RECTANGLE, CIRCLE or ELLIPSE item: the boundary pen, or the
// invisible pen where the boundary is not drawn.
int32_t shapePen(CgmVectorOutput* out, const CgmLook& look, int32_t* pen);
