// Operations of the host's vector kernel that the module imports. On Windows
// they are imported by ordinal.
#pragma once

#include "conventions.h"
#include "vector_records.h"

#if defined(_WIN32) && defined(CGM_KERNEL_IMPORTS)
#define VK_API FLT_C_LINKAGE __declspec(dllimport)
#elif defined(_WIN32) && defined(CGM_VECTOR_KERNEL_BUILD)
#define VK_API FLT_C_LINKAGE __declspec(dllexport)
#else
#define VK_API FLT_C_LINKAGE FLT_VISIBLE
#endif

VK_API int32_t FLT_CALL vkInit(VectorHandle* vector);
VK_API int32_t FLT_CALL vkFree(VectorHandle* vector);
VK_API int32_t FLT_CALL vkCopy(VectorHandle* destination, const VectorHandle* source);
VK_API int32_t FLT_CALL vkFinalize(VectorHandle* vector);
VK_API int32_t FLT_CALL vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height);
// Each descriptor starts with its own length in bytes: 24 for a pen, 68 for a font, 20 for a
// brush.
VK_API int32_t FLT_CALL vkAddPen(VectorHandle* vector, const PenDescriptor* pen);
VK_API int32_t FLT_CALL vkAddFont(VectorHandle* vector, const FontDescriptor* font);
VK_API int32_t FLT_CALL vkAddBrush(VectorHandle* vector, const BrushDescriptor* brush);
// The stored item is shorter than the record passed in: 52 bytes become 28, because two 16-byte
// points turn into two 4-byte indexes.
VK_API int32_t FLT_CALL vkAddLine(VectorHandle* vector, const LineObject* line);
VK_API int32_t FLT_CALL vkAddText(VectorHandle* vector, const TextObject* text);
// The record has no corner count; it holds exactly four.
VK_API int32_t FLT_CALL vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon);
VK_API int32_t FLT_CALL vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse);
VK_API int32_t FLT_CALL vkCopyPoint(VectorPoint* destination, const VectorPoint* source);
VK_API int32_t FLT_CALL vkRenderSetup(VectorHandle* vector, int32_t flags);
VK_API int32_t FLT_CALL vkRender(VectorHandle* vector, int32_t x, int32_t y);
// The result is untyped. The caller picks the item type from the array it passed, and for the
// objects array from the type field in the ObjectHeader that begins each item.
VK_API void* FLT_CALL vkGetItem(const void* array, int32_t index);
