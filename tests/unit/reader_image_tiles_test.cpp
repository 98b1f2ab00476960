// JPEG (type 7) and PNG (type 9) tiles: images made with the libraries' own
// encoders, drawn cell by cell in the image's colours whatever the tile's
// colours and the colour selection mode; images that lie about their size,
// are too large or do not decode are left out with their fault (and,
// under the sanitizer, nothing leaks).
#include <cstdlib>

#include "tests/fixtures/image_encoder.h"
#include "tests/unit/reader_fixture.h"

namespace {

using image_test::Pixels;
using image_test::PngForm;

constexpr int32_t JPEG = 7, PNG = 9;
// Whole VDC per cell keep every corner on an integer, so the divisions that turn corners back into
// cells are exact.
constexpr int32_t CELL = 16;  // VDC a cell: cell size 1/16
constexpr int32_t TOP = 800;

// One tile of `columns` x `rows` cells at (0, 800), lines downward.
Params imageTileArray(int32_t columns, int32_t rows)
{
    // Each cell size is a fixed-point real in two words, whole part and 65536ths: 0 and 65536 / 16
    // = 4096 make 1/16. The last two words, the image's size in cells, equal the tile's, so the
    // single tile fills the array.
    return words({0, TOP, 0, 1, 1, 1, columns, rows, 0, 65536 / CELL, 0, 65536 / CELL, 0, 0, columns, rows});
}

// The single zero byte is the empty method parameters; it leaves the image at an odd offset of the
// element.
Params tileOf(int32_t compression, const Bytes& image)
{
    return words({compression, 0, 0}).byte(0).raw(image);
}

// Background black, foreground red (indices 1 and 2): colours the image does not use.
Params bitonalTileOf(int32_t compression, const Bytes& image, bool direct)
{
    // The two colours must be written in the form the colour selection mode asks for, three
    // components each or one index byte each. In the wrong form they would have another length,
    // and the image would not start where the reader looks for it.
    Params tile = words({compression, 0});
    if (direct)
        tile.rgb(0, 0, 0).rgb(255, 0, 0);
    else
        tile.byte(1).byte(2);
    return tile.byte(0).raw(image);
}

// Turns the recorded polygons back into a grid of cells, so that a drawn tile can be compared with
// the pixels that were encoded.
class ImageTileTest : public ReaderTest {
protected:
    // The colour each cell was drawn in, from the pieces' first corners:
    // a piece covers its row from there to the next piece's start.
    std::vector<PackedRgb> drawnCells(int32_t columns, int32_t rows)
    {
        // The top byte is set, which no colour packed from three components has, so a cell left
        // out cannot pass for a black one.
        constexpr PackedRgb UNDRAWN = 0xFF000000u;
        std::vector<PackedRgb> cells(static_cast<size_t>(columns) * rows, UNDRAWN);
        const KernelDouble& kd = kernelDouble();
        for (size_t i = 0; i < kd.polygons.size(); ++i) {
            const VectorPoint& corner = kd.polygons[i].corners[0];
            // The inverse of the tile's placement: a corner at (48, 784) is column 48 / 16 = 3 and
            // row (800 - 784) / 16 = 1.
            const int32_t column = static_cast<int32_t>(corner.x) / CELL;
            const int32_t row = (TOP - static_cast<int32_t>(corner.y)) / CELL;
            // A run ends where the next piece of the same row starts, or at the row's end. In a
            // row of 7 cells, pieces at x 0 and 48 cover columns 0 to 2 and 3 to 6. This relies on
            // the pieces of a row being recorded together, from left to right.
            int32_t end = columns;
            if (i + 1 < kd.polygons.size() && kd.polygons[i + 1].corners[0].y == corner.y)
                end = static_cast<int32_t>(kd.polygons[i + 1].corners[0].x) / CELL;
            EXPECT_TRUE(row >= 0 && row < rows && column < end && end <= columns) << "piece " << i;
            // The expectation above only reports and does not stop, so the test is repeated to
            // keep a misplaced piece from writing outside the grid.
            if (!(row >= 0 && row < rows && column < end && end <= columns))
                continue;
            const PackedRgb colour = kd.brushes.at(kd.polygons[i].brush).brush.colour;
            for (int32_t c = column; c < end; ++c)
                cells[static_cast<size_t>(row) * columns + c] = colour;
        }
        return cells;
    }

