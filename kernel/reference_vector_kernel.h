// The reference vector kernel: a vector object model stored in the item
// layouts the module reads back, and its drawing.
#pragma once

#include <cstdint>

#include "host/vector_records.h"

namespace kernel {

// An empty vector; nothing is allocated, every byte is set anew.
int32_t vkInit(VectorHandle* vector);
// Releases all the vector holds and leaves it empty and initialised.
int32_t vkFree(VectorHandle* vector);
// Deep copy into an initialised destination, whose content is released. On
// failure (-1) the destination is left as it was.
int32_t vkCopy(VectorHandle* destination, const VectorHandle* source);
// Completes a parsed vector and returns 1. A vector without a usable extent
// (minimum and maximum equal in x or in y, as in a file without VDC EXTENT)
// gets the box around what its objects draw as its extent (line ends, polygon
// corners, each ellipse's centre plus and minus its radii, text positions), so
// that it can still be drawn; nothing else changes.
int32_t vkFinalize(VectorHandle* vector);
// Fits a size in pixels to the picture and returns 1. Modes:
//   0, 1  keep the requested size;
//   2     the largest size of the extent's aspect (|width| : |height|) that fits
//         into width x height;
//   3     keep the width, derive the height from the aspect;
//   4     keep the height, derive the width from the aspect.
// A derived side is rounded and at least 1. Any other mode, a degenerate
// extent, or a requested side that is not positive keeps the size.
int32_t vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height);
// The add operations return the new item's index (descriptors) or 1 (objects);
// a missing or too small record gives -1 (descriptors) or 0 (objects), and a
// failed allocation -1. An object's points are filed in the point array and
// replaced by their indices, except that a line starting at the previous
// line's end (the same bits, the last point filed) takes that point's index;
// a text's characters are copied.
int32_t vkAddPen(VectorHandle* vector, const PenDescriptor* pen);
int32_t vkAddFont(VectorHandle* vector, const FontDescriptor* font);
int32_t vkAddBrush(VectorHandle* vector, const BrushDescriptor* brush);
int32_t vkAddLine(VectorHandle* vector, const LineObject* line);
int32_t vkAddText(VectorHandle* vector, const TextObject* text);
int32_t vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon);
int32_t vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse);
int32_t vkCopyPoint(VectorPoint* destination, const VectorPoint* source);
int32_t vkRenderSetup(VectorHandle* vector, int32_t flags);
int32_t vkRender(VectorHandle* vector, int32_t x, int32_t y);
void* vkGetItem(const void* array, int32_t index);

}  // namespace kernel

namespace kernel {
// Storage blocks held by all vectors of the process at the moment (for leak checks).
int64_t liveVectorBlocks();
}  // namespace kernel
