/*
 * Moves text between Unicode and the 8-bit code pages by lookups in CODE_PAGE_TABLES. For writing,
 * cgmChooseCodePages first settles one double-byte page for the whole text, then gives each
 * character a page; cgmEncodeInCodePage turns a character into that page's bytes and cgmCharsetOf
 * names the page's charset. For reading, cgmCodePageOfCharset and cgmDecodeInCodePage go the other
 * way. The order of the CodePage enumerators carries meaning throughout: it indexes both tables,
 * ranks the pages and separates single-byte from double-byte ones.
 */
#include "reader/text/code_pages.h"

namespace {

constexpr uint32_t ASCII_END = 0x80;
// Pages before this one are searched as single-byte, those from it on as double-byte, so a new
// enumerator has to go on the right side of it.
constexpr int32_t DOUBLE_BYTE_FIRST = static_cast<int32_t>(CodePage::Cp932);

// LOGFONTA charsets, in CodePage order.
constexpr uint8_t CHARSETS[CODE_PAGE_COUNT] = {0, 238, 204, 161, 162, 177, 178, 186, 222, 128, 134, 136, 129};

// Binary search for the first entry not below `codePoint`; it depends on the table being sorted by
// code point. ASCII is not in the tables, so callers deal with it first.
const CodePageEntry* find(CodePage page, uint32_t codePoint)
{
    const CodePageTable& table = CODE_PAGE_TABLES[static_cast<int32_t>(page)];
    int32_t low = 0, high = table.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (table.entries[middle].codePoint < codePoint)
            low = middle + 1;
        else
            high = middle;
    }
    // `low` equals the count when every entry is smaller, so the bound is tested before the entry
    // is read.
    return low < table.count && table.entries[low].codePoint == codePoint ? &table.entries[low] : nullptr;
}

bool holds(CodePage page, uint32_t codePoint)
{
    return codePoint < ASCII_END || find(page, codePoint) != nullptr;
}

bool isKana(uint32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

bool isHangul(uint32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool isAsciiLetter(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character that joins the page of its neighbours: ASCII other than letters.
bool isNeutral(uint32_t c)
{
    return c < ASCII_END && !isAsciiLetter(c);
}

// The first single-byte page that holds `c`, or -1.
int32_t singleBytePage(uint32_t c)
{
    // Enumerator order is the preference: U+0416 is in neither 1252 nor 1250, so it gets 1251.
    for (int32_t page = 0; page < DOUBLE_BYTE_FIRST; ++page) {
        if (holds(static_cast<CodePage>(page), c))
            return page;
    }
    return -1;
}

// The double-byte page for the text's ideographs and other East Asian characters.
CodePage doubleBytePage(const uint32_t* characters, int32_t count)
{
    int32_t held[CODE_PAGE_COUNT] = {};
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = characters[i];
        // The first kana or Hangul character decides at once, whatever was counted before it.
        if (isKana(c))
            return CodePage::Cp932;
        if (isHangul(c))
            return CodePage::Cp949;
        // Characters a single-byte page holds get no vote, since pageOf places them there before
        // it looks at the double-byte pages.
        if (c < ASCII_END || singleBytePage(c) >= 0)
            continue;
        for (int32_t page = DOUBLE_BYTE_FIRST; page < CODE_PAGE_COUNT; ++page)
            held[page] += holds(static_cast<CodePage>(page), c) ? 1 : 0;
    }
    int32_t best = DOUBLE_BYTE_FIRST;
    // Only a strictly higher count replaces `best`, so a tie goes to the earlier page, and a text
    // with no votes gets 932.
    for (int32_t page = DOUBLE_BYTE_FIRST + 1; page < CODE_PAGE_COUNT; ++page) {
        if (held[page] > held[best])
            best = page;
    }
    return static_cast<CodePage>(best);
}

// The page of a character that is not neutral, or -1 where no page holds it.
int32_t pageOf(uint32_t c, CodePage eastAsian)
{
    if (isAsciiLetter(c))
        return static_cast<int32_t>(CodePage::Cp1252);
    const int32_t single = singleBytePage(c);
    if (single >= 0)
        return single;
    if (holds(eastAsian, c))
        return static_cast<int32_t>(eastAsian);
    for (int32_t page = DOUBLE_BYTE_FIRST; page < CODE_PAGE_COUNT; ++page) {
        if (holds(static_cast<CodePage>(page), c))
            return page;
    }
    return -1;
}

// The code point the page gives `bytes` (one byte, or lead * 256 + trail), or 0.
uint32_t characterOf(CodePage page, uint32_t bytes)
{
    // The table is sorted by code point, not by bytes, hence the linear scan. 0 can mean "none"
    // because the entries start at U+0080.
    const CodePageTable& table = CODE_PAGE_TABLES[static_cast<int32_t>(page)];
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.entries[i].bytes == bytes)
            return table.entries[i].codePoint;
    }
    return 0;
}

}  // namespace

