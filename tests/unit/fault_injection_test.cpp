// Faults on every path: for each example metafile, a gzip-compressed one and
// each export, the k-th call of a kernel operation (or of the host's row
// callback) fails, for every k until the call goes through. Each time the export must give exactly the
// result that failure calls for, release everything it took, close every file
// it opened and leave the host's own file open.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "tests/fixtures/example_metafiles.h"
#include "tests/fixtures/gzip_builder.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

constexpr int32_t OBJECT_REFUSED = -3;  // what a failing vkAdd* of an object returns
constexpr int32_t RASTER_WIDTH = 32;    // small: every raster load renders
constexpr int32_t RASTER_HEIGHT = 24;

enum class Entry { Info, VectorLoad, RasterLoad, Save };

const char* nameOf(Entry entry)
{
    switch (entry) {
        case Entry::Info:
            return "fltInfo";
        case Entry::VectorLoad:
            return "fltLoad as a vector";
        case Entry::RasterLoad:
            return "fltLoad as a raster image";
        case Entry::Save:
            return "fltSave of a loaded vector";
    }
    return "?";
}

constexpr KernelOp ROW_CALLBACK = KernelOp::Count;  // stands for the host's callback

struct Fault {
    const char* what;
    KernelOp op;
    int32_t injected;       // what the failing call gives (rkRead, rkWrite: the count)
    int32_t expected;       // what the export must return then
    bool saveOnly = false;  // a load ignores it: closing a file it only read
};

const Fault FAULTS[] = {
    {"rkAlloc gives no block", KernelOp::Alloc, 0, FLT_ERR_NOMEM},
    {"rkRead comes back short", KernelOp::Read, 0, FLT_ERR_READ},
    {"rkSeek fails", KernelOp::Seek, -1, FLT_ERR_READ},
    {"rkOpen fails", KernelOp::Open, -1, FLT_ERR_OPEN},
    {"rkWrite takes fewer bytes", KernelOp::Write, 0, FLT_ERR_OPEN},
    {"rkClose fails", KernelOp::Close, -1, FLT_ERR_OPEN, true},
    {"vkAddPen gives no index", KernelOp::AddPen, -1, FLT_ERR_NOMEM},
    {"vkAddBrush gives no index", KernelOp::AddBrush, -1, FLT_ERR_NOMEM},
    {"vkAddFont gives no index", KernelOp::AddFont, -1, FLT_ERR_NOMEM},
    {"vkAddLine fails", KernelOp::AddLine, OBJECT_REFUSED, OBJECT_REFUSED},
    {"vkAddText fails", KernelOp::AddText, OBJECT_REFUSED, OBJECT_REFUSED},
    {"vkAddPolygon fails", KernelOp::AddPolygon, OBJECT_REFUSED, OBJECT_REFUSED},
    {"vkAddEllipse fails", KernelOp::AddEllipse, OBJECT_REFUSED, OBJECT_REFUSED},
    {"vkFinalize fails", KernelOp::Finalize, -21, -21},
    {"vkCopy fails", KernelOp::Copy, -22, -22},
    {"rkInitBitmap fails", KernelOp::InitBitmap, -24, -24},
    {"rkAllocBitmap fails", KernelOp::AllocBitmap, -23, -23},
    {"rkBeginRender gives no surface", KernelOp::BeginRender, 0, FLT_ERR_NOMEM},
    {"vkRender draws nothing", KernelOp::Render, 0, 0},
    {"rkAccessBitmap fails", KernelOp::AccessBitmap, 0, 0},
    {"rkGetRow fails", KernelOp::GetRow, 0, 0},
    {"the row callback refuses with 0", ROW_CALLBACK, 0, 0},
    {"the row callback refuses with -5", ROW_CALLBACK, -5, -5},
};

