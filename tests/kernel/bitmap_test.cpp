// The raster kernel's bitmaps and the vector kernel's drawing into them, through
// the exported entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/render_threads.h"
#include "tests/kernel/vector_objects.h"

namespace {

// A descriptor as the module hands it over: uninitialised bytes.
BitmapHandle garbage()
{
    BitmapHandle bitmap;
    // The fill is a recognisable non-zero pattern, so a field that rkInitBitmap does not set keeps
    // 0xCD bytes and fails the comparisons with zero.
    std::memset(&bitmap, 0xCD, sizeof bitmap);
    return bitmap;
}

class BitmapTest : public ::testing::Test {
protected:
    // Runs after each test of the fixture, so every bitmap a test allocates must be freed and
    // every render ended before its body returns.
    void TearDown() override { EXPECT_EQ(kernel::liveBitmapBlocks(), 0) << "storage or a surface leaked"; }
};

TEST_F(BitmapTest, InitDescribesRowsOfWholeWordsOrRefusesTheSize)
{
    struct Case {
        int32_t width, height, bits;
        // Three bytes per pixel, rounded up to a multiple of four: a width of 401 gives 1203 and
        // so 1204, and 32767 gives 98301 and so 98304. Both sides stop at 32767, and the total
        // size is limited as well: 98304 * 32767 is about 3.2 thousand million bytes.
        int32_t bytesPerRow;  // 0: refused
    };
    const Case cases[] = {
        {1, 1, 24, 4},         {3, 2, 24, 12},  {400, 400, 24, 1200},  {401, 7, 24, 1204},
        {32767, 1, 24, 98304}, {0, 10, 24, 0},  {10, 0, 24, 0},        {-5, 10, 24, 0},
        {32768, 1, 24, 0},     {10, 10, 32, 0}, {32767, 32767, 24, 0},  // more than 2 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        BitmapHandle bitmap = garbage();
        rkInitBitmap(&bitmap, c.width, c.height, c.bits);
        EXPECT_EQ(bitmap.bytesPerRow, c.bytesPerRow);
        // A refused size leaves a height of 0 as well as a row length of 0, and the allocation
        // below must then fail.
        EXPECT_EQ(bitmap.height, c.bytesPerRow != 0 ? c.height : 0);
        EXPECT_EQ(bitmap.hostWord48, 0u) << "every word is set";
        EXPECT_EQ(bitmap.passThrough1, 0u);
        const int32_t allocated = rkAllocBitmap(&bitmap, 1);
        EXPECT_EQ(allocated == FLT_SUCCESS, c.bytesPerRow != 0);
        if (allocated == FLT_SUCCESS) {
            EXPECT_EQ(rkFreeBitmap(&bitmap), FLT_SUCCESS);
        }
    }
}

TEST_F(BitmapTest, RowsAreCopiedWithinTheirBoundsOnly)
{
    BitmapHandle bitmap = garbage();
    rkInitBitmap(&bitmap, 3, 2, 24);  // rows of 9 pixel bytes and 3 pad bytes
    ASSERT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    ASSERT_EQ(rkAccessBitmap(&bitmap), FLT_SUCCESS);

    std::vector<uint8_t> buffer(20, 0xEE);
    // Asks for 20 bytes of a 12-byte row: the row itself is zero because the storage is new, and
    // the remaining 8 bytes must be cleared over the 0xEE filling.
    EXPECT_EQ(rkGetRow(&bitmap, buffer.data(), 1, 20), FLT_SUCCESS);
    EXPECT_EQ(buffer, std::vector<uint8_t>(20, 0)) << "a longer buffer is zeroed past the row";

    buffer.assign(20, 0xEE);
    EXPECT_EQ(rkGetRow(&bitmap, buffer.data(), 0, 5), FLT_SUCCESS);
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(buffer[5], 0xEE) << "nothing past a shorter buffer";

    // The bitmap has rows 0 and 1, so 2 is the first one past the end. A refused call must leave
    // the caller's buffer as it was.
    for (const int32_t row : {-1, 2, 1000}) {
        buffer.assign(20, 0xEE);
        EXPECT_NE(rkGetRow(&bitmap, buffer.data(), row, 12), FLT_SUCCESS) << row;
        EXPECT_EQ(buffer[0], 0xEE) << row;
    }
    // Access is given back before the storage is freed, the reverse of the order in which they
    // were taken. The descriptor itself stays usable for the calls after it, which must fail and
    // not read freed storage.
    EXPECT_EQ(rkReleaseAccess(&bitmap), FLT_SUCCESS);
    EXPECT_EQ(rkFreeBitmap(&bitmap), FLT_SUCCESS);
    EXPECT_NE(rkGetRow(&bitmap, buffer.data(), 0, 12), FLT_SUCCESS) << "no storage after rkFreeBitmap";
    EXPECT_EQ(rkBeginRender(&bitmap), nullptr) << "no drawing surface without storage";
}

// A vector whose extent is (0,0)-(100,100) with the given background and nothing in it.
struct Backdrop {
    VectorHandle vector;
    explicit Backdrop(PackedRgb background, int32_t width, int32_t height)
    {
        vkInit(&vector);
        // Only the upper corner is set here; the lower one is what vkInit leaves. vkInit must
        // therefore run first, or it would undo these fields.
        vector.extentMax = {100, 100, 0, 0};
        vector.background = background;
        // The viewport must match the bitmap the vector is drawn into, as it maps the 100 by 100
        // extent to pixels. For 20 by 20, five units make one pixel.
        vector.viewport = {0, 0, width, height};
    }
    ~Backdrop() { vkFree(&vector); }
};

// Renders `vector` into a fresh width x height bitmap and returns its row `row`.
std::vector<uint8_t> renderedRow(VectorHandle* vector, int32_t width, int32_t height, int32_t row)
{
    BitmapHandle bitmap = garbage();
    rkInitBitmap(&bitmap, width, height, 24);
    EXPECT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    // vkRender takes no bitmap: it draws into the render that rkBeginRender opened on this thread.
    // The begin and end calls must therefore enclose it, on the same thread, and the row is read
    // once the render has ended.
    void* token = rkBeginRender(&bitmap);
    EXPECT_NE(token, nullptr);
    EXPECT_EQ(rkRenderSetup(&bitmap, 0), FLT_SUCCESS);
    EXPECT_EQ(vkRender(vector, 0, 0), FLT_SUCCESS);
    EXPECT_EQ(rkEndRender(token), FLT_SUCCESS);
    // Sized from the descriptor, so the padding at the end of the row is included. Expected rows
    // must list it: two pixels are 6 bytes of colour and 2 of padding.
    std::vector<uint8_t> bytes(static_cast<size_t>(bitmap.bytesPerRow));
    rkGetRow(&bitmap, bytes.data(), row, bitmap.bytesPerRow);
    rkFreeBitmap(&bitmap);
    return bytes;
}

// Begins and ends a render of `bitmap`, drawing `vector` in between unless it is null.
void renderInto(BitmapHandle* bitmap, VectorHandle* vector)
{
    // A failed ASSERT leaves just this helper and not the test that called it.
    void* token = rkBeginRender(bitmap);
    ASSERT_NE(token, nullptr);
    // A null vector gives a begin and an end with nothing between, which shows whether opening a
    // render changes the stored picture.
    if (vector != nullptr) {
        EXPECT_EQ(vkRender(vector, 0, 0), FLT_SUCCESS);
    }
    EXPECT_EQ(rkEndRender(token), FLT_SUCCESS);
}

std::vector<uint8_t> rowOf(BitmapHandle* bitmap, int32_t row)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(bitmap->bytesPerRow));
    EXPECT_EQ(rkGetRow(bitmap, bytes.data(), row, bitmap->bytesPerRow), FLT_SUCCESS);
    return bytes;
}

