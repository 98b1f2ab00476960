// libjpeg behind the reader's own records: the only file that includes it.
// error_exit and warnings jump back to the setjmp of the call that started
// the decoding; the decompressor is destroyed on every path out.
#include "reader/images/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

namespace {

// What libjpeg may allocate for one image (a progressive image keeps its
// coefficients whole): past it the library stops with an error.
constexpr long JPEG_MAX_MEMORY = 256L << 20;

// libjpeg hands the error handler back as its jpeg_error_mgr: it comes first.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    ImageFault fault;
};

[[noreturn]] void stopWith(j_common_ptr info, ImageFault fault)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->fault = fault;
    std::longjmp(errors->exit, 1);
}

[[noreturn]] void exitOnError(j_common_ptr info)
{
    stopWith(info, info->err->msg_code == JERR_OUT_OF_MEMORY ? ImageFault::NoMemory : ImageFault::Malformed);
}

// Trace messages (level 0 and up) are dropped; a warning means damaged or
// missing data, and ends the decoding, save for the two that do not.
void stopOnWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM)
        return;
    // The data ends, or a marker comes, before the image's last row.
    const bool endsEarly = code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER;
    stopWith(info, endsEarly ? ImageFault::EndsEarly : ImageFault::Malformed);
}

void installErrors(jpeg_decompress_struct* info, JpegErrors* errors)
{
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = exitOnError;
    errors->manager.emit_message = stopOnWarning;
    errors->fault = ImageFault::None;
}

// Creates the decompressor on `data` and reads the header. Called after the
// setjmp of its caller: an error jumps there.
void startReading(jpeg_decompress_struct* info, const uint8_t* data, int32_t length)
{
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = JPEG_MAX_MEMORY;
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    jpeg_read_header(info, TRUE);
}

bool sizeIs(const jpeg_decompress_struct& info, int32_t columns, int32_t rows)
{
    return info.image_width == static_cast<JDIMENSION>(columns) &&
           info.image_height == static_cast<JDIMENSION>(rows);
}

// Reads every row into `image`; false when the decompressor gives other rows.
bool readRows(jpeg_decompress_struct* info, const RgbImage& image)
{
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3 || !sizeIs(*info, image.columns, image.rows))
        return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image.pixels + static_cast<int64_t>(info->output_scanline) * image.rowBytes;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
    }
    return true;
}

// Reads the header of `data[0, length)` into `columns` and `rows`, and with
// `image` the pixels into it. The one setjmp: every error of the library
// comes back here, and the decompressor is destroyed on every path.
ImageFault readJpeg(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows,
                    const RgbImage* image)
{
    jpeg_decompress_struct info = {};
    JpegErrors errors;
    installErrors(&info, &errors);
    if (setjmp(errors.exit) != 0) {
        jpeg_destroy_decompress(&info);
        return errors.fault;
    }
    startReading(&info, data, length);
    // JPEG sizes are below 65536: they fit.
    *columns = static_cast<int32_t>(info.image_width);
    *rows = static_cast<int32_t>(info.image_height);
    ImageFault fault = ImageFault::None;
    if (image != nullptr && !sizeIs(info, image->columns, image->rows))
        fault = ImageFault::SizeMismatch;
    else if (image != nullptr && !readRows(&info, *image))
        fault = ImageFault::EndsEarly;
    // With the rows read, what follows them (up to the end marker) is not needed.
    jpeg_destroy_decompress(&info);
    return fault;
}

}  // namespace

ImageFault readJpegSize(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows)
{
    return readJpeg(data, length, columns, rows, nullptr);
}

ImageFault decodeJpeg(const uint8_t* data, int32_t length, const RgbImage& image)
{
    int32_t columns = 0, rows = 0;
    return readJpeg(data, length, &columns, &rows, &image);
}
