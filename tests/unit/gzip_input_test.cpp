// Gzip-compressed metafiles: loaded as the metafile they inflate to, every
// member's check made, damaged data refused with its result, and inflation
// bounded without the memory of what a bomb inflates to.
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

// BEGIN METAFILE, then 1 GiB of zero bytes (NO-OP elements), deflated in
// chunks to about 1 MiB: refused once past 64 MiB, from memory of its own
// of far less than that.
TEST_F(GzipLoadTest, BombIsRefusedWithoutTheMemoryItInflatesTo)
{
    GzipBuilder bomb(true);
    bomb.add(MetafileBuilder().beginMetafile("bomb").bytes()).add(Bytes(1 << 20, 0), 1024);
    int32_t result = 0;
    drawing(bomb.finish(), &result);
    EXPECT_EQ(result, FLT_ERR_FORMAT);
    const std::vector<uint32_t>& sizes = kernelDouble().allocSizes;
    EXPECT_LT(std::accumulate(sizes.begin(), sizes.end(), uint64_t{0}), uint64_t{1} << 20)
        << "all the blocks of the load, added up";
}

// The limits alone, small: a file is read through an inflater as the stream opens one.
struct LimitCase {
    const char* name;
    Bytes inflated;
    CgmInflateLimits limits;
    CgmInflateState state;
};

class InflaterTest : public ModuleTest {};

TEST_F(InflaterTest, LimitsBoundWhatIsInflated)
{
    Bytes varied(6000);
    for (size_t i = 0; i < varied.size(); ++i)
        varied[i] = static_cast<uint8_t>(i * 7919 >> 3 ^ i);
    const LimitCase cases[] = {
        {"within the floor", Bytes(4000, 0), {4096, 2, 1 << 20}, CgmInflateState::Ended},
        {"past the floor at more than the ratio",
         Bytes(200000, 0),
         {4096, 100, 1 << 20},
         CgmInflateState::TooLarge},
        {"past the floor within the ratio", varied, {4096, 100, 1 << 20}, CgmInflateState::Ended},
        {"past the ceiling within the ratio", varied, {1000, 100, 5000}, CgmInflateState::TooLarge},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTempFile("limits.gz", gzipOf(c.inflated));
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        uint8_t head[2];
        ASSERT_EQ(rkRead(file, head, 2), 2);
        CgmInflater* inflater = cgmInflaterOpen(file, head, 2, c.limits);
        ASSERT_NE(inflater, nullptr);
        Bytes out(c.inflated.size() + 1);
        const int32_t got = cgmInflaterRead(inflater, out.data(), static_cast<int32_t>(out.size()));
        EXPECT_EQ(cgmInflaterState(inflater), c.state);
        if (c.state == CgmInflateState::Ended)
            EXPECT_EQ(Bytes(out.begin(), out.begin() + got), c.inflated);
        else
            EXPECT_LE(got, c.limits.ceiling);
        cgmInflaterClose(inflater);
        rkClose(file);
    }
}

}  // namespace