TEST_F(BitmapTest, ARenderStartsFromWhatTheStorageHolds)
{
    Backdrop backdrop(packRgb(0x11, 0x22, 0x33), 2, 1);
    // Two pixels of 0x11, 0x22, 0x33 in blue, green, red order, then two zero bytes that fill the
    // row up to 8.
    const std::vector<uint8_t> drawn{0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0};
    BitmapHandle bitmap = garbage();
    rkInitBitmap(&bitmap, 2, 1, 24);
    ASSERT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    renderInto(&bitmap, nullptr);
    EXPECT_EQ(rowOf(&bitmap, 0), std::vector<uint8_t>(8, 0)) << "new storage is black";

    renderInto(&bitmap, &backdrop.vector);
    // The empty render has to follow the drawn one: it proves that a new surface starts from the
    // stored pixels and does not write black or leftovers over them.
    renderInto(&bitmap, nullptr);
    EXPECT_EQ(rowOf(&bitmap, 0), drawn) << "a render that draws nothing keeps the picture";

    ASSERT_EQ(rkFreeBitmap(&bitmap), FLT_SUCCESS);
    // Allocates again from the same descriptor without rkInitBitmap, so freeing must leave the
    // size in place. The earlier picture must not show through if the same memory is handed out
    // again.
    ASSERT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    renderInto(&bitmap, nullptr);
    EXPECT_EQ(rowOf(&bitmap, 0), std::vector<uint8_t>(8, 0)) << "storage allocated again is black again";
    rkFreeBitmap(&bitmap);
}

