// fltLoad with a bitmap: the picture rendered into a private bitmap and handed
// to the host row by row, and every failure exit with what it releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

// The marker values all differ, so an argument or word that lands in the wrong place fails its
// comparison instead of matching by chance.
constexpr uintptr_t CONTEXT = 0xC0DE;
constexpr uintptr_t VALUE = 0x5A5A;
constexpr uint32_t PASS_1 = 0xDEADBEEF, PASS_2 = 0x80000001;
constexpr uint32_t HOST_WORD = 0x12345678;
// What a 32-bit word of the host bitmap holds after the fixture fills it with 0xAB bytes; a word
// still equal to this was not written by the load.
constexpr uint32_t UNTOUCHED = 0xABABABAB;

// One callback call, copied while it runs. The row buffer is reused and is gone once the load
// returns, so `row` serves for comparing addresses and must not be read later; the pixel bytes are
// taken at call time for that reason.
struct RowCall {
    uintptr_t context;
    BitmapHandle* bitmap;
    void* row;
    int32_t flags, rowNumber, rows;
    uintptr_t value;
    uint32_t passThrough1, passThrough2, hostWord48;  // the host bitmap as the callback sees it
    uint8_t blue, green, red;                         // the row's middle pixel
};

// What the host's callback saw, and how it answers.
struct Host {
    std::vector<RowCall> calls;
    int32_t width = 0;  // pixels per row, for reading the middle pixel
    // Row numbers start at 0, so -1 matches no row and the host accepts them all.
    int refuseAt = -1;  // row number answered with `refusal`
    int32_t refusal = 0;
};

// The callback is a plain function and its context argument carries a marker under test, so it
// reaches the running test's host through this pointer. SetUp sets it and TearDown clears it.
Host* theHost = nullptr;

int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle* bitmap, void* row, int32_t flags, int32_t rowNumber,
                         int32_t rows, uintptr_t value)
{
    // Integer division comes first, so the offset falls on a whole pixel of three bytes: a width
    // of 400 gives pixel 200 at byte 600, a width of 25 gives pixel 12 at byte 36.
    const auto* pixel = static_cast<const uint8_t*>(row) + theHost->width / 2 * 3;
    theHost->calls.push_back({context, bitmap, row, flags, rowNumber, rows, value, bitmap->passThrough1,
                              bitmap->passThrough2, bitmap->hostWord48, pixel[0], pixel[1], pixel[2]});
    // The row is recorded before the answer is chosen, so a refused row still counts among the
    // calls.
    return rowNumber == theHost->refuseAt ? theHost->refusal : FLT_SUCCESS;
}

// A white picture whose top tenth is a red band.
Bytes redBandOnTop()
{
    // The rectangle overhangs the picture by 10 units on the left, right and top, which keeps
    // those sides of its boundary out of view. Its lower side at 900 of 1000 leaves a band of 100
    // units, or 40 rows in a picture 400 rows high.
    return MetafileBuilder()
        .standardHead(1000, 1000)
        .element(CGM_INTERIOR_STYLE, Params().word(1))      // INTERIOR STYLE solid
        .element(CGM_FILL_COLOUR, Params().rgb(255, 0, 0))  // FILL COLOUR
        .element(CGM_LINE_COLOUR, Params().rgb(255, 0, 0))  // LINE COLOUR
        .element(CGM_RECTANGLE, Params().point(-10, 900).point(1010, 1010))
        .standardTail()
        .bytes();
}

class RasterDeliveryTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        theHost = &host;
        // Filling the whole descriptor with a known byte shows later which words the load wrote.
        // hostWord48 gets a value of its own, so that being cleared and being left alone can be
        // told apart.
        std::memset(&bitmap, 0xAB, sizeof bitmap);
        bitmap.hostWord48 = HOST_WORD;
    }

    void TearDown() override
    {
        // Checked after each test of this fixture, on top of what the test itself expects, and
        // before the base class tears down.
        EXPECT_EQ(kernel::liveBitmapBlocks(), 0) << "bitmap storage or a drawing surface leaked";
        theHost = nullptr;
        ModuleTest::TearDown();
    }

    int32_t load(const Bytes& bytes, int32_t width, int32_t height, int32_t mode = 1)
    {
        path = writeTempFile("raster.cgm", bytes);
        // A width of 0 asks for the default size, so the callback needs that size to find the
        // middle pixel. With a sizing mode that narrows the picture this would no longer be the
        // row's width, and the callback would read at the wrong offset.
        host.width = width > 0 ? width : DEFAULT_SIZE;
        LoadRequest request{};
        // The request points into `path`, which must stay unchanged until fltLoad returns.
        request.fileName = path.c_str();
        request.bitmap = &bitmap;
        request.callback = takeRow;
        request.callbackValue = VALUE;
        request.callbackContext = CONTEXT;
        request.passThrough1 = PASS_1;
        request.passThrough2 = PASS_2;
        request.width = width;
        request.height = height;
        request.sizingMode = mode;
        return fltLoad(&request);
    }

    // The 1-based number of the last rkAlloc call of `size` in a successful load.
    int allocationNumber(const Bytes& bytes, int32_t width, int32_t height, uint32_t size)
    {
        // A non-fatal check, because the ASSERT macros need a function returning void. If the load
        // fails, the numbers below mean nothing but the test is already marked failed.
        EXPECT_EQ(load(bytes, width, height), FLT_SUCCESS);
        const auto& sizes = kernelDouble().allocSizes;
        // Searching from the back finds the last allocation of this size, and the distance to
        // rend() is its 1-based number from the front: in sizes 40, 300, 300, 8 a search for 300
        // gives 3. With no match the result is 0.
        const auto last = std::find(sizes.rbegin(), sizes.rend(), size);
        EXPECT_NE(last, sizes.rend()) << "no allocation of " << size << " bytes";
        const int number = static_cast<int>(sizes.rend() - last);
        // `sizes` refers into the kernel double, so the number is worked out before the reset.
        // Calls and bitmap are then put back as SetUp left them, so the trial load leaves no trace
        // in the next one.
        resetKernelDouble();
        host.calls.clear();
        std::memset(&bitmap, 0xAB, sizeof bitmap);
        bitmap.hostWord48 = HOST_WORD;
        return number;
    }

    Host host;
    BitmapHandle bitmap{};
    std::string path;
};

TEST_F(RasterDeliveryTest, DeliversEveryRowTopFirstWithTheSevenArguments)
{
    ASSERT_EQ(load(redBandOnTop(), 0, 0), FLT_SUCCESS);

    ASSERT_EQ(host.calls.size(), 400u) << "a request of 0 by 0 renders 400 by 400";
    EXPECT_EQ(kernelDouble().count(KernelOp::GetRow), 400);
    EXPECT_EQ(std::count(kernelDouble().allocSizes.begin(), kernelDouble().allocSizes.end(), 1200u), 1)
        << "one row buffer of one row";
    for (int32_t d = 0; d < 400; ++d) {
        const RowCall& call = host.calls[static_cast<size_t>(d)];
        // The value 3 is common to all rows; the first adds 4 and the last adds 8, giving 7 and
        // 11.
        const int32_t flags = d == 0 ? 7 : d == 399 ? 11 : 3;
        EXPECT_EQ(call.flags, flags) << "row " << d;
        EXPECT_EQ(call.rowNumber, d);
        EXPECT_EQ(call.rows, 1);
        EXPECT_EQ(call.context, CONTEXT);
        EXPECT_EQ(call.value, VALUE);
        EXPECT_EQ(call.bitmap, &bitmap);
        EXPECT_EQ(call.row, host.calls[0].row) << "the one row buffer is reused";
    }
    // The first rows delivered are the top of the picture.
    for (size_t d : {size_t{2}, size_t{30}})
        EXPECT_TRUE(host.calls[d].red == 255 && host.calls[d].green == 0 && host.calls[d].blue == 0) << d;
    // The band covers rows 0 to 39, so rows 2 and 30 are red and rows 60 and 399 white. Delivered
    // bottom first, row 399 would be red.
    for (size_t d : {size_t{60}, size_t{399}})
        EXPECT_TRUE(host.calls[d].red == 255 && host.calls[d].green == 255 && host.calls[d].blue == 255) << d;
}

