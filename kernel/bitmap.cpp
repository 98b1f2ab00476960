// Bitmaps of the reference raster kernel: 24-bit pixels in memory, in the
// layout of kernel/bitmap_layout.h, drawn on through a cairo image surface that
// rkEndRender converts into the storage.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/results.h"
#include "kernel/bitmap_layout.h"
#include "kernel/cairo_render_surface.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/render_threads.h"
#include "kernel/render_tokens.h"

namespace kernel {

namespace {

std::atomic<int64_t> liveBlocks{0};

// Pictures are converted between cairo's pixels and the storage on several
// threads, in bands of at least this many rows.
constexpr int32_t CONVERTED_ROWS = 256;

Renders<cairo_surface_t*> renders{liveBlocks};

// Storage that nothing has drawn into since rkAllocBitmap holds zeros only, as a
// new cairo image surface does: a render of it need not convert it.
bool storageAsAllocated(const BitmapHandle* bitmap)
{
    return bitmap->kernel24[5] == 1;
}

void setStorageAsAllocated(BitmapHandle* bitmap, bool asAllocated)
{
    bitmap->kernel24[5] = asAllocated ? 1 : 0;
}

// Cairo keeps a pixel as the native 32-bit word 0x00RRGGBB.
void loadSurface(const BitmapHandle* bitmap, unsigned char* storage, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int32_t width = widthOf(bitmap), height = bitmap->height;
    forEachBand(height, CONVERTED_ROWS, [&](int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y) {
            const unsigned char* source = storageRow(bitmap, storage, height - 1 - y);
            auto* target = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
            for (int32_t x = 0; x < width; ++x, source += 3)
                target[x] = static_cast<uint32_t>(source[2]) << 16 | static_cast<uint32_t>(source[1]) << 8 |
                            source[0];
        }
    });
    cairo_surface_mark_dirty(surface);
}

void storeSurface(const BitmapHandle* bitmap, unsigned char* storage, cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int32_t width = widthOf(bitmap), height = bitmap->height;
    forEachBand(height, CONVERTED_ROWS, [&](int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
            unsigned char* target = storageRow(bitmap, storage, height - 1 - y);
            for (int32_t x = 0; x < width; ++x, target += 3) {
                target[0] = static_cast<unsigned char>(source[x]);
                target[1] = static_cast<unsigned char>(source[x] >> 8);
                target[2] = static_cast<unsigned char>(source[x] >> 16);
            }
        }
    });
}

}  // namespace

cairo_surface_t* currentRenderSurface()
{
    const auto* render = renders.current();
    return render != nullptr ? render->surface : nullptr;
}

int64_t liveBitmapBlocks()
{
    return liveBlocks.load();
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
    setStorageAsAllocated(bitmap, true);
    ++liveBlocks;
    return FLT_SUCCESS;
}

// A drawing surface holding the bitmap's picture; it becomes this thread's
// render target until rkEndRender.
void* rkBeginRender(BitmapHandle* bitmap)
{
    unsigned char* storage = storageOf(bitmap);
    if (storage == nullptr || !renders.mayBegin())
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthOf(bitmap), bitmap->height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* token = renders.begin(bitmap, surface);
    if (token == nullptr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (!storageAsAllocated(bitmap))
        loadSurface(bitmap, storage, surface);
    return token;
}

int32_t rkRenderSetup(BitmapHandle* bitmap, int32_t)
{
    return renders.setup(bitmap);
}

// Puts what was drawn into the bitmap's storage and ends the render.
int32_t rkEndRender(void* token)
{
    auto* render = renders.of(token);
    if (render == nullptr)
        return 0;
    int32_t result = 0;
    if (unsigned char* storage = storageOf(render->bitmap)) {
        storeSurface(render->bitmap, storage, render->surface);
        setStorageAsAllocated(render->bitmap, false);
        result = FLT_SUCCESS;
    }
    cairo_surface_destroy(render->surface);
    renders.end(render);
    return result;
}

int32_t rkAccessBitmap(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr)
        return 0;
    ++bitmap->kernel16;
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
    setStorageAsAllocated(bitmap, false);
    bitmap->kernel16 = 0;
    --liveBlocks;
    return FLT_SUCCESS;
}

}  // namespace kernel
