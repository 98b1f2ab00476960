/*
 * Converts text in a Windows code page to UTF-8 by one of two routes. A charset listed in the
 * table goes through an iconv descriptor opened for that one call. A charset not listed, or one
 * whose page iconv cannot open, is decoded as code page 1252 from a built-in table that needs no
 * iconv. The language lookup reads the same rows, and the only data shared between calls is
 * constant.
 */
#include "kernel/charset_text.h"

#include <iconv.h>

#include <array>

namespace kernel {

namespace {

struct CharsetPage {
    uint8_t charset;
    const char* page;  // iconv's name
    const char* language;
};

// The array size must equal the number of rows: a spare entry would be zeroed, so charset 0 would
// match it and pass a null page name to iconv_open.
constexpr std::array<CharsetPage, 12> PAGES = {{{238, "CP1250", nullptr},
                                                {204, "CP1251", nullptr},
                                                {161, "CP1253", nullptr},
                                                {162, "CP1254", nullptr},
                                                {177, "CP1255", nullptr},
                                                {178, "CP1256", nullptr},
                                                {186, "CP1257", nullptr},
                                                {222, "CP874", nullptr},
                                                {128, "CP932", "ja"},
                                                {134, "CP936", "zh-cn"},
                                                {136, "CP950", "zh-tw"},
                                                {129, "CP949", "ko"}}};

const CharsetPage* pageOf(uint8_t charset)
{
    for (const CharsetPage& page : PAGES) {
        if (page.charset == charset)
            return &page;
    }
    return nullptr;
}

// Writes at most three bytes, which covers codes up to 0xFFFF, all that the 16-bit table below can
// give. For example 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& utf8, uint32_t code)
{
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Code page 1252 in UTF-8, its unassigned bytes left out.
std::string windowsToUtf8(const std::string& text)
{
    static constexpr uint16_t WINDOWS_80_TO_9F[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string utf8;
    for (const char c : text) {
        // Where char is signed, 0xE9 would be negative and widen to a huge code without this cast.
        const auto byte = static_cast<unsigned char>(c);
        uint32_t code = byte;
        if (byte >= 0x80 && byte <= 0x9F)
            code = WINDOWS_80_TO_9F[byte - 0x80];
        // Zero marks an unassigned byte in the table, so a NUL byte in the text is dropped here
        // too.
        if (code != 0)
            appendUtf8(utf8, code);
    }
    return utf8;
}

// One iconv conversion descriptor, closed when done.
class Converter {
public:
    explicit Converter(const char* page) : handle_(iconv_open("UTF-8", page)) {}
    ~Converter()
    {
        if (usable())
            iconv_close(handle_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all it can; a byte that starts no character is passed over.
    std::string convert(const std::string& bytes)
    {
        std::string utf8;
        std::string source = bytes;
        char* in = source.data();
        size_t inLeft = source.size();
        while (inLeft > 0) {
            char buffer[256];
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t done = iconv(handle_, &in, &inLeft, &out, &outLeft);
            utf8.append(buffer, static_cast<size_t>(out - buffer));
            // iconv also returns -1 when the buffer is merely full, so only a pass that wrote
            // nothing counts as stuck. A bad byte after good ones is dropped on the next pass, as
            // is a character cut off at the end of the text.
            if (done == static_cast<size_t>(-1) && out == buffer && inLeft > 0) {
                ++in, --inLeft;  // not convertible here: dropped
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return utf8;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::string charsetTextToUtf8(const std::string& bytes, uint8_t charset)
{
    const CharsetPage* page = pageOf(charset);
    if (page == nullptr)
        return windowsToUtf8(bytes);
    Converter converter(page->page);
    return converter.usable() ? converter.convert(bytes) : windowsToUtf8(bytes);
}

const char* charsetLanguage(uint8_t charset)
{
    const CharsetPage* page = pageOf(charset);
    return page != nullptr ? page->language : nullptr;
}

}  // namespace kernel