TEST_F(RasterDeliveryTest, PassThroughValuesReachTheHostBitmapBeforeTheFirstRow)
{
    ASSERT_EQ(load(redBandOnTop(), 40, 30), FLT_SUCCESS);
    ASSERT_FALSE(host.calls.empty());
    // These come from the copy made inside the first call. Reading `bitmap` after the load would
    // not show that the words were set in time.
    EXPECT_EQ(host.calls[0].passThrough1, PASS_1);
    EXPECT_EQ(host.calls[0].passThrough2, PASS_2);
    EXPECT_EQ(host.calls[0].hostWord48, 0u);
    EXPECT_EQ(bitmap.height, static_cast<int32_t>(UNTOUCHED)) << "the host's other words are its own";
    EXPECT_EQ(bitmap.bytesPerRow, static_cast<int32_t>(UNTOUCHED));
    EXPECT_EQ(bitmap.kernel0[0], UNTOUCHED);
}

TEST_F(RasterDeliveryTest, APictureOneRowHighGetsOneCallWithBothFlags)
{
    ASSERT_EQ(load(redBandOnTop(), 25, 1), FLT_SUCCESS);
    ASSERT_EQ(host.calls.size(), 1u);
    // The single row is both first and last: 3 + 4 + 8.
    EXPECT_EQ(host.calls[0].flags, 15);
    EXPECT_EQ(host.calls[0].rowNumber, 0);
}

TEST_F(RasterDeliveryTest, TheSizingModeDecidesTheRows)
{
    const Bytes wide = MetafileBuilder().standardHead(2000, 1000).standardTail().bytes();
    // The smaller scale wins: 300 / 2000 = 0.15, and 0.15 of 1000 units is 150 rows. The picture
    // holds no drawing elements, yet its rows are still delivered.
    ASSERT_EQ(load(wide, 300, 300, 2), FLT_SUCCESS);
    EXPECT_EQ(host.calls.size(), 150u) << "fitting 2:1 into 300 by 300";
}

