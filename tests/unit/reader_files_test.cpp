// Whole files through fltLoad: the bundled examples (unchanged, complete, and
// loading), every corpus file, and kernel failures at any add of a real picture.
#include <algorithm>
#include <filesystem>
#include <set>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tests/fixtures/example_metafiles.h"
#include "tests/unit/reader_fixture.h"

namespace {

using FileLoadTest = VectorLoadTest;

// The reference points into a list that lives until the program ends, so callers may hold it, or a
// reference to its bytes, for a whole test.
const ExampleMetafile& example(const std::string& name)
{
    // Built at the first call and shared by the later ones; returning a reference into a list
    // local to one call would leave it dangling.
    static const std::vector<ExampleMetafile> examples = exampleMetafiles();
    const auto found =
        std::find_if(examples.begin(), examples.end(), [&](const auto& e) { return e.name == name; });
    EXPECT_NE(found, examples.end()) << name;
    return *found;
}

TEST_F(FileLoadTest, CommittedExamplesAreWhatTheirBuilderMakes)
{
    for (const ExampleMetafile& example : exampleMetafiles()) {
        const std::string path = std::string(CGM_EXAMPLES_DIR) + "/" + example.name + ".cgm";
        // Comparing inside EXPECT_TRUE keeps a mismatch to the one message below, where EXPECT_EQ
        // would print the contents of both files.
        EXPECT_TRUE(readFileBytes(path) == example.bytes)
            << path << " differs from its builder: run make_examples " << CGM_EXAMPLES_DIR;
    }
}

// Every (class, id) of the dispatch table appears in at least one example.
TEST_F(FileLoadTest, ExamplesTogetherUseEveryElementTheReaderHandles)
{
    // The list is written out by hand, so an element newly handled by the reader is checked here
    // only after its code is added.
    const Code handled[] = {CGM_FONT_LIST,
                            CGM_COLOUR_SELECTION_MODE,
                            CGM_VDC_EXTENT,
                            CGM_BACKGROUND_COLOUR,
                            CGM_POLYLINE,
                            CGM_DISJOINT_POLYLINE,
                            CGM_TEXT,
                            CGM_RESTRICTED_TEXT,
                            CGM_APPEND_TEXT,
                            CGM_POLYGON,
                            CGM_RECTANGLE,
                            CGM_CIRCLE,
                            CGM_CIRCULAR_ARC_3_POINT,
                            CGM_CIRCULAR_ARC_3_POINT_CLOSE,
                            CGM_CIRCULAR_ARC_CENTRE,
                            CGM_CIRCULAR_ARC_CENTRE_CLOSE,
                            CGM_ELLIPSE,
                            CGM_POLYBEZIER,
                            CGM_LINE_TYPE,
                            CGM_LINE_WIDTH,
                            CGM_LINE_COLOUR,
                            CGM_TEXT_COLOUR,
                            CGM_CHARACTER_HEIGHT,
                            CGM_INTERIOR_STYLE,
                            CGM_FILL_COLOUR,
                            CGM_HATCH_INDEX};
    // One set serves all the examples, so an element has to occur in just one of them. Repeats
    // collapse, which is why each count below is 0 or 1.
    std::set<std::pair<int32_t, int32_t>> used;
    for (const ExampleMetafile& example : exampleMetafiles()) {
        const std::string path = writeTempFile(example.name + ".cgm", example.bytes);
        CgmStream stream;
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        // The stream is read directly, without the reader's handlers, so the test sees what the
        // files contain and not what becomes of it.
        ASSERT_EQ(cgmStreamOpenRead(&stream, file), FLT_SUCCESS);
        // The element is read and recorded before the condition looks at it, so END METAFILE is
        // recorded too. A read that fails returns from the test, so a file without its end is
        // reported as a failed read.
        do {
            ASSERT_EQ(cgmReadElement(&stream), FLT_SUCCESS) << example.name;
            used.insert({stream.elementClass, stream.elementId});
        } while (CgmElementCode{stream.elementClass, stream.elementId} != CGM_END_METAFILE);
        cgmStreamClose(&stream);
    }
    for (Code code : handled)
        EXPECT_EQ(used.count({code.elementClass, code.elementId}), 1u)
            << code.elementClass << "/" << code.elementId;
}

TEST_F(FileLoadTest, EveryExampleLoadsAsAVector)
{
    for (const ExampleMetafile& example : exampleMetafiles()) {
        SCOPED_TRACE(example.name);
        // The font counts below are of this example alone, so the double must be emptied before
        // each load.
        resetKernelDouble();
        ASSERT_EQ(load(writeTempFile(example.name + ".cgm", example.bytes)), FLT_SUCCESS);
        // A load could succeed and still draw next to nothing; the lower bound rules that out.
        EXPECT_GT(vector.objects.count, 20);
        EXPECT_EQ(vector.extentMax.x, 4000.0f);
        EXPECT_EQ(vector.extentMax.y, 3000.0f);
        // A font for each face, angle and width the texts take, not one for each text.
        EXPECT_GE(kernelDouble().fonts.size(), 1u);
        EXPECT_LE(kernelDouble().fonts.size(), 2u);
    }
}

TEST_F(FileLoadTest, BothPicturesOfAMetafileGoIntoTheOneVector)
{
    const Bytes& both = example("two-pictures").bytes;
    ASSERT_EQ(load(writeTempFile("two.cgm", both)), FLT_SUCCESS);
    // Copied now, because the second load below puts its own count in the same handle.
    const int32_t objects = vector.objects.count;

    // The first picture alone: everything up to its END PICTURE.
    const Bytes endPicture = {0x00, 0xA0};
    // The search goes by bytes, not by elements, and takes the first match.
    const auto end = std::search(both.begin(), both.end(), endPicture.begin(), endPicture.end());
    ASSERT_NE(end, both.end());
    // The two bytes past the match are END PICTURE itself, so the shortened metafile closes its
    // picture before END METAFILE is appended.
    Bytes first(both.begin(), end + 2);
    first.insert(first.end(), {0x00, 0x40});  // END METAFILE
    ASSERT_EQ(load(writeTempFile("first.cgm", first)), FLT_SUCCESS);
    EXPECT_GT(vector.objects.count, 20);
    // The second picture must add more than 20 objects of its own: if the first alone gives 50,
    // the whole file must give at least 71.
    EXPECT_GT(objects, vector.objects.count + 20);
}

// A kernel add that fails at its k-th call, in a picture that uses every
// primitive: the load ends with exactly the add's result and leaves nothing.
TEST_F(FileLoadTest, AFailingAddEndsTheLoadWithItsResultAndLeaksNothing)
{
    const std::string path = writeTempFile("bracket.cgm", example("technical-drawing").bytes);
    // A descriptor add that returns -1 becomes FLT_ERR_NOMEM, while an object add's value comes
    // back unchanged. The values 0 and 3 are there because a reader that took only negative
    // returns for failures would go on past them.
    const struct {
        KernelOp op;
        int32_t returned;
        int32_t result;  // descriptor adds report a missing index as no memory
    } faults[] = {
        {KernelOp::AddPen, -1, FLT_ERR_NOMEM},
        {KernelOp::AddBrush, -1, FLT_ERR_NOMEM},
        {KernelOp::AddFont, -1, FLT_ERR_NOMEM},
        {KernelOp::AddLine, -1, -1},
        {KernelOp::AddLine, 0, 0},
        {KernelOp::AddPolygon, -1, -1},
        {KernelOp::AddPolygon, 3, 3},
        {KernelOp::AddEllipse, -1, -1},
        {KernelOp::AddEllipse, -250, -250},
        {KernelOp::AddText, -1, -1},
        {KernelOp::AddText, 0, 0},
    };
    // A run without faults comes first, to learn how often the picture calls each add.
    ASSERT_EQ(load(path), FLT_SUCCESS);
    // This must be a copy: the loop resets the double, and a reference would then show the counts
    // of the latest run.
    const KernelDouble clean = kernelDouble();
    for (const auto& fault : faults) {
        const int calls = clean.count(fault.op);
        // With no calls of an add its fault would never strike, and the case would test nothing.
        ASSERT_GT(calls, 0);
        // The first, middle and last call: 9 calls give 1, 5 and 9, 2 calls give 1, 1 and 2, and a
        // single call gives 1 three times.
        for (int at : {1, (calls + 1) / 2, calls}) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(fault.op) << " call " << at << " of "
                                            << calls << " returns " << fault.returned);
            // Reset first, then set the fault, so that the call number counts from the start of
            // this load.
            resetKernelDouble();
            kernelDouble().failAt(fault.op, at, fault.returned);
            EXPECT_EQ(load(path), fault.result);
            EXPECT_EQ(kernelDouble().count(fault.op), at) << "the load stops at the failing call";
            EXPECT_EQ(kernelDouble().count(KernelOp::Copy), 0);
            EXPECT_TRUE(kernelDouble().liveBlocks.empty());
            EXPECT_TRUE(kernelDouble().openFiles.empty());
            EXPECT_EQ(liveVectorBlocks(), 0);
        }
    }
}

