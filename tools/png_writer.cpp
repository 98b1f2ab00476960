#include "tools/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace cgmtool {

// zlib's level 3 rather than libpng's default 6: about a third less time in the
// encoder, which otherwise takes longer than the render, for files about a third
// larger. The row filters stay libpng's choice.
constexpr int COMPRESSION_LEVEL = 3;

// libpng reports an error by calling onError, which must not return: it keeps
// the message and jumps back to the setjmp of the call under way. The functions
// that call into libpng therefore hold no objects with destructors.
void PngWriter::onError(png_struct_def* png, const char* message)
{
    auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    writer->error_ = message != nullptr ? message : "libpng failed";
    png_longjmp(png, 1);
}

void PngWriter::onWarning(png_struct_def*, const char*) {}

bool PngWriter::fail(const std::string& message)
{
    if (!failed_ && error_.empty())
        error_ = message;
    failed_ = true;
    return false;
}

PngWriter::~PngWriter()
{
    if (png_ != nullptr)
        png_destroy_write_struct(&png_, &info_);
}

bool PngWriter::start(std::FILE* file, int width, int height)
{
    if (png_ != nullptr || width < 1 || height < 1)
        return fail("the image cannot be started");
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_ == nullptr)
        return fail("out of memory for the PNG encoder");
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr)
        return fail("out of memory for the PNG encoder");
    if (setjmp(png_jmpbuf(png_)))
        return fail("PNG encoder failed");
    png_init_io(png_, file);
    png_set_compression_level(png_, COMPRESSION_LEVEL);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    png_set_bgr(png_);
    height_ = height;
    return true;
}

bool PngWriter::writeBgrRow(const uint8_t* row)
{
    if (png_ == nullptr || failed_ || rowsWritten_ >= height_)
        return fail("a row does not fit the image");
    if (setjmp(png_jmpbuf(png_)))
        return fail("PNG encoder failed");
    png_write_row(png_, row);
    ++rowsWritten_;
    return true;
}

bool PngWriter::finish()
{
    if (png_ == nullptr || failed_)
        return fail("the image was not written");
    if (rowsWritten_ != height_)
        return fail("the image lacks " + std::to_string(height_ - rowsWritten_) + " rows");
    if (setjmp(png_jmpbuf(png_)))
        return fail("PNG encoder failed");
    png_write_end(png_, info_);
    return true;
}

}  // namespace cgmtool
