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
// UTF-8 `text` in double quotes, for a UTF-8 terminal: as quoteText, but the
// characters outside ASCII as they are.
std::string quoteUtf8(std::string_view text);

// "00 01 ff", at most `limit` bytes followed by " ..." when there are more.
std::string formatHexBytes(const uint8_t* bytes, int32_t count, int32_t limit);

}  // namespace cgmtool