// Every element the reader handles, with long-form lists, an odd-length
// ignored element and text of each kind: the paths the examples may miss.
Bytes everyElement()
{
    Params longPolyline;
    for (int i = 0; i < 12; ++i)
        longPolyline.point(i * 80, (i % 2) * 900);
    // Two tiles of 2 x 2 cells: 10 / 01 fax-coded, then uncompressed.
    const Params tileArray = Params().words({0, 200, 0, 1, 2, 1, 2, 2, 50, 0, 50, 0, 0, 0, 4, 2});
    const Params faxTile =
        Params().words({2, 0}).rgb(0, 0, 0).rgb(255, 0, 0).byte(0).bits("001 00110101 010 1 011 1");
    const Params bitmapTile =
        Params().words({5, 16}).rgb(0, 0, 0).rgb(255, 0, 0).byte(0).raw({0x80, 0, 0x40, 0});
    return MetafileBuilder()
        .standardHead(1000, 1000)
        .element(CGM_FONT_LIST, Params().string("Arial"))             // FONT LIST
        .element(CGM_BACKGROUND_COLOUR, Params().rgb(250, 250, 240))  // BACKGROUND COLOUR
        .element(CGM_LINE_TYPE, Params().word(2))                     // LINE TYPE dash
        .element(CGM_LINE_WIDTH, Params().word(3))                    // LINE WIDTH
        .element(CGM_LINE_COLOUR, Params().rgb(0, 0, 200))            // LINE COLOUR
        .element(CGM_POLYLINE, longPolyline)                          // POLYLINE, long form
        .element(CGM_DISJOINT_POLYLINE,
                 Params().words({0, 0, 100, 100, 200, 0, 300, 100}))  // DISJOINT POLYLINE
        .polygon({{100, 100}, {200, 100}, {150, 200}})
        .element(CGM_POLYBEZIER, Params().word(1).words({0, 0, 10, 50, 90, 50, 100, 0}))  // POLYBEZIER
        .element(CGM_INTERIOR_STYLE, Params().word(1))                 // INTERIOR STYLE solid
        .element(CGM_FILL_COLOUR, Params().rgb(0, 180, 0))             // FILL COLOUR
        .element(CGM_RECTANGLE, Params().words({300, 300, 500, 400}))  // RECTANGLE
        .element(CGM_INTERIOR_STYLE, Params().word(3))                 // INTERIOR STYLE hatched
        .element(CGM_HATCH_INDEX, Params().word(5))                    // HATCH INDEX
        .element(CGM_CIRCLE, Params().words({500, 500, 80}))           // CIRCLE
        .element(CGM_CIRCULAR_ARC_CENTRE,
                 Params().words({500, 500, 80, 0, 0, 80, 80}))                 // CIRCULAR ARC CENTRE
        .element(CGM_ELLIPSE, Params().words({700, 700, 800, 700, 700, 750}))  // ELLIPSE
        .element(CGM_BEGIN_TILE_ARRAY, tileArray)                              // BEGIN TILE ARRAY
        .element(CGM_BITONAL_TILE, faxTile)                                    // BITONAL TILE, T.6
        .element(CGM_BITONAL_TILE, bitmapTile)                                 // BITONAL TILE, bitmap
        .element(CGM_END_TILE_ARRAY)                                           // END TILE ARRAY
        .element(CGM_ESCAPE, Params().byte(7).byte(8).byte(9))                 // ignored, odd length
        .element(CGM_TEXT_COLOUR, Params().rgb(200, 0, 0))                     // TEXT COLOUR
        .element(CGM_CHARACTER_HEIGHT, Params().word(40))                      // CHARACTER HEIGHT
        .text(100, 900, "A caption long enough to need the long form")
        .element(CGM_RESTRICTED_TEXT,
                 Params().words({200, 30, 100, 800, 1}).string("restricted"))  // RESTRICTED TEXT
        .element(CGM_APPEND_TEXT, Params().word(1).string(" appended"))        // APPEND TEXT
        .standardTail()
        .bytes();
}

struct Source {
    std::string name;
    std::string path;
};

