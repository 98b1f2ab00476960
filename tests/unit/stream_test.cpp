// The element stream: headers in the short and long form, fill bytes,
// partitioned elements, files that end anywhere, and the release of the long buffer.
#include <gtest/gtest.h>

#include "cgm/stream.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

// Feeds hand-built byte sequences to the metafile stream functions and compares the stream's
// fields, its memory use and the bytes written with what the encoding calls for. StreamTest owns
// one read stream, which openOn opens and TearDown closes; the write tests build their own. The
// kernel double records allocations and closes: opening makes one short buffer, a long-form
// element with parameters adds a second block, and the next read frees that block. A header word
// holds four bits of class, seven of id and five of length, where 31 announces a separate length
// word.
CgmElementCode codeOf(const CgmStream& stream)
{
    return {stream.elementClass, stream.elementId};
}

class StreamTest : public ModuleTest {
protected:
    // Also runs for the write tests, which never open `stream`, and after tests that have already
    // closed it, so cgmStreamClose must accept both states.
    void TearDown() override
    {
        cgmStreamClose(&stream);
        ModuleTest::TearDown();
    }

    // Opens a read stream on a file holding `bytes`.
    void openOn(const Bytes& bytes)
    {
        const std::string path = writeTempFile("stream.cgm", bytes);
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        ASSERT_GE(file, 0);
        ASSERT_EQ(cgmStreamOpenRead(&stream, file), FLT_SUCCESS);
    }

    Bytes currentParams() const { return Bytes(stream.params, stream.params + stream.length); }

    CgmStream stream{-1, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0, {}};
};

struct ReadCase {
    const char* name;
    Bytes file;
    int32_t elementClass, elementId, length;
    Bytes params;
    uint32_t longBlock;  // size of the block allocated for the parameters; 0 for none
};

class StreamReadTest : public StreamTest, public ::testing::WithParamInterface<ReadCase> {};

// Every case is followed by END METAFILE, which must be found right after the element.
TEST_P(StreamReadTest, ReadsOneElementAndFindsTheNext)
{
    const ReadCase& c = GetParam();
    Bytes file = c.file;
    // These bytes are class 0, id 2, length 0. Were the 0xEE fill byte of an odd element left
    // unread, the next header would be 0xEE00, class 14 and id 112, and the second read would not
    // match.
    file.insert(file.end(), {0x00, 0x40});
    openOn(file);

    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    EXPECT_EQ(stream.elementClass, c.elementClass);
    EXPECT_EQ(stream.elementId, c.elementId);
    EXPECT_EQ(stream.length, c.length);
    EXPECT_EQ(currentParams(), c.params);
    ASSERT_NE(stream.params, nullptr);  // a live block even without parameters
    const auto& sizes = kernelDouble().allocSizes;
    EXPECT_EQ(sizes.size(), c.longBlock ? 2u : 1u);
    if (c.longBlock) {
        // The fill byte gets no room in the block: 31 parameters ask for 31 bytes, though 32
        // follow the length word.
        EXPECT_EQ(sizes.back(), c.longBlock);
    }

    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    EXPECT_EQ(codeOf(stream), CGM_END_METAFILE);
    EXPECT_EQ(stream.longBuffer, nullptr);
    EXPECT_EQ(kernelDouble().liveBlocks.size(), 1u);  // the short buffer alone
}

// Gives 1, 8, 15 and so on modulo 256. The pattern repeats only after 256 bytes, so a list read
// one byte off does not compare equal.
Bytes longParams(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// `header` must have 31 in its low five bits, and `params` at most 32767 bytes, because the top
// bit of the length word would announce another partition. 31 parameters make 2 + 2 + 31 + 1 = 36
// bytes.
Bytes longElement(uint16_t header, const Bytes& params)
{
    Bytes file{static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header),
               static_cast<uint8_t>(params.size() >> 8), static_cast<uint8_t>(params.size())};
    file.insert(file.end(), params.begin(), params.end());
    if (params.size() % 2)
        file.push_back(0xEE);
    return file;
}

