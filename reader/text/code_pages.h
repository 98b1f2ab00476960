// The code pages a host's text item can hold, and which of them each
// character of a Unicode text is written in.
//
// A host's text is 8-bit characters in the code page its font's LOGFONTA
// charset names: the Windows pages 1252 (Latin), 1250 (Central European),
// 1251 (Cyrillic), 1253 (Greek), 1254 (Turkish), 1255 (Hebrew), 1256
// (Arabic), 1257 (Baltic) and 874 (Thai), and the double-byte pages 932
// (Shift-JIS), 936 (GB2312), 950 (Big5) and 949 (Hangul). The tables from
// Unicode into them (reader/text/code_page_tables.cpp, made by
// scripts/generate-code-pages.py) are sorted (code point, bytes) pairs for
// the code points from U+0080 on; below U+0080 every page is ASCII.
#pragma once

#include <cstdint>

enum class CodePage : uint8_t {
    Cp1252,
    Cp1250,
    Cp1251,
    Cp1253,
    Cp1254,
    Cp1255,
    Cp1256,
    Cp1257,
    Cp874,
    Cp932,
    Cp936,
    Cp950,
    Cp949,
};
constexpr int32_t CODE_PAGE_COUNT = 13;

struct CodePageEntry {
    uint16_t codePoint;
    uint16_t bytes;  // one byte, or lead * 256 + trail
};

struct CodePageTable {
    const CodePageEntry* entries;
    int32_t count;
};

extern const CodePageTable CODE_PAGE_TABLES[CODE_PAGE_COUNT];

// The upper halves (0xA0 to 0xFF) of the ISO 8859 parts in Unicode, 0 where
// a part leaves a byte unassigned; parts 0 and 12 are empty.
constexpr int32_t ISO_8859_LAST_PART = 16, ISO_8859_UPPER_SIZE = 96;
extern const uint16_t ISO_8859_UPPER_HALVES[ISO_8859_LAST_PART + 1][ISO_8859_UPPER_SIZE];

// The LOGFONTA charset of a page: ANSI_CHARSET 0, SHIFTJIS_CHARSET 128, ...
uint8_t cgmCharsetOf(CodePage page);

// The bytes of `codePoint` in `page` (1 or 2 of them), or 0 when the page does not hold it.
int32_t cgmEncodeInCodePage(CodePage page, uint32_t codePoint, uint8_t bytes[2]);

// The page of the LOGFONTA charset `charset`; false for a charset of none of them.
bool cgmCodePageOfCharset(uint8_t charset, CodePage* page);

// The character that starts at `bytes` (`length` of them, at least 1) in
// `page`, into `codePoint` (U+FFFD for bytes the page gives no character);
// returns the bytes it takes, 1 or 2 (a double-byte page's lead and trail).
int32_t cgmDecodeInCodePage(CodePage page, const uint8_t* bytes, int32_t length, uint32_t* codePoint);

// What a character no page holds is written as.
constexpr uint8_t UNHELD_CHARACTER = '?';

// The page each of `count` characters is written in. Latin text goes into
// page 1252, other scripts into the first page that holds them; ideographs
// into the one double-byte page of the text that holds most of its
// ideographs (kana choose 932 and Hangul 949). ASCII spaces, digits and
// punctuation stay in the page of the character before them (the first
// letter's page at the start), so that they split no run; a character no
// page holds does the same.
void cgmChooseCodePages(const uint32_t* characters, int32_t count, CodePage* pages);
