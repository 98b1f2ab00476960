// The bitmaps of the two raster kernels (kernel/bitmap.cpp on Linux,
// kernel/windows/dib_bitmap.cpp on Windows): 24-bit pixels stored as a Windows
// DIB stores them (bytes blue, green, red; row 0 is the bottom row of the
// picture; rows padded to whole 32-bit words), and the kernel's state in its
// own words of the descriptor:
//   kernel0[0]   tag: the descriptor describes an image (set by rkInitBitmap)
//   kernel0[1]   width in pixels
//   kernel0[2]   bits per pixel (24)
//   kernel16     depth of row access (rkAccessBitmap .. rkReleaseAccess)
//   kernel24[0]  image size in bytes
//   kernel24[1]  address of the storage (8 bytes on 64-bit targets, copied with memcpy)
//   kernel24[3]  Windows: the DIB section's HBITMAP
//   kernel24[5]  Linux: 1 while the storage is as allocated (all zero)
//
// rkInitBitmap, rkGetRow and rkReleaseAccess need nothing but these words and
// the storage, and are the same in both kernels (kernel/bitmap_layout.cpp).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/host_records.h"

namespace kernel {

constexpr uint32_t BITMAP_TAG = 0x31504D42;  // "BMP1"
constexpr int32_t SUPPORTED_DEPTH = 24;
constexpr int32_t MAX_SIDE = 32767;  // the largest cairo image surface, on Windows too
constexpr uint32_t MAX_IMAGE_BYTES = INT32_MAX;

// A value kept in descriptor words, which need not be aligned for it.
template <typename Value>
Value loadWords(const uint32_t* words)
{
    Value value;
    std::memcpy(&value, words, sizeof value);
    return value;
}

template <typename Value>
void storeWords(uint32_t* words, Value value)
{
    static_assert(sizeof value <= 2 * sizeof *words);
    std::memcpy(words, &value, sizeof value);
}

inline int32_t widthOf(const BitmapHandle* bitmap)
{
    return static_cast<int32_t>(bitmap->kernel0[1]);
}

inline bool describesImage(const BitmapHandle* bitmap)
{
    return bitmap != nullptr && bitmap->kernel0[0] == BITMAP_TAG;
}

// The storage, or null for a descriptor without (or not of an image).
inline unsigned char* storageOf(const BitmapHandle* bitmap)
{
    return describesImage(bitmap) ? loadWords<unsigned char*>(&bitmap->kernel24[1]) : nullptr;
}

inline void setStorage(BitmapHandle* bitmap, unsigned char* storage)
{
    storeWords(&bitmap->kernel24[1], storage);
}

inline unsigned char* storageRow(const BitmapHandle* bitmap, unsigned char* storage, int32_t row)
{
    return storage + static_cast<size_t>(row) * static_cast<size_t>(bitmap->bytesPerRow);
}

}  // namespace kernel
