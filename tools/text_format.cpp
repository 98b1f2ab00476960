/*
 * Turns numbers, colours and byte strings into readable text, keeping no state between calls.
 * Colours, escaped bytes and hex dumps share one two-digit helper, so their hex looks alike. The
 * two public quoting functions differ only in the flag they hand to a common loop.
 */
#include "tools/text_format.h"

#include <charconv>
#include <cmath>

namespace cgmtool {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void appendHexByte(std::string& out, uint8_t byte)
{
    out += HEX[byte >> 4];
    out += HEX[byte & 0xF];
}

}  // namespace

std::string formatNumber(float value)
{
    // Caught before std::to_chars, whose text for a NaN may carry a sign or payload.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Plain decimals for the coordinates of a picture, exponents only for extremes.
    const float magnitude = std::fabs(value);
    // Zero is kept out of the small-value test; 5e-5 becomes "5e-05", while 0.5 stays "0.5".
    const auto format = magnitude != 0 && (magnitude >= 1e9f || magnitude < 1e-4f)
                            ? std::chars_format::general
                            : std::chars_format::fixed;
    char buffer[64];
    const auto [end, problem] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (problem != std::errc())
        return "?";
    // std::to_chars adds no NUL, so `end` bounds the text.
    return std::string(buffer, end);
}

std::string formatRgb(uint8_t red, uint8_t green, uint8_t blue)
{
    std::string out = "#";
    appendHexByte(out, red);
    appendHexByte(out, green);
    appendHexByte(out, blue);
    return out;
}

namespace {

std::string quoted(std::string_view bytes, bool utf8)
{
    std::string out = "\"";
    for (const char c : bytes) {
        // Where char is signed, 0xE9 would be negative and pass the < 0x20 test, escaping even
        // UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && !utf8)) {
            out += "\\x";
            appendHexByte(out, byte);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string quoteText(std::string_view bytes)
{
    return quoted(bytes, false);
}

std::string quoteUtf8(std::string_view text)
{
    return quoted(text, true);
}

std::string formatHexBytes(const uint8_t* bytes, int32_t count, int32_t limit)
{
    std::string out;
    for (int32_t i = 0; i < count && i < limit; ++i) {
        if (i > 0)
            out += ' ';
        appendHexByte(out, bytes[i]);
    }
    if (count > limit)
        out += " ...";
    return out;
}

}  // namespace cgmtool
