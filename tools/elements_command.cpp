// cgmtool elements: not written yet.
#include "tools/commands.h"

namespace cgmtool {

int runElements(int, char**)
{
    reportError("elements: not available yet");
    return EXIT_FAILED;
}

}  // namespace cgmtool
