// Text as the cairo drawing lays it on a bitmap: its baseline starts at the
// text's position and runs in the direction of its font's escapement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace {

constexpr int32_t SIDE = 200;  // pixels; the extent is 100 units square, 2 pixels a unit

struct Ink {
    long count = 0;
    double x = 0, y = 0;  // the centre of the ink, in vector units (y up)
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
};

// Renders `vector` onto a white bitmap of its viewport's size and finds the
// centre and the box of what is not white, in the units of its 100 by 100 extent.
Ink inkOf(VectorHandle* vector)
{
    const int32_t width = vector->viewport.right, height = vector->viewport.bottom;
    const double unitX = width / 100.0, unitY = height / 100.0;
    BitmapHandle bitmap{};
    rkInitBitmap(&bitmap, width, height, 24);
    EXPECT_EQ(rkAllocBitmap(&bitmap, 1), FLT_SUCCESS);
    void* token = rkBeginRender(&bitmap);
    EXPECT_NE(token, nullptr);
    EXPECT_EQ(vkRender(vector, 0, 0), FLT_SUCCESS);
    EXPECT_EQ(rkEndRender(token), FLT_SUCCESS);
    Ink ink;
    std::vector<uint8_t> row(static_cast<size_t>(bitmap.bytesPerRow));
    for (int32_t y = 0; y < height; ++y) {  // row 0 is the bottom
        rkGetRow(&bitmap, row.data(), y, bitmap.bytesPerRow);
        for (int32_t x = 0; x < width; ++x) {
            if (row[3 * x] < 128) {
                ++ink.count;
                ink.x += (x + 0.5) / unitX;
                ink.y += (y + 0.5) / unitY;
                ink.left = std::min(ink.left, x / unitX), ink.right = std::max(ink.right, (x + 1) / unitX);
                ink.bottom = std::min(ink.bottom, y / unitY), ink.top = std::max(ink.top, (y + 1) / unitY);
            }
        }
    }
    rkFreeBitmap(&bitmap);
    if (ink.count > 0)
        ink.x /= static_cast<double>(ink.count), ink.y /= static_cast<double>(ink.count);
    return ink;
}

// One text of five capitals, 10 units high, at (`x`, `y`) in a font with
// `escapement`, and with `width` against a height of -1000 where it is not 0.
struct TurnedText {
    VectorHandle vector{};
    TurnedText(int32_t escapement, bool mirrored, int32_t width = 0, float x = 50, float y = 50)
    {
        vkInit(&vector);
        vector.extentMin = {mirrored ? 100.0f : 0.0f, 0, 0, 0};
        vector.extentMax = {mirrored ? 0.0f : 100.0f, 100, 0, 0};
        vector.background = packRgb(255, 255, 255);
        vector.viewport = {0, 0, SIDE, SIDE};
        FontDescriptor font{sizeof(FontDescriptor), 1, {}};
        font.font.escapement = font.font.orientation = escapement;
        if (width != 0)
            font.font.width = width, font.font.height = -1000;
        std::strcpy(font.font.faceName, "Arial");
        TextObject text{};
        text.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
        text.position = {x, y, 0, 0};
        text.font = vkAddFont(&vector, &font);
        text.height = 10;
        text.width = 50;
        storeAddress(text.text, "HHHHH");
        EXPECT_EQ(vkAddText(&vector, &text), FLT_SUCCESS);
    }
    ~TurnedText() { vkFree(&vector); }
};

TEST(TextDrawingTest, TheBaselineRunsAlongTheEscapementFromThePosition)
{
    struct Case {
        int32_t escapement;  // tenths of a degree, counter-clockwise in the vector
        bool mirrored;       // the extent's x runs backwards
        double along;        // the direction of the baseline on the page, degrees
    };
    const Case
        cases[] =
            {
                {0, false, 0},    {900, false, 90},   {1800, false, 180}, {2700, false, 270},
                {450, false, 45}, {-900, false, 270}, {3150, false, 315}, {900, true, 90},
                {450, true, 135},  // mirrored: the direction is carried through the mapping
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "escapement " << c.escapement << (c.mirrored ? " mirrored" : ""));
        TurnedText text(c.escapement, c.mirrored);
        const Ink ink = inkOf(&text.vector);
        ASSERT_GT(ink.count, 100);
        // The capitals' centre lies about half their run along the baseline and
        // half their height across it, to the left of the baseline's direction.
        const double a = c.along * M_PI / 180;
        const double dx = ink.x - 50, dy = ink.y - 50;
        const double along = dx * std::cos(a) + dy * std::sin(a);
        const double across = -dx * std::sin(a) + dy * std::cos(a);
        EXPECT_GT(along, 15);
        EXPECT_LT(along, 30);
        EXPECT_NEAR(across, 5, 1.5);
    }
}

TEST(TextDrawingTest, AFontsWidthAgainstItsHeightStretchesTheCharactersAcross)
{
    TurnedText natural(0, false, 0, 5, 50);
    const Ink plain = inkOf(&natural.vector);
    for (const int32_t width : {500, 1500}) {
        SCOPED_TRACE(width);
        for (const int32_t escapement : {0, 900}) {
            const bool across = escapement == 0;
            TurnedText stretched(escapement, false, width, across ? 5 : 50, across ? 50 : 5);
            const Ink ink = inkOf(&stretched.vector);
            const double length = across ? ink.right - ink.left : ink.top - ink.bottom;
            const double height = across ? ink.top - ink.bottom : ink.right - ink.left;
            EXPECT_NEAR(length / (plain.right - plain.left), width / 1000.0, 0.1 * width / 1000.0);
            EXPECT_NEAR(height, plain.top - plain.bottom, 1) << "as high as before";
            EXPECT_NEAR(across ? ink.left : ink.bottom, 5, 2.5) << "from the text's position";
        }
    }
}

// A picture drawn twice as wide as high keeps a text's extent in the vector's
// units, its characters as much wider, along the baseline whichever way it runs.
TEST(TextDrawingTest, APictureDrawnWiderThanHighWidensItsTexts)
{
    for (const int32_t escapement : {0, 900}) {
        SCOPED_TRACE(escapement);
        const bool across = escapement == 0;
        TurnedText square(escapement, false, 0, across ? 5 : 50, across ? 50 : 5);
        TurnedText wide(escapement, false, 0, across ? 5 : 50, across ? 50 : 5);
        wide.vector.viewport = {0, 0, 2 * SIDE, SIDE};
        const Ink a = inkOf(&square.vector), b = inkOf(&wide.vector);
        EXPECT_NEAR(b.right - b.left, a.right - a.left, 0.08 * (a.right - a.left));
        EXPECT_NEAR(b.top - b.bottom, a.top - a.bottom, 0.08 * (a.top - a.bottom));
    }
}

}  // namespace
