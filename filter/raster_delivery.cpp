#include "filter/raster_delivery.h"

#include "filter/cgmfilter.h"
#include "host/platform.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace {

constexpr int32_t BITS_PER_PIXEL = 24;

// Draws the reader's vector into the bitmap tied to the drawing surface `token`;
// the result of vkRender (a picture that was not drawn is not delivered).
int32_t renderPicture(CgmReader* reader, BitmapHandle* bitmap, void* token, int32_t width, int32_t height)
{
    rkRenderSetup(bitmap, 0);
    vkRenderSetup(&reader->vector, 0);
    const Rect viewport{0, 0, width, height};
    CopyRect(&reader->vector.viewport, &viewport);
    const int32_t rendered = vkRender(&reader->vector, 0, 0);
    rkEndRender(token);
    return rendered;
}

int32_t rowFlags(int32_t row, int32_t rows)
{
    int32_t flags = ROW_ALWAYS;
    if (row == 0)
        flags |= ROW_FIRST;
    if (row == rows - 1)
        flags |= ROW_LAST;
    return flags;
}

// Hands the private bitmap's rows to the host, its last row first.
int32_t deliverRows(const LoadRequest* request, BitmapHandle* bitmap)
{
    const int32_t bytes = bitmap->bytesPerRow;
    void* row = rkAlloc(static_cast<uint32_t>(bytes));
    if (row == nullptr)
        return FLT_ERR_NOMEM;

    // A bitmap without rows delivers nothing and succeeds. A row the kernel
    // cannot hand out ends the delivery with its result: the host never gets
    // a stale or empty row as part of a picture reported whole.
    const int32_t accessed = rkAccessBitmap(bitmap);
    if (accessed != FLT_SUCCESS) {
        rkFree(row);
        return accessed;
    }
    int32_t result = FLT_SUCCESS;
    const int32_t rows = bitmap->height;
    for (int32_t delivered = 0; delivered < rows; ++delivered) {
        result = rkGetRow(bitmap, row, rows - 1 - delivered, bytes);
        if (result != FLT_SUCCESS)
            break;
        result = request->callback(request->callbackContext, request->bitmap, row, rowFlags(delivered, rows),
                                   delivered, 1, request->callbackValue);
        if (result != FLT_SUCCESS)
            break;
    }
    rkReleaseAccess(bitmap);
    rkFree(row);
    return result;
}

// The private bitmap: its descriptor, and whether its storage was allocated.
struct PrivateBitmap {
    BitmapHandle* handle = nullptr;
    bool allocated = false;
};

void releaseBitmap(const PrivateBitmap& bitmap)
{
    if (bitmap.allocated)
        rkFreeBitmap(bitmap.handle);
    if (bitmap.handle != nullptr)
        rkFree(bitmap.handle);
}

// Sizes the private bitmap for the request, allocates it and draws the reader's
// picture into it. What it took is in `bitmap` whatever the result, for the
// caller to release.
int32_t drawPrivateBitmap(const LoadRequest* request, CgmReader* reader, PrivateBitmap& bitmap)
{
    int32_t width = requestedSize(request->width);
    int32_t height = requestedSize(request->height);
    vkAdjustSize(&reader->vector, request->sizingMode, &width, &height);

    bitmap.handle = static_cast<BitmapHandle*>(rkAlloc(BITMAP_HANDLE_SIZE));
    if (bitmap.handle == nullptr)
        return FLT_ERR_NOMEM;
    const int32_t initialised = rkInitBitmap(bitmap.handle, width, height, BITS_PER_PIXEL);
    if (initialised != FLT_SUCCESS)
        return initialised;
    bitmap.handle->hostWord48 = request->bitmap->hostWord48;

    const int32_t allocated = rkAllocBitmap(bitmap.handle, 1);
    if (allocated != FLT_SUCCESS)
        return allocated;
    bitmap.allocated = true;
    void* token = rkBeginRender(bitmap.handle);
    if (token == nullptr)
        return FLT_ERR_NOMEM;
    return renderPicture(reader, bitmap.handle, token, width, height);
}

}  // namespace

int32_t requestedSize(int32_t size)
{
    return size <= 0 ? DEFAULT_SIZE : size;
}

int32_t deliverRaster(const LoadRequest* request, CgmReader* reader)
{
    PrivateBitmap bitmap;
    int32_t result = drawPrivateBitmap(request, reader, bitmap);
    cgmReaderRelease(reader);  // drawn or not, the picture is done with
    if (result == FLT_SUCCESS) {
        request->bitmap->passThrough1 = request->passThrough1;
        request->bitmap->passThrough2 = request->passThrough2;
        request->bitmap->hostWord48 = 0;
        result = deliverRows(request, bitmap.handle);
    }
    releaseBitmap(bitmap);
    return result;
}
