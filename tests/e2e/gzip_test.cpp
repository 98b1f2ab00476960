// cgmtool on a gzip-compressed metafile: every command reads it as the plain
// file it inflates to, and a damaged one fails as the filter does.
#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/gzip_builder.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

const std::string DRAWING = std::string(CGM_EXAMPLES_DIR) + "/drawing.cgm";

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(GzipToolTest, EveryCommandReadsTheCompressedFileAsThePlainOne)
{
    const Bytes plain = readFileBytes(DRAWING);
    const std::string plainPath = writeTempFile("plain.cgm", plain);
    const std::string gzipPath = writeTempFile("gzip.cgm", gzipOf(plain));
    // Each command with FILE and OUT standing for the input and an output file.
    for (const std::string command :
         {"info FILE", "dump FILE", "dump FILE --json", "elements FILE", "elements FILE --json",
          "render FILE -o OUT.png", "render FILE -o OUT.svg", "convert FILE OUT.cgm"}) {
        SCOPED_TRACE(command);
        const ToolRun runs[2] = {
            runTool(replaced(replaced(command, "FILE", plainPath), "OUT", plainPath + ".out")),
            runTool(replaced(replaced(command, "FILE", gzipPath), "OUT", gzipPath + ".out"))};
        EXPECT_EQ(runs[1].status, 0) << runs[1].err;
        EXPECT_EQ(replaced(runs[1].out, gzipPath, plainPath), runs[0].out);
        if (command.find("OUT") != std::string::npos) {
            const std::string suffix = ".out" + command.substr(command.rfind('.'));
            const Bytes written = readFileBytes(gzipPath + suffix);
            EXPECT_FALSE(written.empty());
            EXPECT_EQ(written, readFileBytes(plainPath + suffix));
        }
    }
}

TEST(GzipToolTest, ElementsNamesWhereTheCompressedDataFails)
{
    Bytes cut = gzipOf(readFileBytes(DRAWING));
    cut.resize(cut.size() / 2);
    const ToolRun run = runTool("elements " + writeTempFile("cut.cgm", cut));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("of the inflated data: gzip-compressed, and the file ends inside a gzip member (-7)"),
        std::string::npos)
        << run.err;
}

}  // namespace
