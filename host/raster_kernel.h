// Operations of the host's raster kernel (files, memory, bitmaps) that the
// module imports. On Windows they are imported by ordinal.
#pragma once

#include "conventions.h"
#include "host_records.h"

#if defined(_WIN32) && defined(CGM_KERNEL_IMPORTS)
#define RK_API FLT_C_LINKAGE __declspec(dllimport)
#elif defined(_WIN32) && defined(CGM_RASTER_KERNEL_BUILD)
// The kernel's own build exports the declarations its importers read, which keeps signatures and
// calling convention the same on both sides.
#define RK_API FLT_C_LINKAGE __declspec(dllexport)
#else
#define RK_API FLT_C_LINKAGE FLT_VISIBLE
#endif

// Open flags and permissions of the host's file layer.
FLT_CONSTANT(int32_t, RK_OPEN_READ, 0x8000);  // binary, read-only
FLT_CONSTANT(int32_t, RK_PERMIT_READ, 0x100);
FLT_CONSTANT(int32_t, RK_OPEN_WRITE, 0x8302);  // binary, read-write, create, truncate
FLT_CONSTANT(int32_t, RK_PERMIT_WRITE, 0x80);
FLT_CONSTANT(int32_t, RK_SEEK_SET, 0);
FLT_CONSTANT(int32_t, RK_SEEK_CUR, 1);

RK_API void* FLT_CALL rkAlloc(uint32_t size);
RK_API void FLT_CALL rkFree(void* block);
RK_API int32_t FLT_CALL rkOpen(const char* fileName, int32_t flags, int32_t permission);
RK_API int32_t FLT_CALL rkClose(int32_t file);
RK_API int32_t FLT_CALL rkRead(int32_t file, void* buffer, int32_t count);
RK_API int32_t FLT_CALL rkWrite(int32_t file, const void* buffer, int32_t count);
RK_API int32_t FLT_CALL rkSeek(int32_t file, int32_t offset, int32_t origin);
// Comes before the other bitmap calls, and not on a bitmap that still owns storage: clearing the
// descriptor would lose the address. Only 24 bits per pixel and sides of 1 to 32767 are accepted.
// A width of 5 gives 15 pixel bytes, padded to 16 per row.
RK_API int32_t FLT_CALL rkInitBitmap(BitmapHandle* bitmap, int32_t width, int32_t height,
                                     int32_t bitsPerPixel);
RK_API int32_t FLT_CALL rkAllocBitmap(BitmapHandle* bitmap, int32_t flags);
// In the reference kernel the result is null without storage or while this thread has another
// render open; otherwise it is the token for rkEndRender.
RK_API void* FLT_CALL rkBeginRender(BitmapHandle* bitmap);
RK_API int32_t FLT_CALL rkRenderSetup(BitmapHandle* bitmap, int32_t flags);
// The reference kernel moves the drawing into storage only here, so an earlier rkGetRow still sees
// the old pixels. The token is deleted and cannot be used again.
RK_API int32_t FLT_CALL rkEndRender(void* token);
RK_API int32_t FLT_CALL rkAccessBitmap(BitmapHandle* bitmap);
RK_API int32_t FLT_CALL rkGetRow(BitmapHandle* bitmap, void* buffer, int32_t row, int32_t bytes);
RK_API int32_t FLT_CALL rkReleaseAccess(BitmapHandle* bitmap);
RK_API int32_t FLT_CALL rkFreeBitmap(BitmapHandle* bitmap);
