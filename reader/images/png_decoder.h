// PNG (compression type 9 of tiles), decoded with libpng's simplified reader,
// which reports its errors through its return value: every colour type and
// depth comes out as 8-bit sRGB. An image with alpha (or a transparent colour)
// is composited onto `background`.
#pragma once

#include <cstdint>

#include "reader/images/image_decoding.h"

// The size the header of `data[0, length)` gives: Malformed when it is none.
ImageFault readPngSize(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows);

// Decodes `data[0, length)` into `image`. SizeMismatch, before a pixel is
// decoded, when the header's size is not image's.
ImageFault decodePng(const uint8_t* data, int32_t length, const RgbImage& image, const uint8_t background[3]);