// Every file of the corpus, ours and other programs', loads to some result
// without a sanitizer report or a leak.
TEST_F(FileLoadTest, EveryCorpusFileLoadsCleanly)
{
    namespace fs = std::filesystem;
    const fs::path corpus = CGM_CORPUS_DIR;
    // A tree without the corpus skips the test instead of failing it.
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << corpus << " is absent";
    std::vector<fs::path> files;
    // Each folder is listed without descending, so the peers folder has to be named on its own,
    // and it may be absent.
    for (const fs::path& folder : {corpus, corpus / "peers"}) {
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string extension = entry.path().extension().string();
            // Lower-casing lets a file ending in .CGM count as well.
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() && extension == ".cgm")
                files.push_back(entry.path());
        }
    }
    // Without this an empty folder would pass with nothing loaded.
    ASSERT_FALSE(files.empty());
    int loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        resetKernelDouble();
        const int32_t result = load(file.string());
        loaded += result == FLT_SUCCESS;
        // A damaged file may be refused as unreadable or malformed, but no other error is
        // accepted, running out of memory included.
        EXPECT_TRUE(result == FLT_SUCCESS || result == FLT_ERR_READ || result == FLT_ERR_FORMAT) << result;
        // A successful load leaves the vector holding its blocks, so it is freed before the leak
        // checks. The handle is then emptied so that nothing later reaches the freed blocks
        // through it.
        vkFree(&vector);
        vector = VectorHandle{};
        EXPECT_TRUE(kernelDouble().liveBlocks.empty());
        EXPECT_TRUE(kernelDouble().openFiles.empty());
        EXPECT_EQ(liveVectorBlocks(), 0);
    }
    // A reader that refused every file would pass the checks above; at least one file must load.
    EXPECT_GT(loaded, 0);
}

}  // namespace
