// The exports: fltInfo, fltLoad as a vector, fltSave of a file that cannot be written whole, DllMain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "filter/cgmfilter.h"
#include "filter/dll_entry.h"
#include "filter/raster_delivery.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

// Calls the exported functions as a host would, filling in their request records while the kernel
// double counts opens, closes, writes and allocations. For fltInfo the test opens the file and
// stays its owner, so the handle has to survive the call. For fltLoad and fltSave it passes only a
// file name, and the filter has to close what it opened. Save tests first load a vector and then
// write that one out, with faults placed on single kernel calls.
Bytes smallMetafile()
{
    return MetafileBuilder()
        .standardHead(1000, 500)
        .backgroundColour(0x11, 0x22, 0x33)
        .standardTail()
        .bytes();
}

// Holds the host's side of an fltInfo call. hostFile remembers only the latest handle and TearDown
// closes that one, so a test that calls info again closes the earlier handle first.
class InfoTest : public ModuleTest {
protected:
    // Runs fltInfo on `bytes` through a file the test (the host) opened.
    int32_t info(const Bytes& bytes, int32_t width, int32_t height, int32_t mode)
    {
        const std::string path = writeTempFile("info.cgm", bytes);
        hostFile = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        EXPECT_GE(hostFile, 0);
        // The pattern shows afterwards which bytes fltInfo wrote: an untouched 32-bit field still
        // reads 0xABABABAB.
        std::memset(&fileInfo, 0xAB, sizeof fileInfo);
        std::memset(&request, 0, sizeof request);
        request.file = hostFile;
        request.info = &fileInfo;
        request.passThrough1 = 0xDEADBEEF;
        request.passThrough2 = 0x80000001;
        request.width = width;
        request.height = height;
        request.sizingMode = mode;
        rkRead(hostFile, scratch, 1);  // fltInfo must rewind first
        // Counted after the test's own open, so that only calls made inside fltInfo can change the
        // numbers.
        const int opensBefore = kernelDouble().count(KernelOp::Open);
        closesBefore = kernelDouble().count(KernelOp::Close);
        const int32_t result = fltInfo(&request);
        EXPECT_EQ(kernelDouble().count(KernelOp::Open), opensBefore) << "fltInfo opens no file";
        return result;
    }

    void expectHostFileOpen()
    {
        // Looks at the double's records first and then uses the handle, since a file that counts
        // as open must also still seek and read.
        EXPECT_EQ(kernelDouble().openFiles.count(hostFile), 1u);
        EXPECT_EQ(kernelDouble().count(KernelOp::Close), closesBefore);
        EXPECT_GE(rkSeek(hostFile, 0, RK_SEEK_SET), 0);
        EXPECT_GE(rkRead(hostFile, scratch, 2), 0) << "the handle still reads";
    }

    void TearDown() override
    {
        rkClose(hostFile);
        ModuleTest::TearDown();
    }

    int32_t hostFile = -1;
    int closesBefore = 0;
    FileInfo fileInfo{};
    InfoRequest request{};
    uint8_t scratch[4]{};
};

TEST_F(InfoTest, ReportsTheDefaultSizeAndFillsEveryField)
{
    // Neither 0 nor -5 is a usable size, so both sides fall back to 400. A row is then 400 * 3 =
    // 1200 bytes and the image 1200 * 400 = 480000.
    ASSERT_EQ(info(smallMetafile(), 0, -5, 1), FLT_SUCCESS);
    EXPECT_EQ(fileInfo.format, 62);
    EXPECT_EQ(fileInfo.width, 400);
    EXPECT_EQ(fileInfo.height, 400);
    EXPECT_EQ(fileInfo.bitsPerPixel, 24);
    EXPECT_EQ(fileInfo.imageSize, 480000);
    EXPECT_STREQ(fileInfo.compression, "None");
    // The four letters and their terminator fill bytes 0 to 4, so byte 5 is the first that must
    // keep the pattern.
    EXPECT_EQ(static_cast<uint8_t>(fileInfo.compression[5]), 0xAB) << "exactly 5 bytes written";
    EXPECT_EQ(fileInfo.word60, 0u);
    EXPECT_EQ(fileInfo.word64, 0u);
    EXPECT_EQ(fileInfo.passThrough1, 0xDEADBEEFu);
    EXPECT_EQ(fileInfo.passThrough2, 0x80000001u);
    EXPECT_EQ(fileInfo.hostWords0[0], 0xABABABABu) << "host bytes untouched";
    EXPECT_EQ(kernelDouble().count(KernelOp::AdjustSize), 0) << "mode 1 keeps the size";
    expectHostFileOpen();
}

TEST_F(InfoTest, OtherSizingModesAskTheKernel)
{
    ASSERT_EQ(info(smallMetafile(), 300, 300, 2), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().count(KernelOp::AdjustSize), 1);
    // The kernel fits the 2:1 picture into the box.
    EXPECT_EQ(fileInfo.width, 300);
    EXPECT_EQ(fileInfo.height, 150);
    EXPECT_EQ(fileInfo.imageSize, bytesPerRow24(300) * 150);
}

TEST_F(InfoTest, ImageSizeUsesWholeWordRows)
{
    // Rows of three bytes a pixel are rounded up to a multiple of four: 3 pixels take 9 bytes and
    // become 12, 400 need no padding, and 401 take 1203 and become 1204.
    const int32_t widths[][2] = {{1, 4}, {3, 12}, {400, 1200}, {401, 1204}};
    for (const auto& [width, rowBytes] : widths) {
        EXPECT_EQ(bytesPerRow24(width), rowBytes);
        ASSERT_EQ(info(smallMetafile(), width, 10, 1), FLT_SUCCESS);
        EXPECT_EQ(fileInfo.imageSize, rowBytes * 10);
        rkClose(hostFile);
    }
}

