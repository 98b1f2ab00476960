// The kernels' fast paths: vector arrays of several megabytes, which on Linux
// live in mappings of their own that copies share until written, and file
// handles taken again after a close.
#include <gtest/gtest.h>

#include <string>

#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_vector_kernel.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

VectorPoint point(float x, float y)
{
    return {x, y, 0, 0};
}

void addLines(VectorHandle* vector, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const LineObject line{{sizeof(LineObject), OBJECT_LINE, 0, 0}, point(i, -i), point(i, i), i};
        ASSERT_EQ(vkAddLine(vector, &line), 1);
    }
}

void expectLines(const VectorHandle& vector, int32_t count)
{
    ASSERT_EQ(vector.objects.count, count);
    ASSERT_EQ(vector.points.count, 2 * count);
    for (int32_t i = 0; i < count; i += count / 97 + 1) {
        const auto* line = static_cast<const LineItem*>(vkGetItem(&vector.objects, i));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->pen, i);
        const auto* a =
            static_cast<const VectorPoint*>(vkGetItem(&vector.points, static_cast<int32_t>(line->a)));
        const auto* b =
            static_cast<const VectorPoint*>(vkGetItem(&vector.points, static_cast<int32_t>(line->b)));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->y, -i);
        EXPECT_EQ(b->y, i);
    }
}

TEST(VectorStorageTest, ArraysOnEitherSideOfTheLargeBlockSizeGrowCopyAndGoBack)
{
    const int64_t blocksBefore = kernel::liveVectorBlocks();
    // 300 000 lines fill 19 MB of objects and 9.6 MB of points: both arrays
    // pass from small blocks to large ones and grow further as large ones.
    for (int32_t count : {5000, 300000}) {
        VectorHandle vector;
        ASSERT_EQ(vkInit(&vector), 1);
        addLines(&vector, count);
        expectLines(vector, count);

        VectorHandle copy;
        ASSERT_EQ(vkInit(&copy), 1);
        ASSERT_EQ(vkCopy(&copy, &vector), 1);
        EXPECT_EQ(vkFree(&vector), 1);
        expectLines(copy, count);
        addLines(&copy, 10);  // a copy grows like the original
        EXPECT_EQ(copy.objects.count, count + 10);
        EXPECT_EQ(vkFree(&copy), 1);
        EXPECT_EQ(kernel::liveVectorBlocks(), blocksBefore) << count;
    }
}

void addText(VectorHandle* vector, float x, const char* characters)
{
    TextObject text{};
    text.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    text.position = point(x, x);
    storeAddress(text.text, characters);
    ASSERT_EQ(vkAddText(vector, &text), 1);
}

VectorPoint& pointOf(VectorHandle& vector, int32_t object)
{
    const auto* line = static_cast<const LineItem*>(vkGetItem(&vector.objects, object));
    return *static_cast<VectorPoint*>(vkGetItem(&vector.points, static_cast<int32_t>(line->a)));
}

const char* lastText(const VectorHandle& vector)
{
    const auto* text = static_cast<const TextItem*>(vkGetItem(&vector.objects, vector.objects.count - 1));
    return loadAddress(text->text);
}

// A copy shares nothing visible with its source: whichever side is written
// (through its items or by adding) or freed first, the other keeps what it held.
TEST(VectorStorageTest, ACopyStaysIndependentOfItsSource)
{
    const int64_t blocksBefore = kernel::liveVectorBlocks();
    struct Case {
        int32_t lines;
        bool writeSource;  // otherwise the copy is written
        bool freeSourceFirst;
    };
    for (const Case& c : {Case{1000, true, true}, Case{1000, false, false}, Case{300000, true, false},
                          Case{300000, false, true}, Case{300000, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, write source " << c.writeSource);
        VectorHandle source, copy;
        ASSERT_EQ(vkInit(&source), 1);
        ASSERT_EQ(vkInit(&copy), 1);
        addLines(&source, c.lines);
        addText(&source, 1, "shared text");
        ASSERT_EQ(vkCopy(&copy, &source), 1);

        VectorHandle& written = c.writeSource ? source : copy;
        VectorHandle& kept = c.writeSource ? copy : source;
        pointOf(written, 0).y = 12345;
        pointOf(written, c.lines - 1).x = -1;
        addLines(&written, 3);
        addText(&written, 2, "written side");
        EXPECT_EQ(pointOf(kept, 0).y, 0);
        EXPECT_EQ(pointOf(kept, c.lines - 1).x, c.lines - 1);
        EXPECT_EQ(kept.objects.count, c.lines + 1);
        EXPECT_STREQ(lastText(kept), "shared text");

        VectorHandle& first = c.freeSourceFirst ? source : copy;
        VectorHandle& second = c.freeSourceFirst ? copy : source;
        ASSERT_EQ(vkFree(&first), 1);
        const auto* text = static_cast<const TextItem*>(vkGetItem(&second.objects, c.lines));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(loadAddress(text->text), "shared text");
        EXPECT_EQ(pointOf(second, 1).y, -1);
        ASSERT_EQ(vkFree(&second), 1);
        EXPECT_EQ(kernel::liveVectorBlocks(), blocksBefore);
    }
}

// The host lowered the count of a large array: the slots past it still hold
// texts, which the source alone gives back.
TEST(VectorStorageTest, ACopyOfALoweredCountTakesNoTextsPastIt)
{
    const int64_t blocksBefore = kernel::liveVectorBlocks();
    VectorHandle source, copy;
    ASSERT_EQ(vkInit(&source), 1);
    ASSERT_EQ(vkInit(&copy), 1);
    addLines(&source, 300000);
    for (int i = 0; i < 50; ++i)
        addText(&source, static_cast<float>(i), "past the count");
    source.objects.count = 300000;
    ASSERT_EQ(vkCopy(&copy, &source), 1);
    EXPECT_EQ(copy.objects.count, 300000);
    EXPECT_EQ(vkGetItem(&copy.objects, 300000), nullptr);
    ASSERT_EQ(vkFree(&copy), 1);
    ASSERT_EQ(vkFree(&source), 1);
    EXPECT_EQ(kernel::liveVectorBlocks(), blocksBefore);
}

TEST(FileSlotsTest, AHandleTakenAgainStartsAfreshAndTheOldOneIsClosed)
{
    const std::string first = writeTempFile("slot-first.bin", Bytes(100000, 0x11));
    const std::string second = writeTempFile("slot-second.bin", Bytes{1, 2, 3, 4, 5});

    const int32_t handle = rkOpen(first.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    ASSERT_GE(handle, 0);
    uint8_t bytes[8] = {};
    ASSERT_EQ(rkRead(handle, bytes, 2), 2);  // the buffer now holds the first file
    ASSERT_EQ(rkSeek(handle, 50000, RK_SEEK_SET), 50000);
    ASSERT_EQ(rkClose(handle), 0);
    EXPECT_EQ(rkRead(handle, bytes, 1), -1);
    EXPECT_EQ(rkSeek(handle, 0, RK_SEEK_SET), -1);
    EXPECT_EQ(rkClose(handle), -1);

    // The lowest free handle is the one just given back.
    const int32_t again = rkOpen(second.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    ASSERT_EQ(again, handle);
    EXPECT_EQ(rkRead(again, bytes, 8), 5);
    EXPECT_EQ(Bytes(bytes, bytes + 5), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(rkRead(again, bytes, 1), 0);
    EXPECT_EQ(rkClose(again), 0);
}

}  // namespace
