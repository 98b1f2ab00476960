#include "filter/raster_delivery.h"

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

}  // namespace

int32_t deliverRaster(const LoadRequest* request, CgmReader* reader)
{
    int32_t width = requestedSize(request->width);
    int32_t height = requestedSize(request->height);
    vkAdjustSize(&reader->vector, request->sizingMode, &width, &height);

    BitmapHandle* bitmap = static_cast<BitmapHandle*>(rkAlloc(BITMAP_HANDLE_SIZE));
    if (bitmap == nullptr) {
        cgmReaderRelease(reader);
        return FLT_ERR_NOMEM;
    }
    const int32_t initialised = rkInitBitmap(bitmap, width, height, BITS_PER_PIXEL);
    if (initialised != FLT_SUCCESS) {
        cgmReaderRelease(reader);
        rkFree(bitmap);
        return initialised;
    }
    bitmap->hostWord48 = request->bitmap->hostWord48;

    const int32_t allocated = rkAllocBitmap(bitmap, 1);
    if (allocated != FLT_SUCCESS) {
        cgmReaderRelease(reader);
        rkFree(bitmap);
        return allocated;
    }
    void* token = rkBeginRender(bitmap);
    if (token == nullptr) {
        cgmReaderRelease(reader);
        rkFreeBitmap(bitmap);
        rkFree(bitmap);
        return FLT_ERR_NOMEM;
    }
    const int32_t rendered = renderPicture(reader, bitmap, token, width, height);
    cgmReaderRelease(reader);
    if (rendered != FLT_SUCCESS) {
        rkFreeBitmap(bitmap);
        rkFree(bitmap);
        return rendered;
    }

    request->bitmap->passThrough1 = request->passThrough1;
    request->bitmap->passThrough2 = request->passThrough2;
    request->bitmap->hostWord48 = 0;

    const int32_t result = deliverRows(request, bitmap);
    rkFreeBitmap(bitmap);
    rkFree(bitmap);
    return result;
}
