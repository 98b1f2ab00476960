// cgmtool convert as a user runs it: the output is the metafile the filter
// saves for the loaded picture, built here element by element, and a failed
// conversion leaves an existing output as it was, with no temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

#ifndef CGMTOOL_PATH
// Without a path from the build, the shell command in FailedWritesLeaveTheOutputAsItWas looks the
// tool up on PATH.
#define CGMTOOL_PATH "cgmtool"
#endif

namespace {

namespace fs = std::filesystem;

// Gives a test a folder of its own, named after the process and the test, so that tests running in
// parallel do not see one another's files and strayFiles() can account for everything in it.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            fs::temp_directory_path() / ("cgmtool-convert-" + std::to_string(getpid()) + "-" + test->name());
        // A folder left by an earlier process with the same id would otherwise add its files to
        // what strayFiles() finds.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void TearDown() override { fs::remove_all(folder); }

    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (folder / name).string();
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before a tool is run on the returned path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Names in the folder other than the ones the test made.
    std::vector<std::string> strayFiles(std::initializer_list<std::string> made) const
    {
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Subfolders are listed by name like files, but their contents are not; the order is
            // whatever the directory gives, which does not matter to callers that expect an empty
            // list.
            if (std::find(made.begin(), made.end(), name) == made.end())
                stray.push_back(name);
        }
        return stray;
    }

    fs::path folder;
};

// A picture of a circle, a text and enough polylines to fill a few kilobytes,
// drawn with the default pen, brush and text attributes.
Bytes picture()
{
    MetafileBuilder builder;
    builder.standardHead(1000, 500).backgroundColour(0x10, 0x20, 0x30);
    builder.element(CGM_CIRCLE, Params().words({500, 250, 100}));
    builder.text(100, 100, "convert me");
    for (int i = 0; i < 300; ++i)
        builder.polyline({{i, 0}, {i + 10, 400}});
    return builder.standardTail().bytes();
}

// The metafile saved for picture(): its extent of 1000 by 500 scaled by 32
// onto 32000 by 16000, each attribute written at its first use.
Bytes pictureAsSaved()
{
    constexpr int32_t SCALE = 32;
    MetafileBuilder builder;
    builder.beginMetafile()
        .element(CGM_METAFILE_VERSION, Params().word(1))  // METAFILE VERSION
        .element(CGM_COLOUR_MODEL, Params().word(1))      // COLOUR MODEL RGB
        .beginPicture()
        .backgroundColour(0x10, 0x20, 0x30)
        .colourSelectionMode(1)
        .element(CGM_LINE_WIDTH_SPECIFICATION_MODE,
                 Params().word(0))  // LINE WIDTH SPECIFICATION MODE absolute
        .vdcExtent(0, 0, 32000, 16000)
        .beginPictureBody();
    builder
        .element(CGM_LINE_TYPE, Params().word(1))       // LINE TYPE solid
        .element(CGM_LINE_WIDTH, Params().word(SCALE))  // LINE WIDTH 1
        .element(CGM_LINE_COLOUR, Params().rgb(0, 0, 0))
        .element(CGM_INTERIOR_STYLE, Params().word(0))    // INTERIOR STYLE hollow
        .element(CGM_HATCH_INDEX, Params().word(1))       // HATCH INDEX horizontal
        .element(CGM_FILL_COLOUR, Params().rgb(0, 0, 0))  // the outline's: a hollow boundary is drawn in it
        .element(CGM_CIRCLE, Params().words({500 * SCALE, 250 * SCALE, 100 * SCALE}));
    builder
        .element(CGM_CHARACTER_HEIGHT, Params().word(0))  // CHARACTER HEIGHT
        .element(CGM_TEXT_COLOUR, Params().rgb(0, 0, 0))
        .text(100 * SCALE, 100 * SCALE, "convert me");
    for (int i = 0; i < 300; ++i)
        builder.polyline({{i * SCALE, 0}, {(i + 10) * SCALE, 400 * SCALE}});
    return builder.standardTail().bytes();
}

const Bytes KEEP = {'k', 'e', 'e', 'p'};

