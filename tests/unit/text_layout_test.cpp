// The text layout without a metafile: font names to faces, advances, and where
// the characters of a text go for every path, alignment, orientation, spacing
// and expansion, and how a restricted text shrinks into its box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/text/text_fonts.h"
#include "reader/text/text_layout.h"

namespace {

// The length is passed beside the pointer and leaves out the terminating zero, so the tables below
// can use plain literals and the chooser sees just the characters of the name.
FontChoice choose(const char* name)
{
    return cgmChooseFont(reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)));
}

TEST(TextFontsTest, NamesChooseFamilyWeightAndSlant)
{
    // One-letter names keep a row of the table on one line; they are used again after the loop to
    // check the face name of each family.
    constexpr FontFamily S = FontFamily::SANS, R = FontFamily::SERIF, M = FontFamily::MONO,
                         Y = FontFamily::SYMBOL;
    struct Case {
        const char* name;
        FontFamily family;
        bool bold, italic;
    };
    // Rows that look alike pin how the words of a name combine. Case and the separator do not
    // matter, and a style word counts even when joined on, as in HelveticaOblique. Roman alone
    // does not mean serif: Times-Roman is serif, but Hershey/Simplex_Roman is sans. Gothic is mono
    // after Letter but serif after Hershey, and Script slants without the word italic. A name that
    // fits no family, such as 15, ends as plain sans.
    const Case cases[] = {
        {"Helvetica", S, false, false},
        {"Helvetica-BoldOblique", S, true, true},
        {"HELVETICA_BOLD_OBLIQUE", S, true, true},
        {"HelveticaOblique", S, false, true},
        {"Arial Black", S, true, false},
        {"TIMES-ROMAN", R, false, false},
        {"TiMeS-RomAN", R, false, false},
        {"times_roman", R, false, false},
        {"Times-BoldItalic", R, true, true},
        {"Courier", M, false, false},
        {"COURIER-BOLDOBLIQUE", M, true, true},
        {"Letter Gothic", M, false, false},
        {"Symbol", Y, false, false},
        {"ZapfDingbats", Y, false, false},
        {"Hershey/Simplex_Roman", S, false, false},
        {"Hershey/Cartographic_Roman", S, false, false},
        {"Hershey/Duplex_Roman", S, false, false},
        {"Hershey/Complex_Roman", R, false, false},
        {"HERSHEY:TRIPLEX-ITALIC", R, false, true},
        {"Hershey/Gothic_English", R, false, false},
        {"Hershey/Complex_Script", R, false, true},
        {"Hershey/Simplex_Greek", Y, false, false},
        {"Hershey/Symbol_Math", Y, false, false},
        {"NOT_USED", S, false, false},
        {"15", S, false, false},
        {"", S, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks on the choice are EXPECTs, so a wrong family does not hide a wrong weight or
        // slant, and the remaining names still run.
        const FontChoice choice = choose(c.name);
        EXPECT_EQ(choice.family, c.family);
        EXPECT_EQ(choice.bold, c.bold);
        EXPECT_EQ(choice.italic, c.italic);
    }
    // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(cgmFaceName(S), "Arial");
    EXPECT_STREQ(cgmFaceName(R), "Times New Roman");
    EXPECT_STREQ(cgmFaceName(M), "Courier New");
    EXPECT_STREQ(cgmFaceName(Y), "Symbol");
}

TEST(TextFontsTest, AdvancesAreThoseOfTheStandardMetrics)
{
    struct Case {
        FontFamily family;
        bool bold;
        uint8_t code;
        float advance;
    };
    const Case cases[] = {
        {FontFamily::SANS, false, 'W', 0.944f},  {FontFamily::SANS, false, 'i', 0.222f},
        {FontFamily::SANS, false, ' ', 0.278f},  {FontFamily::SANS, true, 'a', 0.556f},
        {FontFamily::SANS, true, 'i', 0.278f},   {FontFamily::SERIF, false, 'a', 0.444f},
        {FontFamily::SERIF, true, 'm', 0.833f},  {FontFamily::SYMBOL, false, 'a', 0.444f},
        {FontFamily::MONO, false, 'i', 0.6f},    {FontFamily::MONO, true, 0xE9, 0.6f},
        {FontFamily::SANS, false, '~', 0.584f},  {FontFamily::SANS, false, 0xE9, 0.527f},
        {FontFamily::SANS, false, 0x7F, 0.527f}, {FontFamily::SERIF, false, 0x10, 0.510f},
    };
    for (const Case& c : cases) {
        // The casts are needed: a scoped enum has no stream output of its own, and a uint8_t would
        // print as a character, unreadable for 0x10 or 0x7F.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.family) << " bold " << c.bold << " code "
                                        << static_cast<int>(c.code));
        EXPECT_FLOAT_EQ(cgmCharacterAdvance(c.family, c.bold, c.code), c.advance);
    }
}

