// Writes a PNG image row by row with libpng: 8-bit RGB, the top row first.
// Each row is handed to libpng as it comes, so no whole image is ever held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct png_struct_def;
struct png_info_def;

namespace cgmtool {

class PngWriter {
public:
    PngWriter() = default;
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Starts an image of width x height pixels on `file`, which stays the caller's.
    bool start(std::FILE* file, int width, int height);
    // The next row: `width` pixels of three bytes blue, green, red, as a Windows
    // DIB (and the filter's row delivery) holds them.
    bool writeBgrRow(const uint8_t* row);
    // Ends the image; every row must have been written.
    bool finish();

    int rowsWritten() const { return rowsWritten_; }
    // What went wrong, after a call returned false.
    const std::string& error() const { return error_; }

private:
    static void onError(png_struct_def* png, const char* message);
    static void onWarning(png_struct_def* png, const char* message);
    bool fail(const std::string& message);

    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    int height_ = 0;
    int rowsWritten_ = 0;
    bool failed_ = false;
    std::string error_;
};

}  // namespace cgmtool
