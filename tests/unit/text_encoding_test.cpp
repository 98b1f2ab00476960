// Strings decoded into code points as the character sets say, and code
// points written in the code page that holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/text/code_pages.h"
#include "reader/text/text_encoding.h"

namespace {

// Checks the path of a text string from the metafile's character set list to code page bytes.
// cgmDesignatedSet turns list entries into sets, encodingOf gathers them into a CgmTextEncoding,
// and cgmDecodeText reads bytes under it into code points. The last test starts from code points:
// cgmChooseCodePages assigns each a page, and cgmEncodeInCodePage writes a character in a given
// page.
constexpr uint32_t FFFD = REPLACEMENT_CHARACTER;

// The tail has a meaning only together with the type: \"B\" is ASCII under type 0 but ISO 8859-2
// under type 1.
struct Listed {
    int32_t type;
    std::string tail;
};

// `index` and `alternate` count from 1 in the order of `list`. The reset has to come first, since
// the entries are appended at listedCount.
CgmTextEncoding encodingOf(const std::vector<Listed>& list, int32_t index = 1, int32_t alternate = 1)
{
    CgmTextEncoding encoding;
    cgmTextEncodingReset(&encoding);
    for (const Listed& entry : list)
        encoding.listed[encoding.listedCount++] =
            cgmDesignatedSet(entry.type, reinterpret_cast<const uint8_t*>(entry.tail.data()),
                             static_cast<int32_t>(entry.tail.size()));
    encoding.index = index;
    encoding.alternate = alternate;
    return encoding;
}

std::vector<uint32_t> decoded(const CgmTextEncoding& encoding, const std::string& bytes,
                              int32_t capacity = 64)
{
    std::vector<uint32_t> out(static_cast<size_t>(capacity));
    // The vector has its full size while the decoder writes into it; the call is evaluated before
    // resize trims the vector to the returned count.
    out.resize(static_cast<size_t>(cgmDecodeText(encoding, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int32_t>(bytes.size()), out.data(), capacity)));
    return out;
}

TEST(TextEncodingTest, DesignationTailsNameTheirSets)
{
    // `part` is the number after ISO 8859 and 0 for the other kinds. A tail may come with or
    // without its intermediate characters, or even the escape byte, and names the same set.
    struct Case {
        Listed entry;
        CharacterSetKind kind;
        int part;
    } cases[] = {
        {{1, "A"}, CharacterSetKind::Iso8859, 1},    {{1, "-A"}, CharacterSetKind::Iso8859, 1},
        {{1, "B"}, CharacterSetKind::Iso8859, 2},    {{1, "L"}, CharacterSetKind::Iso8859, 5},
        {{1, "F"}, CharacterSetKind::Iso8859, 7},    {{1, "b"}, CharacterSetKind::Iso8859, 15},
        {{0, "B"}, CharacterSetKind::Ascii, 0},      {{0, "(B"}, CharacterSetKind::Ascii, 0},
        {{4, "%/I"}, CharacterSetKind::Utf8, 0},     {{4, "%G"}, CharacterSetKind::Utf8, 0},
        {{4, "\x1B%/I"}, CharacterSetKind::Utf8, 0}, {{4, "%/L"}, CharacterSetKind::Utf16, 0},
        {{4, "%/@"}, CharacterSetKind::Utf16, 0},    {{4, "%/F"}, CharacterSetKind::Ucs4, 0},
        {{2, "$B"}, CharacterSetKind::Unknown, 0},   {{1, "Q"}, CharacterSetKind::Unknown, 0},
        {{4, "%/Z"}, CharacterSetKind::Unknown, 0},  {{0, ""}, CharacterSetKind::Unknown, 0},
    };
    for (const Case& c : cases) {
        const CharacterSet set =
            cgmDesignatedSet(c.entry.type, reinterpret_cast<const uint8_t*>(c.entry.tail.data()),
                             static_cast<int32_t>(c.entry.tail.size()));
        EXPECT_EQ(set.kind, c.kind) << c.entry.type << " " << c.entry.tail;
        EXPECT_EQ(set.part, c.part) << c.entry.type << " " << c.entry.tail;
    }
}

TEST(TextEncodingTest, StringsDecodeAsTheSetInUseSays)
{
    const CgmTextEncoding none = encodingOf({});
    // A broken sequence costs one replacement character and decoding resumes at the next byte that
    // can start one: in C3 28 the '(' survives. The overlong C0 AF and the surrogate ED A0 80 give
    // one replacement for each of their five bytes.
    const CgmTextEncoding utf8 = encodingOf({{4, "%/I"}});
    // Big-endian unless a byte order mark says otherwise. After FF FE the bytes 3D D8 00 DE are
    // the units D83D and DE00, and 0x10000 + (0x3D << 10) + 0x200 is 0x1F600.
    const CgmTextEncoding utf16 = encodingOf({{4, "%/L"}});
    // Four bytes make one character; 0x00110000 lies above 0x10FFFF, the last code point, and is
    // replaced.
    const CgmTextEncoding ucs4 = encodingOf({{4, "%/F"}});
    // Bytes below 0x80 come from the first entry and those from 0xA0 up from the second. After
    // shift out, 'a' (0x61) is looked up in the second set as 0xE1, which is alpha, 0x3B1, until
    // shift in restores ASCII.
    const CgmTextEncoding greek = encodingOf({{0, "B"}, {1, "F"}}, 1, 2);
    const CgmTextEncoding greekAlone = encodingOf({{1, "F"}});
    // Escape sequences inside a string replace these sets from that point on: E1 is 0xE1 before
    // ESC - F and 0x3B1 after it.
    const CgmTextEncoding latin = encodingOf({{0, "B"}, {1, "A"}}, 1, 2);
    struct Case {
        const char* name;
        const CgmTextEncoding* encoding;
        // A std::string with an explicit length where the bytes contain zeros, which would
        // otherwise end the literal early.
        std::string bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"no list: code page 1252, byte for byte", &none, "a\x80\x81\xE9", {'a', 0x20AC, 0x81, 0xE9}},
        {"no list: up to the first zero byte", &none, std::string("ab\0c", 4), {'a', 'b'}},
        {"UTF-8", &utf8, "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", {0xE9, 0x65E5, 0x1F600}},
        {"UTF-8 byte order mark dropped", &utf8, "\xEF\xBB\xBFx", {'x'}},
        {"UTF-8 cut short", &utf8, "a\xC3(b\xE2\x82", {'a', FFFD, '(', 'b', FFFD}},
        {"UTF-8 overlong and surrogate", &utf8, "\xC0\xAF\xED\xA0\x80", {FFFD, FFFD, FFFD, FFFD, FFFD}},
        {"UTF-16 big-endian", &utf16, std::string("\0G\0\xFC\x20\xAC", 6), {'G', 0xFC, 0x20AC}},
        {"UTF-16 little-endian by its mark",
         &utf16,
         std::string("\xFF\xFE"
                     "A\0\x3D\xD8\x00\xDE",
                     8),
         {'A', 0x1F600}},
        {"UTF-16 big-endian mark dropped", &utf16, std::string("\xFE\xFF\0A", 4), {'A'}},
        {"UTF-16 lone surrogate, half a unit", &utf16, std::string("\xD8\x3D\0A\0", 5), {FFFD, 'A', FFFD}},
        {"UTF-16 up to its NUL", &utf16, std::string("\0A\0\0\0B", 6), {'A'}},
        {"UCS-4", &ucs4, std::string("\0\x01\xF6\0\0\x11\0\0", 8), {0x1F600, FFFD}},
        {"ISO 8859-7 in GR from G1", &greek, "a\xE1\xB6", {'a', 0x3B1, 0x386}},
        {"ISO 8859-7 as the only set", &greekAlone, "\xC1", {0x391}},
        {"a byte ISO 8859-7 leaves unassigned", &greek, "\xFF", {FFFD}},
        {"shift out takes GL from G1",
         &greek,
         "a\x0E"
         "a\x0F"
         "a",
         {'a', 0x3B1, 'a'}},
        {"ESC % G switches to UTF-8", &latin, "\xE9\x1B%G\xC3\xA9", {0xE9, 0xE9}},
        {"ESC - F designates G1", &latin, "\xE1\x1B-F\xE1", {0xE1, 0x3B1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(*c.encoding, c.bytes), c.expected) << c.name;
    // Nine bytes hold three characters, but the count returned is what was stored, not what the
    // text would need.
    EXPECT_EQ(decoded(utf8, "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", 2).size(), 2u) << "cut to the capacity";
}

TEST(TextEncodingTest, CharactersGoIntoThePageThatHoldsThem)
{
    using P = CodePage;
    // `pages` has one entry for each code point. A space or digit takes the page of the text
    // before it, or of the first letter after it when it leads. Ideographs are placed as a run:
    // 0x4E2D is also in Cp932, but 0x8BED is not, so all three go to Cp936.
    struct Case {
        const char* name;
        std::vector<uint32_t> text;
        std::vector<CodePage> pages;
    } cases[] = {
        {"Latin", {'G', 0xFC, 0x20AC}, {P::Cp1252, P::Cp1252, P::Cp1252}},
        {"Greek, the space with it", {0x3B1, ' ', 0x3B2}, {P::Cp1253, P::Cp1253, P::Cp1253}},
        {"Latin then ideographs", {'T', ' ', 0x6771, 0x4EAC}, {P::Cp1252, P::Cp1252, P::Cp932, P::Cp932}},
        {"leading digits take the first letter's page", {'1', 0x3042}, {P::Cp932, P::Cp932}},
        {"simplified Chinese", {0x4E2D, 0x56FD, 0x8BED}, {P::Cp936, P::Cp936, P::Cp936}},
        {"traditional Chinese", {0x570B, 0x8A9E, 0x8AAA}, {P::Cp950, P::Cp950, P::Cp950}},
        {"Hangul", {0xD55C, 0xAD6D}, {P::Cp949, P::Cp949}},
        {"Cyrillic", {0x416, 'a'}, {P::Cp1251, P::Cp1252}},
        {"only neutral characters", {'1', '.'}, {P::Cp1252, P::Cp1252}},
    };
    for (const Case& c : cases) {
        std::vector<CodePage> pages(c.text.size());
        cgmChooseCodePages(c.text.data(), static_cast<int32_t>(c.text.size()), pages.data());
        EXPECT_EQ(pages, c.pages) << c.name;
    }
    uint8_t bytes[2] = {};
    // The result is the number of bytes written, lead byte first, and 0 when the page lacks the
    // character.
    EXPECT_EQ(cgmEncodeInCodePage(P::Cp932, 0x65E5, bytes), 2);
    EXPECT_EQ(bytes[0] << 8 | bytes[1], 0x93FA);
    EXPECT_EQ(cgmEncodeInCodePage(P::Cp1252, 0x3B1, bytes), 0) << "no alpha in 1252";
    EXPECT_EQ(cgmCharsetOf(P::Cp932), 128);
    EXPECT_EQ(cgmCharsetOf(P::Cp1253), 161);
}

}  // namespace
