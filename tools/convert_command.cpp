// cgmtool convert: not written yet.
#include "tools/commands.h"

namespace cgmtool {

int runConvert(int, char**)
{
    reportError("convert: not available yet");
    return EXIT_FAILED;
}

}  // namespace cgmtool
