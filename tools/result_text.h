// Words for the module's result codes, as cgmtool prints them.
#pragma once

#include <cstdint>
#include <string>

namespace cgmtool {

// "the file does not start with BEGIN METAFILE (-9)" and the like. `context`
// says what was being done, so that one code can read right in each place.
enum class ResultContext { Info, Load, Save };
std::string describeResult(int32_t result, ResultContext context);

}  // namespace cgmtool