// Every shipped example (a missing one fails the test: the list cannot shrink
// unseen) and the built file.
std::vector<Source> sources()
{
    std::vector<Source> list;
    for (const ExampleMetafile& example : exampleMetafiles()) {
        const std::filesystem::path path = std::filesystem::path(CGM_EXAMPLES_DIR) / (example.name + ".cgm");
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path << " is missing";
        list.push_back({path.filename().string(), path.string()});
    }
    list.push_back({"every element (built)", writeTempFile("fault-every-element.cgm", everyElement())});
    list.push_back({"every element, gzip-compressed (built)",
                    writeTempFile("fault-every-element-gzip.cgm", gzipOf(everyElement()))});
    return list;
}

// The host's side of one export call: its records, its file, its vectors.
class FaultInjectionTest : public ModuleTest {
protected:
    void TearDown() override
    {
        vkFree(&hostVector);
        vkFree(&savedVector);
        ModuleTest::TearDown();
    }

    // What the host does before the call: open its file, or load the vector to
    // save (once for each file: the save only reads it).
    void prepare(Entry entry, const Source& source)
    {
        resetKernelDouble();
        vkInit(&hostVector);
        rows = 0;
        refuseAt = 0;
        if (entry == Entry::Info) {
            hostFile = rkOpen(source.path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
            ASSERT_GE(hostFile, 0);
        }
        if (entry == Entry::Save && savedFrom != source.path) {
            vkFree(&savedVector);  // a load does not release what the vector held
            LoadRequest request{};
            request.fileName = source.path.c_str();
            request.vector = &savedVector;
            ASSERT_EQ(fltLoad(&request), FLT_SUCCESS) << source.name;
            savedFrom = source.path;
            savedPath = writeTempFile("fault-saved.cgm", {});
        }
        vectorBlocksBefore = liveVectorBlocks();
    }

    // Makes the k-th call of the fault's operation, counted from now, fail.
    void arm(const Fault& fault, int k)
    {
        if (fault.op == ROW_CALLBACK) {
            refuseAt = k;
            refusal = fault.injected;
            return;
        }
        armedAt = kernelDouble().count(fault.op) + k;
        kernelDouble().failAt(fault.op, armedAt, fault.injected);
    }

    // A call that succeeded never reached the failing call: no fault is swallowed.
    bool faultFired(const Fault& fault) const
    {
        if (fault.op == ROW_CALLBACK)
            return rows >= refuseAt;
        // A short read at the end of the file (where a gzip-compressed one
        // is read to learn that no member follows) reads what it would have.
        if (fault.op == KernelOp::Read)
            return kernelDouble().shortenedReads > 0;
        return kernelDouble().count(fault.op) >= armedAt;
    }

    int32_t call(Entry entry, const Source& source)
    {
        switch (entry) {
            case Entry::Info: {
                std::memset(&info, 0xAB, sizeof info);
                InfoRequest request{};
                request.file = hostFile;
                request.info = &info;
                request.sizingMode = 2;
                return fltInfo(&request);
            }
            case Entry::VectorLoad: {
                LoadRequest request{};
                request.fileName = source.path.c_str();
                request.vector = &hostVector;
                return fltLoad(&request);
            }
            case Entry::RasterLoad: {
                std::memset(&bitmap, 0xAB, sizeof bitmap);
                LoadRequest request{};
                request.fileName = source.path.c_str();
                request.bitmap = &bitmap;
                request.callback = takeRow;
                request.callbackContext = reinterpret_cast<uintptr_t>(this);
                request.width = RASTER_WIDTH;
                request.height = RASTER_HEIGHT;
                request.sizingMode = 1;
                return fltLoad(&request);
            }
            case Entry::Save: {
                SaveRequest request{};
                request.fileName = savedPath.c_str();
                setSavedVector(request, &savedVector);
                return fltSave(&request);
            }
        }
        return 0;
    }

    // Everything the call took is back; only the host's file is still open.
    void expectNothingHeld(Entry entry)
    {
        const KernelDouble& kernel = kernelDouble();
        EXPECT_TRUE(kernel.liveBlocks.empty()) << kernel.liveBlocks.size() << " blocks held";
        EXPECT_EQ(liveVectorBlocks(), vectorBlocksBefore) << "vector storage held";
        EXPECT_EQ(kernel::liveBitmapBlocks(), 0) << "bitmap storage or a drawing surface held";
        if (entry == Entry::Info) {
            EXPECT_EQ(kernel.openFiles, std::set<int32_t>{hostFile}) << "only the host's file is open";
        } else {
            EXPECT_TRUE(kernel.openFiles.empty()) << "a file the module opened is still open";
        }
    }

    // What a failed call leaves in the host's records.
    void expectHostRecordsUntouched(Entry entry)
    {
        if (entry == Entry::Info) {
            EXPECT_EQ(info.format, static_cast<int32_t>(0xABABABAB)) << "FileInfo written on failure";
        }
        if (entry == Entry::VectorLoad) {
            EXPECT_EQ(hostVector.objects.count, 0) << "the host's vector filled on failure";
        }
    }

    // Ends the host's side: its file closed.
    void finish(Entry entry)
    {
        if (entry == Entry::Info) {
            EXPECT_EQ(rkClose(hostFile), 0) << "the host's file was closed by the module";
            hostFile = -1;
        }
    }

    static int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle*, void*, int32_t, int32_t, int32_t,
                                    uintptr_t)
    {
        auto* test = reinterpret_cast<FaultInjectionTest*>(context);
        ++test->rows;
        return test->rows == test->refuseAt ? test->refusal : FLT_SUCCESS;
    }