// A face whose em is twice the cap height, with a body from -0.25 to 0.75 em:
// at height 10 each character of advance 0.5 is 10 wide and the body runs
// from -5 to 15 (20 high).
constexpr FaceMetrics TEST_FACE{0.5f, 0.75f, 0.25f};

// The start of a character's baseline, with y growing upwards. Aligning by the top therefore
// lowers the baseline: 200 - 15 = 185. For text turned by half the character extends to the left
// of this point.
struct Placed {
    float x, y;
};

struct LayoutCase {
    const char* what;
    TextGeometry geometry;
    // A size of 0 does not bind: 0 by 0 is unrestricted text, and a box 0 wide and 120 high limits
    // a column by its height alone.
    float boxWidth, boxHeight;
    std::vector<Placed> expected;  // the three characters' places, text at (100, 200)
    // The cap height after fitting, not the one asked for. A column of three bodies is 60 high at
    // height 10, so a box 30 high halves it to 5, and the step between characters drops from 20 to
    // 10.
    float height;
    // Tenths of a degree, counter-clockwise from the x axis: a base vector of (0, 1) gives 900.
    int32_t escapement;
    // runs is true when the characters follow each other at their own, possibly stretched,
    // advances along a horizontal path, to the left as well. Extra spacing, justification that
    // opens gaps, or a vertical path makes it false, because each character then needs its own
    // place.
    bool slanted, runs;
    // Collects the expansion, the length of the base vector against the up vector, and the fit to
    // the box. Boxed cap in 90 by 20: the height doubles to 20, which makes the text 60 wide, and
    // 90 / 60 leaves a stretch of 1.5. Being last and defaulted, it can be left out of rows that
    // do not stretch.
    float stretch = 1;  // of the characters across
};

TextGeometry geometry(int32_t path, int32_t horizontal, int32_t vertical)
{
    // Fields not set here keep the defaults of the type; the expected places count on these being
    // upright, without spacing and with expansion 1.
    TextGeometry g;
    g.height = 10;
    g.face = TEST_FACE;
    g.path = path;
    g.horizontal = horizontal;
    g.vertical = vertical;
    return g;
}

// The vectors need not be of unit length. Their directions turn or slant the text and the ratio of
// their lengths stretches it: up (3, 0) with base (0, -3) merely turns, while base (2, 0) against
// up (0, 1) doubles the widths. Zero or parallel vectors fall back to upright.
TextGeometry oriented(float upX, float upY, float baseX, float baseY, int32_t horizontal = ALIGN_NORMAL,
                      int32_t vertical = ALIGN_NORMAL)
{
    TextGeometry g = geometry(TEXT_PATH_RIGHT, horizontal, vertical);
    g.upX = upX, g.upY = upY, g.baseX = baseX, g.baseY = baseY;
    return g;
}

// Spacing is a fraction of the character height and is added between characters, not after the
// last. At height 10, 0.5 adds 5, so the steps are 15 and three characters are 40 wide; squeezed
// into a box 20 wide they get stretch 0.5 and steps of 7.5.
TextGeometry with(TextGeometry g, float spacing, float expansion)
{
    g.spacing = spacing;
    g.expansion = expansion;
    return g;
}

// The values count only with the two continuous alignments set here. A horizontal 0.25 moves the
// text left by a quarter of its width, 30 * 0.25 = 7.5, so it starts at 92.5.
TextGeometry continuous(float horizontal, float vertical)
{
    TextGeometry g = geometry(TEXT_PATH_RIGHT, ALIGN_CONTINUOUS_HORIZONTAL, ALIGN_CONTINUOUS_VERTICAL);
    g.continuousHorizontal = horizontal;
    g.continuousVertical = vertical;
    return g;
}