TEST_F(BitmapTest, PixelsAreBlueGreenRedAndRowZeroIsTheBottom)
{
    Backdrop backdrop(packRgb(0x11, 0x22, 0x33), 2, 2);
    // A red rectangle over the bottom half of the extent, with GDI's invisible pen (5).
    VectorPoint corners[4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 50, 0, 0}, {0, 50, 0, 0}};
    const BrushDescriptor brush{20, 1, {BRUSH_SOLID, packRgb(255, 0, 0), 0}};
    const PenDescriptor pen{24, 1, {5, 1, 1, 0}};
    // The pen and brush are added while the object is being initialised, and their indices go
    // straight into it. Braces evaluate from left to right, so the pen is added first.
    PolygonObject polygon{{88, OBJECT_POLYGON, 0, 0},
                          {},
                          vkAddPen(&backdrop.vector, &pen),
                          vkAddBrush(&backdrop.vector, &brush)};
    std::memcpy(polygon.corners, corners, sizeof corners);
    ASSERT_EQ(vkAddPolygon(&backdrop.vector, &polygon), FLT_SUCCESS);

    // The rectangle covers y 0 to 50 of 100, which is one of the two rows. Red in row 0 proves
    // that y grows upwards from the first stored row; red is 255 in the third byte of each pixel.
    const std::vector<uint8_t> bottom = renderedRow(&backdrop.vector, 2, 2, 0);
    const std::vector<uint8_t> top = renderedRow(&backdrop.vector, 2, 2, 1);
    EXPECT_EQ(bottom, (std::vector<uint8_t>{0, 0, 255, 0, 0, 255, 0, 0}));
    EXPECT_EQ(top, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0}));
}

TEST_F(BitmapTest, APenOrBrushWithoutItemDrawsBlackOnePixelAndFillsNothing)
{
    Backdrop backdrop(packRgb(255, 255, 255), 20, 20);
    VectorPoint corners[4] = {{10, 10, 0, 0}, {90, 10, 0, 0}, {90, 90, 0, 0}, {10, 90, 0, 0}};
    // Neither index names an entry: -1 lies below the pen table and 99 beyond the brushes, as none
    // were added. The polygon must still be drawn, with the fallback pen.
    PolygonObject polygon{{88, OBJECT_POLYGON, 0, 0}, {}, -1, 99};
    std::memcpy(polygon.corners, corners, sizeof corners);
    ASSERT_EQ(vkAddPolygon(&backdrop.vector, &polygon), FLT_SUCCESS);

    const std::vector<uint8_t> middle = renderedRow(&backdrop.vector, 20, 20, 10);
    EXPECT_EQ(middle[3 * 10], 255) << "inside: not filled";
    // The edge at 10 of 100 units falls on x 2 of 20 pixels. A line one pixel wide centred there
    // covers half of the pixel on each side, which over white is about 128, so the limit is 160
    // and not 0.
    EXPECT_LT(middle[3 * 2], 160) << "the left edge at x 2: inked";
    EXPECT_EQ(middle[3 * 0], 255) << "outside: one pixel wide";
    // Compares the blue and red bytes of the same pixel: partial cover of black over white leaves
    // them equal.
    EXPECT_EQ(middle[3 * 2], middle[3 * 2 + 2]) << "black, not coloured";
}

