// cgmtool with --config FILE.aci as a user runs it: the configuration changes
// the pictures and saved metafiles of a file it applies to, renders on several
// files at once alike, and a malformed one stops the command with one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

namespace fs = std::filesystem;

// Helvetica is known, so only forced does it become Courier; the wide corner
// gets round caps and joins.
constexpr const char* CONFIG =
    "<?xml version=\"1.0\"?>\n"
    "<webcgmConfig>\n"
    "  <fontMap defaultFont=\"serif\">\n"
    "    <substitution cgmFont=\"helvetica\" mapList=\"Courier\" "
    "forceSubstitution=\"true\"/>\n"
    "  </fontMap>\n"
    "  <defaultAttributes>\n"
    "    <lineCap lineCapInd=\"3\" dashCapInd=\"3\"/>\n"
    "    <lineJoin lineJoinInd=\"3\"/>\n"
    "  </defaultAttributes>\n"
    "</webcgmConfig>\n";

// Each test gets a scratch folder of its own, made before it starts and deleted after it ends. The
// tests write metafiles and a configuration there, run the tool as a command, and judge it by its
// exit status, its printed text and the bytes of the files it leaves.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name together keep tests that run at the same time in
        // separate processes out of each other's folder.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            fs::temp_directory_path() / ("cgmtool-config-" + std::to_string(getpid()) + "-" + test->name());
        // A run that died before TearDown may have left a folder of the same name, whose old
        // outputs would pass for new ones. Removing a folder that does not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& text) const
    {
        const std::string path = (folder / name).string();
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before a command reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string write(const std::string& name, const Bytes& bytes) const
    {
        // Built from the range of bytes, the string keeps zero bytes that a C string would end at.
        return write(name, std::string(bytes.begin(), bytes.end()));
    }

    // The whole file as bytes; one that cannot be opened reads as an empty string, so the tests
    // assert the exit status of a run before they compare its outputs.
    static std::string read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path folder;
};

// Texts in a known and an unknown font, and a wide corner.
Bytes fontsAndCorner(const std::string& font)
{
    MetafileBuilder builder;
    builder.standardHead(1000, 1000);
    builder.element(CGM_FONT_LIST, Params().string(font));
    builder.element(CGM_CHARACTER_HEIGHT, Params().word(80));
    builder.text(100, 800, "Substituted");
    // Mode 0 is absolute, so the width of 40 that follows is in the units of the coordinates. It
    // has to come before the width, which is read according to it.
    builder.element(CGM_LINE_WIDTH_SPECIFICATION_MODE, Params().word(0));
    builder.element(CGM_LINE_WIDTH, Params().word(40));
    // Two free ends and one right-angled corner at (500, 100), so both the configured caps and the
    // configured join have something to change.
    builder.polyline({{100, 100}, {500, 100}, {500, 500}});
    return builder.standardTail().bytes();
}

TEST_F(ConfigTest, AConfigurationChangesWhatIsDrawnAndSaved)
{
    const std::string config = write("viewer.aci", CONFIG);
    // Helvetica matches the forced substitution; the other name matches none and falls to the
    // default font.
    for (const char* font : {"Helvetica", "Unheard Of"}) {
        SCOPED_TRACE(font);
        const std::string input = write("in.cgm", fontsAndCorner(font));
        for (const char* type : {"png", "pdf", "svg"}) {
            SCOPED_TRACE(type);
            const std::string plain = (folder / (std::string("plain.") + type)).string();
            const std::string configured = (folder / (std::string("configured.") + type)).string();
            ASSERT_EQ(runTool("render " + input + " -o " + plain).status, 0);
            const ToolRun run = runTool("render " + input + " -o " + configured + " --config " + config);
            ASSERT_EQ(run.status, 0) << run.err;
            // A plain truth check, since EXPECT_NE would print both binary files when it fails.
            EXPECT_TRUE(read(plain) != read(configured));
        }
        const ToolRun plainTree = runTool("structure " + input + " --json");
        const ToolRun configuredTree = runTool("structure " + input + " --json --config " + config);
        ASSERT_EQ(configuredTree.status, 0) << configuredTree.err;
        EXPECT_NE(plainTree.out, configuredTree.out) << "the text's box is of its face's characters";
        const std::string plain = (folder / "plain.cgm").string(),
                          configured = (folder / "configured.cgm").string();
        ASSERT_EQ(runTool("convert " + input + " " + plain).status, 0);
        ASSERT_EQ(runTool("convert " + input + " " + configured + " --config " + config).status, 0);
        // The configuration's Courier is saved as Courier New, and its default, serif, as Times
        // New Roman.
        const char* face = std::string(font) == "Helvetica" ? "Courier New" : "Times New Roman";
        EXPECT_EQ(read(plain).find(face), std::string::npos) << "drawn in the default face, no FONT LIST";
        EXPECT_NE(read(configured).find(face), std::string::npos) << "the saved FONT LIST names " << face;
    }
}

TEST_F(ConfigTest, SeveralFilesAtATimeRenderAsOneAtATime)
{
    const std::string config = write("viewer.aci", CONFIG);
    std::string inputs;
    // Odd numbers take the substituted font and even ones the default, so files rendered side by
    // side need different faces from the one configuration.
    for (int i = 0; i < 6; ++i)
        inputs +=
            " " + write("f" + std::to_string(i) + ".cgm", fontsAndCorner(i % 2 ? "Helvetica" : "Mystery"));
    const std::string one = (folder / "one").string(), many = (folder / "many").string();
    // Both runs keep to --threads 1, which leaves -j as the only difference between them.
    ASSERT_EQ(runTool("render" + inputs + " --outdir " + one + " --threads 1 --config " + config).status, 0);
    ASSERT_EQ(
        runTool("render" + inputs + " --outdir " + many + " -j 6 --threads 1 --config " + config).status, 0);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "/f" + std::to_string(i) + ".png";
        EXPECT_TRUE(read(one + name) == read(many + name)) << name;
    }
}

TEST_F(ConfigTest, AMalformedConfigurationStopsTheCommandWithOneLine)
{
    const std::string input = write("in.cgm", fontsAndCorner("Helvetica"));
    // The empty defaultFont stands on the second line of the text, which is the line number the
    // message must give.
    const std::string bad =
        write("bad.aci", "<webcgmConfig>\n  <fontMap defaultFont=\"\"/>\n</webcgmConfig>\n");
    const std::string output = (folder / "out.png").string();
    for (const std::string& command : {"render " + input + " -o " + output + " --config " + bad,
                                       "convert " + input + " " + output + " --config " + bad,
                                       "structure " + input + " --config " + bad}) {
        SCOPED_TRACE(command);
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 1);
        // The whole error output is compared, so a second line or a missing newline fails too.
        EXPECT_EQ(run.err, "cgmtool: " + bad + ": line 2: defaultFont: the font list has an empty name\n");
        EXPECT_FALSE(fs::exists(output));
    }
    // A configuration that does not exist also ends with status 1, but here just the file name and
    // the reason are looked for within the message.
    const ToolRun missing =
        runTool("render " + input + " -o " + output + " --config " + (folder / "none.aci").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.aci: cannot be opened"), std::string::npos);
}

}  // namespace
