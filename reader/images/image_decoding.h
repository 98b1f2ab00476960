// What the JPEG and PNG decoders of tiles share (reader/images/jpeg_decoder.h,
// png_decoder.h): the image they fill and why they stop. Only those two files
// include an image library; the rest of the reader sees these records.
#pragma once

#include <cstdint>

// Three bytes a pixel, red, green, blue, full range; rows of `columns`
// pixels `rowBytes` apart, top row first.
struct RgbImage {
    uint8_t* pixels;
    int32_t rowBytes;
    int32_t columns;
    int32_t rows;
};

enum class ImageFault : int32_t {
    None,
    Malformed,     // no image of the kind, a damaged stream, or a form the decoder does not read
    EndsEarly,     // the data ends before the image's last row
    SizeMismatch,  // an image of another size than the one asked for
    NoMemory,      // the library could not allocate what the image needs
};
