// Commands still to be written.
#include "tools/commands.h"

namespace cgmtool {

namespace {
// The handlers below ignore their arguments and pass only a name, so each run prints one error and
// returns EXIT_FAILED.
int notYet(const char* name)
{
    reportError(std::string(name) + ": not available yet");
    return EXIT_FAILED;
}
}  // namespace

int runDump(int, char**) { return notYet("dump"); }
int runElements(int, char**) { return notYet("elements"); }
int runConvert(int, char**) { return notYet("convert"); }
int runRender(int, char**) { return notYet("render"); }

}  // namespace cgmtool