    // Runs the call with the fault at k = 1, 2, ... until it succeeds; every
    // failing run must give the expected result and hold nothing.
    void faultEveryCall(Entry entry, const Source& source, const Fault& fault)
    {
        constexpr int MOST_CALLS = 100000;
        for (int k = 1; k <= MOST_CALLS; ++k) {
            prepare(entry, source);
            arm(fault, k);
            const int32_t result = call(entry, source);
            const bool succeeded = result == FLT_SUCCESS;
            if (succeeded) {
                EXPECT_FALSE(faultFired(fault)) << "the fault at call " << k << " was swallowed";
            } else {
                EXPECT_EQ(result, fault.expected) << "fault at call " << k;
                expectHostRecordsUntouched(entry);
                if (fault.op == ROW_CALLBACK) {
                    EXPECT_EQ(rows, k) << "rows after the refusal";
                }
            }
            vkFree(&hostVector);  // what a vector load handed over
            expectNothingHeld(entry);
            finish(entry);
            if (succeeded || HasFailure())
                return;
        }
        ADD_FAILURE() << "still failing after " << MOST_CALLS << " faults";
    }

    VectorHandle hostVector{};
    VectorHandle savedVector{};
    FileInfo info{};
    BitmapHandle bitmap{};
    std::string savedFrom;  // the file savedVector was loaded from
    std::string savedPath;
    int32_t hostFile = -1;
    int64_t vectorBlocksBefore = 0;
    int armedAt = 0;
    int rows = 0;
    int refuseAt = 0;
    int32_t refusal = 0;
};

TEST_F(FaultInjectionTest, EveryFaultOnEveryPathGivesItsResultAndReleasesEverything)
{
    const std::vector<Source> files = sources();
    ASSERT_FALSE(HasFailure());
    for (const Source& source : files) {
        for (Entry entry : {Entry::Info, Entry::VectorLoad, Entry::RasterLoad, Entry::Save}) {
            for (const Fault& fault : FAULTS) {
                if (fault.saveOnly && entry != Entry::Save)
                    continue;
                SCOPED_TRACE(source.name + ", " + nameOf(entry) + ": " + fault.what);
                faultEveryCall(entry, source, fault);
                if (HasFailure())
                    return;  // one broken path is enough to read
            }
        }
    }
}

}  // namespace
