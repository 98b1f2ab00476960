/*
 * Writes code points and raw bytes as escaped UTF-8, and reduces strings to ids or links.
 * putTextCharacter and putEscaped both end in putAllowed, which replaces the five markup
 * characters and leaves the rest to putUtf8; the first drops what may not appear, the second puts
 * a substitute. safeHref filters but does not escape, so its result still needs escaping before it
 * goes into an attribute.
 */
#include "svg/escaping.h"

#include <array>
#include <cctype>

namespace cgmsvg {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

// Does not check the range: a surrogate or a value past 0x10FFFF would give ill-formed bytes, so
// callers filter first. U+20AC takes the third branch and becomes E2 82 AC.
void putUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Appends an allowed code point, escaping the characters markup gives meaning to.
void putAllowed(std::string& out, uint32_t c)
{
    switch (c) {
        case '&':
            out.append("&amp;");
            return;
        case '<':
            out.append("&lt;");
            return;
        case '>':
            out.append("&gt;");
            return;
        case '"':
            out.append("&quot;");
            return;
        case '\'':
            out.append("&#39;");
            return;
        default:
            putUtf8(out, c);
    }
}

// The code point of the UTF-8 sequence at `text[at]` and its length; a length
// of 0 where no well-formed sequence (no overlong form, no surrogate) starts there.
std::pair<uint32_t, size_t> decodeUtf8(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    uint32_t c = 0, least = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, c = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, c = lead & 0x07, least = 0x10000;
    else
        return {0, 0};
    // Refuses a sequence cut off by the end of the text before the loop can read past it.
    if (at + length > text.size())
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // `least` refuses overlong forms: C0 AF decodes to 0x2F, below 0x80, so it cannot pass for a
    // '/'.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

bool isUriJunk(unsigned char c)
{
    return c <= 0x20 || c == 0x7F;
}

}  // namespace

bool xmlAllows(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void putTextCharacter(std::string& out, uint32_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || !xmlAllows(c))
        return;
    putAllowed(out, c);
}

void putEscaped(std::string& out, std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        auto [c, length] = decodeUtf8(bytes, at);
        if (length == 0) {
            // A failure consumes one byte only, so E9 followed by 'a' gives U+00E9 and then the
            // 'a'.
            const auto byte = static_cast<uint8_t>(bytes[at]);
            c = byte >= 0xA0 ? byte : REPLACEMENT;  // a Latin-1 letter, or nothing known
            length = 1;
        }
        at += length;
        // Has to come before the xmlAllows test, which would turn most controls into U+FFFD
        // instead of a space.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            c = c == '\t' ? '\t' : ' ';
        putAllowed(out, xmlAllows(c) ? c : REPLACEMENT);
    }
}

std::string escaped(std::string_view bytes)
{
    std::string out;
    putEscaped(out, bytes);
    return out;
}

std::string xmlId(std::string_view text)
{
    std::string id;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Tests bytes, not characters: in the C locale a two-byte UTF-8 letter gives two
        // underscores.
        id.push_back(std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_');
    }
    // An underscore counts as a non-letter too, so "_a" becomes "__a"; empty text gives "_".
    if (id.empty() || std::isalpha(static_cast<unsigned char>(id[0])) == 0)
        id.insert(id.begin(), '_');
    return id;
}

std::optional<std::string> safeHref(std::string_view uri)
{
    std::string kept;
    for (const char byte : uri) {
        // Stripping comes before the scheme test, so "java script:x" is judged as "javascript:x".
        if (!isUriJunk(static_cast<unsigned char>(byte)))
            kept.push_back(byte);
    }
    // A scheme is what comes before the first ':' that no '/', '?' or '#' precedes.
    const size_t end = kept.find_first_of(":/?#");
    // "a/b:c" stops at the '/' and is relative; ":x" has an empty scheme, which matches nothing
    // below.
    if (end == std::string::npos || kept[end] != ':')
        return kept;  // a relative reference or a fragment
    std::string scheme = kept.substr(0, end);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 3> ALLOWED = {"http", "https", "mailto"};
    for (const std::string_view allowed : ALLOWED) {
        if (scheme == allowed)
            return kept;
    }
    return std::nullopt;
}

}  // namespace cgmsvg
