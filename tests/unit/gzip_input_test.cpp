// Gzip-compressed metafiles: loaded as the metafile they inflate to, every
// member's check made, damaged data refused with its result, and inflation
// bounded without the memory of what a bomb inflates to.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "cgm/inflate.h"
#include "host/raster_kernel.h"
#include "tests/fixtures/example_metafiles.h"
#include "tests/fixtures/gzip_builder.h"
#include "tests/support/module_test.h"

namespace {

// What a load handed the vector kernel: the add operations in order with
// every record's bytes that the double kept, and the extent.
std::string drawnByTheLoad(const VectorHandle& vector)
{
    const KernelDouble& k = kernelDouble();
    std::string drawn;
    for (const std::string& op : k.sequence)
        drawn += op + " ";
    const auto append = [&drawn](const auto& records) {
        for (const auto& record : records)
            drawn.append(reinterpret_cast<const char*>(&record), sizeof record);
    };
    append(k.lines);
    append(k.polygons);
    append(k.ellipses);
    append(k.pens);
    append(k.brushes);
    append(k.fonts);
    for (const TextRecord& text : k.texts)
        drawn += text.text;
    append(std::vector<VectorPoint>{vector.extentMin, vector.extentMax});
    return drawn;
}

// Two members: the metafile cut at an odd offset, each part compressed alone.
Bytes twoMembers(const Bytes& metafile)
{
    const size_t cut = metafile.size() / 2 | 1;
    Bytes bytes = gzipOf(Bytes(metafile.begin(), metafile.begin() + static_cast<long>(cut)));
    const Bytes second = gzipOf(Bytes(metafile.begin() + static_cast<long>(cut), metafile.end()));
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

class GzipLoadTest : public VectorLoadTest {
protected:
    // Loads `bytes` through a file; the drawing it made, or the failed result.
    std::string drawing(const Bytes& bytes, int32_t* result)
    {
        resetKernelDouble();
        *result = load(writeTempFile("gzip.cgm", bytes));
        return drawnByTheLoad(vector);
    }
};

TEST_F(GzipLoadTest, LoadsEveryExampleAsItsPlainFile)
{
    for (const ExampleMetafile& example : exampleMetafiles()) {
        SCOPED_TRACE(example.name);
        int32_t plain = 0, single = 0, split = 0;
        const std::string expected = drawing(example.bytes, &plain);
        ASSERT_EQ(plain, FLT_SUCCESS);
        EXPECT_EQ(drawing(gzipOf(example.bytes), &single), expected);
        EXPECT_EQ(single, FLT_SUCCESS);
        EXPECT_EQ(drawing(twoMembers(example.bytes), &split), expected) << "concatenated members";
        EXPECT_EQ(split, FLT_SUCCESS);
    }
}

TEST_F(GzipLoadTest, InfoOfTheCompressedFileIsThePlainFiles)
{
    const Bytes metafile = exampleMetafiles().front().bytes;
    FileInfo infos[2]{};
    const Bytes files[2] = {metafile, gzipOf(metafile)};
    for (int i = 0; i < 2; ++i) {
        const int32_t file =
            rkOpen(writeTempFile("info.cgm", files[i]).c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        InfoRequest request{};
        request.file = file;
        request.info = &infos[i];
        EXPECT_EQ(fltInfo(&request), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().openFiles.count(file), 1u) << "the host's file stays open";
        rkClose(file);
    }
    EXPECT_EQ(std::memcmp(&infos[0], &infos[1], sizeof infos[0]), 0);
    EXPECT_GT(infos[1].width, 0);
}

TEST_F(GzipLoadTest, DamagedCompressedFilesFailWithTheirResult)
{
    const Bytes whole = gzipOf(exampleMetafiles().front().bytes);
    const auto changed = [&whole](auto change) {
        Bytes bytes = whole;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes file;
        int32_t result;
    };
    const Case cases[] = {
        {"cut in its deflate data", changed([](Bytes& b) { b.resize(b.size() / 2); }), FLT_ERR_READ},
        {"cut in its trailer", changed([](Bytes& b) { b.resize(b.size() - 3); }), FLT_ERR_READ},
        {"the magic alone", {CGM_GZIP_ID1, CGM_GZIP_ID2}, FLT_ERR_READ},
        {"a CRC that does not match", changed([](Bytes& b) { b[b.size() - 8] ^= 1; }), FLT_ERR_FORMAT},
        {"a length that does not match", changed([](Bytes& b) { b[b.size() - 4] ^= 1; }), FLT_ERR_FORMAT},
        {"a method other than deflate", changed([](Bytes& b) { b[2] = 7; }), FLT_ERR_FORMAT},
        {"bytes after the member", changed([](Bytes& b) {
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
         }),
         FLT_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t result = 0;
        drawing(c.file, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(kernelDouble().count(KernelOp::Copy), 0) << "nothing reaches the host's vector";
        EXPECT_TRUE(kernelDouble().openFiles.empty());
        EXPECT_TRUE(kernelDouble().liveBlocks.empty());
    }
}

// BEGIN METAFILE, then a NO-OP of 1 GiB of zero bytes in partitions of
// 32766, deflated to about 1.1 MiB: within 1000 times the bytes read, so
// refused at the 1 GiB that nothing inflates beyond, from memory of its own
// of far less than that.
TEST_F(GzipLoadTest, BombIsRefusedWithoutTheMemoryItInflatesTo)
{
    Bytes partitions;
    for (int i = 0; i < 32; ++i) {
        const Bytes partition = {0xFF, 0xFE};  // 32766 bytes, more partitions follow
        partitions.insert(partitions.end(), partition.begin(), partition.end());
        partitions.resize(partitions.size() + 32766, 0);
    }
    const Bytes head = MetafileBuilder().beginMetafile("bomb").raw({0x00, 0x1F}).bytes();
    const Bytes bomb = GzipBuilder().add(head).repeat(partitions, 1024).finish();
    ASSERT_LT(bomb.size(), size_t{2} << 20);
    int32_t result = 0;
    drawing(bomb, &result);
    EXPECT_EQ(result, FLT_ERR_FORMAT);
    const std::vector<uint32_t>& sizes = kernelDouble().allocSizes;
    EXPECT_LT(std::accumulate(sizes.begin(), sizes.end(), uint64_t{0}), uint64_t{1} << 20)
        << "all the blocks of the load, added up";
}

// The limits alone, small: a file is read through an inflater as the stream opens one.
struct LimitCase {
    const char* name;
    Bytes chunk;  // inflated `times` over
    int64_t times;
    CgmInflateLimits limits;
    CgmInflateState state;
};

class InflaterTest : public ModuleTest {};

TEST_F(InflaterTest, LimitsBoundWhatIsInflated)
{
    Bytes varied(1000);
    for (size_t i = 0; i < varied.size(); ++i)
        varied[i] = static_cast<uint8_t>(i * 7919 >> 3 ^ i);
    const LimitCase cases[] = {
        {"within the floor", Bytes(400, 0), 10, {4096, 2, 1 << 20}, CgmInflateState::Ended},
        {"past the floor at more than the ratio",
         Bytes(100000, 0),
         2,
         {4096, 100, 1 << 20},
         CgmInflateState::TooLarge},
        {"past the floor within the ratio", varied, 6, {4096, 100, 1 << 20}, CgmInflateState::Ended},
        {"past the ceiling within the ratio", varied, 6, {1000, 100, 5000}, CgmInflateState::TooLarge},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTempFile("limits.gz", GzipBuilder().repeat(c.chunk, c.times).finish());
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        uint8_t head[2];
        ASSERT_EQ(rkRead(file, head, 2), 2);
        CgmInflater* inflater = cgmInflaterOpen(file, head, 2, c.limits);
        ASSERT_NE(inflater, nullptr);
        const size_t inflated = c.chunk.size() * static_cast<size_t>(c.times);
        Bytes out(inflated + 1);
        const int32_t got = cgmInflaterRead(inflater, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(cgmInflaterState(inflater), c.state);
        if (c.state == CgmInflateState::Ended) {
            ASSERT_EQ(static_cast<size_t>(got), inflated);
            for (int64_t i = 0; i < c.times; ++i)
                EXPECT_TRUE(std::equal(c.chunk.begin(), c.chunk.end(), out.begin() + i * c.chunk.size()));
        } else {
            EXPECT_LE(got, c.limits.ceiling);
        }
        cgmInflaterClose(inflater);
        rkClose(file);
    }
}

}  // namespace