// Every row of `vector` rendered into a fresh width x height bitmap, bottom row first.
std::vector<uint8_t> renderedPicture(VectorHandle* vector, int32_t width, int32_t height)
{
    std::vector<uint8_t> picture;
    BitmapHandle bitmap = garbage();
    rkInitBitmap(&bitmap, width, height, 24);
    EXPECT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    renderInto(&bitmap, vector);
    // Rows are joined with their padding, so the length is height times bytesPerRow. Callers that
    // index pixels must step by that row length and not by width * 3.
    for (int32_t row = 0; row < height; ++row) {
        const std::vector<uint8_t> bytes = rowOf(&bitmap, row);
        picture.insert(picture.end(), bytes.begin(), bytes.end());
    }
    rkFreeBitmap(&bitmap);
    return picture;
}

using kernel::test::addBrush;
using kernel::test::addPen;
using kernel::test::addPolygon;

// A picture with something of every kind crossing rows all over: slanted and
// dashed lines of several widths, hatched and solid polygons, filled and
// outlined ellipses, arcs and texts.
void fillWithEverything(VectorHandle* vector)
{
    // The remainders run at different periods so that the kinds mix. Pen styles 0 to 4 leave out
    // the invisible 5, and widths run from 1 to 4. Hatched brushes fall on i = 2, 5, 8 and 11,
    // which use hatches 2 and 5. The colour sums stay within a byte: 20 * 11 is 220 and 200 - 165
    // is 35.
    for (int i = 0; i < 12; ++i) {
        const auto f = static_cast<float>(i);
        const int32_t pen =
            addPen(vector, static_cast<uint32_t>(i % 5), 1 + i % 4,
                   packRgb(static_cast<uint8_t>(20 * i), 90, static_cast<uint8_t>(200 - 15 * i)));
        const int32_t brush = addBrush(vector,
                                       i % 3 == 1   ? BRUSH_HOLLOW
                                       : i % 3 == 2 ? BRUSH_HATCHED
                                                    : BRUSH_SOLID,
                                       packRgb(200, static_cast<uint8_t>(20 * i), 40), i % 6);
        // Six slanted lines stacked in one column, the last ending at 18 + 81.5 = 99.5. The step
        // of 16.3 puts their ends at uneven fractions of a row, so wherever a band is cut, some
        // line is likely to cross it.
        for (int j = 0; j < 6; ++j) {
            const LineObject line{{sizeof(LineObject), OBJECT_LINE, 0, 0},
                                  {3 + 8 * f, 2 + 16.3f * static_cast<float>(j), 0, 0},
                                  {5 + 8 * f, 18 + 16.3f * static_cast<float>(j), 0, 0},
                                  pen};
            ASSERT_EQ(vkAddLine(vector, &line), FLT_SUCCESS);
        }
        addPolygon(
            vector,
            {{8 * f, 7 * f}, {8 * f + 11, 7 * f + 3}, {8 * f + 9, 7 * f + 15}, {8 * f - 2, 7 * f + 12}}, pen,
            brush);
        EllipseObject ellipse{};
        ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
        ellipse.centre = {100 - 7 * f, 9 * f, 0, 0};
        ellipse.start = {110 - 7 * f, 9 * f, 0, 0};
        ellipse.end = {100 - 7 * f, 9 * f + 10, 0, 0};
        // Rounds 3, 7 and 11 draw an arc and not a whole ellipse. The start and end points lie 10
        // units from the centre, to the right and above.
        ellipse.fullFigure = i % 4 == 3 ? 0 : 1;
        ellipse.radiusX = 4 + f;
        ellipse.radiusY = 3 + f / 2;
        ellipse.pen = pen;
        ellipse.brush = brush;
        ASSERT_EQ(vkAddEllipse(vector, &ellipse), FLT_SUCCESS);
        TextObject text{};
        text.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
        text.position = {10 + 5 * f, 95 - 8 * f, 0, 0};
        text.height = 3 + f / 3;
        text.colour = packRgb(0, 0, static_cast<uint8_t>(20 * i));
        // The object holds an address and not the characters. A string literal lives as long as
        // the program, so the address stays good through every later render.
        storeAddress(text.text, "Bands");
        ASSERT_EQ(vkAddText(vector, &text), FLT_SUCCESS);
    }
}

