// Requests and vectors from a careless or hostile host: missing addresses,
// absurd raster sizes and saved vectors whose arrays lie. Every call gives a
// result code, crashes nowhere and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "fuzz/entry_checks.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"
#include "tests/unit/writer_fixture.h"

namespace {

// The one drawing the load tests read: a single straight line from corner to corner. Most tests
// never get as far as its content, so any small valid metafile would serve them.
Bytes smallPicture()
{
    return MetafileBuilder().standardHead(1000, 500).polyline({{0, 0}, {1000, 500}}).standardTail().bytes();
}

// Stands in for the host's row callback. The context is the address of an int, which goes up by
// one on each call; the row itself is ignored. Returning FLT_SUCCESS lets the load carry on, so
// after a full load the int holds the number of rows delivered.
int32_t FLT_CALL countRow(uintptr_t context, BitmapHandle*, void*, int32_t, int32_t, int32_t, uintptr_t)
{
    ++*reinterpret_cast<int*>(context);
    return FLT_SUCCESS;
}

// Holds what a host would own: a vector, a bitmap descriptor, a row counter and the path of a
// small metafile. The members are public because the case tables call lambdas that reach them
// through a HostInputTest reference, which protected access would not allow from a test body.
class HostInputTest : public ModuleTest {
public:
    void SetUp() override
    {
        ModuleTest::SetUp();
        path = writeTempFile("host-input.cgm", smallPicture());
        // Filled with a pattern instead of zeros, so no raster load can lean on a descriptor the
        // host happened to clear.
        std::memset(&bitmap, 0xAB, sizeof bitmap);
    }

    void TearDown() override
    {
        // The vector is released before the base class tears down. This runs for every test, so a
        // test that bends the counts of hostVector has to put them back before it ends.
        vkFree(&hostVector);
        EXPECT_EQ(kernel::liveBitmapBlocks(), 0) << "bitmap storage or a drawing surface leaked";
        ModuleTest::TearDown();
    }

    // A complete vector load that a test can then spoil in one field. It borrows the characters of
    // `path` and the address of hostVector, so it must not outlive the fixture or a change to
    // `path`.
    LoadRequest vectorLoad()
    {
        LoadRequest request{};
        request.fileName = path.c_str();
        request.vector = &hostVector;
        return request;
    }

    // The raster counterpart of vectorLoad(): the vector address stays null, while the bitmap, the
    // callback and the address of `rows` are set. Size and sizing mode pass through unchecked, so
    // that cases can ask for absurd values.
    LoadRequest rasterLoad(int32_t width, int32_t height, int32_t mode = 1)
    {
        LoadRequest request{};
        request.fileName = path.c_str();
        request.bitmap = &bitmap;
        request.callback = countRow;
        request.callbackContext = reinterpret_cast<uintptr_t>(&rows);
        request.width = width;
        request.height = height;
        request.sizingMode = mode;
        return request;
    }

