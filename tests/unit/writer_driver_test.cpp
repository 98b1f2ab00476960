// The writer driver: the descriptor bytes, the scale onto 32000 VDC units, the
// conversion of values, the object walk and the failures of open and memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/raster_kernel.h"
#include "tests/unit/writer_fixture.h"
#include "writer/writer.h"

namespace {

TEST_F(WriterTest, EmptyPictureIsTheDescriptorAndTheClosingElements)
{
    const Bytes expected = {
        0x00, 0x20,                                                  // BEGIN METAFILE
        0x10, 0x22, 0x00, 0x01,                                      // METAFILE VERSION 1
        0x12, 0x62, 0x00, 0x01,                                      // COLOUR MODEL RGB
        0x00, 0x68, 0x07, 'P',  'I',  'C',  'T',  'U',  'R',  'E',   // BEGIN PICTURE
        0x20, 0xE3, 0xFF, 0xFF, 0xFF, 0x00,                          // BACKGROUND COLOUR, fill byte
        0x20, 0x42, 0x00, 0x01,                                      // COLOUR SELECTION MODE direct
        0x20, 0x62, 0x00, 0x00,                                      // LINE WIDTH SPECIFICATION MODE absolute
        0x20, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x5D, 0xC0,  // VDC EXTENT 32000 x 24000
        0x00, 0x80,                                                  // BEGIN PICTURE BODY
        0x00, 0xA0,                                                  // END PICTURE
        0x00, 0x40,                                                  // END METAFILE
    };
    ASSERT_EQ(save(), FLT_SUCCESS);
    EXPECT_EQ(readFileBytes(path), expected);
    EXPECT_EQ(kernelDouble().openFlags, std::vector<int32_t>{RK_OPEN_WRITE});
    EXPECT_EQ(kernelDouble().allocSizes, std::vector<uint32_t>{32767});
}

TEST_F(WriterTest, BackgroundIsWrittenRedGreenBlue)
{
    vector.vector.background = 0x563412;
    ASSERT_EQ(save(), FLT_SUCCESS);
    const Bytes file = readFileBytes(path);
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 26), (Bytes{0x20, 0xE3, 0x12, 0x34, 0x56, 0x00}));
}