    // Every cell within `tolerance` of the pixel, component by component.
    void expectCellsOf(const Pixels& pixels, int32_t tolerance)
    {
        const std::vector<PackedRgb> cells = drawnCells(pixels.width, pixels.height);
        for (size_t i = 0; i < cells.size(); ++i) {
            const uint8_t drawn[3] = {redOf(cells[i]), greenOf(cells[i]), blueOf(cells[i])};
            for (size_t c = 0; c < 3; ++c) {
                const int32_t off = std::abs(drawn[c] - pixels.rgb[i * 3 + c]);
                // The undrawn mark is tested apart from the tolerance, because its three
                // components are 0 and would match a black pixel.
                if (cells[i] >> 24 != 0 || off > tolerance) {
                    ADD_FAILURE() << "cell " << i % pixels.width << ", " << i / pixels.width << " component "
                                  << c << ": " << int{drawn[c]} << " for " << int{pixels.rgb[i * 3 + c]};
                    // One report is enough; a shifted image would otherwise report nearly every
                    // cell.
                    return;
                }
            }
        }
    }
};

// Green stands for the grey level in all three components. The pixels are taken by value, so the
// caller's image keeps its colours.
Pixels greyOf(Pixels pixels)
{
    for (size_t i = 0; i < pixels.rgb.size(); i += 3)
        pixels.rgb[i] = pixels.rgb[i + 2] = pixels.rgb[i + 1];
    return pixels;
}

TEST_F(ImageTileTest, ImagesAreDrawnCellByCellInTheirOwnColours)
{
    // JPEG loses detail, so it gets the smooth image and a tolerance. PNG is lossless, so it gets
    // hard edges and must match exactly.
    const Pixels smooth = image_test::gradient(13, 9), sharp = image_test::checkered(7, 5);
    Pixels composited = sharp;  // alpha 0 where red < 128: the picture's background, white
    // Works out what the alpha form should look like once drawn: pixels with red below 128 are
    // transparent and show the white that BACKGROUND COLOUR sets in the parse below.
    for (size_t i = 0; i < composited.rgb.size(); i += 3)
        if (composited.rgb[i] < 128)
            composited.rgb[i] = composited.rgb[i + 1] = composited.rgb[i + 2] = 255;
    const struct {
        const char* what;
        int32_t compression;
        Bytes image;
        Pixels expected;
        int32_t tolerance;
    } cases[] = {
        {"JPEG of three components", JPEG, image_test::encodeJpeg(smooth, 95), smooth, 12},
        {"JPEG of one (grey)", JPEG, image_test::encodeJpeg(smooth, 95, true), greyOf(smooth), 6},
        {"PNG, RGB", PNG, image_test::encodePng(sharp), sharp, 0},
        {"PNG, palette", PNG, image_test::encodePng(sharp, PngForm::Palette), sharp, 0},
        {"PNG, grey", PNG, image_test::encodePng(sharp, PngForm::Grey), greyOf(sharp), 0},
        {"PNG with alpha", PNG, image_test::encodePng(sharp, PngForm::Rgba), composited, 0},
    };
    for (const auto& c : cases) {
        // Each image goes through both tile elements and both colour modes, and the expected cells
        // stay the same: neither the bitonal colours nor the mode may affect them.
        for (const bool bitonal : {false, true})
            for (const bool direct : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (bitonal ? ", BITONAL TILE" : ", TILE") +
                             (direct ? ", direct colour" : ", indexed colour"));
                const Params tile =
                    bitonal ? bitonalTileOf(c.compression, c.image, direct) : tileOf(c.compression, c.image);
                ASSERT_EQ(parse({{CGM_BACKGROUND_COLOUR, rgb(255, 255, 255)},
                                 {CGM_BEGIN_TILE_ARRAY, imageTileArray(c.expected.width, c.expected.height)},
                                 {bitonal ? CGM_BITONAL_TILE : CGM_TILE, tile, true},
                                 {CGM_END_TILE_ARRAY, {}}},
                                direct),
                          FLT_SUCCESS);
                expectCellsOf(c.expected, c.tolerance);
                // drawnCells reads all polygons of the double, so those of this parse must go
                // before the next.
                nextCase();
            }
    }
}

TEST_F(ImageTileTest, AnImageTileTakesItsPlaceInTheArray)
{
    // Two tiles of 3 x 2 cells along the path: a PNG, then a JPEG of one colour.
    Pixels flat{3, 2, Bytes(18, 0)};
    for (size_t i = 0; i < flat.rgb.size(); i += 3)
        flat.rgb[i] = 200, flat.rgb[i + 1] = 100, flat.rgb[i + 2] = 50;
    const Pixels sharp = image_test::checkered(3, 2);
    // Two tiles of 3 x 2 cells along the path make an image of 6 x 2; 4096 is again the fraction
    // of a cell size of 1/16.
    ASSERT_EQ(parse({{CGM_BEGIN_TILE_ARRAY, words({0, TOP, 0, 1, 2, 1, 3, 2, 0, 4096, 0, 4096, 0, 0, 6, 2})},
                     {CGM_TILE, tileOf(PNG, image_test::encodePng(sharp)), true},
                     {CGM_TILE, tileOf(JPEG, image_test::encodeJpeg(flat, 100)), true}},
                    false),
              FLT_SUCCESS);
    const KernelDouble& kd = kernelDouble();
    // Neighbouring checkered cells differ in colour, so none of the 6 merge, while the flat tile's
    // 3 cells a row join into one piece, 2 in all. Fatal, because pieces 6 and 7 are read next.
    ASSERT_EQ(kd.polygons.size(), 6u + 2u);  // the checkered cells one by one, then a run a row
    // The second tile starts after the 3 cells of the first, at x 3 * 16 = 48, with its rows at y
    // 800 and 784.
    expectPoint(kd.polygons[6].corners[0], 3 * CELL, TOP);
    expectPoint(kd.polygons[7].corners[0], 3 * CELL, TOP - CELL);
    const PackedRgb drawn = kd.brushes.at(kd.polygons[7].brush).brush.colour;
    // Even at quality 100 JPEG may round a component, so a small difference is allowed.
    EXPECT_NEAR(redOf(drawn), 200, 2);
    EXPECT_NEAR(greenOf(drawn), 100, 2);
    EXPECT_NEAR(blueOf(drawn), 50, 2);
}