// The five-bit field can state lengths up to 30: 0x403E is class 4, id 1, length 30. 0x403F has 31
// there and takes its length from the next word, even when that is 4 or 0. The names become gtest
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Encodings, StreamReadTest,
    ::testing::Values(
        // clang-format off
        ReadCase{"BeginMetafileWithoutParameters", {0x00, 0x20}, 0, 1, 0, {}, 0},
        ReadCase{"ShortOddLengthSkipsFillByte", {0x40, 0x23, 0xAA, 0xBB, 0xCC, 0xEE}, 4, 1, 3, {0xAA, 0xBB, 0xCC}, 0},
        ReadCase{"ShortThirty", [] { Bytes b{0x40, 0x3E}; auto p = longParams(30); b.insert(b.end(), p.begin(), p.end()); return b; }(),
                 4, 1, 30, longParams(30), 0},
        ReadCase{"LongFormFourBytes", {0x40, 0x3F, 0x00, 0x04, 1, 2, 3, 4}, 4, 1, 4, {1, 2, 3, 4}, 4},
        ReadCase{"LongFormEmpty", {0x40, 0x3F, 0x00, 0x00}, 4, 1, 0, {}, 0},
        ReadCase{"LongFormOddLength", longElement(0x409F, longParams(31)), 4, 4, 31, longParams(31), 31},
        ReadCase{"LongFormMaximum", longElement(0x409F, longParams(32767)), 4, 4, 32767, longParams(32767), 32767},
        ReadCase{"HighestClassAndId", {0xFF, 0xE0}, 15, 127, 0, {}, 0}),
    // clang-format on
    [](const auto& info) { return std::string(info.param.name); });

