// Bitmaps of the reference raster kernel on Windows: 24-bit DIB sections, so
// that GDI draws straight into the storage. The storage has the layout of the
// Linux kernel's (bytes blue, green, red; row 0 is the bottom row of the
// picture; rows padded to whole 32-bit words), which is a bottom-up DIB's.
//
// The kernel keeps its state in its own words of the descriptor, as on Linux:
//   kernel0[0]   tag: the descriptor describes an image (set by rkInitBitmap)
//   kernel0[1]   width in pixels
//   kernel0[2]   bits per pixel (24)
//   kernel16     depth of row access (rkAccessBitmap .. rkReleaseAccess)
//   kernel24[0]  image size in bytes
//   kernel24[1]  address of the storage, the DIB section's bits
//   kernel24[3]  the DIB section's HBITMAP
#include <windows.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "host/results.h"
#include "kernel/raster_kernel.h"
#include "kernel/windows/drawing_target.h"

namespace kernel {

namespace {

constexpr uint32_t BITMAP_TAG = 0x31504D42;  // "BMP1"
constexpr uint32_t RENDER_TAG = 0x31444E52;  // "RND1"
constexpr int32_t SUPPORTED_DEPTH = 24;
constexpr int32_t MAX_SIDE = 32767;
constexpr uint32_t MAX_IMAGE_BYTES = INT32_MAX;

std::atomic<int64_t> liveBlocks{0};

struct RenderToken {
    uint32_t tag;
    BitmapHandle* bitmap;
    HDC dc;
    HGDIOBJ previous;  // the bitmap the fresh device context held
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

template <typename Value>
Value loadWord(const uint32_t* words)
{
    Value value;
    std::memcpy(&value, words, sizeof value);
    return value;
}

template <typename Value>
void storeWord(uint32_t* words, Value value)
{
    std::memcpy(words, &value, sizeof value);
}

unsigned char* storageOf(const BitmapHandle* bitmap)
{
    return describesImage(bitmap) ? loadWord<unsigned char*>(&bitmap->kernel24[1]) : nullptr;
}

HBITMAP sectionOf(const BitmapHandle* bitmap)
{
    return loadWord<HBITMAP>(&bitmap->kernel24[3]);
}

void setStorage(BitmapHandle* bitmap, unsigned char* storage, HBITMAP section)
{
    static_assert(sizeof storage <= 2 * sizeof(uint32_t) && sizeof section <= 2 * sizeof(uint32_t));
    storeWord(&bitmap->kernel24[1], storage);
    storeWord(&bitmap->kernel24[3], section);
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

unsigned char* storageRow(const BitmapHandle* bitmap, unsigned char* storage, int32_t row)
{
    return storage + static_cast<size_t>(row) * static_cast<size_t>(bitmap->bytesPerRow);
}

}  // namespace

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
    unsigned char* bits = nullptr;
    HBITMAP section = createSection(bitmap, &bits);
    if (section == nullptr)
        return FLT_ERR_NOMEM;
    setStorage(bitmap, bits, section);
    ++liveBlocks;
    return FLT_SUCCESS;
}

// A memory device context with the bitmap's DIB section selected; it becomes
// this thread's render target until rkEndRender.
void* rkBeginRender(BitmapHandle* bitmap)
{
    if (storageOf(bitmap) == nullptr || currentRender != nullptr)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(dc, sectionOf(bitmap));
    if (previous == nullptr || previous == HGDI_ERROR) {
        DeleteDC(dc);
        return nullptr;
    }
    auto* token = new (std::nothrow) RenderToken{RENDER_TAG, bitmap, dc, previous};
    if (token == nullptr) {
        SelectObject(dc, previous);
        DeleteDC(dc);
        return nullptr;
    }
    currentRender = token;
    ++liveBlocks;
    return token;
}

// Succeeds when a render of this bitmap is under way on this thread.
int32_t rkRenderSetup(BitmapHandle* bitmap, int32_t)
{
    return currentRender != nullptr && currentRender->bitmap == bitmap ? FLT_SUCCESS : 0;
}

// GDI has drawn into the storage itself; what remains is to let go of the
// device context and end the render.
int32_t rkEndRender(void* token)
{
    auto* render = static_cast<RenderToken*>(token);
    if (render == nullptr || render->tag != RENDER_TAG)
        return 0;
    GdiFlush();
    const int32_t result = storageOf(render->bitmap) != nullptr ? FLT_SUCCESS : 0;
    if (currentRender == render)
        currentRender = nullptr;
    SelectObject(render->dc, render->previous);
    DeleteDC(render->dc);
    render->tag = 0;
    delete render;
    --liveBlocks;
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
    if (storageOf(bitmap) == nullptr)
        return 0;
    DeleteObject(sectionOf(bitmap));
    setStorage(bitmap, nullptr, nullptr);
    bitmap->kernel16 = 0;
    --liveBlocks;
    return FLT_SUCCESS;
}

}  // namespace kernel

RK_SURFACE_API HDC rkCurrentSurface(void)
{
    return kernel::currentRender != nullptr ? kernel::currentRender->dc : nullptr;
}