TEST_F(ConvertTest, WritesTheSavedMetafileAndKeepsThePermissions)
{
    const std::string in = file("in.cgm", picture());
    const std::string out = file("out.cgm", KEEP);
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replaced
    // output with fresh permissions would show.
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);

    const ToolRun run = runTool("convert " + in + " " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty() && run.err.empty()) << run.out << run.err;
    EXPECT_EQ(readFileBytes(out), pictureAsSaved());
    struct stat status {};
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(strayFiles({"in.cgm", "out.cgm"}), std::vector<std::string>{});
}

TEST_F(ConvertTest, InputMayBeTheOutput)
{
    const std::string path = file("same.cgm", picture());
    // This holds only if the picture is loaded completely before the file under the same name is
    // replaced.
    const ToolRun run = runTool("convert " + path + " " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFileBytes(path), pictureAsSaved());
}

TEST_F(ConvertTest, FailedLoadLeavesTheOutputAsItWas)
{
    const Bytes whole = picture();
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.cgm", {}},
        {"truncated.cgm", Bytes(whole.begin(), whole.begin() + 200)},
        {"words.cgm",
         [] {
             // The text needs a name because begin() and end() must come from the same string
             // object.
             const std::string t = "This is not a metafile, only words.\n";
             return Bytes(t.begin(), t.end());
         }()},
    };
    // One output serves all the failing loads, so it must still hold the four bytes after the last
    // of them.
    const std::string out = file("out.cgm", KEEP);
    for (const auto& c : cases) {
        const ToolRun run = runTool("convert " + file(c.name, c.bytes) + " " + out);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(readFileBytes(out), KEEP);
    }
    const ToolRun missing = runTool("convert " + (folder / "missing.cgm").string() + " " + out);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(readFileBytes(out), KEEP);
    // missing.cgm is not in the list: a failed load must not create its input either.
    EXPECT_EQ(strayFiles({"out.cgm", "empty.cgm", "truncated.cgm", "words.cgm"}), std::vector<std::string>{});
}

TEST_F(ConvertTest, OutputThatCannotBeWrittenGivesOneLine)
{
    const std::string in = file("in.cgm", picture());
    fs::create_directory(folder / "directory.cgm");
    // Two ways for an output to fail after a good load: its folder does not exist, or a directory
    // already has its name.
    for (const std::string& out :
         {(folder / "no-such-folder" / "out.cgm").string(), (folder / "directory.cgm").string()}) {
        const ToolRun run = runTool("convert " + in + " " + out);
        EXPECT_EQ(run.status, 1) << out;
        // A result of 0 from rfind with start 0 means that the message begins with this prefix.
        EXPECT_EQ(run.err.rfind("cgmtool: " + out + ": ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(folder / "directory.cgm"));
    EXPECT_EQ(strayFiles({"in.cgm", "directory.cgm"}), std::vector<std::string>{});
}

// A file size limit makes the writes fail past 1024 bytes: the save reports
// it (-14), and the output is not replaced.
TEST_F(ConvertTest, FailedWritesLeaveTheOutputAsItWas)
{
    const std::string in = file("in.cgm", picture());
    const std::string out = file("out.cgm", KEEP);
    const std::string err = (folder / "err.txt").string();
    // Ignoring XFSZ, which exec passes on to the tool, turns a write past the limit into an error
    // that the tool can report; by default the signal would kill it. ulimit counts blocks of 512
    // bytes, so 2 gives the 1024. With exec the shell's exit status is the tool's own.
    const std::string command = "trap '' XFSZ; ulimit -f 2; exec " + std::string(CGMTOOL_PATH) + " convert " +
                                in + " " + out + " 2>" + err;
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const Bytes message = readFileBytes(err);
    EXPECT_NE(std::string(message.begin(), message.end()).find("cannot be created or written (-14)"),
              std::string::npos);
    EXPECT_EQ(readFileBytes(out), KEEP);
    EXPECT_EQ(strayFiles({"in.cgm", "out.cgm", "err.txt"}), std::vector<std::string>{});
}

TEST_F(ConvertTest, HelpAndUsage)
{
    const ToolRun help = runTool("convert --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: cgmtool convert IN OUT", 0), 0u) << help.out;
    // No file, one file, three files and an option convert does not take: usage errors exit with
    // 2, apart from the 1 of a failed conversion.
    for (const char* arguments :
         {"convert", "convert a.cgm", "convert a.cgm b.cgm c.cgm", "convert --width 3 a b"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("cgmtool convert --help"), std::string::npos) << run.err;
    }
}

}  // namespace