// Whether the host refuses a row or the kernel cannot hand one out, the
// delivery ends there with that result and no later row is fetched.
TEST_F(RasterDeliveryTest, ARefusedOrUnfetchableRowEndsTheLoadWithItsResult)
{
    struct Case {
        const char* name;
        int refuseAt;      // row number the callback refuses, or -1
        int32_t refusal;   // its answer
        int getRowFails;   // the rkGetRow call that fails, or 0
        int32_t result;    // of fltLoad: the refusal, or what rkGetRow gave
        size_t delivered;  // rows the host got
        int fetched;       // rkGetRow calls
    };
    // A refused row was both fetched and delivered, so refusing row 9 counts 10 of each; a failed
    // tenth fetch counts 10 fetched but 9 delivered. The cases with 0 show that 0 ends the load as
    // a negative result does.
    const Case cases[] = {
        {"the first row refused with 0", 0, 0, 0, 0, 1, 1},
        {"row 9 refused with -5", 9, -5, 0, -5, 10, 10},
        {"the first row cannot be fetched", -1, 0, 1, 0, 0, 1},
        {"the tenth row cannot be fetched", -1, 0, 10, -6, 9, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetKernelDouble();
        host.calls.clear();
        host.refuseAt = c.refuseAt;
        host.refusal = c.refusal;
        if (c.getRowFails != 0)
            kernelDouble().failAt(KernelOp::GetRow, c.getRowFails, c.result);
        EXPECT_EQ(load(redBandOnTop(), 50, 40), c.result);
        EXPECT_EQ(host.calls.size(), c.delivered);
        EXPECT_EQ(kernelDouble().count(KernelOp::GetRow), c.fetched) << "no later row is fetched";
        // Access to the rows had begun in all four cases, so it must be given back once, even when
        // the fetch itself failed.
        EXPECT_EQ(kernelDouble().count(KernelOp::ReleaseAccess), 1);
        EXPECT_EQ(kernelDouble().count(KernelOp::FreeBitmap), 1);
        EXPECT_TRUE(kernelDouble().liveBlocks.empty());
        EXPECT_EQ(kernel::liveBitmapBlocks(), 0);
    }
}

TEST_F(RasterDeliveryTest, EachFailureReleasesWhatWasTakenAndDeliversNothing)
{
    constexpr int32_t WIDTH = 100, HEIGHT = 50;  // rows of 300 bytes
    const Bytes bytes = redBandOnTop();
    // Allocations are injected by number, so two trial loads of the same picture and size find
    // them first. The cases must keep WIDTH and HEIGHT for these numbers to hold.
    const int descriptorAlloc = allocationNumber(bytes, WIDTH, HEIGHT, sizeof(BitmapHandle));
    const int rowAlloc = allocationNumber(bytes, WIDTH, HEIGHT, 300);

    struct Case {
        const char* name;
        KernelOp op;
        int at;
        int32_t injected;
        int32_t width;
        int32_t result;
        int freedBitmaps;    // rkFreeBitmap calls
        bool passedThrough;  // the host bitmap's words set
    };
    // The rows follow the order of the load. A bitmap is freed from the point where rkAllocBitmap
    // has succeeded, and the host's words are set once rendering has succeeded, so both columns
    // change from 0 or false partway down.
    const Case cases[] = {
        {"no memory for the private descriptor", KernelOp::Alloc, descriptorAlloc, 0, WIDTH, FLT_ERR_NOMEM, 0,
         false},
        {"rkInitBitmap fails", KernelOp::InitBitmap, 1, -4, WIDTH, -4, 0, false},
        {"rkAllocBitmap fails", KernelOp::AllocBitmap, 1, -3, WIDTH, -3, 0, false},
        {"rkBeginRender gives 0", KernelOp::BeginRender, 1, 0, WIDTH, FLT_ERR_NOMEM, 1, false},
        {"vkRender draws nothing", KernelOp::Render, 1, 0, WIDTH, 0, 1, false},
        {"no memory for the row buffer", KernelOp::Alloc, rowAlloc, 0, WIDTH, FLT_ERR_NOMEM, 1, true},
        {"rkAccessBitmap fails", KernelOp::AccessBitmap, 1, -8, WIDTH, -8, 1, true},
        {"a size the kernel refuses", KernelOp::Count, 0, 0, 40000, FLT_ERR_NOMEM, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetKernelDouble();
        host.calls.clear();
        std::memset(&bitmap, 0xAB, sizeof bitmap);
        bitmap.hostWord48 = HOST_WORD;
        // Count stands for no injected failure: in that case the width of 40000 alone must make
        // the load fail.
        if (c.op != KernelOp::Count)
            kernelDouble().failAt(c.op, c.at, c.injected);

        EXPECT_EQ(load(bytes, c.width, HEIGHT), c.result);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(kernelDouble().count(KernelOp::GetRow), 0);
        EXPECT_EQ(kernelDouble().count(KernelOp::ReleaseAccess), 0) << "row access never began";
        EXPECT_EQ(kernelDouble().count(KernelOp::FreeBitmap), c.freedBitmaps);
        // The refilled bitmap makes both outcomes visible: a failure up to rendering leaves the
        // host's words as they were, a later one finds them already set.
        EXPECT_EQ(bitmap.passThrough1, c.passedThrough ? PASS_1 : UNTOUCHED);
        EXPECT_EQ(bitmap.hostWord48, c.passedThrough ? 0u : HOST_WORD);
        EXPECT_TRUE(kernelDouble().liveBlocks.empty())
            << kernelDouble().liveBlocks.size() << " blocks leaked";
        EXPECT_TRUE(kernelDouble().openFiles.empty());
        EXPECT_EQ(liveVectorBlocks(), 0);
        EXPECT_EQ(kernel::liveBitmapBlocks(), 0);
    }
}

}  // namespace