// Faces other than the default are named in a FONT LIST after COLOUR MODEL,
// the default first; each text selects its face where it changes. A face name
// of all 32 bytes, without a NUL, is taken whole.
TEST_F(WriterTest, FacesAreListedAndSelectedByTheirTexts)
{
    const int32_t times = vector.face("Times New Roman", 700, false);
    const int32_t arial = vector.face("Arial", 400, false);
    const int32_t unnamed = vector.face("", 0, false);
    const int32_t courier = vector.face("Courier New", 400, true);
    const int32_t longest = vector.face("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 0, false);
    for (int32_t font : {times, times, arial, unnamed, courier, longest, 99})
        vector.text(0, 0, "a", 10, 0, font);
    ASSERT_EQ(save(), FLT_SUCCESS);
    const Bytes file = readFileBytes(path);

    const Bytes list = element(CGM_FONT_LIST, Params()
                                                  .string("Arial")
                                                  .string("Times New Roman Bold")
                                                  .string("Courier New Italic")
                                                  .string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
                                                  .bytes);
    ASSERT_GT(file.size(), 10 + list.size());
    EXPECT_EQ(hex(Bytes(file.begin() + 10, file.begin() + 10 + static_cast<long>(list.size()))), hex(list));
    const Bytes text = element(CGM_TEXT, Params().words({0, 0, 1}).string("a").bytes);
    const Bytes expected =
        concat({element(CGM_CHARACTER_HEIGHT, Params().word(800).bytes), element(CGM_TEXT_COLOUR, {0, 0, 0}),
                element(CGM_TEXT_FONT_INDEX, Params().word(2).bytes), text, text,
                element(CGM_TEXT_FONT_INDEX, Params().word(1).bytes), text, text,
                element(CGM_TEXT_FONT_INDEX, Params().word(3).bytes), text,
                element(CGM_TEXT_FONT_INDEX, Params().word(4).bytes), text,
                element(CGM_TEXT_FONT_INDEX, Params().word(1).bytes), text});
    ASSERT_GT(file.size(), expected.size() + 4);
    EXPECT_EQ(hex(Bytes(file.end() - 4 - static_cast<long>(expected.size()), file.end() - 4)), hex(expected));
}

struct ScaleCase {
    const char* name;
    float x1, y1, x2, y2;  // extent
    float px, py;          // a point
    int16_t vdcWidth, vdcHeight;
    int16_t vdcX, vdcY;  // the point in VDC
};

class WriterScaleTest : public WriterTest, public ::testing::WithParamInterface<ScaleCase> {};

// VDC EXTENT and a line from the extent's minimum to the point.
TEST_P(WriterScaleTest, MapsTheLargerSideOnto32000)
{
    const ScaleCase& c = GetParam();
    vector.extent(c.x1, c.y1, c.x2, c.y2);
    vector.line(c.x1, c.y1, c.px, c.py, vector.pen(0, 1, 0));
    ASSERT_EQ(save(), FLT_SUCCESS);
    const Bytes file = readFileBytes(path);

    auto word = [](int16_t value) { return Params().word(value).bytes; };
    const Bytes extent = concat({{0x20, 0xC8, 0, 0, 0, 0}, word(c.vdcWidth), word(c.vdcHeight)});
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(Bytes(file.begin() + 34, file.begin() + 44), extent);
    const Bytes polyline = concat({{0x40, 0x28}, word(0), word(0), word(c.vdcX), word(c.vdcY)});
    EXPECT_EQ(Bytes(file.end() - 14, file.end() - 4), polyline);
}

INSTANTIATE_TEST_SUITE_P(
    Extents, WriterScaleTest,
    ::testing::Values(ScaleCase{"wide", 0, 0, 400, 300, 400, 300, 32000, 24000, 32000, 24000},
                      ScaleCase{"square", 0, 0, 1000, 1000, 500, 250, 32000, 32000, 16000, 8000},
                      // scale 4571.4287109375, the float nearest 32000/7
                      ScaleCase{"tall", 0, 0, 3, 7, 3, 7, 13714, 32000, 13714, 32000},
                      ScaleCase{"offset", 10, 20, 110, 70, 60, 45, 32000, 16000, 16000, 8000},
                      ScaleCase{"zeroWidth", 0, 0, 0, 300, 0, 300, 0, 0, 0, 0},
                      // an extent turned over keeps its direction: its VDC runs to negative values
                      ScaleCase{"negativeWidth", 400, 0, 0, 300, 10, 10, -32000, 24000, -31200, 800},
                      ScaleCase{"negativeHeight", 0, 300, 400, 0, 10, 10, 32000, -24000, 800, -23200}),
    [](const auto& info) { return std::string(info.param.name); });

struct VdcCase {
    float scale, value, origin;
    int16_t vdc;
};

TEST(WriterToVdc, RoundsToNearestHalvesUpAndHoldsTheRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const VdcCase cases[] = {
        {80, 10, 0, 800},
        {1, 2.5f, 0, 3},
        {1, 2.25f, 0, 2},
        // below the extent's minimum: to the nearest integer too
        {1, -0.7f, 0, -1},
        {1, -1.7f, 0, -2},
        {1, -5, 0, -5},
        {1, -0.5f, 0, 0},
        {320, 60, 10, 16000},
        // beyond 16 bits: held at the ends of the range, never wrapped
        {80, 410, 0, 32767},
        {32, 2000, 0, 32767},
        {32, -2000, 0, -32768},
        {80, 1e30f, 0, 32767},
        {80, -inf, 0, -32768},
        {80, nan, 0, 0},
        {0, 1e30f, 0, 0},
    };
    for (const VdcCase& c : cases) {
        CgmWriter writer{};
        writer.scale = c.scale;
        EXPECT_EQ(toVdc(&writer, c.value, c.origin), c.vdc)
            << c.value << " - " << c.origin << " at " << c.scale;
    }
}

// Objects the writer does not represent, a null item and a line whose point
// is missing are skipped, and the objects after them are written.
TEST_F(WriterTest, WalkSkipsWhatItCannotWrite)
{
    const int32_t pen = vector.pen(0, 1, 0);
    vector.line(0, 0, 10, 10, pen);    // 0: type 4
    vector.line(0, 0, 20, 20, pen);    // 1: type -1
    vector.line(0, 0, 30, 30, pen);    // 2: null item
    vector.line(0, 0, 40, 40, pen);    // 3: point B missing
    vector.line(50, 50, 60, 60, pen);  // 4: written, with every line attribute
    vector.item<ObjectHeader>(0).type = 4;
    vector.item<ObjectHeader>(1).type = 0xFFFFFFFF;
    vector.item<LineItem>(3).b = 9999;
    // Calls of vkGetItem in the save: object 0, object 1, then object 2 (with
    // no brush that fills, the objects are not looked over for filled polygons).
    kernelDouble().failAt(KernelOp::GetItem, kernelDouble().count(KernelOp::GetItem) + 3);

    const Bytes expected = concat({
        element(CGM_LINE_TYPE, {0x00, 0x01}),
        element(CGM_LINE_WIDTH, {0x00, 0x50}),  // width 1, scaled
        element(CGM_LINE_COLOUR, {0x00, 0x00, 0x00}),
        element(CGM_POLYLINE, {0x0F, 0xA0, 0x0F, 0xA0, 0x12, 0xC0, 0x12, 0xC0}),
    });
    EXPECT_EQ(body(), expected);
}

TEST_F(WriterTest, FileThatCannotBeCreatedGivesOpenFailure)
{
    path = "/nonexistent-folder/out.cgm";
    EXPECT_EQ(save(), FLT_ERR_OPEN);
    EXPECT_TRUE(kernelDouble().allocSizes.empty());
}

TEST_F(WriterTest, NoParameterBufferLeavesTheFileEmptyAndClosed)
{
    kernelDouble().failAt(KernelOp::Alloc, 1);
    EXPECT_EQ(save(), FLT_ERR_NOMEM);
    EXPECT_EQ(kernelDouble().count(KernelOp::Close), 1);
    EXPECT_TRUE(readFileBytes(path).empty());
}

TEST_F(WriterTest, ExistingFileIsTruncatedAndRewritten)
{
    path = writeTempFile("writer.cgm", Bytes(1000, 0xEE));
    ASSERT_EQ(save(), FLT_SUCCESS);
    EXPECT_EQ(readFileBytes(path).size(), 50u);
}

}  // namespace
