// cgmtool: inspect, dump, convert and render binary CGM files with the filter.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

struct Command {
    const char* name;
    // Gets main's argc and argv unshifted, so argv[1] is still the command name and a command's
    // own arguments start at argv[2]. What it returns becomes the exit status.
    int (*run)(int, char**);
    const char* summary;
};

// Both printUsage and the dispatch in main walk this table, so a new row is listed and runnable at
// once, in this order. Names must differ, since the first match wins.
constexpr Command COMMANDS[] = {
    {"info", cgmtool::runInfo, "report what a metafile loads as (size, depth, image bytes)"},
    {"dump", cgmtool::runDump, "print the objects a metafile loads as"},
    {"elements", cgmtool::runElements, "list a metafile's elements and what the filter makes of them"},
    {"convert", cgmtool::runConvert, "load a metafile and save it again as a clean metafile"},
    {"render", cgmtool::runRender, "draw a metafile into a PNG, SVG or PDF file"},
    {"structure", cgmtool::runStructure, "list a metafile's layers and objects with their links and bounds"},
};

void printUsage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: cgmtool COMMAND [OPTIONS] FILE...\n\n"
                 "Reads and writes binary Computer Graphics Metafiles (ISO 8632-3).\n\n"
                 "Commands:\n");
    for (const Command& command : COMMANDS)
        std::fprintf(out, "  %-11s %s\n", command.name, command.summary);
    std::fprintf(out,
                 "\nRun 'cgmtool COMMAND --help' for the options of a command,\n"
                 "'cgmtool --version' for the version.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come first, as the comparisons below read argv[1]. Usage shown for a mistake goes to
    // standard error; help that was asked for goes to standard output.
    if (argc < 2) {
        printUsage(stderr);
        return cgmtool::EXIT_USAGE;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        printUsage(stdout);
        return cgmtool::EXIT_OK;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("cgmtool %s\n", CGM_VERSION);
        return cgmtool::EXIT_OK;
    }
    // Names match whole and in the given case: "render" runs, "Render" falls through to the error.
    for (const Command& command : COMMANDS) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc, argv);
    }
    cgmtool::reportError(std::string("unknown command '") + argv[1] + "'; see 'cgmtool --help'");
    return cgmtool::EXIT_USAGE;
}
