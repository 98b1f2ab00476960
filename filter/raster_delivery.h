// Raster delivery: a parsed picture rendered into a private 24-bit bitmap and
// handed to the host row by row.
#pragma once

#include <cstdint>

#include "host/host_records.h"
#include "reader/core/reader.h"

constexpr int32_t BITMAP_HANDLE_SIZE = sizeof(BitmapHandle);

// Takes over `reader` after a full parse: releases it on every path, renders
// and delivers the rows. Returns the last callback result or a failure.
int32_t deliverRaster(const LoadRequest* request, CgmReader* reader);

// (width * 24 + 31) / 32 * 4 in 32-bit arithmetic: a row of 24-bit pixels in whole words.
constexpr int32_t bytesPerRow24(int32_t width)
{
    return static_cast<int32_t>((static_cast<uint32_t>(width) * 24u + 31u) / 32u * 4u);
}

// A requested width or height, with DEFAULT_SIZE for 0 or less: the size a
// picture is drawn at, which fltInfo reports too.
int32_t requestedSize(int32_t size);
