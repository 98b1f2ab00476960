// cgmtool dump: what a metafile loads as, printed as text and as JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host/vector_kernel.h"
#include "tests/e2e/json_check.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"
#include "tools/dump_command.h"

namespace {

// One object of each kind, with non-default pens, brushes and a text that
// holds a byte outside printable ASCII.
Bytes everyObjectMetafile()
{
    // Attributes hold until they are set again, so each one is written just before the first shape
    // that needs it. The dashed red pen set for the polyline also outlines the rectangle and the
    // arc, and the hatched green brush set for the rectangle fills the arc too. Reordering these
    // elements changes the objects both dump tests expect.
    return MetafileBuilder()
        .standardHead(1000, 800)
        .backgroundColour(0x10, 0x20, 0x30)
        .element(CGM_LINE_COLOUR, Params().rgb(255, 0, 0))  // LINE COLOUR
        .element(CGM_LINE_TYPE, Params().word(2))           // LINE TYPE dash
        .element(CGM_LINE_WIDTH, Params().word(3))          // LINE WIDTH
        .polyline({{0, 0}, {10, 0}})
        .element(CGM_INTERIOR_STYLE, Params().word(3))      // INTERIOR STYLE hatch
        .element(CGM_HATCH_INDEX, Params().word(4))         // HATCH INDEX negative slope
        .element(CGM_FILL_COLOUR, Params().rgb(0, 255, 0))  // FILL COLOUR
        .element(CGM_RECTANGLE, Params().point(10, 20).point(30, 5))
        .element(CGM_CIRCULAR_ARC_CENTRE,
                 Params().words({100, 100, 50, 0, 0, 50, 50}))  // CIRCULAR ARC CENTRE
        .element(CGM_CHARACTER_HEIGHT, Params().word(120))      // CHARACTER HEIGHT
        .element(CGM_TEXT_COLOUR, Params().rgb(0, 0, 255))      // TEXT COLOUR
        .text(100, 200, "H\"i\x01")
        .standardTail()
        .bytes();
}

// The complete output is compared, so any change of spacing, order or wording in the text dump
// shows up here. The rectangle's two corners (10, 20) and (30, 5) come back as four, the arc's
// vectors (50, 0) and (0, 50) are added to the centre (100, 100) to give start (150, 100) and end
// (100, 150), and the text's width of 480 equals its 4 characters times the height 120.
TEST(DumpTest, PrintsEveryObjectWithItsPenBrushAndText)
{
    const std::string path = writeTempFile("dump.cgm", everyObjectMetafile());
    const ToolRun run = runTool("dump " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "file:       " + path +
                           "\n"
                           "extent:     (0, 0) to (1000, 800)\n"
                           "background: #102030\n"
                           "objects:    4\n"
                           "object 0: line from (0, 0) to (10, 0)\n"
                           "  pen:   dash, width 3, #ff0000\n"
                           "object 1: polygon corners (10, 20) (30, 20) (30, 5) (10, 5)\n"
                           "  pen:   dash, width 3, #ff0000\n"
                           "  brush: hatched, #00ff00, hatch falling diagonal\n"
                           "object 2: ellipse (arc) centre (100, 100) start (150, 100) end (100, 150)\n"
                           "  radii: 50 x 50\n"
                           "  pen:   dash, width 3, #ff0000\n"
                           "  brush: hatched, #00ff00, hatch falling diagonal\n"
                           "object 3: text at (100, 200)\n"
                           "  text:  \"H\\\"i\\x01\"\n"
                           "  height 120, width 480, colour #0000ff\n");
}

// Fragments are searched for, so each one must match the printed spacing and key order exactly.
TEST(DumpTest, JsonHoldsTheSameAndIsWellFormed)
{
    const std::string path = writeTempFile("dump-json.cgm", everyObjectMetafile());
    const ToolRun run = runTool("dump --json " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    // Well-formedness is checked apart from the fragments, because a substring search would also
    // succeed in output with a missing bracket or comma.
    EXPECT_TRUE(JsonCheck::valid(run.out)) << run.out;
    for (const char* expected :
         {"\"extent\": {\"min\": [0, 0], \"max\": [1000, 800]}", "\"background\": \"#102030\"",
          "{\"index\": 0, \"type\": \"line\", \"points\": [[0, 0], [10, 0]], \"pen\": {\"index\": 0, "
          "\"style\": "
          "\"dash\", \"width\": 3, \"colour\": \"#ff0000\"}}",
          "\"brush\": {\"index\": 0, \"style\": \"hatched\", \"colour\": \"#00ff00\", \"hatch\": \"falling "
          "diagonal\"}",
          "\"centre\": [100, 100], \"start\": [150, 100], \"end\": [100, 150], \"arc\": true",
          "\"position\": [100, 200], \"text\": \"H\\\"i\\u0001\", \"height\": 120, \"width\": 480, "
          "\"colour\": "
          "\"#0000ff\""})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

// A vector whose objects refer to pens and brushes it does not hold.
TEST(DumpTest, MissingPensAndBrushesAreNamedNotRead)
{
    VectorHandle vector{};
    vkInit(&vector);
    // The last fields are the indices under test: pen 7 for the line, pen 8 and brush 9 for the
    // polygon. Nothing adds a pen or a brush to the vector, so all three refer to entries that do
    // not exist.
    LineObject line{{sizeof(LineObject), OBJECT_LINE, 0, 0}, {1, 2, 0, 0}, {3, 4, 0, 0}, 7};
    PolygonObject polygon{{sizeof(PolygonObject), OBJECT_POLYGON, 0, 0}, {}, 8, 9};
    ASSERT_EQ(vkAddLine(&vector, &line), 1);
    ASSERT_EQ(vkAddPolygon(&vector, &polygon), 1);

    // open_memstream allocates the buffer itself and updates both variables when the stream is
    // flushed or closed. They must therefore outlive the stream, and the caller has to free the
    // buffer.
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    // Both formats go to one stream, so the searches below run over the text dump followed by the
    // JSON.
    cgmtool::printVectorText(out, "held", vector);
    cgmtool::printVectorJson(out, "held", vector);
    // Closing comes before the copy: until then text and size need not describe what was printed.
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    vkFree(&vector);

    // The text form is checked through the line's pen 7 and the polygon's brush 9, the JSON form
    // through the polygon's pen 8.
    EXPECT_NE(printed.find("  pen:   missing (pen 7)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("  brush: missing (brush 9)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"pen\": {\"index\": 8, \"missing\": true}"), std::string::npos) << printed;
}

// A filled area without edges is drawn with the null pen, which has a name of its own.
TEST(DumpTest, NamesTheNullPenOfAnEdgelessFill)
{
    const Bytes metafile = MetafileBuilder()
                               .standardHead(1000, 800)
                               .element(CGM_INTERIOR_STYLE, Params().word(1))   // INTERIOR STYLE solid
                               .element(CGM_EDGE_VISIBILITY, Params().word(0))  // EDGE VISIBILITY off
                               .element(CGM_RECTANGLE, Params().point(10, 20).point(30, 5))
                               .standardTail()
                               .bytes();
    const ToolRun run = runTool("dump " + writeTempFile("dump-null-pen.cgm", metafile));
    ASSERT_EQ(run.status, 0) << run.err;
    // The match ends before the number, so the width given to a null pen is left open.
    EXPECT_NE(run.out.find("  pen:   null, width"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("style 5"), std::string::npos) << run.out;
}

}  // namespace
