// Bitmaps of the reference raster kernel on Windows: 24-bit DIB sections, so
// that GDI draws straight into the storage. The layout of kernel/bitmap_layout.h,
// shared with the Linux kernel, is a bottom-up DIB's; the descriptor also keeps
// the DIB section's HBITMAP (kernel24[3]).
#include <windows.h>

#include <atomic>
#include <cstring>

#include "host/results.h"
#include "kernel/bitmap_layout.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/render_tokens.h"
#include "kernel/windows/gdi_render_surface.h"

namespace kernel {

namespace {

std::atomic<int64_t> liveBlocks{0};

// A memory device context with the bitmap's DIB section selected.
struct DeviceContext {
    HDC dc;
    HGDIOBJ previous;  // the bitmap the fresh device context held
};

Renders<DeviceContext> renders{liveBlocks};

HBITMAP sectionOf(const BitmapHandle* bitmap)
{
    return loadWords<HBITMAP>(&bitmap->kernel24[3]);
}

void setSection(BitmapHandle* bitmap, HBITMAP section)
{
    storeWords(&bitmap->kernel24[3], section);
}

// A bottom-up 24-bit DIB section of the bitmap's size; its bits start black.
HBITMAP createSection(const BitmapHandle* bitmap, unsigned char** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = widthOf(bitmap);
    info.bmiHeader.biHeight = bitmap->height;  // positive: row 0 is the bottom row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = SUPPORTED_DEPTH;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr || pixels == nullptr) {
        if (section != nullptr)
            DeleteObject(section);
        return nullptr;
    }
    std::memset(pixels, 0, bitmap->kernel24[0]);
    *bits = static_cast<unsigned char*>(pixels);
    return section;
}

}  // namespace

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
    unsigned char* bits = nullptr;
    HBITMAP section = createSection(bitmap, &bits);
    if (section == nullptr)
        return FLT_ERR_NOMEM;
    setStorage(bitmap, bits);
    setSection(bitmap, section);
    ++liveBlocks;
    return FLT_SUCCESS;
}

// A memory device context with the bitmap's DIB section selected; it becomes
// this thread's render target until rkEndRender.
void* rkBeginRender(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr || !renders.mayBegin())
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(dc, sectionOf(bitmap));
    if (previous == nullptr || previous == HGDI_ERROR) {
        DeleteDC(dc);
        return nullptr;
    }
    auto* token = renders.begin(bitmap, DeviceContext{dc, previous});
    if (token == nullptr) {
        SelectObject(dc, previous);
        DeleteDC(dc);
        return nullptr;
    }
    return token;
}

int32_t rkRenderSetup(BitmapHandle* bitmap, int32_t)
{
    return renders.setup(bitmap);
}

// GDI has drawn into the storage itself; what remains is to let go of the
// device context and end the render.
int32_t rkEndRender(void* token)
{
    auto* render = renders.of(token);
    if (render == nullptr)
        return 0;
    GdiFlush();
    const int32_t result = storageOf(render->bitmap) != nullptr ? FLT_SUCCESS : 0;
    SelectObject(render->surface.dc, render->surface.previous);
    DeleteDC(render->surface.dc);
    renders.end(render);
    return result;
}

int32_t rkAccessBitmap(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr)
        return 0;
    GdiFlush();
    ++bitmap->kernel16;
    return FLT_SUCCESS;
}

// Releases the storage; the descriptor keeps its size and can be allocated again.
int32_t rkFreeBitmap(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr)
        return 0;
    DeleteObject(sectionOf(bitmap));
    setStorage(bitmap, nullptr);
    setSection(bitmap, nullptr);
    bitmap->kernel16 = 0;
    --liveBlocks;
    return FLT_SUCCESS;
}

}  // namespace kernel

RK_SURFACE_API HDC rkCurrentSurface(void)
{
    const auto* render = kernel::renders.current();
    return render != nullptr ? render->surface.dc : nullptr;
}
