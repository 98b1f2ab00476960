// Texts in the character sets a file declares: each loads as the bytes of the
// code page that holds it, with its font's charset saying which.
#include <string>
#include <vector>

#include "tests/unit/reader_fixture.h"

namespace {

using CharacterSetTest = ReaderTest;

// Windows font charset numbers. They tell which code page the bytes of a text item belong to: 1252
// for ANSI, 1253 for Greek and 932 for Shift-JIS.
constexpr uint8_t ANSI = 0, GREEK = 161, SHIFTJIS = 128;

// TEXT parameters are the position, a flag where 1 marks the string as final, and the string. The
// y is fixed, as the tests look only at x.
Params textParams(int32_t x, const std::string& characters)
{
    return Params().point(x, 500).word(1).string(characters);
}

// A CHARACTER SET LIST of (type, tail) pairs.
Params setList(const std::vector<std::pair<int32_t, std::string>>& sets)
{
    // Each pair is a type word followed by its designation string. The result is returned as
    // Params so that a test can append to it, for instance a type with no string after it.
    Params params;
    for (const auto& [type, tail] : sets)
        params.word(type).string(tail);
    return params;
}

uint8_t charsetOf(const TextRecord& record)
{
    // The font is an index into the recorded fonts; at() throws on a wrong one instead of reading
    // out of range.
    return kernelDouble().fonts.at(static_cast<size_t>(record.object.font)).font.charSet;
}

// Each text item's bytes and its font's charset.
std::vector<std::pair<std::string, uint8_t>> items()
{
    // Items keep the order in which they were added, and one TEXT element may give several.
    std::vector<std::pair<std::string, uint8_t>> found;
    for (const TextRecord& record : kernelDouble().texts)
        found.emplace_back(record.text, charsetOf(record));
    return found;
}

using Items = std::vector<std::pair<std::string, uint8_t>>;

// Some literals are split before an "e" because a hex escape would take that letter as a further
// digit.
TEST_F(CharacterSetTest, EachEncodingLoadsAsTheCodePageThatHoldsItsText)
{
    // The length is given explicitly, since the text holds zero bytes and would otherwise end at
    // the first.
    const std::string utf16Latin("\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC", 14);
    const std::string utf16LittleEndian("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20", 16);
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::string>> sets;
        std::string text;
        Items expected;
    } cases[] = {
        {"UTF-8 (ESC % / I)",
         {{4, "%/I"}},
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         {{"Gr\xFC\xDF"
           "e \x80",
           ANSI}}},
        {"UTF-8 (ESC % G)", {{4, "%G"}}, "\xC3\xA9", {{"\xE9", ANSI}}},
        {"UTF-16",
         {{4, "%/L"}},
         utf16Latin,
         {{"Gr\xFC\xDF"
           "e \x80",
           ANSI}}},
        {"UTF-16 with a little-endian mark",
         {{4, "%/L"}},
         utf16LittleEndian,
         {{"Gr\xFC\xDF"
           "e \x80",
           ANSI}}},
        {"Japanese UTF-8",
         {{4, "%/I"}},
         "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE6\x97\xA5",
         {{"\x83\x65\x83\x58\x83\x67\x93\xFA", SHIFTJIS}}},
        {"malformed UTF-8", {{4, "%/I"}}, "a\xC3(b", {{"a?(b", ANSI}}},
        {"a character no code page holds", {{4, "%/I"}}, "x\xF0\x9F\x98\x80", {{"x?", ANSI}}},
        {"ISO 8859-7", {{0, "B"}, {1, "F"}}, "\xB6\xE1", {{"\xA2\xE1", GREEK}}},
        {"ISO 8859-1", {{0, "B"}, {1, "-A"}}, "\xE9", {{"\xE9", ANSI}}},
    };
    for (const Case& c : cases) {
        // Index 1 selects the first set and alternate index 2 the second, which ISO 8859-7 needs
        // for its upper half: byte 0xB6 there is 0xA2 in the Greek code page, while 0xE1 is the
        // same in both. For lists of one set the alternate index lies past the end, and the
        // decoding must not suffer from it.
        ASSERT_EQ(parse({{CGM_CHARACTER_SET_LIST, setList(c.sets)},
                         {CGM_CHARACTER_SET_INDEX, words({1})},
                         {CGM_ALTERNATE_CHARACTER_SET_INDEX, words({2})},
                         {CGM_TEXT, textParams(100, c.text)}}),
                  FLT_SUCCESS)
            << c.name;
        EXPECT_EQ(items(), c.expected) << c.name;
        nextCase();
    }
}

TEST_F(CharacterSetTest, CharacterSetIndexSwitchesTheDecodingMidFile)
{
    // The first text precedes any index element and already decodes by set 1. Under set 2 the text
    // is alpha and e acute, which share no code page here, so it splits into a Greek and an ANSI
    // item; four texts items come from three TEXT elements.
    ASSERT_EQ(parse({{CGM_CHARACTER_SET_LIST, setList({{1, "F"}, {4, "%/I"}})},
                     {CGM_CHARACTER_CODING_ANNOUNCER, words({3})},
                     {CGM_TEXT, textParams(100, "\xE1")},
                     {CGM_CHARACTER_SET_INDEX, words({2})},
                     {CGM_TEXT, textParams(100, "\xCE\xB1\xC3\xA9")},
                     {CGM_CHARACTER_SET_INDEX, words({1})},
                     {CGM_TEXT, textParams(100, "\xE1")}}),
              FLT_SUCCESS);
    EXPECT_EQ(items(), (Items{{"\xE1", GREEK}, {"\xE1", GREEK}, {"\xE9", ANSI}, {"\xE1", GREEK}}));
    EXPECT_EQ(reader.text.encoding.announcer, 3);
}

TEST_F(CharacterSetTest, LatinAndIdeographsAreTwoItemsEachAtItsOwnPlace)
{
    ASSERT_EQ(parse({{CGM_CHARACTER_SET_LIST, setList({{4, "%/I"}})},
                     {CGM_CHARACTER_HEIGHT, words({100})},
                     {CGM_TEXT, textParams(100, "Tokyo \xE6\x9D\xB1\xE4\xBA\xAC")}}),
              FLT_SUCCESS);
    EXPECT_EQ(items(), (Items{{"Tokyo ", ANSI}, {"\x93\x8C\x8B\x9E", SHIFTJIS}}));
    ASSERT_EQ(kernelDouble().texts.size(), 2u);
    // The advances add up to 3.001 em, and an em is about 145.3 units, so the second item should
    // start near 536.2.
    const float first = kernelDouble().texts[0].object.position.x,
                second = kernelDouble().texts[1].object.position.x;
    EXPECT_EQ(first, 100);
    // "Tokyo " in Helvetica's advances (611 556 500 500 556 278 thousandths) at 100 / 0.688 a em.
    EXPECT_NEAR(second, 100 + 3.001f * 100 / 0.688f, 1);
}

TEST_F(CharacterSetTest, AListThatEndsInsideAPairChangesNothing)
{
    // The extra word is a type without its string. The complete UTF-8 pair before it must be
    // dropped too, or the text would become the single byte 0xE9.
    ASSERT_EQ(parse({{CGM_CHARACTER_SET_LIST, setList({{4, "%/I"}}).word(1)},
                     {CGM_TEXT, textParams(100, "\xC3\xA9")}}),
              FLT_SUCCESS);
    EXPECT_EQ(items(), (Items{{"\xC3\xA9", ANSI}})) << "read byte for byte, as without a list";
}

}  // namespace
