// libpng behind the reader's own records: the only file that includes it.
// The simplified reader catches the library's errors itself and reports
// them through its results; png_image_free releases what it took.
#include "reader/images/png_decoder.h"

#include <cstring>

#include <png.h>

namespace {

// Reads the header of `data[0, length)` into `png`; false when it is none.
bool beginReading(png_image* png, const uint8_t* data, int32_t length)
{
    std::memset(png, 0, sizeof(*png));
    png->version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_memory(png, data, static_cast<size_t>(length)) != 0;
}

ImageFault faultOf(const png_image& png)
{
    // The one message of the library's that is no fault of the data.
    return std::strstr(png.message, "memory") != nullptr ? ImageFault::NoMemory : ImageFault::Malformed;
}

}  // namespace

ImageFault readPngSize(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows)
{
    png_image png;
    if (!beginReading(&png, data, length)) {
        const ImageFault fault = faultOf(png);
        png_image_free(&png);
        return fault;
    }
    // libpng refuses sizes past 2^31 - 1 (and by default past 1000000).
    *columns = static_cast<int32_t>(png.width);
    *rows = static_cast<int32_t>(png.height);
    png_image_free(&png);
    return ImageFault::None;
}

ImageFault decodePng(const uint8_t* data, int32_t length, const RgbImage& image, const uint8_t background[3])
{
    png_image png;
    if (!beginReading(&png, data, length)) {
        const ImageFault fault = faultOf(png);
        png_image_free(&png);
        return fault;
    }
    if (png.width != static_cast<png_uint_32>(image.columns) ||
        png.height != static_cast<png_uint_32>(image.rows)) {
        png_image_free(&png);
        return ImageFault::SizeMismatch;
    }
    png.format = PNG_FORMAT_RGB;
    const png_color underneath = {background[0], background[1], background[2]};
    const bool decoded = png_image_finish_read(&png, &underneath, image.pixels, image.rowBytes, nullptr) != 0;
    const ImageFault fault = decoded ? ImageFault::None : faultOf(png);
    png_image_free(&png);
    return fault;
}
