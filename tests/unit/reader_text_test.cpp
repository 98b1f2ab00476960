// The text primitives: the text record, its height and width, the font added
// once, strings that lie about their length, elements too short or too long.
#include <cmath>
#include <string>

#include "reader/output/vector_objects.h"
#include "tests/unit/reader_fixture.h"

namespace {

using TextTest = ReaderTest;

// The flag is fixed at 1, so each of these texts is complete and a following APPEND TEXT has
// nothing to continue.
Params textParams(int32_t x, int32_t y, const std::string& characters)
{
    return Params().point(x, y).word(1).string(characters);
}

// The box's width and height come before the position, unlike in TEXT, which has no box.
Params restrictedParams(int32_t width, int32_t height, int32_t x, int32_t y, const std::string& characters)
{
    return Params().word(width).word(height).point(x, y).word(1).string(characters);
}

// Sizes are compared exactly, without a tolerance: the cases use whole numbers whose products a
// float holds without rounding.
void expectText(const TextRecord& record, const CgmReader& reader, float x, float y, PackedRgb colour,
                float width, float height, const std::string& characters)
{
    const TextObject& text = record.object;
    expectHeader(text.header, sizeof(TextObject), OBJECT_TEXT);
    expectPoint(text.position, x, y);
    EXPECT_EQ(text.colour, colour);
    EXPECT_EQ(text.word36, 0u);
    // Each text must refer to the one font index the reader holds, so a second font added along
    // the way would show up here.
    EXPECT_EQ(text.font, reader.vectorOutput.objects.fontIndex);
    EXPECT_EQ(text.width, width);
    EXPECT_EQ(text.height, height);
    EXPECT_EQ(text.word52, 0u);
    EXPECT_EQ(text.word56, 0u);
    EXPECT_EQ(text.word60, 0u);
    EXPECT_EQ(record.text, characters);
}

TEST_F(TextTest, TextTakesTheCharacterHeightAndTheTextColourOfTheMoment)
{
    // Widths are character count times height: 2 * 120 = 240 and 3 * 120 = 360. Colours are packed
    // with red lowest, so 0x11, 0x22, 0x33 becomes 0x332211. The second position uses both ends of
    // the signed 16-bit range.
    ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({120})},
                     {CGM_TEXT_COLOUR, rgb(0x11, 0x22, 0x33)},
                     {CGM_TEXT, textParams(100, 200, "AB")},
                     {CGM_TEXT_COLOUR, rgb(0, 0, 0xFF)},
                     {CGM_TEXT, textParams(-32768, 32767, "xyz")}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().texts.size(), 2u);
    // Checked first because expectText compares against this index: -1, the value for no font,
    // would otherwise match a text that also holds -1.
    ASSERT_NE(reader.vectorOutput.objects.fontIndex, -1);
    expectText(kernelDouble().texts[0], reader, 100, 200, 0x332211, 240, 120, "AB");
    expectText(kernelDouble().texts[1], reader, -32768, 32767, 0xFF0000, 360, 120, "xyz");
}

TEST_F(TextTest, RestrictedTextTakesItsOwnDeltaHeight)
{
    // Neither the character height 120 nor the box width 999 reaches the record. The delta height
    // -30 is kept with its sign, and three characters make the width 3 * -30 = -90.
    ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({120})},
                     {CGM_RESTRICTED_TEXT, restrictedParams(999, -30, 7, 8, "abc")}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().texts.size(), 1u);
    expectText(kernelDouble().texts[0], reader, 7, 8, 0, -90, -30, "abc");
}

TEST_F(TextTest, TextBeforeAnyCharacterHeightAndEmptyTextHaveNoSize)
{
    // Both texts are still recorded. The first has height 0 and so width 9 * 0 = 0; the second
    // keeps its height of 50 and has width 0 because it has no characters.
    ASSERT_EQ(parse({{CGM_TEXT, textParams(1, 2, "no height")},
                     {CGM_CHARACTER_HEIGHT, words({50})},
                     {CGM_TEXT, textParams(3, 4, "")}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().texts.size(), 2u);
    expectText(kernelDouble().texts[0], reader, 1, 2, 0, 0, 0, "no height");
    expectText(kernelDouble().texts[1], reader, 3, 4, 0, 0, 50, "");
}

// The width is the character count times the height: no characters is a
// width of +0 whatever the height's sign, as the integer product was.
TEST_F(TextTest, EmptyTextUnderANegativeHeightHasAPositiveZeroWidth)
{
    ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({-50})}, {CGM_TEXT, textParams(3, 4, "")}}), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().texts.size(), 1u);
    EXPECT_EQ(kernelDouble().texts[0].object.width, 0.0f);
    // The comparison above cannot tell +0 from -0, as they are equal. A plain float product of 0
    // and -50 would be -0, which only the sign bit reveals.
    EXPECT_FALSE(std::signbit(kernelDouble().texts[0].object.width));
}