// A restricted text of `type`, normal alignment.
TextGeometry typed(int32_t type, int32_t path = TEXT_PATH_RIGHT)
{
    TextGeometry g = geometry(path, ALIGN_NORMAL, ALIGN_NORMAL);
    // The type decides which extent must fit the box. Isotropic types take the smaller of the two
    // scales: 15 by 40 gives 0.5 across and 4 up, so the height becomes 5. Justified keeps the
    // shapes and shares out the rest: in 90 by 20 the text is 60 wide, and the other 30 makes two
    // gaps of 15, hence steps of 35.
    g.restrictedType = type;
    return g;
}

// Alignment offsets are taken along the text's own axes and then turned. Centre/half is 15 back
// and 5 down; with up (-1, 0) and base (0, 1) that moves the start from (100, 200) to (105, 185).
// Slanted text goes down its leaning up vector: 15 * (0.6, 0.8) leads to (91, 188).
TEST(TextLayoutTest, CharactersGoWherePathAlignmentAndOrientationPutThem)
{
    constexpr int32_t R = TEXT_PATH_RIGHT, L = TEXT_PATH_LEFT, U = TEXT_PATH_UP, D = TEXT_PATH_DOWN;
    // Normal lets the path pick the alignment: left/base to the right, right/base to the left,
    // centre/base upwards and centre/top downwards.
    constexpr int32_t N = ALIGN_NORMAL;
    // clang-format off
    const LayoutCase cases[] = {
        // what, geometry, box width and height, places, height, escapement, slanted, runs, stretch
        {"right, normal", geometry(R, N, N), 0, 0, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"right, left/base", geometry(R, ALIGN_LEFT, ALIGN_BASE), 0, 0, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"right, centre/half", geometry(R, ALIGN_CENTRE, ALIGN_HALF), 0, 0, {{85, 195}, {95, 195}, {105, 195}}, 10, 0, false, true},
        {"right, right/top", geometry(R, ALIGN_RIGHT, ALIGN_TOP), 0, 0, {{70, 185}, {80, 185}, {90, 185}}, 10, 0, false, true},
        {"right, cap", geometry(R, N, ALIGN_CAP), 0, 0, {{100, 190}, {110, 190}, {120, 190}}, 10, 0, false, true},
        {"right, bottom", geometry(R, N, ALIGN_BOTTOM), 0, 0, {{100, 205}, {110, 205}, {120, 205}}, 10, 0, false, true},
        {"right, continuous", continuous(0.25f, 0.5f), 0, 0, {{92.5f, 195}, {102.5f, 195}, {112.5f, 195}}, 10, 0, false, true},
        {"left, normal: right/base", geometry(L, N, N), 0, 0, {{90, 200}, {80, 200}, {70, 200}}, 10, 0, false, true},
        {"left, left", geometry(L, ALIGN_LEFT, N), 0, 0, {{120, 200}, {110, 200}, {100, 200}}, 10, 0, false, true},
        {"up, normal: centre/base", geometry(U, N, N), 0, 0, {{95, 200}, {95, 220}, {95, 240}}, 10, 0, false, false},
        {"up, top", geometry(U, N, ALIGN_TOP), 0, 0, {{95, 145}, {95, 165}, {95, 185}}, 10, 0, false, false},
        {"up, cap of the top character", geometry(U, ALIGN_LEFT, ALIGN_CAP), 0, 0, {{100, 150}, {100, 170}, {100, 190}}, 10, 0, false, false},
        {"down, normal: centre/top", geometry(D, N, N), 0, 0, {{95, 185}, {95, 165}, {95, 145}}, 10, 0, false, false},
        {"down, right/base of the bottom character", geometry(D, ALIGN_RIGHT, ALIGN_BASE), 0, 0, {{90, 240}, {90, 220}, {90, 200}}, 10, 0, false, false},
        {"down, bottom", geometry(D, N, ALIGN_BOTTOM), 0, 0, {{95, 245}, {95, 225}, {95, 205}}, 10, 0, false, false},
        {"spacing half the height", with(geometry(R, N, N), 0.5f, 1), 0, 0, {{100, 200}, {115, 200}, {130, 200}}, 10, 0, false, false},
        {"negative spacing, centred", with(geometry(R, ALIGN_CENTRE, N), -0.5f, 1), 0, 0, {{90, 200}, {95, 200}, {100, 200}}, 10, 0, false, false},
        {"expansion 2", with(geometry(R, N, N), 0, 2), 0, 0, {{100, 200}, {120, 200}, {140, 200}}, 10, 0, false, true, 2},
        {"spacing along a vertical path", with(geometry(U, N, N), 1, 1), 0, 0, {{95, 200}, {95, 230}, {95, 260}}, 10, 0, false, false},
        {"turned a quarter", oriented(-1, 0, 0, 1), 0, 0, {{100, 200}, {100, 210}, {100, 220}}, 10, 900, false, true},
        {"turned a quarter, centre/half", oriented(-1, 0, 0, 1, ALIGN_CENTRE, ALIGN_HALF), 0, 0, {{105, 185}, {105, 195}, {105, 205}}, 10, 900, false, true},
        {"turned half", oriented(0, -1, -1, 0), 0, 0, {{100, 200}, {90, 200}, {80, 200}}, 10, 1800, false, true},
        {"turned three quarters", oriented(3, 0, 0, -3), 0, 0, {{100, 200}, {100, 190}, {100, 180}}, 10, 2700, false, true},
        {"base twice as long as up", oriented(0, 1, 2, 0), 0, 0, {{100, 200}, {120, 200}, {140, 200}}, 10, 0, false, true, 2},
        {"up under the base: not mirrored", oriented(0, -1, 1, 0, N, ALIGN_TOP), 0, 0, {{100, 185}, {110, 185}, {120, 185}}, 10, 0, false, true},
        {"up leaning forward: slanted", oriented(0.6f, 0.8f, 1, 0, N, ALIGN_TOP), 0, 0, {{91, 188}, {101, 188}, {111, 188}}, 10, 0, true, true},
        {"up leaning back: not slanted", oriented(-0.6f, 0.8f, 1, 0), 0, 0, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"no orientation: upright", oriented(0, 0, 0, 0), 0, 0, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"parallel vectors: upright", oriented(1, 1, 2, 2), 0, 0, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"restricted: squeezed into its box", geometry(R, N, N), 15, 10, {{100, 200}, {105, 200}, {110, 200}}, 10, 0, false, true, 0.5f},
        {"restricted: stretched across its box", geometry(R, ALIGN_RIGHT, N), 60, 10, {{40, 200}, {60, 200}, {80, 200}}, 10, 0, false, true, 2},
        {"restricted: within 3 % of its box", geometry(R, ALIGN_RIGHT, N), 30.8f, 10, {{70, 200}, {80, 200}, {90, 200}}, 10, 0, false, true},
        {"restricted: squeezed with its spacing", with(geometry(R, N, N), 0.5f, 1), 20, 10, {{100, 200}, {107.5f, 200}, {115, 200}}, 10, 0, false, false, 0.5f},
        {"restricted: a box without width", geometry(R, N, N), 0, 10, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"restricted down the page: shrunk", geometry(D, N, N), 1000, 30, {{97.5f, 192.5f}, {97.5f, 182.5f}, {97.5f, 172.5f}}, 5, 0, false, false},
        {"restricted up the page: room to spare", geometry(U, N, N), 0, 120, {{95, 200}, {95, 220}, {95, 240}}, 10, 0, false, false},
        {"restricted up the page: too narrow a box", geometry(U, N, N), 5, 120, {{97.5f, 200}, {97.5f, 210}, {97.5f, 220}}, 5, 0, false, false},
        // Restricted text types; at height 10 the text is 30 wide, 10 from cap to base, 20 from top to bottom.
        {"boxed cap: twice as high, half as wide again", typed(RESTRICTED_BOXED_CAP), 90, 20, {{100, 200}, {130, 200}, {160, 200}}, 20, 0, false, true, 1.5f},
        {"boxed cap, a box as wide as the text", typed(RESTRICTED_BOXED_CAP), 30, 20, {{100, 200}, {110, 200}, {120, 200}}, 20, 0, false, true, 0.5f},
        {"boxed cap, no box width: the height alone", typed(RESTRICTED_BOXED_CAP), 0, 20, {{100, 200}, {120, 200}, {140, 200}}, 20, 0, false, true},
        {"boxed all: top to bottom the box's height", typed(RESTRICTED_BOXED_ALL), 90, 20, {{100, 200}, {130, 200}, {160, 200}}, 10, 0, false, true, 3},
        {"isotropic cap: the height fills the box", typed(RESTRICTED_ISOTROPIC_CAP), 90, 20, {{100, 200}, {120, 200}, {140, 200}}, 20, 0, false, true},
        {"isotropic cap: the width fills the box", typed(RESTRICTED_ISOTROPIC_CAP), 15, 40, {{100, 200}, {105, 200}, {110, 200}}, 5, 0, false, true},
        {"isotropic all", typed(RESTRICTED_ISOTROPIC_ALL), 90, 20, {{100, 200}, {110, 200}, {120, 200}}, 10, 0, false, true},
        {"justified: spread across the box", typed(RESTRICTED_JUSTIFIED), 90, 20, {{100, 200}, {135, 200}, {170, 200}}, 20, 0, false, false},
        {"justified: the width fills the box", typed(RESTRICTED_JUSTIFIED), 15, 40, {{100, 200}, {105, 200}, {110, 200}}, 5, 0, false, true},
        {"boxed cap up the page: the column is the box", typed(RESTRICTED_BOXED_CAP, U), 40, 100, {{80, 200}, {80, 240}, {80, 280}}, 20, 0, false, false, 2},
        {"isotropic all up the page", typed(RESTRICTED_ISOTROPIC_ALL, U), 100, 30, {{97.5f, 200}, {97.5f, 210}, {97.5f, 220}}, 5, 0, false, false},
    };
    // clang-format on
    const float advances[] = {0.5f, 0.5f, 0.5f};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh placement for each row, so that no value from the row before can satisfy a
        // check.
        TextPlacement placement;
        cgmLayOutText(c.geometry, advances, 3, 100, 200, c.boxWidth, c.boxHeight, &placement);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Places are compared with a tolerance because turning and scaling round in floating
            // point; the escapement is a whole number and must match exactly.
            EXPECT_NEAR(placement.x[i], c.expected[i].x, 1e-3) << "character " << i;
            EXPECT_NEAR(placement.y[i], c.expected[i].y, 1e-3) << "character " << i;
        }
        EXPECT_FLOAT_EQ(placement.height, c.height);
        EXPECT_EQ(placement.escapement, c.escapement);
        EXPECT_EQ(placement.slanted, c.slanted);
        EXPECT_EQ(placement.runs, c.runs);
        EXPECT_FLOAT_EQ(placement.stretch, c.stretch);
    }
}

