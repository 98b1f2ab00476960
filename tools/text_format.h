// How cgmtool writes numbers, colours and strings for people to read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cgmtool {

// The shortest decimal that reads back as the same float: 10, 0.5, -32768;
// "nan", "inf" and "-inf" where the value is not finite.
std::string formatNumber(float value);

// "#rrggbb".
std::string formatRgb(uint8_t red, uint8_t green, uint8_t blue);

// `bytes` in double quotes: printable ASCII as it is, '"' and '\' escaped with
// a backslash, every other byte as \xNN.
std::string quoteText(std::string_view bytes);

// "00 01 ff", at most `limit` bytes followed by " ..." when there are more.
std::string formatHexBytes(const uint8_t* bytes, int32_t count, int32_t limit);

}  // namespace cgmtool
