// JPEG and PNG tiles: the tile's size is checked against a limit before the
// image is read, the image's header against the tile before the pixels are
// allocated, and the pixels are drawn through the cell path of other tiles.
#include "reader/images/image_tiles.h"

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/images/jpeg_decoder.h"
#include "reader/images/png_decoder.h"

namespace {

// A tile's decoded pixels: at most this large (about 4700 x 4700 cells).
constexpr int64_t IMAGE_TILE_MAX_BYTES = int64_t{64} << 20;

ImageFault decodeJpegOn(const uint8_t* data, int32_t length, const RgbImage& image, const uint8_t*)
{
    return decodeJpeg(data, length, image);
}

// One image format: its decoder and the faults named for it.
struct ImageCodec {
    ImageFault (*readSize)(const uint8_t* data, int32_t length, int32_t* columns, int32_t* rows);
    ImageFault (*decode)(const uint8_t* data, int32_t length, const RgbImage& image,
                         const uint8_t background[3]);
    CgmFault malformed;
    CgmFault endsEarly;
};

constexpr ImageCodec JPEG_CODEC = {readJpegSize, decodeJpegOn, CgmFault::TileJpegMalformed,
                                   CgmFault::TileJpegEndsEarly};
constexpr ImageCodec PNG_CODEC = {readPngSize, decodePng, CgmFault::TilePngMalformed,
                                  CgmFault::TilePngMalformed};

// The reader's result for a decoder's fault.
int32_t failWithImageFault(CgmReader* reader, const ImageCodec& codec, ImageFault fault)
{
    switch (fault) {
        case ImageFault::EndsEarly:
            return failWith(reader, codec.endsEarly);
        case ImageFault::SizeMismatch:
            return failWith(reader, CgmFault::TileImageSize);
        case ImageFault::NoMemory:
            return FLT_ERR_NOMEM;
        case ImageFault::Malformed:
        case ImageFault::None:
            break;
    }
    return failWith(reader, codec.malformed);
}

// Decodes into pixels of the tile's size and draws them.
int32_t decodeAndDraw(CgmReader* reader, const uint8_t* data, int32_t length, const CellFrame& frame,
                      const ImageCodec& codec, int32_t rowBytes)
{
    const CgmTileArray& array = reader->tileArray;
    const int64_t bytes = int64_t{rowBytes} * array.tileLinesOfCells;
    auto* pixels = static_cast<uint8_t*>(rkAlloc(static_cast<uint32_t>(bytes)));
    if (pixels == nullptr)
        return FLT_ERR_NOMEM;
    const RgbImage image = {pixels, rowBytes, array.tileCells, array.tileLinesOfCells};
    const PackedRgb background = reader->picture.background;
    const uint8_t underneath[3] = {redOf(background), greenOf(background), blueOf(background)};
    const ImageFault fault = codec.decode(data, length, image, underneath);
    const int32_t result = fault != ImageFault::None ? failWithImageFault(reader, codec, fault)
                                                     : drawImageCells(reader, image, frame);
    rkFree(pixels);
    return result;
}

}  // namespace

int32_t drawImageTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame, int32_t compression)
{
    const ImageCodec& codec = compression == COMPRESSION_BASELINE_JPEG ? JPEG_CODEC : PNG_CODEC;
    const CgmTileArray& array = reader->tileArray;
    // Rows of three bytes a cell, each on 16 bits as the cell walk takes them.
    const int64_t rowBytes = (int64_t{array.tileCells} * 3 + 1) / 2 * 2;
    if (rowBytes * array.tileLinesOfCells > IMAGE_TILE_MAX_BYTES)
        return failWith(reader, CgmFault::TileImageTooLarge);
    const uint8_t* data = cursor.bytes + cursor.offset;
    const int32_t length = cgmCursorRemaining(cursor);
    int32_t columns = 0, rows = 0;
    if (const ImageFault fault = codec.readSize(data, length, &columns, &rows); fault != ImageFault::None)
        return failWithImageFault(reader, codec, fault);
    if (columns != array.tileCells || rows != array.tileLinesOfCells)
        return failWith(reader, CgmFault::TileImageSize);
    return decodeAndDraw(reader, data, length, frame, codec, static_cast<int32_t>(rowBytes));
}
