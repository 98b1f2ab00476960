// Bitmaps of the reference raster kernel: 24-bit pixels in memory, stored as a
// Windows DIB stores them (bytes blue, green, red; row 0 is the bottom row of the
// picture; rows padded to whole 32-bit words), and drawn on through a cairo
// image surface that rkEndRender converts into the storage.
//
// The kernel keeps its state in its own words of the descriptor:
//   kernel0[0]   tag: the descriptor describes an image (set by rkInitBitmap)
//   kernel0[1]   width in pixels
//   kernel0[2]   bits per pixel (24)
//   kernel16     depth of row access (rkAccessBitmap .. rkReleaseAccess)
//   kernel24[0]  image size in bytes
//   kernel24[1]  address of the storage (8 bytes on 64-bit targets, copied with memcpy)
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/results.h"
#include "kernel/drawing_target.h"
#include "kernel/raster_kernel.h"

namespace kernel {

namespace {

constexpr uint32_t BITMAP_TAG = 0x31504D42;  // "BMP1"
constexpr uint32_t RENDER_TAG = 0x31444E52;  // "RND1"
constexpr int32_t SUPPORTED_DEPTH = 24;
constexpr int32_t MAX_SIDE = 32767;  // the largest cairo image surface
constexpr uint32_t MAX_IMAGE_BYTES = INT32_MAX;

std::atomic<int64_t> liveBlocks{0};

struct RenderToken {
    uint32_t tag;
    BitmapHandle* bitmap;
    cairo_surface_t* surface;
};

thread_local RenderToken* currentRender = nullptr;

int32_t widthOf(const BitmapHandle* bitmap)
{
    return static_cast<int32_t>(bitmap->kernel0[1]);
}

bool describesImage(const BitmapHandle* bitmap)
{
    return bitmap != nullptr && bitmap->kernel0[0] == BITMAP_TAG;
}

unsigned char* storageOf(const BitmapHandle* bitmap)
{
    if (!describesImage(bitmap))
        return nullptr;
    unsigned char* storage;
    std::memcpy(&storage, &bitmap->kernel24[1], sizeof storage);
    return storage;
}

void setStorage(BitmapHandle* bitmap, unsigned char* storage)
{
    static_assert(sizeof storage <= sizeof bitmap->kernel24 - sizeof bitmap->kernel24[0]);
    std::memcpy(&bitmap->kernel24[1], &storage, sizeof storage);
}

// Rows of `width` 24-bit pixels padded to whole words; 0 for a size the kernel refuses.
uint32_t imageBytes(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (bitsPerPixel != SUPPORTED_DEPTH || width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return 0;
    const uint64_t row = (static_cast<uint64_t>(width) * 24 + 31) / 32 * 4;
    const uint64_t total = row * static_cast<uint64_t>(height);
    return total <= MAX_IMAGE_BYTES ? static_cast<uint32_t>(total) : 0;
}

unsigned char* storageRow(const BitmapHandle* bitmap, unsigned char* storage, int32_t row)
{
    return storage + static_cast<size_t>(row) * static_cast<size_t>(bitmap->bytesPerRow);
}

// Cairo keeps a pixel as the native 32-bit word 0x00RRGGBB.
void loadSurface(const BitmapHandle* bitmap, unsigned char* storage, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int32_t width = widthOf(bitmap), height = bitmap->height;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* source = storageRow(bitmap, storage, height - 1 - y);
        auto* target = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x, source += 3)
            target[x] =
                static_cast<uint32_t>(source[2]) << 16 | static_cast<uint32_t>(source[1]) << 8 | source[0];
    }
    cairo_surface_mark_dirty(surface);
}

void storeSurface(const BitmapHandle* bitmap, unsigned char* storage, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int32_t width = widthOf(bitmap), height = bitmap->height;
    for (int32_t y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        unsigned char* target = storageRow(bitmap, storage, height - 1 - y);
        for (int32_t x = 0; x < width; ++x, target += 3) {
            target[0] = static_cast<unsigned char>(source[x]);
            target[1] = static_cast<unsigned char>(source[x] >> 8);
            target[2] = static_cast<unsigned char>(source[x] >> 16);
        }
    }
}

}  // namespace

cairo_surface_t* currentRenderSurface()
{
    return currentRender != nullptr ? currentRender->surface : nullptr;
}

int64_t liveBitmapBlocks()
{
    return liveBlocks.load();
}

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

// Storage starts black (all bytes 0). The flags word has one meaning: allocate.
int32_t rkAllocBitmap(BitmapHandle* bitmap, int32_t)
{
    if (!describesImage(bitmap))
        return FLT_ERR_NOMEM;
    if (storageOf(bitmap) != nullptr)
        return FLT_SUCCESS;
    auto* storage = static_cast<unsigned char*>(std::calloc(bitmap->kernel24[0], 1));
    if (storage == nullptr)
        return FLT_ERR_NOMEM;
    setStorage(bitmap, storage);
    ++liveBlocks;
    return FLT_SUCCESS;
}

// A drawing surface holding the bitmap's picture; it becomes this thread's
// render target until rkEndRender.
void* rkBeginRender(BitmapHandle* bitmap)
{
    unsigned char* storage = storageOf(bitmap);
    if (storage == nullptr || currentRender != nullptr)
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthOf(bitmap), bitmap->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* token = new (std::nothrow) RenderToken{RENDER_TAG, bitmap, surface};
    if (token == nullptr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    loadSurface(bitmap, storage, surface);
    currentRender = token;
    ++liveBlocks;
    return token;
}

// Succeeds when a render of this bitmap is under way on this thread.
int32_t rkRenderSetup(BitmapHandle* bitmap, int32_t)
{
    return currentRender != nullptr && currentRender->bitmap == bitmap ? FLT_SUCCESS : 0;
}

// Puts what was drawn into the bitmap's storage and ends the render.
int32_t rkEndRender(void* token)
{
    auto* render = static_cast<RenderToken*>(token);
    if (render == nullptr || render->tag != RENDER_TAG)
        return 0;
    int32_t result = 0;
    if (unsigned char* storage = storageOf(render->bitmap)) {
        storeSurface(render->bitmap, storage, render->surface);
        result = FLT_SUCCESS;
    }
    if (currentRender == render)
        currentRender = nullptr;
    cairo_surface_destroy(render->surface);
    render->tag = 0;
    delete render;
    --liveBlocks;
    return result;
}

int32_t rkAccessBitmap(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr)
        return 0;
    ++bitmap->kernel16;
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

// Releases the storage; the descriptor keeps its size and can be allocated again.
int32_t rkFreeBitmap(BitmapHandle* bitmap)
{
    unsigned char* storage = storageOf(bitmap);
    if (storage == nullptr)
        return 0;
    std::free(storage);
    setStorage(bitmap, nullptr);
    bitmap->kernel16 = 0;
    --liveBlocks;
    return FLT_SUCCESS;
}

}  // namespace kernel