TEST_F(ImageTileTest, HostileImagesAreLeftOutWithTheirFault)
{
    const Pixels pixels = image_test::gradient(8, 6);
    const Bytes jpeg = image_test::encodeJpeg(pixels, 90), png = image_test::encodePng(pixels);
    // Keeps the first `keep` bytes; `keep` must not exceed the image's size.
    auto cut = [](const Bytes& image, size_t keep) { return Bytes(image.begin(), image.begin() + keep); };
    // The faults also fix the order of the checks. The last JPEG is 8 x 6 in a tile of 4800 x
    // 4800, yet the fault is the tile's excess and not the mismatch, so the limit on cells comes
    // first. A tile of 800 x 600 is within that limit, and its image fails only when its data runs
    // out.
    const struct {
        const char* what;
        int32_t compression;
        Bytes image;
        int32_t columns, rows;  // the tile's
        CgmFault fault;
    } cases[] = {
        {"JPEG cut in its scan", JPEG, cut(jpeg, jpeg.size() - 40), 8, 6, CgmFault::TileJpegEndsEarly},
        {"JPEG cut in its header", JPEG, cut(jpeg, 100), 8, 6, CgmFault::TileJpegEndsEarly},
        {"no JPEG", JPEG, {1, 2, 3, 4}, 8, 6, CgmFault::TileJpegMalformed},
        {"no data", JPEG, {}, 8, 6, CgmFault::TileJpegMalformed},
        {"JPEG of no width", JPEG, image_test::withJpegSize(jpeg, 0, 6), 8, 6, CgmFault::TileJpegMalformed},
        {"JPEG larger than the tile", JPEG, jpeg, 8, 5, CgmFault::TileImageSize},
        {"JPEG claiming the tile's size, its data far shorter", JPEG,
         image_test::withJpegSize(jpeg, 800, 600), 800, 600, CgmFault::TileJpegEndsEarly},
        {"PNG cut in its data", PNG, cut(png, png.size() - 20), 8, 6, CgmFault::TilePngMalformed},
        {"PNG cut in its header", PNG, cut(png, 20), 8, 6, CgmFault::TilePngMalformed},
        {"no PNG", PNG, {0x89, 'P', 'N', 'G'}, 8, 6, CgmFault::TilePngMalformed},
        {"PNG of no width", PNG, image_test::withPngSize(png, 0, 6), 8, 6, CgmFault::TilePngMalformed},
        {"PNG smaller than the tile", PNG, png, 9, 6, CgmFault::TileImageSize},
        {"PNG claiming 60000 x 60000 in a small tile", PNG, image_test::withPngSize(png, 60000, 60000), 8, 6,
         CgmFault::TileImageSize},
        {"PNG claiming the tile's 800 x 600, its data far shorter", PNG,
         image_test::withPngSize(png, 800, 600), 800, 600, CgmFault::TilePngMalformed},
        {"a tile of 30000 x 30000 cells, its PNG alike", PNG, image_test::withPngSize(png, 30000, 30000),
         30000, 30000, CgmFault::TileImageTooLarge},
        {"a tile of 4800 x 4800 cells, a JPEG", JPEG, jpeg, 4800, 4800, CgmFault::TileImageTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stepping carries on after a fault, so the list would also show any further fault that
        // the bad tile caused.
        const std::vector<CgmFault> faults =
            stepFaults({{CGM_BEGIN_TILE_ARRAY, imageTileArray(c.columns, c.rows)},
                        {CGM_TILE, tileOf(c.compression, c.image), true}});
        // The tile's fault, then END METAFILE's stop.
        std::string names;
        // Joined into one string, the faults are compared in number, kind and order at once, and a
        // mismatch prints their names.
        for (const CgmFault fault : faults)
            names += std::string(cgmFaultInfo(fault).name) + " ";
        EXPECT_EQ(names, std::string(cgmFaultInfo(c.fault).name) + " AfterEndMetafile ");
        // Not even a part is drawn: a JPEG cut in its scan may have good rows before the cut, so
        // no piece may be added until the whole image has decoded.
        EXPECT_EQ(kernelDouble().count(KernelOp::AddPolygon), 0);
        nextCase();
    }
}

}  // namespace
