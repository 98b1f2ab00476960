// The 8-bit characters of a vector's text in the code page its font's
// LOGFONTA charset names, as UTF-8 for cairo and for a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace kernel {

// `bytes` in the code page of `charset` (ANSI_CHARSET 0 and any charset not
// known here: code page 1252) in UTF-8; bytes that are no character of the
// page are left out.
std::string charsetTextToUtf8(const std::string& bytes, uint8_t charset);

// The language fontconfig is asked for a face of, for the double-byte
// charsets (Shift-JIS "ja", GB2312 "zh-cn", Big5 "zh-tw", Hangul "ko"); null for the others.
const char* charsetLanguage(uint8_t charset);

}  // namespace kernel
