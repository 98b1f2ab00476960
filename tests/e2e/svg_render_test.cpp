// cgmtool render to SVG: the SVG writer's document, as a user gets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

std::string rendered(const std::string& input, const std::string& name, const std::string& options = "")
{
    const std::string output = writeTempFile(name, {});
    // writeTempFile is used to get a path. The empty file it leaves is removed, so that what is
    // read back can only have been written by this run.
    std::filesystem::remove(output);
    const ToolRun run = runTool("render " + input + " -o " + output + " " + options);
    EXPECT_EQ(run.status, 0) << run.err;
    const Bytes bytes = readFileBytes(output);
    return std::string(bytes.begin(), bytes.end());
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count too. The tags searched
    // for here cannot overlap.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SvgRenderTest, TheBundledDrawingKeepsItsTextsAsText)
{
    const std::string svg = rendered(std::string(CGM_EXAMPLES_DIR) + "/technical-drawing.cgm", "drawing.svg");
    EXPECT_NE(svg.find("width=\"800\" height=\"600\""), std::string::npos) << "sized as its PNG";
    EXPECT_NE(svg.find(">ANGLE BRACKET AB-200</text>"), std::string::npos);
    // Texts and paths are bounded and not counted exactly: many text elements and few paths show
    // that letters were not turned into outlines.
    EXPECT_GT(count(svg, "<text "), 40u);
    EXPECT_LT(count(svg, "<path"), 200u) << "no glyph outlines, no trapezoid heaps";
    EXPECT_NE(svg.find("<pattern "), std::string::npos) << "hatches as patterns";
}

TEST(SvgRenderTest, TheSizeOptionsSizeTheSvgAsThePng)
{
    MetafileBuilder wide;
    wide.standardHead(2000, 1000).polyline({{0, 0}, {2000, 1000}}).standardTail();
    const std::string input = writeTempFile("wide.cgm", wide.bytes());
    // The drawing is 2 to 1, so a height of 100 gives a width of 200. Mode 1 fills 300 by 300
    // without keeping that ratio, hence preserveAspectRatio "none". The view box starts at -1000
    // because SVG's y axis points down.
    const struct {
        const char* options;
        const char* size;
    } cases[] = {
        {"", "width=\"800\" height=\"400\" viewBox=\"0 -1000 2000 1000\" xml:space"},
        {"--height 100", "width=\"200\" height=\"100\""},
        {"--width 300 --height 300 --mode 1",
         "width=\"300\" height=\"300\" viewBox=\"0 -1000 2000 1000\" "
         "preserveAspectRatio=\"none\""},
    };
    for (const auto& c : cases) {
        const std::string svg = rendered(input, "wide.svg", c.options);
        EXPECT_NE(svg.find(c.size), std::string::npos) << c.options << "\n" << svg.substr(0, 300);
    }
}

TEST(SvgRenderTest, ALoadThatFailsLeavesNoDocument)
{
    MetafileBuilder whole;
    whole.standardHead().polyline({{0, 0}, {10, 10}}).standardTail();
    // Just the last four bytes are missing, so the load fails late, with most of the file already
    // read.
    const Bytes cut(whole.bytes().begin(), whole.bytes().end() - 4);
    const std::string input = writeTempFile("cut.cgm", cut);
    const std::string output = writeTempFile("cut.svg", {});
    std::filesystem::remove(output);
    const ToolRun run = runTool("render " + input + " -o " + output);
    EXPECT_NE(run.status, 0);
    // The path was cleared before the run, so a file found here would be a partial document.
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
