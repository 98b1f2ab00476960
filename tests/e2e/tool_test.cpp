// cgmtool as a user runs it: help, usage, info, and the failure every command shares.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

TEST(ToolTest, HelpGoesToStandardOutputAndSucceeds)
{
    // A bare "info" is a usage error in the next test, so the second case shows that --help is
    // answered before the missing operand is complained about.
    for (const char* arguments : {"--help", "info --help"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_NE(run.out.find("Usage: cgmtool"), std::string::npos) << arguments;
        EXPECT_TRUE(run.err.empty()) << arguments;
    }
}

TEST(ToolTest, UsageErrorsExitWithTwo)
{
    // In order: no command, an unknown command, a missing operand, one operand too many, an option
    // without its value, and a value that is not a number. The test creates no x.cgm, so status 2
    // instead of 1 also shows that the arguments are judged before the file is read.
    for (const char* arguments :
         {"", "frobnicate", "info", "info a b", "info --width", "info x.cgm --width ten"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("cgmtool"), std::string::npos) << arguments;
    }
}

TEST(ToolTest, InfoReportsTheDefaultPicture)
{
    const std::string path =
        writeTempFile("tool.cgm", MetafileBuilder().standardHead().standardTail().bytes());
    const ToolRun run = runTool("info " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    // The figures hang together: 400 pixels of 3 bytes make a row of 1200 bytes, already a
    // multiple of four and so unpadded, and 400 such rows make 480000 bytes.
    EXPECT_NE(run.out.find("400 x 400 pixels"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("24 bits per pixel"), std::string::npos);
    EXPECT_NE(run.out.find("480000 bytes"), std::string::npos);
    EXPECT_NE(run.out.find("None"), std::string::npos);
}

// Every command that reads a metafile fails alike on one it cannot read: exit
// status 1 and one line on standard error that names the file and ends with
// the filter's result code. Only the element listing still prints what it read.
TEST(ToolTest, EveryCommandFailsOnAnUnreadableFileWithOneLineAndTheResultCode)
{
    const Bytes whole = MetafileBuilder().standardHead().standardTail().bytes();
    const std::string words = "This is not a metafile, only words.\n";
    struct Input {
        std::string path;
        const char* code;
    };
    const Input inputs[] = {
        {writeTempFile("unreadable-empty.cgm", {}), "(-7)"},
        {writeTempFile("unreadable-truncated.cgm", Bytes(whole.begin(), whole.begin() + 9)), "(-7)"},
        {writeTempFile("unreadable-words.cgm", Bytes(words.begin(), words.end())), "(-9)"},
        {"/nonexistent/file.cgm", "(-14)"},
    };
    struct Command {
        std::string before, after;  // the arguments around the input's path
        bool printsWhatItRead;
    };
    // Only a stem for output names: the commands below append .cgm or .png to it, so the empty
    // file made here is not the one they are told to write.
    const std::string out = writeTempFile("unreadable-out", {});
    const Command commands[] = {
        {"info ", "", false},
        {"dump ", "", false},
        {"dump --json ", "", false},
        {"elements ", "", true},
        {"elements --json ", "", true},
        {"convert ", " " + out + ".cgm", false},
        {"render ", " -o " + out + ".png", false},
    };
    for (const Command& command : commands) {
        for (const Input& input : inputs) {
            const std::string arguments = command.before + input.path + command.after;
            const ToolRun run = runTool(arguments);
            EXPECT_EQ(run.status, 1) << arguments;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << arguments << ": " << run.err;
            // rfind limited to position 0 can match only at the very start, which makes this a
            // prefix test; anything else yields npos.
            EXPECT_EQ(run.err.rfind("cgmtool: " + input.path + ": ", 0), 0u) << arguments << ": " << run.err;
            // With its parentheses a code cannot match part of a longer number, as -7 would in
            // -70.
            EXPECT_NE(run.err.find(input.code), std::string::npos) << arguments << ": " << run.err;
            if (!command.printsWhatItRead) {
                EXPECT_TRUE(run.out.empty()) << arguments << ": " << run.out;
            }
        }
    }
}

}  // namespace