TEST_F(TextTest, TheFontIsAddedOnceAtTheFirstText)
{
    ASSERT_EQ(parse({{CGM_POLYLINE, points({{0, 0}, {1, 1}})},
                     {CGM_TEXT, textParams(0, 0, "one")},
                     {CGM_APPEND_TEXT, Params().word(1).string("ignored")},
                     {CGM_RESTRICTED_TEXT, restrictedParams(23, 10, 0, 0, "two")}}),
              FLT_SUCCESS);
    // The line brings a pen but no font; the font appears just before the first text, and the
    // restricted text reuses it. The appended text leaves no trace because the text before it was
    // final.
    EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "line", "font", "text", "text"}));
    const FontDescriptor& font = kernelDouble().fonts.at(0);
    EXPECT_EQ(font.size, 68u);
    EXPECT_EQ(font.one, 1u);
    EXPECT_EQ(font.font.height, 0);
    EXPECT_EQ(font.font.weight, 0);
    EXPECT_EQ(font.font.italic, 0);
    EXPECT_EQ(font.font.pitchAndFamily, 0);
    EXPECT_STREQ(font.font.faceName, "Arial");
    EXPECT_EQ(kernelDouble().texts.at(0).object.font, kernelDouble().texts.at(1).object.font);
    EXPECT_GE(reader.vectorOutput.objects.fontIndex, 0);
}

TEST_F(TextTest, AppendTextAddsNothing)
{
    // There is no open text to continue, and the second element has no parameters at all. Neither
    // may add even a font.
    ASSERT_EQ(parse({{CGM_APPEND_TEXT, Params().word(1).string("more")}, {CGM_APPEND_TEXT, Params(), true}}),
              FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().sequence.empty());
}

// The characters run from after the count byte to the end of the element,
// whatever the count byte says, up to the first zero byte.
TEST_F(TextTest, TheCharactersAreTheBytesThatFollowTheCountByte)
{
    const struct {
        const char* name;
        // Starts with the count byte; the characters begin at the second byte.
        Bytes stringPart;
        std::string text;
    } cases[] = {
        {"count says fewer", {1, 'A', 'B', 'C'}, "ABC"},
        {"count says more", {200, 'A', 'B'}, "AB"},
        {"zero byte inside", {5, 'A', 'B', 0, 'C', 'D'}, "AB"},
        {"bytes kept as they are", {3, 0xE9, 0x7F, 0xFF}, "\xE9\x7F\xFF"},
        {"count byte only", {0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({10})},
                         {CGM_TEXT, Params().point(5, 6).word(1).raw(c.stringPart), true}}),
                  FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().texts.size(), 1u);
        // The width follows the characters kept, not the count: {5, 'A', 'B', 0, 'C', 'D'} keeps
        // two, so it is 2 * 10 = 20, not 50.
        expectText(kernelDouble().texts[0], reader, 5, 6, 0, 10.0f * static_cast<float>(c.text.size()), 10,
                   c.text);
        nextCase();
    }
}

