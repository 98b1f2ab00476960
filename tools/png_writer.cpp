#include "tools/png_writer.h"

#include "kernel/render_threads.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace cgmtool {

namespace {

// zlib's fastest level: on busy pictures its files are hardly larger than
// those of level 3 (under 2 %), for less time in the encoder.
constexpr int COMPRESSION_LEVEL = 1;
// Of filtered rows per strip: the most, or less where the image has fewer
// than STRIPS_PER_THREAD strips for each thread, down to the fewest, so that
// the last strips of a small image do not leave the other threads idle.
constexpr size_t STRIP_BYTES = 256 * 1024, FEWEST_STRIP_BYTES = 64 * 1024;
constexpr size_t STRIPS_PER_THREAD = 4;
constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t ZLIB_HEADER[2] = {0x78, 0x01};  // deflate, 32 KiB window, the fastest level

void putWord(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The Paeth predictor without branches, so that the compiler can do a row's
// bytes many at a time: the estimate left + up - upLeft lies |up - upLeft|
// from left, |left - upLeft| from up and |left + up - 2 upLeft| from upLeft.
int paeth(int left, int up, int upLeft)
{
    const int toLeft = std::abs(up - upLeft), toUp = std::abs(left - upLeft),
              toUpLeft = std::abs(left + up - 2 * upLeft);
    const int upOrUpLeft = toUp <= toUpLeft ? up : upLeft;
    return toLeft <= toUp && toLeft <= toUpLeft ? left : upOrUpLeft;
}

template <int FILTER>
uint8_t predicted(int left, int up, int upLeft)
{
    if constexpr (FILTER == 1)
        return static_cast<uint8_t>(left);
    else if constexpr (FILTER == 2)
        return static_cast<uint8_t>(up);
    else if constexpr (FILTER == 3)
        return static_cast<uint8_t>((left + up) / 2);
    else if constexpr (FILTER == 4)
        return static_cast<uint8_t>(paeth(left, up, upLeft));
    else
        return 0;
}

// The cost of a filtered byte: its value read as signed, made positive.
unsigned costOf(uint8_t value)
{
    return value < 128 ? value : 256u - value;
}

// The row filtered with FILTER into `out`, and its cost, given up once it
// passes `limit` (`out` then holds only the bytes filtered so far). The first
// pixel has no left neighbour. The filtering and the summing are loops of
// their own, each free for the compiler to do many bytes at a time.
template <int FILTER>
uint64_t applyFilter(const uint8_t* row, const uint8_t* above, size_t bytes, uint64_t limit, uint8_t* out)
{
    uint64_t cost = 0;
    for (size_t i = 0; i < bytes && i < 3; ++i) {
        out[i] = static_cast<uint8_t>(row[i] - predicted<FILTER>(0, above[i], 0));
        cost += costOf(out[i]);
    }
    constexpr size_t CHUNK = 256;  // the limit is looked at between chunks
    for (size_t from = 3; from < bytes && cost <= limit; from += CHUNK) {
        const size_t to = std::min(bytes, from + CHUNK);
        for (size_t i = from; i < to; ++i)
            out[i] = static_cast<uint8_t>(row[i] - predicted<FILTER>(row[i - 3], above[i], above[i - 3]));
        unsigned chunkCost = 0;
        for (size_t i = from; i < to; ++i)
            chunkCost += costOf(out[i]);
        cost += chunkCost;
    }
    return cost;
}

using FilterFunction = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, uint64_t, uint8_t*);
constexpr FilterFunction FILTERS[5] = {applyFilter<0>, applyFilter<1>, applyFilter<2>, applyFilter<3>,
                                       applyFilter<4>};

// Filters one row of `bytes` bytes (3 per pixel) with the PNG filter whose
// bytes, read as signed, sum to the least (the usual heuristic, over all five
// filters, each given up once it costs more than the best so far); the filter
// byte first. The best so far is kept, so that no filter runs twice.
void filterRow(const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out)
{
    thread_local std::vector<uint8_t> first, second;
    first.resize(bytes), second.resize(bytes);
    uint8_t* kept = first.data();
    uint8_t* tried = second.data();
    int best = 0;
    uint64_t least = UINT64_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        const uint64_t cost = FILTERS[filter](row, above, bytes, least, tried);
        if (cost < least)
            least = cost, best = filter, std::swap(kept, tried);
    }
    out[0] = static_cast<uint8_t>(best);
    std::memcpy(out + 1, kept, bytes);
}

// Blue, green, red into red, green, blue.
void swapRedAndBlue(std::vector<uint8_t>& pixels)
{
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        std::swap(pixels[i], pixels[i + 2]);
}