// 30000 x 30000 pixels take 2.7 GB: more than the 32-bit size field holds.
TEST_F(InfoTest, ImageTooLargeForTheSizeFieldIsRefused)
{
    EXPECT_EQ(info(smallMetafile(), 30000, 30000, 1), FLT_ERR_NOMEM);
    EXPECT_EQ(fileInfo.imageSize, static_cast<int32_t>(0xABABABAB));
    expectHostFileOpen();
    rkClose(hostFile);
    // Just below the limit: 78000 * 27000 is 2106000000, and a signed 32-bit field holds up to
    // 2147483647.
    ASSERT_EQ(info(smallMetafile(), 26000, 27000, 1), FLT_SUCCESS);
    EXPECT_EQ(fileInfo.imageSize, 78000 * 27000);
}

TEST_F(InfoTest, FailureLeavesFileInfoUnwrittenAndTheFileOpen)
{
    EXPECT_EQ(info(MetafileBuilder().beginPicture().endMetafile().bytes(), 0, 0, 1), FLT_ERR_FORMAT);
    EXPECT_EQ(fileInfo.format, static_cast<int32_t>(0xABABABAB));
    expectHostFileOpen();
    rkClose(hostFile);
    EXPECT_EQ(info({}, 0, 0, 1), FLT_ERR_READ);
    expectHostFileOpen();
}

using LoadTest = VectorLoadTest;

TEST_F(LoadTest, VectorLoadCopiesThePictureIntoTheHostVector)
{
    ASSERT_EQ(load(writeTempFile("load.cgm", smallMetafile())), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().openFlags, (std::vector<int32_t>{RK_OPEN_READ}));
    EXPECT_EQ(vector.readerWord, 1);
    EXPECT_EQ(kernelDouble().count(KernelOp::Copy), 1);
}

TEST_F(LoadTest, ResultOfTheCopyIsHandedOn)
{
    kernelDouble().failAt(KernelOp::Copy, 1, -77);
    EXPECT_EQ(load(writeTempFile("load.cgm", smallMetafile())), -77);
}

TEST_F(LoadTest, FailuresCloseTheFile)
{
    EXPECT_EQ(load("/nonexistent/folder/file.cgm"), FLT_ERR_OPEN);
    // The open comes before any allocation, so a missing file leaves nothing to release.
    EXPECT_EQ(kernelDouble().count(KernelOp::Alloc), 0);
    EXPECT_EQ(load(writeTempFile("empty.cgm", {})), FLT_ERR_READ);
    EXPECT_EQ(load(writeTempFile("picture.cgm", MetafileBuilder().beginPicture().bytes())), FLT_ERR_FORMAT);
    Bytes truncated = smallMetafile();
    truncated.resize(truncated.size() - 3);
    EXPECT_EQ(load(writeTempFile("truncated.cgm", truncated)), FLT_ERR_READ);
    EXPECT_EQ(kernelDouble().count(KernelOp::Copy), 0);
    // Three of the four loads got as far as an open file, and each has to close it although it
    // failed.
    EXPECT_EQ(kernelDouble().count(KernelOp::Close), 3);
}

class SaveWriteTest : public LoadTest {
protected:
    int32_t save(const std::string& path)
    {
        SaveRequest saveRequest{};
        saveRequest.fileName = path.c_str();
        setSavedVector(saveRequest, &vector);
        return fltSave(&saveRequest);
    }
};

// A file that takes fewer bytes than written, or fails when its buffered end
// is flushed, is reported: the saved file would be incomplete.
TEST_F(SaveWriteTest, FailedWritesAreReported)
{
    ASSERT_EQ(load(writeTempFile("source.cgm", smallMetafile())), FLT_SUCCESS);
    const std::string path = writeTempFile("saved.cgm", {});
    ASSERT_EQ(save(path), FLT_SUCCESS);
    // The clean save tells how many writes one save makes, and the loop then fails each of them in
    // turn.
    const int writes = kernelDouble().count(KernelOp::Write);
    ASSERT_GT(writes, 0);
    for (int k = 1; k <= writes; ++k) {
        // The base is taken afresh each time, because a save that fails early makes fewer writes
        // than a full one. The last argument is what the failing write returns, here no bytes
        // taken.
        kernelDouble().failAt(KernelOp::Write, kernelDouble().count(KernelOp::Write) + k, 0);
        EXPECT_EQ(save(path), FLT_ERR_OPEN) << "write " << k;
    }
    kernelDouble().failAt(KernelOp::Close, kernelDouble().count(KernelOp::Close) + 1, -1);
    EXPECT_EQ(save(path), FLT_ERR_OPEN);
    // No call has the number 0, so this disarms the fault, and the save that follows shows that
    // the earlier failures left no lasting effect.
    kernelDouble().failAt(KernelOp::Close, 0);
    EXPECT_EQ(save(path), FLT_SUCCESS);
}

TEST_F(SaveWriteTest, FullDeviceIsReported)
{
    // On Linux /dev/full opens normally but refuses data with a no-space error, so the failure
    // comes from the real file layer and not from the double. Buffered output may meet it only
    // when flushed.
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "no writable /dev/full";
    ASSERT_EQ(load(writeTempFile("source.cgm", smallMetafile())), FLT_SUCCESS);
    EXPECT_EQ(save("/dev/full"), FLT_ERR_OPEN);
}

TEST(DllMainTest, AcceptsEveryReason)
{
    // Windows passes 0 to 3 for process detach, process attach, thread attach and thread detach. A
    // zero returned on process attach would make loading the library fail.
    for (uint32_t reason = 0; reason < 4; ++reason)
        EXPECT_EQ(DllMain(nullptr, reason, nullptr), 1);
}

}  // namespace
