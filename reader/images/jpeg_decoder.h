// Baseline JPEG (compression type 7 of tiles), decoded with libjpeg. The
// library's errors end the decoding through its error_exit (a jump back into
// the decoder, never past it); its warnings (a damaged or short stream) end it
// too, and nothing is printed. Whatever the library took is released on
// every path.
#pragma once

#include <cstdint>

#include "reader/images/image_decoding.h"

// The size the header of `data[0, length)` gives: Malformed when it is none.
ImageFault readJpegSize(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows);

// Decodes `data[0, length)` into `image`, converted to RGB whatever the
// stream's colour space (grey, YCbCr, RGB). SizeMismatch, before a pixel is
// decoded, when the header's size is not image's.
ImageFault decodeJpeg(const uint8_t* data, int32_t length, const RgbImage& image);
