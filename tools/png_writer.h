// Writes a PNG image row by row: 8-bit RGB, the top row first. Rows are taken
// as they come and gathered into strips of 64 to 256 kilobytes; each strip
// is filtered and deflated on a thread of its own into an independent piece of
// the image's zlib stream, ended at a flush point so that the pieces join into
// one valid stream, and written as soon as every strip above it is. No whole
// image is ever held: at most a few strips per thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <string>
#include <vector>

namespace cgmtool {

class PngWriter {
public:
    PngWriter() = default;
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Starts an image of width x height pixels on `file`, which stays the
    // caller's; strips are encoded on up to `threads` threads (0: as many as
    // there are cores available).
    bool start(std::FILE* file, int width, int height, int threads = 0);
    // The next row: `width` pixels of three bytes blue, green, red, as a Windows
    // DIB (and the filter's row delivery) holds them.
    bool writeBgrRow(const uint8_t* row);
    // Ends the image; every row must have been written.
    bool finish();

    int rowsWritten() const { return rowsWritten_; }
    // What went wrong, after a call returned false.
    const std::string& error() const { return error_; }

    // A strip of rows as deflated, with the Adler-32 sum of its filtered bytes.
    struct Piece {
        std::vector<uint8_t> bytes;
        uint32_t adler = 1;
        size_t length = 0;
        bool ok = false;
    };

private:
    bool fail(const std::string& message);
    void sendStrip(bool last);
    bool writeOldestPiece();
    bool writeChunk(const char* type, const uint8_t* data, size_t length);

    std::FILE* file_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int rowsWritten_ = 0;
    size_t window_ = 1;  // strips under way at once
    int stripRows_ = 1;
    std::vector<uint8_t> above_;  // the row above the strip being gathered (BGR)
    std::vector<uint8_t> strip_;  // its rows so far (BGR), made RGB where they are encoded
    int stripFilled_ = 0;
    std::deque<std::future<Piece>> pending_;
    uint32_t adler_ = 1;
    bool started_ = false;
    bool failed_ = false;
    std::string error_;
};

}  // namespace cgmtool