uint8_t cgmCharsetOf(CodePage page)
{
    return CHARSETS[static_cast<int32_t>(page)];
}

int32_t cgmEncodeInCodePage(CodePage page, uint32_t codePoint, uint8_t bytes[2])
{
    if (codePoint < ASCII_END) {
        bytes[0] = static_cast<uint8_t>(codePoint);
        return 1;
    }
    const CodePageEntry* entry = find(page, codePoint);
    if (entry == nullptr)
        return 0;
    // Double-byte pages have one-byte entries too: in 932, U+FF71 is the single byte 0xB1, while
    // U+3042 is 0x82A0, written as 0x82 then 0xA0.
    if (entry->bytes < 0x100) {
        bytes[0] = static_cast<uint8_t>(entry->bytes);
        return 1;
    }
    bytes[0] = static_cast<uint8_t>(entry->bytes >> 8);
    bytes[1] = static_cast<uint8_t>(entry->bytes & 0xFF);
    return 2;
}

void cgmChooseCodePages(const uint32_t* characters, int32_t count, CodePage* pages)
{
    const CodePage eastAsian = doubleBytePage(characters, count);
    int32_t current = -1;  // the page of the last character that chose one
    int32_t pending = 0;   // neutral characters at the start, waiting for the first page
    for (int32_t i = 0; i < count; ++i) {
        const int32_t page = isNeutral(characters[i]) ? -1 : pageOf(characters[i], eastAsian);
        if (page < 0) {
            if (current < 0)
                ++pending;
            else
                pages[i] = static_cast<CodePage>(current);
            continue;
        }
        current = page;
        pages[i] = static_cast<CodePage>(page);
        // Fills the waiting neutral characters from the front: for "1", space, U+0416, `pending`
        // is 2 at index 2, so indexes 0 and 1 get 1251 as well.
        for (; pending > 0; --pending)
            pages[i - pending] = pages[i];
    }
    // `pending` is still above 0 only when no character chose a page; it then equals `count`, and
    // the whole text becomes 1252.
    for (int32_t i = count - pending; i < count; ++i)
        pages[i] = CodePage::Cp1252;
}

bool cgmCodePageOfCharset(uint8_t charset, CodePage* page)
{
    for (int32_t i = 0; i < CODE_PAGE_COUNT; ++i) {
        if (CHARSETS[i] == charset) {
            *page = static_cast<CodePage>(i);
            return true;
        }
    }
    return false;
}

int32_t cgmDecodeInCodePage(CodePage page, const uint8_t* bytes, int32_t length, uint32_t* codePoint)
{
    constexpr uint32_t REPLACEMENT = 0xFFFD;
    if (bytes[0] < ASCII_END) {
        *codePoint = bytes[0];
        return 1;
    }
    if (static_cast<int32_t>(page) >= DOUBLE_BYTE_FIRST && length > 1) {
        const uint32_t pair = characterOf(page, static_cast<uint32_t>(bytes[0]) << 8 | bytes[1]);
        if (pair != 0) {
            *codePoint = pair;
            return 2;
        }
    }
    // Reached for single-byte pages, a last lone byte, or a pair the page lacks. Only one byte is
    // consumed, so the byte after an unmatched lead is decoded afresh by the next call.
    const uint32_t single = characterOf(page, bytes[0]);
    *codePoint = single != 0 ? single : REPLACEMENT;
    return 1;
}