    std::string path;
    // Zeroed from the start, since TearDown hands it to vkFree even after tests that never
    // initialised it.
    VectorHandle hostVector{};
    BitmapHandle bitmap{};
    // Adds up over all loads of a test; a test that counts rows per case sets it back to 0 first.
    int rows = 0;
};

// One spoiled call and the result it must give. The call receives the fixture as an argument, so
// the table's lambdas need no captures.
struct MissingAddressCase {
    const char* what;
    std::function<int32_t(HostInputTest&)> call;
    int32_t expected;
};

// A missing file name is a file that cannot be opened; a missing record to fill
// (FileInfo, the host's vector, the row callback, the vector to save) is a
// missing vector. Both are refused before any file or memory is touched.
TEST_F(HostInputTest, MissingAddressesAreRefusedBeforeAnythingIsDone)
{
    const std::vector<MissingAddressCase> cases = {
        {"fltInfo without a request", [](HostInputTest&) { return fltInfo(nullptr); }, FLT_ERR_OPEN},
        {"fltInfo without a FileInfo",
         [](HostInputTest&) {
             InfoRequest request{};
             // Only the file is filled in; `info` is still null from the initialisation, and that
             // is the missing address under test.
             request.file = 0;
             return fltInfo(&request);
         },
         FLT_ERR_NOVECTOR},
        {"fltLoad without a request", [](HostInputTest&) { return fltLoad(nullptr); }, FLT_ERR_OPEN},
        {"vector load without a file name",
         [](HostInputTest& t) {
             LoadRequest request = t.vectorLoad();
             request.fileName = nullptr;
             return fltLoad(&request);
         },
         FLT_ERR_OPEN},
        {"raster load without a file name",
         [](HostInputTest& t) {
             LoadRequest request = t.rasterLoad(10, 10);
             request.fileName = nullptr;
             return fltLoad(&request);
         },
         FLT_ERR_OPEN},
        {"vector load without a host vector",
         [](HostInputTest& t) {
             LoadRequest request = t.vectorLoad();
             request.vector = nullptr;
             return fltLoad(&request);
         },
         FLT_ERR_NOVECTOR},
        {"raster load without a callback",
         [](HostInputTest& t) {
             LoadRequest request = t.rasterLoad(10, 10);
             request.callback = nullptr;
             return fltLoad(&request);
         },
         FLT_ERR_NOVECTOR},
        {"fltSave without a request", [](HostInputTest&) { return fltSave(nullptr); }, FLT_ERR_NOVECTOR},
        {"fltSave without a vector",
         [](HostInputTest& t) {
             // A name nothing has written to, so its existence after the save can only mean that
             // the save created it.
             const std::string never = t.path + ".never";
             SaveRequest request{};
             request.fileName = never.c_str();
             setSavedVector(request, nullptr);
             const int32_t result = fltSave(&request);
             EXPECT_FALSE(std::filesystem::exists(never)) << "a file was created";
             return result;
         },
         FLT_ERR_NOVECTOR},
        {"fltSave without a file name",
         [](HostInputTest& t) {
             SaveRequest request{};
             setSavedVector(request, &t.hostVector);
             return fltSave(&request);
         },
         FLT_ERR_OPEN},
    };
    // Initialised before the loop, so that the cases which pass hostVector hand over a proper one
    // and fail only for the address they leave out.
    vkInit(&hostVector);
    for (const MissingAddressCase& c : cases) {
        // Clears the recorded calls, including any from vkInit above, so the sum below belongs to
        // this case alone.
        resetKernelDouble();
        EXPECT_EQ(c.call(*this), c.expected) << c.what;
        const KernelDouble& calls = kernelDouble();
        // No count can be negative, so a sum of 0 proves that none of these operations took place.
        EXPECT_EQ(calls.count(KernelOp::Open) + calls.count(KernelOp::Seek) + calls.count(KernelOp::Read) +
                      calls.count(KernelOp::Alloc) + calls.count(KernelOp::Init),
                  0)
            << c.what << ": something was done before the refusal";
        EXPECT_EQ(rows, 0) << c.what;
    }
}

// A handle the kernel does not know reads nothing: the file is as good as empty.
TEST_F(HostInputTest, InfoOnAHandleThatIsNotOpenFailsAsAnEmptyFile)
{
    for (int32_t file : {-1, 12345, INT32_MIN}) {
        FileInfo info;
        // A recognisable pattern: four bytes of 0xAB read back as 0xABABABAB, so a write to
        // `format` would show. The cast in the check gives that value the field's signed type.
        std::memset(&info, 0xAB, sizeof info);
        InfoRequest request{};
        request.file = file;
        request.info = &info;
        EXPECT_EQ(fltInfo(&request), FLT_ERR_READ) << file;
        EXPECT_EQ(info.format, static_cast<int32_t>(0xABABABAB)) << "FileInfo untouched";
        EXPECT_EQ(kernelDouble().count(KernelOp::Close), 0) << "the module closes no handle of the host's";
    }
}

struct RasterSizeCase {
    int32_t width, height, mode;
};

// Sizes beyond what the kernel renders fail with the kernel's refusal
// (rkInitBitmap: FLT_ERR_NOMEM): no row, nothing large allocated by the
// module, the private descriptor and the reader released.
TEST_F(HostInputTest, RasterSizesTheKernelRefusesFailWithItsResult)
{
    // Every sizing mode from 0 to 4 appears. 100000 x 100000 is 10,000,000,000 pixels, past 32
    // bits, while 40000 x 40000 is 1,600,000,000 and still fits a signed 32-bit number, so refusal
    // must not depend on overflow. Some cases have only one huge side.
    const RasterSizeCase cases[] = {
        {100000, 100000, 1}, {INT32_MAX, INT32_MAX, 1}, {INT32_MAX, 1, 1}, {1, INT32_MAX, 1},
        {100000, 100000, 2}, {100000, 48, 3},           {64, 100000, 4},   {40000, 40000, 0},
    };
    for (const RasterSizeCase& c : cases) {
        // Needed for each case, because the check below expects exactly one InitBitmap, not a
        // running total.
        resetKernelDouble();
        rows = 0;
        LoadRequest request = rasterLoad(c.width, c.height, c.mode);
        EXPECT_EQ(fltLoad(&request), FLT_ERR_NOMEM) << c.width << " x " << c.height << " mode " << c.mode;
        EXPECT_EQ(kernelDouble().count(KernelOp::InitBitmap), 1);
        EXPECT_EQ(kernelDouble().count(KernelOp::AllocBitmap), 0)
            << "a descriptor the kernel refused got storage";
        EXPECT_EQ(rows, 0);
        const auto& sizes = kernelDouble().allocSizes;
        // This limits the largest single block, not the sum of all blocks.
        EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), 4096u)
            << "the module allocated a large block";
        EXPECT_TRUE(kernelDouble().liveBlocks.empty());
        EXPECT_TRUE(kernelDouble().openFiles.empty());
    }
}

