// Text as its attributes shape it: the font list and index choose the face,
// orientation, path and alignment move and turn it, APPEND TEXT continues it.
// Widths follow the advances of the standard Helvetica metrics at a cap height
// of 0.688 em: at CHARACTER HEIGHT 100 the em is 145.35 units, "A" and "B" are
// 0.667 em wide, "C" 0.722 em.
#include <string>
#include <vector>

#include "tests/unit/reader_fixture.h"

namespace {

using TextAttributeTest = ReaderTest;

constexpr float EM = 100 / 0.688f;
// In units, A and B are about 96.95 and C about 104.94, so "ABC" is about 298.84 wide. The
// expected positions below are sums of these advances.
constexpr float A = 0.667f * EM, B = 0.667f * EM, C = 0.722f * EM;

// The word after the point is the final flag: 1 closes the text, 0 leaves it open for APPEND TEXT
// to continue.
Params textParams(int32_t x, int32_t y, const std::string& characters, bool final = true)
{
    return Params().point(x, y).word(final ? 1 : 0).string(characters);
}

Params appendParams(const std::string& characters, bool final = true)
{
    return Params().word(final ? 1 : 0).string(characters);
}

// The order of the names matters: TEXT FONT INDEX counts them from 1, so index 2 of {"Helvetica",
// "Times-Bold"} is the bold Times.
Params fontList(const std::vector<std::string>& names)
{
    Params params;
    for (const std::string& name : names)
        params.string(name);
    return params;
}

// A real in the default precision: 16 bits of whole number, 16 of fraction.
Params& fixed(Params& params, int32_t whole, int32_t sixtyFiveThousandths)
{
    // The fraction is added to the whole part, also below zero: whole -1 with fraction 0x8000 is
    // -1 + 0.5 = -0.5.
    return params.word(whole).word(sixtyFiveThousandths);
}

// The four zero words are the two continuous alignment values, each a real of two words. They have
// to be present even where the enumerated alignments leave them without effect.
Params alignment(int32_t horizontal, int32_t vertical)
{
    return Params().words({horizontal, vertical, 0, 0, 0, 0});
}

Params continuousAlignment(int32_t horizontalWhole, int32_t horizontalFraction, int32_t verticalWhole,
                           int32_t verticalFraction)
{
    // 4 and 6 select continuous alignment across and up, which is what makes the two reals after
    // them count.
    Params params = Params().words({4, 6});
    fixed(params, horizontalWhole, horizontalFraction);
    // fixed hands back a reference to the local params; returning by value copies it before the
    // local goes.
    return fixed(params, verticalWhole, verticalFraction);
}

Params real(int32_t whole, int32_t sixtyFiveThousandths)
{
    Params params;
    return fixed(params, whole, sixtyFiveThousandths);
}

struct Expected {
    std::string text;
    float x, y;
};

// The texts the kernel double got, each with its characters, place and height 100.
void expectTexts(const std::vector<TextRecord>& texts, const std::vector<Expected>& expected)
{
    // The counts must agree before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        // 0.05 units is about 0.0003 em here, so an advance wrong by a single thousandth of an em
        // (0.145 units) already fails.
        EXPECT_NEAR(texts[i].object.position.x, expected[i].x, 0.05) << i;
        EXPECT_NEAR(texts[i].object.position.y, expected[i].y, 0.05) << i;
        // The object keeps the character height whatever the turn, expansion or slant; those show
        // in the font instead.
        EXPECT_EQ(texts[i].object.height, 100);
    }
}

// Escapement is in tenths of a degree, so 900 is a quarter turn. Width is in thousandths of the
// normal width, with 0 for a font left at its own proportions.
struct ExpectedFont {
    const char* face;
    int32_t escapement, weight, italic, width;
};

