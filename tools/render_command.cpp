// cgmtool render: not written yet.
#include "tools/commands.h"

namespace cgmtool {

int runRender(int, char**)
{
    reportError("render: not available yet");
    return EXIT_FAILED;
}

}  // namespace cgmtool
