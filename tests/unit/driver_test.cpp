// The reader driver: the first element, END METAFILE, the info-only stop,
// skipped elements and what is never read.
#include <gtest/gtest.h>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/core/reader.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

// Fixture for the reader driver. Each test builds metafile bytes, runs them through parse and then
// looks at the return code, the state left in the reader and the calls counted by the kernel
// double. The reader is still filled when parse returns, so a test that parses again must release
// it first; TearDown releases what the last parse left, also when that parse failed.
class DriverTest : public ModuleTest {
protected:
    // Parses `bytes` as a file; the reader is released afterwards, unless kept for inspection.
    int32_t parse(const Bytes& bytes, int32_t infoOnly = 0)
    {
        const std::string path = writeTempFile("driver.cgm", bytes);
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        // An ASSERT cannot be used here because it returns void and parse returns a value, so a
        // failed open is recorded and the parse still runs.
        EXPECT_GE(file, 0);
        // Set on every call, so the mode of an earlier parse in the same test does not carry over.
        reader.infoOnly = infoOnly;
        return cgmReaderParse(&reader, file);
    }

    void TearDown() override
    {
        // Comes before the base TearDown, which therefore runs with the reader already released.
        cgmReaderRelease(&reader);
        ModuleTest::TearDown();
    }

    // GoogleTest builds a new fixture object for each test, so no reader state passes from one
    // test to the next.
    CgmReader reader{};
};

TEST_F(DriverTest, FirstElementMustBeBeginMetafile)
{
    // No bytes and a single byte both fall short of the two-byte header word, which gives a read
    // error. The BEGIN PICTURE case below has a complete header of the wrong element, which gives
    // a format error instead.
    EXPECT_EQ(parse({}), FLT_ERR_READ);
    cgmReaderRelease(&reader);
    EXPECT_EQ(parse({0x00}), FLT_ERR_READ);
    cgmReaderRelease(&reader);
    EXPECT_EQ(parse(MetafileBuilder().beginPicture().endMetafile().bytes()), FLT_ERR_FORMAT);
    cgmReaderRelease(&reader);
    // 0x003F is class 0, id 1 with length 31, the long-form mark. 0x8002 then announces two data
    // bytes with the partition flag set, so another length word must follow, and the file ends
    // there.
    EXPECT_EQ(parse({0x00, 0x3F, 0x80, 0x02, 0x01, 0x41}), FLT_ERR_READ);  // partitioned, no next partition
    cgmReaderRelease(&reader);
    // failAt takes the absolute number of a call, and the parses above may already have allocated;
    // count + 1 picks the first allocation of the next parse.
    kernelDouble().failAt(KernelOp::Alloc, kernelDouble().count(KernelOp::Alloc) + 1);
    EXPECT_EQ(parse(MetafileBuilder().beginMetafile().endMetafile().bytes()), FLT_ERR_NOMEM);
}

TEST_F(DriverTest, EmptyMetafileFinalizesAWhiteVectorWithoutDescriptors)
{
    // An unusual code from the first finalize shows two things at once: the call was made, and its
    // result comes back from the parse unchanged.
    kernelDouble().failAt(KernelOp::Finalize, 1, 42);
    EXPECT_EQ(parse(MetafileBuilder().beginMetafile("x").endMetafile().bytes()), 42);
    EXPECT_EQ(reader.vector.background, 0xFFFFFFu);
    EXPECT_EQ(reader.vector.readerWord, 1);
    EXPECT_TRUE(kernelDouble().sequence.empty());
}

TEST_F(DriverTest, NothingAfterEndMetafileIsRead)
{
    Bytes bytes = MetafileBuilder().beginMetafile().endMetafile().bytes();
    // Read as a header, 0xFFFF is a long form whose length word has just one byte left, so a
    // driver that went on could not decode it.
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0x12});  // garbage, and an incomplete header
    EXPECT_EQ(parse(bytes), FLT_SUCCESS);
    // The count covers the whole parse, so even a harmless look past END METAFILE would show here.
    EXPECT_EQ(kernelDouble().count(KernelOp::Read), 2);
}

TEST_F(DriverTest, MissingEndMetafileIsAShortRead)
{
    EXPECT_EQ(parse(MetafileBuilder().standardHead().bytes()), FLT_ERR_READ);
    cgmReaderRelease(&reader);
    // Info-only mode does not excuse a missing END METAFILE when no VDC EXTENT came first to stop
    // the parse.
    EXPECT_EQ(parse(MetafileBuilder().beginMetafile().bytes(), 1), FLT_ERR_READ);
}

TEST_F(DriverTest, UnknownElementsOfOddLengthAreSkippedWithTheirFill)
{
    // Lengths 3 and 33 are odd, and 33 also needs the long form. If the fill byte were not passed
    // over, the next header would be read one byte early and END METAFILE would be missed.
    const Bytes bytes =
        MetafileBuilder()
            .beginMetafile()
            .element(CGM_AUXILIARY_COLOUR, Params().byte(1).byte(2).byte(3))  // AUXILIARY COLOUR: ignored
            .element(CgmElementCode{9, 127}, Params().raw(Bytes(33, 0x20)))   // long and odd
            .element(CgmElementCode{2, 99})
            .endMetafile()
            .bytes();
    EXPECT_EQ(parse(bytes), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().count(KernelOp::Finalize), 1);
}