// Zero, negative and the most negative sizes all mean the default of 400.
TEST_F(HostInputTest, NegativeRasterSizesMeanTheDefault)
{
    // Each side is tried alone and both together, so a good side has to survive next to a bad one.
    const RasterSizeCase cases[] = {{INT32_MIN, INT32_MIN, 1}, {-1, 10, 1}, {10, INT32_MIN, 0}};
    for (const RasterSizeCase& c : cases) {
        rows = 0;
        LoadRequest request = rasterLoad(c.width, c.height, c.mode);
        EXPECT_EQ(fltLoad(&request), FLT_SUCCESS) << c.width << " x " << c.height;
        // A positive height is kept and anything else becomes the default: {-1, 10} gives 10 rows,
        // {10, INT32_MIN} gives DEFAULT_SIZE rows.
        EXPECT_EQ(rows, c.height > 0 ? c.height : DEFAULT_SIZE);
    }
}

// A vector with one object of each kind, drawn with one pen and one brush.
void fillWithEveryObject(TestVector& vector)
{
    // The order of the calls below matters: the cases fetch objects by the index noted beside each
    // line and name the item type themselves. A new object belongs at the end, and the expected
    // counts must follow.
    vector.extent(0, 0, 100, 100);
    const int32_t pen = vector.pen(PEN_DASH, 2, 0x0000FF);
    const int32_t brush = vector.brush(BRUSH_SOLID, 0x00FF00, HATCH_CROSS);
    vector.line(10, 10, 90, 90, pen);                                      // 0
    vector.polygon({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, pen, brush);  // 1
    vector.ellipse(50, 50, 30, 30, pen, brush);                            // 2: circle
    vector.ellipse(50, 50, 40, 20, pen, brush);                            // 3: ellipse
    vector.arc(50, 50, 25, {75, 50}, {50, 75}, pen, brush);                // 4: arc
    vector.text(10, 90, "label", 5, 0xFF0000);                             // 5
}

// A negative `reloadedObjects` means that the exact number is left open; the reloaded vector must
// then only hold no more objects than the honest one.
struct LyingVectorCase {
    const char* what;
    std::function<void(TestVector&)> bend;  // applied to the vector before the save
    int reloadedObjects;                    // objects in the saved file, loaded again
};

// Objects a vector claims but does not hold, indices that lead nowhere and a
// missing text are skipped; the save succeeds and writes a metafile that loads.
TEST_F(HostInputTest, SavedVectorsWhoseArraysLieStillSaveALoadableMetafile)
{
    // One line, one polygon, three ellipse items (circle, ellipse, arc) and one text make 6.
    constexpr int EVERYTHING = 1 + 1 + 3 + 1;  // the filled rectangle comes back as one polygon
    // The rectangle's single polygon turns into four lines, a gain of 3, so 9. Ellipses without a
    // brush still count as one object each.
    constexpr int UNFILLED = EVERYTHING + 3;   // one that lost its brush as its four outline lines
    const std::vector<LyingVectorCase> cases = {
        {"as built", [](TestVector&) {}, EVERYTHING},
        {"negative counts",
         [](TestVector& v) {
             v.vector.objects.count = -3;
             v.vector.points.count = INT32_MIN;
             v.vector.pens.count = -1;
         },
         0},
        {"no pens or brushes",
         [](TestVector& v) {
             v.vector.pens.count = 0;
             v.vector.brushes.count = 0;
         },
         UNFILLED},
        {"pen and brush indices out of range",
         [](TestVector& v) {
             // Covers both directions, past the end and below zero, up to the limits of the type.
             // A bad pen or brush index costs no object; only the rectangle changes its form,
             // hence 9.
             v.item<LineItem>(0).pen = 99;
             v.item<PolygonItem>(1).pen = -5;
             v.item<PolygonItem>(1).brush = INT32_MAX;
             v.item<EllipseItem>(2).brush = INT32_MIN;
             v.item<EllipseItem>(3).pen = 1000000;
         },
         UNFILLED},
        {"point indices out of range",
         [](TestVector& v) {
             // Each of the six objects gets one bad point index, so none is left. One bad corner
             // out of four, or a bad end on an arc whose centre is good, is enough to drop the
             // object. 0xFFFFFFFF and 0x80000000 would be negative if taken as signed.
             v.item<LineItem>(0).a = 0xFFFFFFFF;
             v.item<PolygonItem>(1).corners[2] = 1000000;
             v.item<EllipseItem>(2).centre = 0x80000000;
             v.item<EllipseItem>(3).centre = 9999;
             v.item<EllipseItem>(4).end = 77;
             v.item<TextItem>(5).position = 12345;
         },
         0},
        {"a text without characters", [](TestVector& v) { storeAddress(v.item<TextItem>(5).text, nullptr); },
         EVERYTHING - 1},
        {"an extent that is not finite",
         [](TestVector& v) {
             v.vector.extentMin.x = -std::numeric_limits<float>::infinity();
             v.vector.extentMax.y = std::numeric_limits<float>::quiet_NaN();
         },
         -1},
        {"radii and heights that are not finite",
         [](TestVector& v) {
             // The circle gets two equal infinite radii, the ellipse only one that is not a
             // number, and the text a negative infinite height.
             v.item<EllipseItem>(2).radiusX = v.item<EllipseItem>(2).radiusY =
                 std::numeric_limits<float>::infinity();
             v.item<EllipseItem>(3).radiusX = std::numeric_limits<float>::quiet_NaN();
             v.item<TextItem>(5).height = -std::numeric_limits<float>::infinity();
         },
         -1},
    };
    const std::string saved = writeTempFile("lying.cgm", {});
    for (const LyingVectorCase& c : cases) {
        TestVector vector;
        fillWithEveryObject(vector);
        // Taken before the case bends anything; its counts are what the end of the loop restores.
        const VectorHandle honest = vector.vector;
        // Kept because one case overwrites this address with null, after which the vector no
        // longer knows its characters.
        const char* characters = loadAddress(vector.item<TextItem>(5).text);
        c.bend(vector);

        SaveRequest request{};
        request.fileName = saved.c_str();
        setSavedVector(request, &vector.vector);
        EXPECT_EQ(fltSave(&request), FLT_SUCCESS) << c.what;

        entry_checks::HostVector reloaded;
        EXPECT_EQ(entry_checks::loadVector(saved.c_str(), &reloaded.vector), FLT_SUCCESS) << c.what;
        if (c.reloadedObjects >= 0)
            EXPECT_EQ(reloaded.vector.objects.count, c.reloadedObjects) << c.what;
        else
            EXPECT_LE(reloaded.vector.objects.count, EVERYTHING) << c.what;

        // The kernel releases by the true counts and the true characters.
        vector.vector.objects.count = honest.objects.count;
        vector.vector.points.count = honest.points.count;
        vector.vector.pens.count = honest.pens.count;
        vector.vector.brushes.count = honest.brushes.count;
        // Only counts and characters are put back; bent indices, extents, radii and heights stay
        // as they are.
        storeAddress(vector.item<TextItem>(5).text, characters);
    }
}

// A vector that claims objects but holds no storage at all saves as an empty one.
TEST_F(HostInputTest, ObjectCountWithoutStorageSavesAnEmptyPicture)
{
    vkInit(&hostVector);
    // Set before both saves, so the two files can differ only through the claimed counts.
    hostVector.extentMax = {100, 100, 0, 0};
    const std::string empty = writeTempFile("empty.cgm", {});
    const std::string claims = writeTempFile("claims.cgm", {});
    ASSERT_EQ(entry_checks::saveVector(&hostVector, empty.c_str()), FLT_SUCCESS);
    hostVector.objects.count = 100000;
    hostVector.points.count = 100000;
    EXPECT_EQ(entry_checks::saveVector(&hostVector, claims.c_str()), FLT_SUCCESS);
    // Back to the truth before TearDown passes the vector to vkFree.
    hostVector.objects.count = 0;
    hostVector.points.count = 0;
    EXPECT_EQ(readFileBytes(claims), readFileBytes(empty));
}

}  // namespace