// Partitions are joined into one parameter list; an odd partition is
// followed by a fill byte; the file cut anywhere inside is a short read.
TEST_F(StreamTest, PartitionsAreJoinedIntoOneList)
{
    // 0x8003 is the continuation bit with a length of 3, 0x8000 the same bit with no data, and
    // 0x0004 lacks the bit and so ends the list.
    const Bytes partitioned = {0x40, 0x3F, 0x80, 0x03, 1, 2, 3, 0,  // first partition, odd: a fill byte
                               0x80, 0x00,                          // an empty one
                               0x00, 0x04, 4,    5,    6, 7};       // the last
    Bytes file = partitioned;
    file.insert(file.end(), {0x00, 0x40});
    openOn(file);
    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    EXPECT_EQ(codeOf(stream), CGM_POLYLINE);
    EXPECT_EQ(currentParams(), (Bytes{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(stream.partitions, 3);
    // Counts all the element occupies in the file, not just its parameters: 2 for the header, then
    // 2 + 3 + 1, 2, and 2 + 4, which makes 16.
    EXPECT_EQ(stream.elementBytes, static_cast<int32_t>(partitioned.size()));
    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    EXPECT_EQ(codeOf(stream), CGM_END_METAFILE) << "END METAFILE right after the last partition";

    // At 4 the header and first length word are whole but the data is gone. A cut at 10, right
    // after the empty partition, must fail too, since its continuation bit promises another.
    for (size_t cut = 4; cut < partitioned.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        cgmStreamClose(&stream);
        openOn(Bytes(partitioned.begin(), partitioned.begin() + static_cast<long>(cut)));
        EXPECT_EQ(cgmReadElement(&stream), FLT_ERR_READ);
    }
}

TEST_F(StreamTest, SkippedPartitionsAreNotKept)
{
    openOn({0x40, 0x3F, 0xFF, 0xFF});  // a partition announcing 32767 bytes the file does not hold
    // Stops after the first length word, so a size the file cannot back is not yet an error.
    ASSERT_EQ(cgmReadHeader(&stream), FLT_SUCCESS);
    EXPECT_EQ(stream.continued, 1);
    EXPECT_EQ(cgmSkipParameters(&stream), FLT_ERR_READ) << "the next length word is missing";

    cgmStreamClose(&stream);
    openOn({0x40, 0x3F, 0x80, 0x01, 9, 0, 0x00, 0x02, 8, 8, 0x00, 0x40});
    ASSERT_EQ(cgmReadHeader(&stream), FLT_SUCCESS);
    const size_t allocations = kernelDouble().allocSizes.size();
    ASSERT_EQ(cgmSkipParameters(&stream), FLT_SUCCESS);
    EXPECT_EQ(stream.length, 0);
    EXPECT_EQ(stream.elementBytes, 10);
    EXPECT_EQ(kernelDouble().allocSizes.size(), allocations) << "nothing is allocated for them";
    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    EXPECT_EQ(codeOf(stream), CGM_END_METAFILE);
}

// Joined lists are held up to CGM_MAX_JOINED_PARAMETERS; a longer one is refused
// before its bytes are read.
TEST_F(StreamTest, JoinedListsHaveAMaximum)
{
    Bytes file = {0x40, 0x3F};
    // Rounding down and adding one puts the total above the maximum, and only the last partition
    // takes it there.
    const int32_t partitions = CGM_MAX_JOINED_PARAMETERS / CGM_MAX_PARAMETERS + 1;
    for (int32_t i = 0; i < partitions; ++i) {
        const int32_t flag = i + 1 < partitions ? 0x80 : 0x00;
        file.insert(file.end(), {static_cast<uint8_t>(flag | 0x7F), 0xFF});
        file.insert(file.end(), CGM_MAX_PARAMETERS + 1, 0x11);  // the data and its fill byte
    }
    openOn(file);
    // The file holds every announced byte, so this refusal cannot be confused with a short read.
    EXPECT_EQ(cgmReadElement(&stream), FLT_ERR_FORMAT);
}

// A file of several elements cut at every byte: the element that is cut is
// reported as a short read, those before it read whole.
TEST_F(StreamTest, FileEndingAnywhereIsAShortRead)
{
    const Bytes whole = MetafileBuilder()
                            .beginMetafile()
                            .element(CGM_POLYLINE, Params().words({1, 2, 3}).byte(9))
                            .longElement(CGM_TEXT, Params().raw(longParams(40)))
                            .endMetafile()
                            .bytes();
    // The ends are 2, 12, 56 and 58: a bare header, a polyline of 7 bytes with its fill byte, a
    // text with a length word and 40 bytes, and another bare header.
    const size_t elementEnds[] = {2, 2 + 2 + 7 + 1, 2 + 2 + 7 + 1 + 4 + 40, whole.size()};
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        openOn(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        int complete = 0;
        int32_t result = FLT_SUCCESS;
        while ((result = cgmReadElement(&stream)) == FLT_SUCCESS)
            ++complete;
        EXPECT_EQ(result, FLT_ERR_READ);
        int expected = 0;
        // With 11 bytes the end at 2 counts, and the end at 12 counts by the exception, so two
        // elements are expected; with 10 bytes only one is.
        for (size_t end : elementEnds)
            // A missing fill byte at the very end still completes its element.
            expected += end <= cut || (end == cut + 1 && end == elementEnds[1]);
        EXPECT_EQ(complete, expected);
        cgmStreamClose(&stream);
        EXPECT_EQ(kernelDouble().liveBlocks.size(), 0u);
    }
}

TEST_F(StreamTest, LongBufferIsReleasedByTheNextReadEvenWhenItFails)
{
    openOn({0x40, 0x3F, 0x00, 0x04, 1, 2, 3, 4});
    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    ASSERT_NE(stream.longBuffer, nullptr);
    EXPECT_EQ(kernelDouble().liveBlocks.size(), 2u);
    // The file ends with the element, so this read finds no header; the old block has to be freed
    // on that path as well.
    EXPECT_EQ(cgmReadElement(&stream), FLT_ERR_READ);
    EXPECT_EQ(stream.longBuffer, nullptr);
    EXPECT_EQ(kernelDouble().liveBlocks.size(), 1u);
}

TEST_F(StreamTest, NoMemoryForTheLongBuffer)
{
    openOn({0x40, 0x3F, 0x00, 0x04, 1, 2, 3, 4});
    // The short buffer made in openOn is the first allocation, so the second is the block for the
    // four parameters.
    kernelDouble().failAt(KernelOp::Alloc, 2);
    EXPECT_EQ(cgmReadElement(&stream), FLT_ERR_NOMEM);
}

TEST_F(StreamTest, NoMemoryForTheShortBufferKeepsTheFileForClosing)
{
    const std::string path = writeTempFile("stream.cgm", {0x00, 0x20});
    const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    kernelDouble().failAt(KernelOp::Alloc, 1);
    // The stream takes over the descriptor even though opening fails; if it were not stored,
    // closing the stream would leave the file open.
    EXPECT_EQ(cgmStreamOpenRead(&stream, file), FLT_ERR_NOMEM);
    EXPECT_EQ(stream.file, file);
    // TearDown's close closes it.
}

TEST_F(StreamTest, ClosingWithoutFileStillReleasesBuffers)
{
    openOn({0x40, 0x3F, 0x00, 0x04, 1, 2, 3, 4});
    ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS);
    // Kept aside because the stream loses it on the next line, and the test then has to close the
    // file itself.
    const int32_t file = stream.file;
    stream.file = -1;
    cgmStreamClose(&stream);
    EXPECT_EQ(kernelDouble().count(KernelOp::Close), 0);
    EXPECT_TRUE(kernelDouble().liveBlocks.empty());
    rkClose(file);
}

struct WriteCase {
    const char* name;
    int32_t length;
    Bytes head;       // expected header and length word
    size_t fileSize;  // everything written
};

class StreamWriteTest : public StreamTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(StreamWriteTest, WritesHeaderParametersAndFill)
{
    const WriteCase& c = GetParam();
    const std::string path = writeTempFile("written.cgm", {});
    const int32_t file = rkOpen(path.c_str(), RK_OPEN_WRITE, RK_PERMIT_WRITE);
    ASSERT_GE(file, 0);
    CgmStream out{};
    ASSERT_EQ(cgmStreamOpenWrite(&out, file), FLT_SUCCESS);
    // Parameter n, counted from 1, is n modulo 256, so the last one written equals the low byte of
    // the length.
    for (int32_t i = 0; i < CGM_MAX_PARAMETERS; ++i)
        out.params[i] = static_cast<uint8_t>(i + 1);
    out.elementClass = 4;
    out.elementId = 4;
    out.length = c.length;
    // The length of 32768 also returns success; only the empty file shows that the element was
    // dropped.
    EXPECT_EQ(cgmWriteElement(&out), FLT_SUCCESS);
    rkClose(out.file);
    rkFree(out.params);

    const Bytes written = readFileBytes(path);
    ASSERT_EQ(written.size(), c.fileSize);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(c.head.size())), c.head);
    if (c.length > 0 && c.length <= CGM_MAX_PARAMETERS) {
        EXPECT_EQ(written[c.head.size()], 1);
        const uint8_t last = c.length % 2 ? 0 : static_cast<uint8_t>(c.length);
        EXPECT_EQ(written.back(), last);
    }
}

// 0x4080 is class 4, id 4, with the length in the low five bits, so 0x409E states 30 and 0x409F
// passes 31 on to the word 0x001F. Three parameters take 2 + 3 + 1 = 6 bytes, and 32767 take 4 +
// 32767 + 1 = 32772.
INSTANTIATE_TEST_SUITE_P(Lengths, StreamWriteTest,
                         ::testing::Values(WriteCase{"Empty", 0, {0x40, 0x80}, 2},
                                           WriteCase{"OddShort", 3, {0x40, 0x83}, 6},
                                           WriteCase{"Thirty", 30, {0x40, 0x9E}, 32},
                                           WriteCase{"ThirtyOne", 31, {0x40, 0x9F, 0x00, 0x1F}, 36},
                                           WriteCase{"Maximum", 32767, {0x40, 0x9F, 0x7F, 0xFF}, 32772},
                                           WriteCase{"TooLongIsDropped", 32768, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