// Filters and deflates a strip of rows (blue first, as the host gives them)
// into raw deflate data that ends at a flush point (or, for the last strip,
// ends the stream).
PngWriter::Piece encodeStrip(std::vector<uint8_t> above, std::vector<uint8_t> rows, size_t rowBytes,
                             bool last)
{
    swapRedAndBlue(above);
    swapRedAndBlue(rows);
    PngWriter::Piece piece;
    const size_t count = rows.size() / rowBytes;
    std::vector<uint8_t> filtered(count * (rowBytes + 1));
    for (size_t row = 0; row < count; ++row) {
        const uint8_t* previous = row == 0 ? above.data() : rows.data() + (row - 1) * rowBytes;
        filterRow(rows.data() + row * rowBytes, previous, rowBytes, filtered.data() + row * (rowBytes + 1));
    }
    piece.length = filtered.size();
    piece.adler = static_cast<uint32_t>(adler32(1, filtered.data(), static_cast<uInt>(filtered.size())));

    z_stream zs{};
    if (deflateInit2(&zs, COMPRESSION_LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return piece;
    piece.bytes.resize(deflateBound(&zs, static_cast<uLong>(filtered.size())) + 16);
    zs.next_in = filtered.data();
    zs.avail_in = static_cast<uInt>(filtered.size());
    zs.next_out = piece.bytes.data();
    zs.avail_out = static_cast<uInt>(piece.bytes.size());
    const int result = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.ok = last ? result == Z_STREAM_END : result == Z_OK && zs.avail_in == 0;
    piece.bytes.resize(zs.total_out);
    deflateEnd(&zs);
    return piece;
}

}  // namespace

PngWriter::~PngWriter()
{
    for (auto& piece : pending_)
        piece.wait();
}

bool PngWriter::fail(const std::string& message)
{
    if (!failed_ && error_.empty())
        error_ = message;
    failed_ = true;
    return false;
}

bool PngWriter::writeChunk(const char* type, const uint8_t* data, size_t length)
{
    uint8_t head[8];
    putWord(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0)
        crc = crc32(crc, data, static_cast<uInt>(length));
    uint8_t tail[4];
    putWord(tail, static_cast<uint32_t>(crc));
    const bool written = std::fwrite(head, 1, 8, file_) == 8 &&
                         (length == 0 || std::fwrite(data, 1, length, file_) == length) &&
                         std::fwrite(tail, 1, 4, file_) == 4;
    return written || fail("the PNG file could not be written");
}

bool PngWriter::start(std::FILE* file, int width, int height, int threads)
{
    if (started_ || file == nullptr || width < 1 || height < 1)
        return fail("the image cannot be started");
    started_ = true;
    file_ = file;
    width_ = width;
    height_ = height;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const int workers = threads > 0 ? threads : kernel::coresAvailable();
    window_ = static_cast<size_t>(std::max(1, workers));
    const size_t imageBytes = (rowBytes + 1) * static_cast<size_t>(height);
    const size_t stripBytes =
        std::clamp(imageBytes / (STRIPS_PER_THREAD * window_), FEWEST_STRIP_BYTES, STRIP_BYTES);
    stripRows_ =
        static_cast<int>(std::clamp<size_t>(stripBytes / (rowBytes + 1), 1, static_cast<size_t>(height)));
    above_.assign(rowBytes, 0);
    strip_.reserve(rowBytes * static_cast<size_t>(stripRows_));

    uint8_t header[13];
    putWord(header, static_cast<uint32_t>(width));
    putWord(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // not interlaced
    if (std::fwrite(SIGNATURE, 1, sizeof SIGNATURE, file_) != sizeof SIGNATURE)
        return fail("the PNG file could not be written");
    return writeChunk("IHDR", header, sizeof header) && writeChunk("IDAT", ZLIB_HEADER, sizeof ZLIB_HEADER);
}

// Hands the gathered strip to a thread (or encodes it here when one thread is all).
void PngWriter::sendStrip(bool last)
{
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    std::vector<uint8_t> above = above_;
    above_.assign(strip_.end() - static_cast<std::ptrdiff_t>(rowBytes), strip_.end());
    std::vector<uint8_t> rows;
    rows.swap(strip_);
    strip_.reserve(rowBytes * static_cast<size_t>(stripRows_));
    stripFilled_ = 0;
    if (window_ > 1) {
        try {
            pending_.push_back(std::async(std::launch::async, encodeStrip, above, rows, rowBytes, last));
            return;
        } catch (const std::system_error&) {
            // no thread to be had: encoded here, when its turn comes
        }
    }
    pending_.push_back(
        std::async(std::launch::deferred, encodeStrip, std::move(above), std::move(rows), rowBytes, last));
}

bool PngWriter::writeOldestPiece()
{
    Piece piece = pending_.front().get();
    pending_.pop_front();
    if (!piece.ok)
        return fail("PNG encoder failed");
    adler_ = static_cast<uint32_t>(adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.length)));
    return piece.bytes.empty() || writeChunk("IDAT", piece.bytes.data(), piece.bytes.size());
}

bool PngWriter::writeBgrRow(const uint8_t* row)
{
    if (!started_ || failed_ || rowsWritten_ >= height_)
        return fail("a row does not fit the image");
    strip_.insert(strip_.end(), row, row + static_cast<size_t>(width_) * 3);
    ++rowsWritten_;
    if (++stripFilled_ < stripRows_ && rowsWritten_ < height_)
        return true;
    sendStrip(rowsWritten_ == height_);
    while (pending_.size() >= window_ || (!pending_.empty() && pending_.front().wait_for(std::chrono::seconds(
                                                                   0)) == std::future_status::ready)) {
        if (!writeOldestPiece())
            return false;
    }
    return true;
}

bool PngWriter::finish()
{
    if (!started_ || failed_)
        return fail("the image was not written");
    if (rowsWritten_ != height_)
        return fail("the image lacks " + std::to_string(height_ - rowsWritten_) + " rows");
    while (!pending_.empty()) {
        if (!writeOldestPiece())
            return false;
    }
    uint8_t trailer[4];
    putWord(trailer, adler_);
    return writeChunk("IDAT", trailer, sizeof trailer) && writeChunk("IEND", nullptr, 0);
}

}  // namespace cgmtool