// A string part longer than the 255 bytes a short-form string can take keeps
// its first 254 characters; a long-form string's length word is not text.
TEST_F(TextTest, LongStringsAreCutToTheirFirst254Characters)
{
    std::string characters;
    // The repeating alphabet makes a string that starts one character off differ from the expected
    // one, which a run of one letter would hide.
    for (int i = 0; i < 300; ++i)
        characters += static_cast<char>('a' + i % 26);
    const std::string kept = characters.substr(0, 254);

    const struct {
        const char* name;
        // The count 44 is 300 - 256, what is left of 300 in one byte. The long form puts a byte
        // 255 and a 16-bit length before the characters; in the last case only one byte of that
        // length is there, so no characters follow.
        Bytes stringPart;
        std::string text;
    } cases[] = {
        {"254 characters", Params().string(kept).bytes, kept},
        {"255 characters, short count",
         Params().byte(254).raw(Bytes(characters.begin(), characters.begin() + 255)).bytes, kept},
        {"300 characters, count wrapped",
         Params().byte(44).raw(Bytes(characters.begin(), characters.end())).bytes, kept},
        {"long-form string",
         Params().byte(255).word(300).raw(Bytes(characters.begin(), characters.end())).bytes, kept},
        {"long-form string of 3", Params().byte(255).word(3).raw({'a', 'b', 'c'}).bytes, "abc"},
        {"long-form string without its length word", Params().byte(255).byte(0).bytes, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two heights differ so that each width shows which one was used: 254 characters give
        // 508 for TEXT and 762 for RESTRICTED TEXT. The words {0, 3, 0, 0, 1} are box width, delta
        // height, position and final flag.
        ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({2})},
                         {CGM_TEXT, Params().point(0, 0).word(1).raw(c.stringPart), true},
                         {CGM_RESTRICTED_TEXT, Params().words({0, 3, 0, 0, 1}).raw(c.stringPart), true}}),
                  FLT_SUCCESS);
        // Even the string without its length word yields two records: an empty text is drawn, not
        // skipped.
        ASSERT_EQ(kernelDouble().texts.size(), 2u);
        EXPECT_EQ(kernelDouble().texts[0].text, c.text);
        EXPECT_EQ(kernelDouble().texts[0].object.width, 2.0f * static_cast<float>(c.text.size()));
        EXPECT_EQ(kernelDouble().texts[1].text, c.text);
        EXPECT_EQ(kernelDouble().texts[1].object.width, 3.0f * static_cast<float>(c.text.size()));
        nextCase();
    }
}

// An element that ends before its count byte carries no string: it is
// skipped, adds no font, and the parse goes on.
TEST_F(TextTest, ElementsWithoutAStringPartAreSkipped)
{
    // Five words, enough for the longest part before a string. TEXT has three (position and flag,
    // 6 bytes) and RESTRICTED TEXT five (box, position and flag, 10 bytes), so lengths 6 and 10
    // end right before the count byte and 1, 5 and 7 cut a word in half.
    const Bytes fixedParts = {0, 1, 0, 2, 0, 3, 0, 4, 0, 1};
    const struct {
        Code code;
        size_t length;
    } cases[] = {{CGM_TEXT, 0},
                 {CGM_TEXT, 1},
                 {CGM_TEXT, 5},
                 {CGM_TEXT, 6},
                 {CGM_RESTRICTED_TEXT, 0},
                 {CGM_RESTRICTED_TEXT, 7},
                 {CGM_RESTRICTED_TEXT, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code.elementId << " of " << c.length << " bytes");
        const Params params = Params().raw(Bytes(fixedParts.begin(), fixedParts.begin() + c.length));
        // The polyline shows that parsing went on: its pen and line must be all that is recorded.
        ASSERT_EQ(parse({{c.code, params, true}, {CGM_POLYLINE, points({{0, 0}, {1, 1}})}}), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().sequence, (std::vector<std::string>{"pen", "line"}));
        nextCase();
    }
}

TEST_F(TextTest, NoFontMeansNoTextAndNoMemory)
{
    // With the first font refused, the parse ends before a text is added, and the index stays at
    // -1 rather than naming a font that does not exist.
    kernelDouble().failAt(KernelOp::AddFont, 1);
    EXPECT_EQ(parse({{CGM_TEXT, textParams(0, 0, "A")}}), FLT_ERR_NOMEM);
    EXPECT_TRUE(kernelDouble().texts.empty());
    EXPECT_EQ(reader.vectorOutput.objects.fontIndex, -1);
}

TEST_F(TextTest, ATextFailureEndsTheParseWithItsResult)
{
    // The result must come back unchanged whatever its value, 0 and positive numbers included: the
    // failed call ends the parse, not the sign of its result.
    for (int32_t result : {0, -1, -7, 99}) {
        kernelDouble().failAt(KernelOp::AddText, 2, result);
        const Element text{CGM_TEXT, textParams(0, 0, "A")};
        EXPECT_EQ(parse({text, text, text}), result);
        // Two calls for three texts: the first succeeds, the second fails and the third is not
        // tried.
        EXPECT_EQ(kernelDouble().count(KernelOp::AddText), 2);
        // Only the text that was added counts as an object; the failed one does not.
        EXPECT_EQ(reader.vector.objects.count, 1);
        nextCase();
    }
}

}  // namespace
