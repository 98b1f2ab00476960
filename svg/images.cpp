#include "svg/images.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "host/results.h"

namespace cgmsvg {

namespace {

// Base64 of the PNG's bytes, straight into the document.
class Base64Sink {
public:
    explicit Base64Sink(std::string& out) : out_(out) {}
    void write(const uint8_t* bytes, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            held_[count_++] = bytes[i];
            if (count_ == 3)
                emit(3);
        }
    }
    void finish()
    {
        if (count_ > 0)
            emit(count_);
    }

private:
    void emit(int32_t bytes)
    {
        static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int32_t i = bytes; i < 3; ++i)
            held_[i] = 0;
        const uint32_t word = (uint32_t{held_[0]} << 16) | (uint32_t{held_[1]} << 8) | held_[2];
        char text[4] = {DIGITS[(word >> 18) & 63], DIGITS[(word >> 12) & 63], DIGITS[(word >> 6) & 63],
                        DIGITS[word & 63]};
        if (bytes < 3)
            text[3] = '=';
        if (bytes < 2)
            text[2] = '=';
        out_.append(text, 4);
        count_ = 0;
    }
    std::string& out_;
    uint8_t held_[3] = {};
    int32_t count_ = 0;
};

void writeToSink(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<Base64Sink*>(png_get_io_ptr(png))->write(data, length);
}

void flushNothing(png_structp) {}

// Rows of RGBA pixels gathered from the cell runs, a row of the image at a
// time, handed to the encoder in order; rows and cells the list leaves out are
// transparent.
struct ImageRows {
    png_structp png;
    const CgmCellImage* cells;
    int32_t blockX, blockY;  // cells per pixel along a row and down a column
    int32_t width, height;   // pixels
    int32_t rowsWritten = 0;
    int32_t gathering = -1;  // the pixel row in `row`, -1 for none
    std::vector<uint8_t> row;

    void writeRow()
    {
        png_write_row(png, row.data());
        ++rowsWritten;
        std::fill(row.begin(), row.end(), 0);
    }
    // Starts gathering pixel row `next` (after the rows before it); false for
    // a row already written.
    bool gather(int32_t next)
    {
        if (next == gathering)
            return true;
        if (next < rowsWritten || next >= height)
            return false;
        if (gathering >= 0)
            writeRow();
        while (rowsWritten < next)
            writeRow();
        gathering = next;
        return true;
    }
    void finish()
    {
        while (rowsWritten < height)
            writeRow();
    }
};

PackedRgb resolveCell(void* context, const CellColour& colour)
{
    const CgmCellImage& cells = *static_cast<ImageRows*>(context)->cells;
    return cells.colour(cells.context, colour);
}

int32_t takeRun(void* context, int32_t row, int32_t first, int32_t end, PackedRgb colour)
{
    ImageRows& rows = *static_cast<ImageRows*>(context);
    if (row % rows.blockY != 0 || !rows.gather(row / rows.blockY))
        return FLT_SUCCESS;  // the block's first row stands for it
    const bool transparent = rows.cells->transparent != nullptr && *rows.cells->transparent == colour;
    const int32_t from = (first + rows.blockX - 1) / rows.blockX;
    const int32_t to = std::min(rows.width, (end + rows.blockX - 1) / rows.blockX);
    for (int32_t x = from; x < to; ++x) {
        uint8_t* pixel = &rows.row[static_cast<size_t>(x) * 4];
        pixel[0] = redOf(colour), pixel[1] = greenOf(colour), pixel[2] = blueOf(colour);
        pixel[3] = transparent ? 0 : 255;
    }
    return FLT_SUCCESS;
}

// Encodes the cells as a PNG into `sink`; false where libpng fails.
bool encodeCells(const CgmCellImage& cells, ImageRows& rows, Base64Sink& sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, writeToSink, flushNothing);
    png_set_compression_level(png, 3);  // a tenth larger than level 6, in a third of the time
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rows.png = png;
    walkCellRuns(cells.bytes, cells.length, cells.listOffset, cells.format,
                 CellRunSink{takeRun, resolveCell, &rows});
    rows.finish();
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int32_t putCellImage(Document& document, const CgmCellImage& cells)
{
    const CellListFormat& format = cells.format;
    if (format.columns < 1 || format.rows < 1)
        return FLT_SUCCESS;
    ImageRows rows{};
    rows.cells = &cells;
    rows.blockX = (format.columns + MAX_IMAGE_SIDE - 1) / MAX_IMAGE_SIDE;
    rows.blockY = (format.rows + MAX_IMAGE_SIDE - 1) / MAX_IMAGE_SIDE;
    rows.width = (format.columns + rows.blockX - 1) / rows.blockX;
    rows.height = (format.rows + rows.blockY - 1) / rows.blockY;
    rows.row.assign(static_cast<size_t>(rows.width) * 4, 0);

    document.beforeDrawing();
    const Frame& frame = document.frame();
    const CellFrame& cell = cells.frame;
    std::string& t = document.text();
    const size_t start = t.size();
    t.append("<image width=\"");
    document.out.putInteger(rows.width);
    t.append("\" height=\"");
    document.out.putInteger(rows.height);
    // Pixel (i, j) of the image covers cells from P + i u + j v.
    t.append(
        "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
        "style=\"image-rendering:pixelated\" "
        "transform=\"matrix(");
    const int32_t decimals = frame.format.decimals() + 3;
    auto number = [&](double value, char after) {
        putDecimal(t, value, decimals);
        t.push_back(after);
    };
    number(frame.signX * cell.column.x * rows.blockX, ' ');
    number(-frame.signY * cell.column.y * rows.blockX, ' ');
    number(frame.signX * cell.row.x * rows.blockY, ' ');
    number(-frame.signY * cell.row.y * rows.blockY, ' ');
    number(frame.u(cell.origin.x), ' ');
    number(frame.v(cell.origin.y), ')');
    t.append("\" href=\"data:image/png;base64,");
    Base64Sink sink(t);
    if (!encodeCells(cells, rows, sink)) {
        t.resize(start);
        return FLT_ERR_NOMEM;
    }
    sink.finish();
    t.append("\"/>\n");
    return FLT_SUCCESS;
}

}  // namespace cgmsvg
