// The bitmap operations that only read and write the descriptor and the
// storage, the same in both raster kernels.
#include "kernel/bitmap_layout.h"

#include "host/results.h"
#include "kernel/reference_raster_kernel.h"

namespace kernel {

namespace {

// Rows of `width` 24-bit pixels padded to whole words; 0 for a size the kernel refuses.
uint32_t imageBytes(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (bitsPerPixel != SUPPORTED_DEPTH || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return 0;
    const uint64_t row = (static_cast<uint64_t>(width) * 24 + 31) / 32 * 4;
    const uint64_t total = row * static_cast<uint64_t>(height);
    return total <= MAX_IMAGE_BYTES ? static_cast<uint32_t>(total) : 0;
}

}  // namespace

// The descriptor arrives uninitialised: every word is set here. A size the
// kernel refuses leaves a descriptor of no rows, which rkAllocBitmap turns down.
int32_t rkInitBitmap(BitmapHandle* bitmap, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (bitmap == nullptr)
        return FLT_ERR_NOMEM;
    std::memset(bitmap, 0, sizeof *bitmap);
    const uint32_t bytes = imageBytes(width, height, bitsPerPixel);
    if (bytes == 0)
        return FLT_ERR_NOMEM;
    bitmap->kernel0[0] = BITMAP_TAG;
    bitmap->kernel0[1] = static_cast<uint32_t>(width);
    bitmap->kernel0[2] = static_cast<uint32_t>(bitsPerPixel);
    bitmap->height = height;
    bitmap->bytesPerRow = static_cast<int32_t>(bytes / static_cast<uint32_t>(height));
    bitmap->kernel24[0] = bytes;
    return FLT_SUCCESS;
}

// Copies row `row` (0 is the bottom of the picture) into `buffer`, which holds
// `bytes` bytes: as much of the row as fits, and zeros after a shorter row.
int32_t rkGetRow(BitmapHandle* bitmap, void* buffer, int32_t row, int32_t bytes)
{
    unsigned char* storage = storageOf(bitmap);
    if (storage == nullptr || buffer == nullptr || bytes < 0 || row < 0 || row >= bitmap->height)
        return 0;
    const int32_t copied = bytes < bitmap->bytesPerRow ? bytes : bitmap->bytesPerRow;
    std::memcpy(buffer, storageRow(bitmap, storage, row), static_cast<size_t>(copied));
    std::memset(static_cast<unsigned char*>(buffer) + copied, 0, static_cast<size_t>(bytes - copied));
    return FLT_SUCCESS;
}

int32_t rkReleaseAccess(BitmapHandle* bitmap)
{
    if (!describesImage(bitmap) || bitmap->kernel16 == 0)
        return 0;
    --bitmap->kernel16;
    return FLT_SUCCESS;
}

}  // namespace kernel
