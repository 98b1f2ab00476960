// cgmtool as a user runs it: help, info and its failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

TEST(ToolTest, HelpGoesToStandardOutputAndSucceeds)
{
    for (const char* arguments : {"--help", "info --help"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_NE(run.out.find("Usage: cgmtool"), std::string::npos) << arguments;
        EXPECT_TRUE(run.err.empty()) << arguments;
    }
}

TEST(ToolTest, UsageErrorsExitWithTwo)
{
    for (const char* arguments : {"", "frobnicate", "info", "info a b", "info --width", "info x.cgm --width ten"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("cgmtool"), std::string::npos) << arguments;
    }
}

TEST(ToolTest, InfoReportsTheDefaultPicture)
{
    const std::string path = writeTempFile("tool.cgm", MetafileBuilder().standardHead().standardTail().bytes());
    const ToolRun run = runTool("info " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("400 x 400 pixels"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("24 bits per pixel"), std::string::npos);
    EXPECT_NE(run.out.find("480000 bytes"), std::string::npos);
    EXPECT_NE(run.out.find("None"), std::string::npos);
}

TEST(ToolTest, InfoFailuresGiveOneLineWithTheResultCode)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const char* code;
    };
    const Bytes whole = MetafileBuilder().standardHead().standardTail().bytes();
    const Case cases[] = {
        {"empty.cgm", {}, "(-7)"},
        {"truncated.cgm", Bytes(whole.begin(), whole.begin() + 9), "(-7)"},
        {"text.cgm", [] { const std::string t = "This is not a metafile, only words.\n"; return Bytes(t.begin(), t.end()); }(), "(-9)"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool("info " + writeTempFile(c.name, c.bytes));
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.code), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    const ToolRun missing = runTool("info /nonexistent/file.cgm");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("(-14)"), std::string::npos) << missing.err;
}

}  // namespace
