// The kernels' exported C entry points: each forwards to the operation of the same name.
// A Windows build makes each kernel a DLL of its own and compiles only its half here.
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/reference_vector_kernel.h"

#if !defined(CGM_VECTOR_KERNEL_BUILD)
RK_API void* FLT_CALL rkAlloc(uint32_t size)
{
    // The qualifier is essential: a plain rkAlloc here would name this exported function and
    // recurse without end.
    return kernel::rkAlloc(size);
}

RK_API void FLT_CALL rkFree(void* block)
{
    kernel::rkFree(block);
}

// Returns the lowest free handle, so 0 is a valid result and only -1 means failure. Flags 0x8301
// with permission 0x80 create or empty a writable file for writing only; a directory is refused.
RK_API int32_t FLT_CALL rkOpen(const char* fileName, int32_t flags, int32_t permission)
{
    return kernel::rkOpen(fileName, flags, permission);
}

// The handle is given back even when -1 reports that the last buffered bytes could not be written,
// so closing again could hit a file opened since.
RK_API int32_t FLT_CALL rkClose(int32_t file)
{
    return kernel::rkClose(file);
}

// A count below the one asked for means the end of the file, or a failure after some bytes were
// read; -1 comes only when none were.
RK_API int32_t FLT_CALL rkRead(int32_t file, void* buffer, int32_t count)
{
    return kernel::rkRead(file, buffer, count);
}

// The count returned may only have reached the buffer, so a full disk can first show up in a later
// seek, read or close.
RK_API int32_t FLT_CALL rkWrite(int32_t file, const void* buffer, int32_t count)
{
    return kernel::rkWrite(file, buffer, count);
}

// Returns the new position, which must lie within 0 to INT32_MAX. From position 100, offset -101
// with origin 1 gives -1 and the position stays at 100.
RK_API int32_t FLT_CALL rkSeek(int32_t file, int32_t offset, int32_t origin)
{
    return kernel::rkSeek(file, offset, origin);
}

// Rows are padded to 4 bytes: 5 pixels take 15 bytes, stored as 16, so 3 rows need 48.
RK_API int32_t FLT_CALL rkInitBitmap(BitmapHandle* bitmap, int32_t width, int32_t height,
                                     int32_t bitsPerPixel)
{
    return kernel::rkInitBitmap(bitmap, width, height, bitsPerPixel);
}

RK_API int32_t FLT_CALL rkAllocBitmap(BitmapHandle* bitmap, int32_t flags)
{
    return kernel::rkAllocBitmap(bitmap, flags);
}

// With cairo the surface belongs to the calling thread, so vkRender and rkEndRender must follow on
// that same thread.
RK_API void* FLT_CALL rkBeginRender(BitmapHandle* bitmap)
{
    return kernel::rkBeginRender(bitmap);
}

RK_API int32_t FLT_CALL rkRenderSetup(BitmapHandle* bitmap, int32_t flags)
{
    return kernel::rkRenderSetup(bitmap, flags);
}

RK_API int32_t FLT_CALL rkEndRender(void* token)
{
    return kernel::rkEndRender(token);
}

RK_API int32_t FLT_CALL rkAccessBitmap(BitmapHandle* bitmap)
{
    return kernel::rkAccessBitmap(bitmap);
}

// Failure is 0 here, not -1 as for files. A 20-byte request on a 16-byte row yields the row and 4
// zeros.
RK_API int32_t FLT_CALL rkGetRow(BitmapHandle* bitmap, void* buffer, int32_t row, int32_t bytes)
{
    return kernel::rkGetRow(bitmap, buffer, row, bytes);
}

// Undoes one rkAccessBitmap; with no access open it returns 0 and changes nothing.
RK_API int32_t FLT_CALL rkReleaseAccess(BitmapHandle* bitmap)
{
    return kernel::rkReleaseAccess(bitmap);
}

RK_API int32_t FLT_CALL rkFreeBitmap(BitmapHandle* bitmap)
{
    return kernel::rkFreeBitmap(bitmap);
}
#endif

#if !defined(CGM_RASTER_KERNEL_BUILD)
// With neither build macro defined, this half and the raster half are compiled into the same
// library.
VK_API int32_t FLT_CALL vkInit(VectorHandle* vector)
{
    return kernel::vkInit(vector);
}

VK_API int32_t FLT_CALL vkFree(VectorHandle* vector)
{
    return kernel::vkFree(vector);
}

VK_API int32_t FLT_CALL vkCopy(VectorHandle* destination, const VectorHandle* source)
{
    return kernel::vkCopy(destination, source);
}

VK_API int32_t FLT_CALL vkFinalize(VectorHandle* vector)
{
    return kernel::vkFinalize(vector);
}

VK_API int32_t FLT_CALL vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height)
{
    return kernel::vkAdjustSize(vector, mode, width, height);
}

VK_API int32_t FLT_CALL vkAddPen(VectorHandle* vector, const PenDescriptor* pen)
{
    return kernel::vkAddPen(vector, pen);
}

VK_API int32_t FLT_CALL vkAddFont(VectorHandle* vector, const FontDescriptor* font)
{
    return kernel::vkAddFont(vector, font);
}

VK_API int32_t FLT_CALL vkAddBrush(VectorHandle* vector, const BrushDescriptor* brush)
{
    return kernel::vkAddBrush(vector, brush);
}

VK_API int32_t FLT_CALL vkAddLine(VectorHandle* vector, const LineObject* line)
{
    return kernel::vkAddLine(vector, line);
}

VK_API int32_t FLT_CALL vkAddText(VectorHandle* vector, const TextObject* text)
{
    return kernel::vkAddText(vector, text);
}

VK_API int32_t FLT_CALL vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon)
{
    return kernel::vkAddPolygon(vector, polygon);
}

VK_API int32_t FLT_CALL vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse)
{
    return kernel::vkAddEllipse(vector, ellipse);
}

VK_API int32_t FLT_CALL vkCopyPoint(VectorPoint* destination, const VectorPoint* source)
{
    return kernel::vkCopyPoint(destination, source);
}

VK_API int32_t FLT_CALL vkRenderSetup(VectorHandle* vector, int32_t flags)
{
    return kernel::vkRenderSetup(vector, flags);
}

// With cairo this draws onto the surface that rkBeginRender tied to this thread, so it belongs
// between that call and rkEndRender.
VK_API int32_t FLT_CALL vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    return kernel::vkRender(vector, x, y);
}

VK_API void* FLT_CALL vkGetItem(const void* array, int32_t index)
{
    return kernel::vkGetItem(array, index);
}
#endif
