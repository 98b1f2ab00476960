// The SVG writer's pieces on their own: escaping, ids, links and numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "svg/escaping.h"
#include "svg/paint.h"
#include "svg/svg_stream.h"

namespace cgmsvg {
namespace {

// What markup gives meaning to never comes out raw.
void expectInert(const std::string& out, const std::string& input)
{
    // The ampersand is left out of this set because the escapes themselves begin with one; the
    // loop below looks at those.
    EXPECT_EQ(out.find_first_of("<>\"'"), std::string::npos) << input << " -> " << out;
    for (size_t at = out.find('&'); at != std::string::npos; at = out.find('&', at + 1)) {
        const std::string rest = out.substr(at);
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_TRUE(rest.rfind("&amp;", 0) == 0 || rest.rfind("&lt;", 0) == 0 || rest.rfind("&gt;", 0) == 0 ||
                    rest.rfind("&quot;", 0) == 0 || rest.rfind("&#39;", 0) == 0)
            << input << " -> " << out;
    }
    // Where char is signed, UTF-8 bytes such as 0xC3 are negative and would pass for control
    // characters without the cast.
    for (const char c : out)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t') << input;
}

TEST(SvgEscapingTest, HostileBytesComeOutInert)
{
    // The NUL case gives its length, 9, because a string built from the bare literal would end at
    // the NUL. Bytes that are not valid UTF-8 are read one by one as Latin-1: ED A0 80 becomes
    // U+00ED, U+00A0 and, for the C1 byte 80, U+FFFD.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b'c<d>e&f", "a&quot;b&#39;c&lt;d&gt;e&amp;f"},
        {"\"><script>alert(1)</script>", "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"&amp;", "&amp;amp;"},
        {std::string("nul\0bell\x07", 9), "nul bell "},
        {"tab\tline\nfeed", "tab\tline feed"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                    // UTF-8 kept
        {"caf\xE9", "caf\xC3\xA9"},                        // a Latin-1 letter
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xEF\xBF\xBD"},  // an encoded surrogate: bytes of their own
        {"\xC0\xBC", "\xC3\x80\xC2\xBC"},                  // an overlong '<'
        {"\x85", "\xEF\xBF\xBD"},                          // a C1 byte on its own
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},                  // U+FFFE, which XML forbids
    };
    for (const auto& c : cases) {
        const std::string out = escaped(c.input);
        EXPECT_EQ(out, c.expected) << c.input;
        expectInert(out, c.input);
    }
}

TEST(SvgEscapingTest, DrawnCharactersKeepUnicodeAndDropWhatXmlForbids)
{
    std::string out;
    // Of the thirteen characters, the seven from 0x1 to 0x110000 leave nothing behind, whereas
    // escaped() puts a space or U+FFFD in place of such input.
    for (const uint32_t c : {0x41u, 0x3Cu, 0x26u, 0x1u, 0x7Fu, 0x9Fu, 0xD800u, 0xDFFFu, 0xFFFEu, 0x110000u,
                             0x4E2Du, 0x1F600u, 0x20ACu})
        putTextCharacter(out, c);
    EXPECT_EQ(out, "A&lt;&amp;\xE4\xB8\xAD\xF0\x9F\x98\x80\xE2\x82\xAC");
}

TEST(SvgEscapingTest, IdsAreValidXmlNames)
{
    // Replacement goes byte by byte, so the two bytes of an accented letter give two underscores.
    // The extra one in front depends on the original first character: "<g" turns into "_g" and
    // still gets its prefix, giving "__g".
    const std::pair<const char*, const char*> cases[] = {
        {"part-1.a_b", "part-1.a_b"},
        {"12", "_12"},
        {"", "_"},
        {"a b\"c", "a_b_c"},
        {"-x", "_-x"},
        {"caf\xC3\xA9", "caf__"},
        {"<g onload=x>", "__g_onload_x_"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(xmlId(input), expected) << input;
}

TEST(SvgEscapingTest, OnlyLinksThatCannotRunAnythingAreKept)
{
    const std::pair<const char*, const char*> kept[] = {
        {"http://example.com/a?b=c#d", "http://example.com/a?b=c#d"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"other.cgm#id(part)", "other.cgm#id(part)"},
        {"#fragment", "#fragment"},
        {"../docs/page.html", "../docs/page.html"},
        {"dir/a:b", "dir/a:b"},  // the colon after a slash: a relative path
        {" http://example.com\n", "http://example.com"},
    };
    for (const auto& [input, expected] : kept) {
        const auto href = safeHref(input);
        // An assertion rather than an expectation, since the next check dereferences the optional.
        ASSERT_TRUE(href.has_value()) << input;
        EXPECT_EQ(*href, expected) << input;
    }
    // Browsers strip tabs and newlines from a URL, so a scheme broken up by them would still run
    // as script; such links have to be dropped too.
    for (const char* dropped : {"javascript:alert(1)", " JaVaScRiPt:alert(1)", "java\tscript:alert(1)",
                                "java\nscript:x", "\x01javascript:x", "data:text/html,<script>x</script>",
                                "vbscript:x", "file:///etc/passwd", "jav\xC3\xA1script:x", "ftp://host/x"})
        EXPECT_FALSE(safeHref(dropped).has_value()) << dropped;
}

TEST(SvgNumbersTest, CoordinatesAreWrittenWithTheirDecimalsOnly)
{
    // Trailing zeros go, and a value that rounds to zero loses its sign. Huge values are limited
    // to 4e15 counted in units of the last decimal: with 9 decimals that is 4e15 / 1e9 = 4000000,
    // with none the full 4000000000000000.
    const struct {
        int32_t decimals;
        double value;
        const char* expected;
    } cases[] = {
        {0, 12.4, "12"},       {0, -12.6, "-13"},
        {2, 1.5, "1.5"},       {2, 1.006, "1.01"},
        {2, -0.25, "-0.25"},   {3, 2.0, "2"},
        {3, -0.0004, "0"},     {3, 0.0006, "0.001"},
        {9, 1e300, "4000000"}, {0, -1e300, "-4000000000000000"},
    };
    for (const auto& c : cases) {
        std::string out;
        NumberFormat(c.decimals).put(out, c.value);
        EXPECT_EQ(out, c.expected) << c.value << " with " << c.decimals;
    }
    // Which number stands for NaN is left open; it only has to be made of characters that a
    // coordinate may contain.
    std::string nan;
    NumberFormat(2).put(nan, std::nan(""));
    EXPECT_FALSE(nan.empty());
    EXPECT_EQ(nan.find_first_not_of("-0123456789."), std::string::npos) << nan;
}

TEST(SvgNumbersTest, DecimalsKeepAPixelToAFewHundredths)
{
    // The argument is pixels per unit. At 800 / 32767 a unit is about 0.024 pixel, so whole units
    // are fine enough. At 800, five decimals round by at most 0.000005 * 800 = 0.004 pixel, where
    // four would allow 0.04.
    EXPECT_EQ(decimalsFor(800.0 / 32767), 0);  // integer VDC, a pixel some 40 units
    EXPECT_EQ(decimalsFor(0.8), 2);
    EXPECT_EQ(decimalsFor(800.0), 5);  // a real extent of 0 to 1
    EXPECT_EQ(decimalsFor(0), 0);
    EXPECT_EQ(decimalsFor(1e30), 9);
}

}  // namespace
}  // namespace cgmsvg

namespace cgmsvg {
namespace {

TEST(SvgPaintTest, DashesOfNoLengthAreNotDrawn)
{
    // Lengths alternate dash and gap. In the second case the gap 6, the empty dash and the gap 4
    // join into 10, a period of 20. The new pattern begins 4 later than the old, so offset 0
    // becomes -4, which is 16 within the period, and offset 5 becomes 1. A gap of no length, as in
    // the last case, stays.
    const struct {
        std::vector<double> pattern;
        double offset;
        std::vector<double> lengths;
        double drawnOffset;
    } cases[] = {
        {{18, 6, 12, 6, 0, 6}, 0, {18, 6, 12, 12}, 0},  // the gaps about a dot of no length are one
        {{0, 4, 10, 6}, 0, {10, 10}, 16},               // the pattern starts at its first dash, 4 before it
        {{0, 4, 10, 6}, 5, {10, 10}, 1},
        {{0, 5, 0, 5}, 0, {}, 0},  // nothing drawn at all
        {{24, 8, 8, 0}, 3, {24, 8, 8, 0}, 3},
    };
    for (const auto& c : cases) {
        CgmStroke stroke{};
        for (size_t i = 0; i < c.pattern.size(); ++i)
            stroke.dashes[i] = c.pattern[i];
        stroke.dashCount = static_cast<int32_t>(c.pattern.size());
        stroke.dashOffset = c.offset;
        const PrivateDashes drawn = drawnDashes(stroke);
        EXPECT_EQ(drawn.lengths, c.lengths) << c.pattern.size() << " lengths from " << c.pattern[0];
        EXPECT_DOUBLE_EQ(drawn.offset, c.drawnOffset);
    }
}

}  // namespace
}  // namespace cgmsvg
