// The reference vector kernel: a vector object model stored in the item
// layouts the module reads back, and its drawing.
#pragma once

#include <cstdint>

#include "host/vector_records.h"

namespace kernel {

int32_t vkInit(VectorHandle* vector);
int32_t vkFree(VectorHandle* vector);
int32_t vkCopy(VectorHandle* destination, const VectorHandle* source);
int32_t vkFinalize(VectorHandle* vector);
int32_t vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height);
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
