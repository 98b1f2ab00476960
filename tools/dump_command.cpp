// cgmtool dump: not written yet.
#include "tools/commands.h"

namespace cgmtool {

int runDump(int, char**)
{
    reportError("dump: not available yet");
    return EXIT_FAILED;
}

}  // namespace cgmtool