TEST_F(TextAttributeTest, AttributesPlaceTurnAndChooseTheFontOfATextOfCharacterHeight100)
{
    // Alignment offsets turn with the text. Right and top alone would move it 298.84 left and
    // 0.905 em (131.54) down; turned half, the same offsets go right and up, to (1298.84,
    // 2131.54). On a downward path, "A" starts at 1000 - 48.47 = 951.53 across and 131.54 below
    // the position, and each further character lies 1.117 em (162.35) lower.
    const struct {
        const char* name;
        std::vector<Element> attributes;
        // One entry for each text record, in drawing order. Spacing splits the string: 0.5 of
        // height 100 adds 50 at each gap, so "B" starts at 1000 + 96.95 + 50 = 1146.95 and "C" at
        // 1000 + 193.90 + 100 = 1293.90.
        std::vector<Expected> texts;
        // The leaning case has an up vector (1, 3) and a base vector (3, 0). The ratio of their
        // lengths is 3 / 3.162 = 0.949, hence the width of 949.
        ExpectedFont font;
    } cases[] = {
        {"no attributes", {}, {{"ABC", 1000, 2000}}, {"Arial", 0, 0, 0, 0}},
        {"turned a quarter",
         {{CGM_CHARACTER_ORIENTATION, words({-1, 0, 0, 1})}},
         {{"ABC", 1000, 2000}},
         {"Arial", 900, 0, 0, 0}},
        {"path left: drawn reversed, ending at the position",
         {{CGM_TEXT_PATH, words({1})}},
         {{"CBA", 1000 - (A + B + C), 2000}},
         {"Arial", 0, 0, 0, 0}},
        {"centre and half",
         {{CGM_TEXT_ALIGNMENT, alignment(2, 3)}},
         {{"ABC", 1000 - (A + B + C) / 2, 1950}},
         {"Arial", 0, 0, 0, 0}},
        {"right and top, turned half",
         {{CGM_TEXT_ALIGNMENT, alignment(3, 1)}, {CGM_CHARACTER_ORIENTATION, words({0, -1, -1, 0})}},
         {{"ABC", 1000 + (A + B + C), 2000 + 0.905f * EM}},
         {"Arial", 1800, 0, 0, 0}},
        {"path down: one character under the other, each centred",
         {{CGM_TEXT_PATH, words({3})}},
         {{"A", 1000 - A / 2, 2000 - 0.905f * EM},
          {"B", 1000 - B / 2, 2000 - 0.905f * EM - 1.117f * EM},
          {"C", 1000 - C / 2, 2000 - 0.905f * EM - 2 * 1.117f * EM}},
         {"Arial", 0, 0, 0, 0}},
        {"the second font of the list",
         {{CGM_FONT_LIST, fontList({"Helvetica", "Times-Bold"})}, {CGM_TEXT_FONT_INDEX, words({2})}},
         {{"ABC", 1000, 2000}},
         {"Times New Roman", 0, 700, 0, 0}},
        {"an index past the list: the first family",
         {{CGM_FONT_LIST, fontList({"Courier", "Times-Bold"})}, {CGM_TEXT_FONT_INDEX, words({3})}},
         {{"ABC", 1000, 2000}},
         {"Arial", 0, 0, 0, 0}},
        {"an oblique name",
         {{CGM_FONT_LIST, fontList({"Helvetica-Oblique"})}},
         {{"ABC", 1000, 2000}},
         {"Arial", 0, 0, 1, 0}},
        {"continuous: half across, the top",
         {{CGM_TEXT_ALIGNMENT, continuousAlignment(0, 0x8000, 1, 0)}},
         {{"ABC", 1000 - (A + B + C) / 2, 2000 - 0.905f * EM}},
         {"Arial", 0, 0, 0, 0}},
        {"expansion 2: one text in a font twice as wide",
         {{CGM_CHARACTER_EXPANSION_FACTOR, real(2, 0)}, {CGM_TEXT_ALIGNMENT, alignment(3, 0)}},
         {{"ABC", 1000 - 2 * (A + B + C), 2000}},
         {"Arial", 0, 0, 0, 2000}},
        {"spacing half the height: each character on its own",
         {{CGM_CHARACTER_SPACING, real(0, 0x8000)}},
         {{"A", 1000, 2000}, {"B", 1000 + A + 50, 2000}, {"C", 1000 + A + B + 100, 2000}},
         {"Arial", 0, 0, 0, 0}},
        {"negative spacing, and expansion not positive is ignored",
         {{CGM_CHARACTER_SPACING, real(-1, 0x8000)}, {CGM_CHARACTER_EXPANSION_FACTOR, real(0, 0)}},
         {{"A", 1000, 2000}, {"B", 1000 + A - 50, 2000}, {"C", 1000 + A + B - 100, 2000}},
         {"Arial", 0, 0, 0, 0}},
        {"up leaning forward: slanted, a little narrower",
         {{CGM_CHARACTER_ORIENTATION, words({1, 3, 3, 0})}},
         {{"ABC", 1000, 2000}},
         {"Arial", 0, 0, 1, 949}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Element> elements = c.attributes;
        // The height comes after the attributes on purpose of order: spacing set earlier must
        // still be scaled by the 100 in force when the text is drawn.
        elements.push_back({CGM_CHARACTER_HEIGHT, words({100})});
        elements.push_back({CGM_TEXT, textParams(1000, 2000, "ABC")});
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        expectTexts(kernelDouble().texts, c.texts);
        // A single font is expected even where the string is split into three texts, as they share
        // the same attributes.
        ASSERT_EQ(kernelDouble().fonts.size(), 1u);
        const LogFont& font = kernelDouble().fonts[0].font;
        EXPECT_STREQ(font.faceName, c.font.face);
        EXPECT_EQ(font.escapement, c.font.escapement);
        // Both angles must agree, so that the characters turn together with their base line.
        EXPECT_EQ(font.orientation, c.font.escapement);
        EXPECT_EQ(font.weight, c.font.weight);
        EXPECT_EQ(font.italic, c.font.italic);
        EXPECT_EQ(font.width, c.font.width);
        // A font with a width of its own also needs a height to relate it to: against an em of
        // 1000, width 2000 is twice as wide. Without a width, the height stays 0.
        EXPECT_EQ(font.height, c.font.width == 0 ? 0 : -1000);
        // The text and font counts are for one case alone, so nothing recorded here may carry over
        // into the next one.
        nextCase();
    }
}

TEST_F(TextAttributeTest, AppendTextContinuesItsTextInItsOwnColour)
{
    // Pieces are placed only once the text is complete: centring "A", "B" and "C" uses their joint
    // width, giving 1000 - 149.42 = 850.58. A colour change starts a new record where the last
    // piece ended, at 1000 + 193.90. The limit of 254 characters holds for the joined text, so 200
    // "A" leave room for 54 of the 100 "B".
    const struct {
        const char* name;
        std::vector<Element> elements;
        std::vector<Expected> texts;
    } cases[] = {
        {"joined",
         {{CGM_TEXT, textParams(1000, 2000, "AB", false)}, {CGM_APPEND_TEXT, appendParams("C")}},
         {{"ABC", 1000, 2000}}},
        {"in two colours",
         {{CGM_TEXT, textParams(1000, 2000, "AB", false)},
          {CGM_TEXT_COLOUR, rgb(255, 0, 0)},
          {CGM_APPEND_TEXT, appendParams("C")}},
         {{"AB", 1000, 2000}, {"C", 1000 + A + B, 2000}}},
        {"centred as a whole",
         {{CGM_TEXT_ALIGNMENT, alignment(2, 0)},
          {CGM_TEXT, textParams(1000, 2000, "A", false)},
          {CGM_APPEND_TEXT, appendParams("B", false)},
          {CGM_APPEND_TEXT, appendParams("C")}},
         {{"ABC", 1000 - (A + B + C) / 2, 2000}}},
        {"left open until the picture ends",
         {{CGM_TEXT, textParams(1000, 2000, "AB", false)}, {CGM_END_PICTURE, Params()}},
         {{"AB", 1000, 2000}}},
        {"left open until the next text",
         {{CGM_TEXT, textParams(1000, 2000, "AB", false)}, {CGM_TEXT, textParams(10, 20, "C")}},
         {{"AB", 1000, 2000}, {"C", 10, 20}}},
        {"appended to nothing", {{CGM_APPEND_TEXT, appendParams("C")}}, {}},
        {"appended after a final text",
         {{CGM_TEXT, textParams(1000, 2000, "AB")}, {CGM_APPEND_TEXT, appendParams("C")}},
         {{"AB", 1000, 2000}}},
        {"appended past 254 characters",
         {{CGM_TEXT, textParams(1000, 2000, std::string(200, 'A'), false)},
          {CGM_APPEND_TEXT, appendParams(std::string(100, 'B'))}},
         {{std::string(200, 'A') + std::string(54, 'B'), 1000, 2000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The height has to precede the case's own elements, which already contain the texts it
        // applies to.
        std::vector<Element> elements = {{CGM_CHARACTER_HEIGHT, words({100})}};
        elements.insert(elements.end(), c.elements.begin(), c.elements.end());
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        expectTexts(kernelDouble().texts, c.texts);
        // This shape picks out the case in two colours: the other case with two texts has only two
        // elements. A new case with two texts from three elements would get these colour checks
        // too.
        if (c.texts.size() == 2 && c.elements.size() == 3) {
            EXPECT_EQ(kernelDouble().texts[0].object.colour, 0u);
            // Red sits in the low byte of a packed colour, so rgb(255, 0, 0) becomes 0x0000FF.
            EXPECT_EQ(kernelDouble().texts[1].object.colour, 0x0000FFu);
        }
        nextCase();
    }
}

// Names as producers write them, in short and long form, and lists that lie
// about their lengths: each name chooses a family, and nothing is read past
// the parameters.
TEST_F(TextAttributeTest, FontListNamesInAnyFormChooseTheirFaces)
{
    // At 306 characters the name does not fit a short count and needs the long form: a byte 255,
    // then its length as a 16-bit word.
    const std::string longName = "Times-" + std::string(300, 'x');
    const struct {
        const char* name;
        Params list;
        // Counted from 1. After the long name, index 2 must find "Courier", which works only if
        // all 306 characters are stepped over. A count of 200 with 5 bytes left still yields
        // "Times", while a 255 with nothing after it yields no usable name and the default face.
        int32_t index;
        const char* face;
    } cases[] = {
        {"short names", fontList({"Helvetica", "Courier", "Symbol"}), 3, "Symbol"},
        {"a long-form name",
         Params()
             .byte(255)
             .word(static_cast<int32_t>(longName.size()))
             .raw(Bytes(longName.begin(), longName.end()))
             .string("Courier"),
         2, "Courier New"},
        {"a count past the end", Params().string("Courier").byte(200).raw({'T', 'i', 'm', 'e', 's'}), 2,
         "Times New Roman"},
        {"a long form without its length", Params().string("Courier").byte(255), 2, "Arial"},
        {"an empty list", Params(), 1, "Arial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse({{CGM_FONT_LIST, c.list, true},
                         {CGM_TEXT_FONT_INDEX, words({c.index})},
                         {CGM_TEXT, textParams(0, 0, "x")}}),
                  FLT_SUCCESS);
        // One text is drawn in each case, so the single font is the one its index chose.
        ASSERT_EQ(kernelDouble().fonts.size(), 1u);
        EXPECT_STREQ(kernelDouble().fonts[0].font.faceName, c.face);
        nextCase();
    }
}

}  // namespace