TEST(TextLayoutTest, AdvancesOfEachCharacterAndCountsOutOfRange)
{
    // Widths 0.25, 1 and 0.5 em: 5, 20 and 10 wide at height 10.
    const float advances[] = {0.25f, 1, 0.5f};
    // Right alignment at x 0 puts the end of the text there: the widths add up to 35, so the
    // characters start at -35, -30 and -10.
    TextGeometry g = geometry(TEXT_PATH_RIGHT, ALIGN_RIGHT, ALIGN_NORMAL);
    TextPlacement placement;
    cgmLayOutText(g, advances, 3, 0, 0, 0, 0, &placement);
    EXPECT_FLOAT_EQ(placement.x[0], -35);
    EXPECT_FLOAT_EQ(placement.x[1], -30);
    EXPECT_FLOAT_EQ(placement.x[2], -10);

    // The right alignment set above still holds. The column is as wide as its widest character,
    // 20, so its middle lies at -10 and a character 5 wide starts 2.5 further left.
    g.path = TEXT_PATH_DOWN;  // each centred on the column
    cgmLayOutText(g, advances, 3, 0, 0, 0, 0, &placement);
    EXPECT_FLOAT_EQ(placement.x[0], -2.5f - 10);  // right edge of the widest at x 0
    EXPECT_FLOAT_EQ(placement.x[1], -10 - 10);

    // Ten more than a placement holds. The surplus must be dropped before the width is measured,
    // or the right-aligned start would lie 100 further left.
    std::vector<float> many(MAX_LAID_CHARACTERS + 10, 0.5f);
    cgmLayOutText(geometry(TEXT_PATH_RIGHT, ALIGN_RIGHT, ALIGN_NORMAL), many.data(),
                  static_cast<int32_t>(many.size()), 0, 0, 0, 0, &placement);
    EXPECT_FLOAT_EQ(placement.x[0], -10.0f * MAX_LAID_CHARACTERS) << "cut to what the placement holds";
    // A negative count is passed on purpose; g still describes right-aligned text down the page,
    // and the height is expected to read 10.
    cgmLayOutText(g, advances, -1, 0, 0, 0, 0, &placement);
    EXPECT_FLOAT_EQ(placement.height, 10);
}

}  // namespace
