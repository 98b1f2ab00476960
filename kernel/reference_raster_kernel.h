// The reference raster kernel: files through the operating system with a read
// buffer, memory through the C allocator, 24-bit bitmaps in memory.
//
// The functions carry the names of the operations they implement; the exported
// C entry points (kernel/exports.cpp) forward to them, so that a test double can
// count or fail a call and still reach the real work.
#pragma once

#include <cstdint>

#include "host/host_records.h"

namespace kernel {

void* rkAlloc(uint32_t size);
void rkFree(void* block);
// flags and permission as the host's file layer numbers them (RK_OPEN_*, RK_PERMIT_*).
int32_t rkOpen(const char* fileName, int32_t flags, int32_t permission);
int32_t rkClose(int32_t file);
int32_t rkRead(int32_t file, void* buffer, int32_t count);
int32_t rkWrite(int32_t file, const void* buffer, int32_t count);
int32_t rkSeek(int32_t file, int32_t offset, int32_t origin);
int32_t rkInitBitmap(BitmapHandle* bitmap, int32_t width, int32_t height, int32_t bitsPerPixel);
int32_t rkAllocBitmap(BitmapHandle* bitmap, int32_t flags);
void* rkBeginRender(BitmapHandle* bitmap);
int32_t rkRenderSetup(BitmapHandle* bitmap, int32_t flags);
int32_t rkEndRender(void* token);
int32_t rkAccessBitmap(BitmapHandle* bitmap);
int32_t rkGetRow(BitmapHandle* bitmap, void* buffer, int32_t row, int32_t bytes);
int32_t rkReleaseAccess(BitmapHandle* bitmap);
int32_t rkFreeBitmap(BitmapHandle* bitmap);

// Bitmap storage blocks and drawing surfaces held at the moment (for leak checks).
int64_t liveBitmapBlocks();

}  // namespace kernel