// Drawn in bands on several threads, a picture differs from the one drawn on
// one thread by at most one level in any channel of any pixel.
TEST_F(BitmapTest, BandsOnSeveralThreadsDrawThePictureOfOneThread)
{
    // 257 rows do not divide evenly by 2, 3, 7 or 16, so the bands cannot all be of equal height.
    Backdrop backdrop(packRgb(250, 248, 240), 300, 257);
    fillWithEverything(&backdrop.vector);
    kernel::setRenderThreads(1);
    const std::vector<uint8_t> alone = renderedPicture(&backdrop.vector, 300, 257);
    for (int threads : {2, 3, 7, 16}) {
        kernel::setRenderThreads(threads);
        const std::vector<uint8_t> banded = renderedPicture(&backdrop.vector, 300, 257);
        // Needed before the loop, which indexes both pictures up to the size of the first.
        ASSERT_EQ(banded.size(), alone.size());
        int unlike = 0, largest = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            // The bytes widen to int before the subtraction, so 10 against 12 gives 2 and does not
            // wrap to 254.
            const int difference = std::abs(alone[i] - banded[i]);
            unlike += difference > 1;
            largest = std::max(largest, difference);
        }
        EXPECT_EQ(unlike, 0) << threads << " threads: bytes more than one level off, up to " << largest;
    }
    // The thread count outlives the test, so it is set to 0 here and the tests that follow do not
    // run with the 16 of the last round.
    kernel::setRenderThreads(0);
}

// Fill-only pieces of one brush in a row are one area: no seam shows where
// they meet, and where two overlap, turning either way, the overlap is filled.
TEST_F(BitmapTest, FillOnlyPiecesOfOneBrushFillAsOneArea)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> first, second;
    };
    const Case cases[] = {
        // A square cut along its diagonal into two triangles (each with a corner twice).
        {"meeting on a slant",
         {{10, 10}, {90, 10}, {90, 90}, {90, 90}},
         {{10, 10}, {90, 90}, {10, 90}, {10, 90}}},
        // Two rectangles over each other, the second turning the other way.
        {"overlapping", {{10, 10}, {70, 10}, {70, 90}, {10, 90}}, {{30, 10}, {30, 90}, {90, 90}, {90, 10}}},
    };
    for (const Case& c : cases) {
        Backdrop backdrop(packRgb(255, 255, 255), 100, 100);
        // Style 5 draws no outline. A visible pen would paint over the line where the pieces meet
        // and hide the seam the test looks for.
        const int32_t invisible = addPen(&backdrop.vector, 5, 1, 0);
        const int32_t red = addBrush(&backdrop.vector, BRUSH_SOLID, packRgb(255, 0, 0), 0);
        addPolygon(&backdrop.vector, c.first, invisible, red);
        addPolygon(&backdrop.vector, c.second, invisible, red);
        const std::vector<uint8_t> picture = renderedPicture(&backdrop.vector, 100, 100);
        const size_t rowBytes = picture.size() / 100;
        int notRed = 0;
        // Both cases cover the square from 10 to 90 once joined, the second with an overlap from
        // 30 to 70. The scan stays 5 pixels inside that square to keep the smoothed outer edge out
        // of it.
        for (size_t y = 15; y < 85; ++y)
            for (size_t x = 15; x < 85; ++x)
                notRed += picture[y * rowBytes + 3 * x] != 0 || picture[y * rowBytes + 3 * x + 1] != 0;
        EXPECT_EQ(notRed, 0) << c.name << ": pixels inside the area not wholly red";
    }
}

TEST_F(BitmapTest, EachThreadDrawsIntoItsOwnRender)
{
    // Both refusals return 0: a null vector, and a valid one on a thread that has not opened a
    // render.
    EXPECT_EQ(vkRender(nullptr, 0, 0), 0);
    Backdrop idle(0, 4, 4);
    EXPECT_EQ(vkRender(&idle.vector, 0, 0), 0) << "no render under way on this thread";

    // Sized before the threads start, so it does not grow while they run, and each thread writes
    // to its own element without a lock.
    std::vector<std::vector<uint8_t>> rows(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < rows.size(); ++i) {
        threads.emplace_back([&rows, i] {
            // A grey level for each thread, from 0 to 140, tells the renders apart: a row holding
            // another thread's level means that one drew into the wrong bitmap. Twenty rounds give
            // the renders more chance to overlap.
            const auto level = static_cast<uint8_t>(20 * i);
            Backdrop backdrop(packRgb(level, level, level), 64, 64);
            for (int round = 0; round < 20; ++round)
                rows[i] = renderedRow(&backdrop.vector, 64, 64, 10);
        });
    }
    // The rows are read after all the threads have been joined, since nothing else orders those
    // writes before the reads.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0], 20 * i) << "thread " << i;
}

}  // namespace