TEST_F(DriverTest, InfoOnlyStopsRightAfterVdcExtent)
{
    // There is no END METAFILE, so success can come only from stopping at VDC EXTENT.
    Bytes bytes = MetafileBuilder().beginMetafile().vdcExtent(0, 0, 100, 50).bytes();
    bytes.insert(bytes.end(), {0xAB});  // never reached
    EXPECT_EQ(parse(bytes, 1), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().count(KernelOp::Finalize), 0);

    cgmReaderRelease(&reader);
    // A VDC EXTENT of another length is ignored by its handler but still ends the parse.
    bytes = MetafileBuilder()
                .beginMetafile()
                .element(CGM_VDC_EXTENT, Params().words({0, 0, 0, 0, 0, 0, 0, 0}))
                .bytes();
    EXPECT_EQ(parse(bytes, 1), FLT_SUCCESS);
}

TEST_F(DriverTest, InfoOnlyWithoutVdcExtentRunsToTheEndWithoutFinalizing)
{
    EXPECT_EQ(parse(MetafileBuilder().beginMetafile().beginPicture().endPicture().endMetafile().bytes(), 1),
              FLT_SUCCESS);
    // Reaching END METAFILE is not enough to finalize: info-only mode leaves that out on this path
    // too.
    EXPECT_EQ(kernelDouble().count(KernelOp::Finalize), 0);
}

TEST_F(DriverTest, PartitionedElementsAreReadWholeOrPassedOver)
{
    Bytes bytes = MetafileBuilder().beginMetafile().bytes();
    // The first partition ends inside the third word. Joined, the data is 0 0, 0 0, 0 10, 0 20,
    // the points (0,0) and (10,20); decoding the partitions separately would split the 10.
    const Bytes polyline = partitionedElement(CGM_POLYLINE, {{true, {0, 0, 0, 0, 0}}, {false, {10, 0, 20}}});
    // Covers the longest partition a 15-bit length allows, and a final partition with no data,
    // which still has to be consumed because it carries the cleared flag.
    const Bytes unknown =
        partitionedElement({9, 9}, {{true, Bytes(32767, 1)}, {true, Bytes(9, 2)}, {false, {}}});
    bytes.insert(bytes.end(), polyline.begin(), polyline.end());
    bytes.insert(bytes.end(), unknown.begin(), unknown.end());
    const Bytes end = MetafileBuilder().endMetafile().bytes();
    bytes.insert(bytes.end(), end.begin(), end.end());
    EXPECT_EQ(parse(bytes), FLT_SUCCESS);
    // Two points make one line, and the unknown element adds none.
    EXPECT_EQ(kernelDouble().count(KernelOp::AddLine), 1);
}

// What cgmReaderStep says of each element.
TEST_F(DriverTest, EachStepReportsWhatBecameOfItsElement)
{
    const Bytes bytes = MetafileBuilder()
                            .beginMetafile()
                            .element(CGM_POLYLINE, Params().words({0, 0, 10, 10}))  // drawn
                            .element(CGM_POLYLINE, Params().words({0, 0}))          // one point
                            .element(CGM_APPLICATION_DATA, Params().byte(7))        // no handler
                            .element(CGM_VDC_TYPE, Params().word(5))                // not a VDC type
                            .endMetafile()
                            .bytes();
    const std::string path = writeTempFile("steps.cgm", bytes);
    ASSERT_EQ(cgmReaderOpen(&reader, rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ)), FLT_SUCCESS);
    // One row per step, starting with BEGIN METAFILE itself, since opening the reader does not
    // consume it. Result 1 is FLT_SUCCESS: ignored and skipped elements let the parse go on, and
    // only the bad VDC type stops it, before END METAFILE is reached.
    const struct {
        CgmOutcome outcome;
        int32_t result;
        CgmFault fault;
    } expected[] = {{CGM_APPLIED, 1, CgmFault::None},
                    {CGM_APPLIED, 1, CgmFault::None},
                    {CGM_IGNORED, 1, CgmFault::FewerThanTwoPoints},
                    {CGM_SKIPPED, 1, CgmFault::None},
                    {CGM_STOPPED, FLT_ERR_FORMAT, CgmFault::VdcTypeUnknown}};
    for (const auto& e : expected) {
        CgmStep step;
        EXPECT_EQ(cgmReaderStep(&reader, &step), e.result);
        EXPECT_EQ(step.outcome, e.outcome) << reader.elementsRead;
        EXPECT_EQ(step.result, e.result);
        EXPECT_EQ(step.fault, e.fault) << reader.elementsRead;
        EXPECT_EQ(step.reason, cgmFaultInfo(e.fault).message) << reader.elementsRead;
    }

    // A file cut inside an element stops the step that reads it; after END METAFILE nothing is read.
    cgmReaderRelease(&reader);
    Bytes cut = MetafileBuilder().beginMetafile().element(CGM_POLYLINE, Params().words({1, 2, 3, 4})).bytes();
    // The polyline has eight data bytes and keeps seven, so its header still decodes and the fault
    // arises in the data.
    cut.resize(cut.size() - 1);
    const std::string cutPath = writeTempFile("cut.cgm", cut);
    ASSERT_EQ(cgmReaderOpen(&reader, rkOpen(cutPath.c_str(), RK_OPEN_READ, RK_PERMIT_READ)), FLT_SUCCESS);
    CgmStep step;
    EXPECT_EQ(cgmReaderStep(&reader, &step), FLT_SUCCESS);
    EXPECT_EQ(cgmReaderStep(&reader, &step), FLT_ERR_READ);
    EXPECT_EQ(step.outcome, CGM_STOPPED);
    EXPECT_EQ(step.fault, CgmFault::FileEndsInElement);
}

}  // namespace
