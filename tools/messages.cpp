/*
 * Reports errors on stderr with a "cgmtool: " prefix; usageError also returns EXIT_USAGE, so
 * commands can return its result directly.
 */
#include <cstdio>

#include "tools/commands.h"

namespace cgmtool {

void reportError(const std::string& message)
{
    std::fprintf(stderr, "cgmtool: %s\n", message.c_str());
}

int usageError(const std::string& command, const std::string& message)
{
    reportError(command + ": " + message + " (see 'cgmtool " + command + " --help')");
    return EXIT_USAGE;
}

}  // namespace cgmtool
