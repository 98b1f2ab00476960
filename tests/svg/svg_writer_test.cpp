// The SVG writer over small metafiles: what each kind of primitive and
// structure becomes, and hostile values in structures coming out inert.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cgm/elements.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "svg/svg_output.h"
#include "tests/fixtures/metafile_builder.h"

namespace cgmsvg {
namespace {

// A data record of one member: `type`, its count, then the values.
Bytes recordOf(int32_t type, int32_t count, const Params& values)
{
    // Nothing compares count with the values that follow, so the caller must pass exactly that
    // many, encoded as the type requires.
    Bytes record = Params().words({type, count}).bytes;
    record.insert(record.end(), values.bytes.begin(), values.bytes.end());
    return record;
}

constexpr int32_t ENUM = 5, INTEGER = 6, STRING_FIXED = 14;

// Builds a metafile by chained calls, whose order is the order of the elements in the file. A
// structure goes begin(), its attributes, body(), its contents, end(). Finish with one call of
// svg(), which closes the metafile and converts it.
struct Picture {
    MetafileBuilder file;

    // The extent of 1000 units a side, shown at 500 pixels, makes one pixel two units; the
    // coordinates expected in the tests rest on this.
    Picture() { file.standardHead(1000, 1000); }
    Picture& add(CgmElementCode code, const Params& params = {})
    {
        file.element(code, params);
        return *this;
    }
    Picture& begin(const std::string& id, const std::string& type = "grobject")
    {
        return add(CGM_BEGIN_APPLICATION_STRUCTURE, Params().string(id).string(type).word(0));
    }
    Picture& attribute(const std::string& type, const Bytes& record)
    {
        Params params = Params().string(type);
        // The record's length goes in front of it. A byte of 255 announces the longer form, so a
        // record of exactly 255 bytes must use that form too: 254 is written as one byte, 300 as
        // 255 and then the word 300.
        if (record.size() < 255)
            params.byte(static_cast<uint8_t>(record.size()));
        else
            params.byte(255).word(static_cast<int32_t>(record.size()));
        file.longElement(CGM_APPLICATION_STRUCTURE_ATTRIBUTE, params.raw(record));
        return *this;
    }
    Picture& text(const std::string& type, const std::string& value)
    {
        return attribute(type, recordOf(STRING_FIXED, 1, Params().string(value)));
    }
    Picture& body() { return add(CGM_BEGIN_APPLICATION_STRUCTURE_BODY); }
    Picture& end() { return add(CGM_END_APPLICATION_STRUCTURE); }
    Picture& rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return add(CGM_RECTANGLE, Params().point(x1, y1).point(x2, y2));
    }

    // The document written for the picture at 500 x 500 pixels.
    std::string svg()
    {
        // Changes the builder: a second call would append another tail to the same file.
        file.standardTail();
        const std::string path = writeTempFile("svg-writer.cgm", file.bytes());
        const int32_t handle = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        EXPECT_GE(handle, 0);
        std::string text;
        // These checks don't stop the test, so after a failed conversion the caller goes on with
        // whatever text there is.
        const SvgResult result = writeSvgText(handle, {500, 500, false}, &text);
        EXPECT_EQ(result.result, FLT_SUCCESS);
        EXPECT_TRUE(result.written);
        return text;
    }
};

// Whether xmllint accepts the document; true where it is not installed.
bool wellFormed(const std::string& svg)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    const std::string path = writeTempFile("svg-writer.svg", Bytes(svg.begin(), svg.end()));
    // With --noout the document isn't printed back; the exit status alone carries the verdict.
    return std::system(("xmllint --noout " + path).c_str()) == 0;
}

// Matches are counted over the whole document, attribute values included, so the part must be
// specific enough not to turn up elsewhere.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SvgWriterTest, ThePictureIsItsExtentWithItsBackground)
{
    Picture p;
    p.add(CGM_INTERIOR_STYLE, Params().word(1)).add(CGM_FILL_COLOUR, Params().rgb(255, 0, 0));
    p.rectangle(100, 200, 300, 400);
    const std::string svg = p.svg();
    // The top edge, y = 1000, becomes -1000 once y is negated, and that is where the viewBox
    // starts.
    EXPECT_NE(svg.find("width=\"500\" height=\"500\" viewBox=\"0 -1000 1000 1000\""), std::string::npos);
    EXPECT_NE(svg.find("<rect id=\"background\""), std::string::npos);
    // VDC y runs up, the viewBox's down: the rectangle's top is at -400. Its
    // outline, one pixel (two units) wide, lies on pixel centres as in the PNG.
    EXPECT_NE(svg.find("<rect x=\"101\" y=\"-399\" width=\"200\" height=\"200\" fill=\"#ff0000\""),
              std::string::npos)
        << svg;
    EXPECT_TRUE(wellFormed(svg));
}

TEST(SvgWriterTest, APolygonSetIsOneEvenOddPath)
{
    Picture p;
    p.add(CGM_INTERIOR_STYLE, Params().word(1)).add(CGM_FILL_COLOUR, Params().rgb(0, 0, 255));
    // An outer square and a hole, each closed by its last point's flag (3: close visible).
    Params set;
    for (const auto& [x, y, flag] : {std::tuple{100, 100, 1},
                                     {900, 100, 1},
                                     {900, 900, 1},
                                     {100, 900, 3},
                                     {300, 300, 1},
                                     {700, 300, 1},
                                     {700, 700, 1},
                                     {300, 700, 3}})
        set.point(x, y).word(flag);
    p.add(CGM_POLYGON_SET, set);
    const std::string svg = p.svg();
    // A single fill means the contours share one element; separate elements would paint over the
    // hole.
    EXPECT_EQ(count(svg, "fill=\"#0000ff\""), 1u) << svg;
    // Both squares run in the same direction, so under SVG's default nonzero rule the hole would
    // be filled as well.
    EXPECT_NE(svg.find("fill-rule=\"evenodd\""), std::string::npos);
    EXPECT_EQ(count(svg, "z"), 2u) << "two closed contours in the one path";
}

TEST(SvgWriterTest, TextIsUnicodeInItsFamily)
{
    Picture p;
    p.add(CGM_CHARACTER_HEIGHT, Params().word(50));
    p.add(CGM_TEXT, Params().point(100, 500).word(1).string("A<B & \"C\""));
    const std::string svg = p.svg();
    // Text stays at its exact position, with y negated only, and isn't moved by half a pixel as
    // the outlined rectangle is.
    EXPECT_NE(svg.find("<text class=\"f0\" x=\"100\" y=\"-500\""), std::string::npos) << svg;
    EXPECT_NE(svg.find(">A&lt;B &amp; &quot;C&quot;</text>"), std::string::npos) << svg;
    EXPECT_TRUE(wellFormed(svg));
}

TEST(SvgWriterTest, TextAlongPathLeftKeepsItsOwnOrder)
{
    // TEXT PATH left draws "Left" as "tfeL" from its position leftwards; the
    // page holds "Left", laid out right to left, for search and selection.
    Picture p;
    p.add(CGM_CHARACTER_HEIGHT, Params().word(50)).add(CGM_TEXT_PATH, Params().word(1));
    p.add(CGM_TEXT, Params().point(500, 500).word(1).string("Left"));
    const std::string svg = p.svg();
    // Latin letters run left to right whatever the direction attribute says; bidi-override is what
    // makes them follow it.
    EXPECT_NE(svg.find("direction=\"rtl\" unicode-bidi=\"bidi-override\" text-anchor=\"end\">Left</text>"),
              std::string::npos)
        << svg;
}

TEST(SvgWriterTest, TheClipRectangleAndProtectionRegionsClipWhatFollows)
{
    constexpr int32_t CLIP = 2, SHIELD = 3;
    Picture p;
    p.add(CGM_CLIP_RECTANGLE, Params().point(100, 100).point(900, 900))
        .add(CGM_CLIP_INDICATOR, Params().word(1));
    // The polygon between begin and end gives region 7 its shape. The region clips nothing until
    // an indicator names it, as the next statement does.
    p.add(CGM_BEGIN_PROTECTION_REGION, Params().word(7))
        .add(CGM_POLYGON, Params().point(0, 0).point(300, 0).point(0, 300))
        .add(CGM_END_PROTECTION_REGION);
    p.add(CGM_PROTECTION_REGION_INDICATOR, Params().word(7).word(CLIP));
    p.add(CGM_POLYLINE, Params().point(0, 0).point(1000, 1000));
    // Drawn inside a structure, so the clip groups opened for the first line must close before the
    // structure's group starts and open again within it, or the elements would not nest.
    p.begin("s").body().add(CGM_POLYLINE, Params().point(0, 1000).point(1000, 0)).end();
    p.add(CGM_PROTECTION_REGION_INDICATOR, Params().word(7).word(SHIELD));
    p.add(CGM_POLYLINE, Params().point(0, 500).point(1000, 500));
    const std::string svg = p.svg();
    // Three id prefixes are told apart: k for the clip rectangle, rc for the inside of a region
    // and rs for its outside.
    EXPECT_NE(svg.find("<clipPath id=\"k"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<rect x=\"100\" y=\"-900\" width=\"800\" height=\"800\"/></clipPath>"),
              std::string::npos);
    EXPECT_NE(svg.find("<clipPath id=\"rc"), std::string::npos);
    EXPECT_NE(svg.find("<clipPath id=\"rs"), std::string::npos);
    // Each line inside the rectangle's group and the region's (its inside, then its outside).
    EXPECT_EQ(count(svg, "<g clip-path=\"url(#k"), 3u) << svg;
    EXPECT_EQ(count(svg, "<g clip-path=\"url(#rc"), 2u);
    EXPECT_EQ(count(svg, "<g clip-path=\"url(#rs"), 1u);
    // Counts structure groups together with clip groups, and finds one left open even where
    // xmllint is not installed.
    EXPECT_EQ(count(svg, "<g "), count(svg, "</g>"));
    EXPECT_TRUE(wellFormed(svg));
}

TEST(SvgWriterTest, StructuresAreGroupsWithTheirData)
{
    Picture p;
    p.begin("part1").text("name", "Housing").text("layername", "Parts").body().rectangle(0, 0, 10, 10).end();
    // The repeated id gets a suffix to stay unique in the page, while data-apsid keeps the id as
    // the metafile has it.
    p.begin("part1").body().end();  // the same id again
    p.begin("99 bottles", "layer").body().end();
    p.begin("rc1").body().end();  // of the form of the writer's own ids, which pass it over
    const std::string svg = p.svg();
    EXPECT_NE(svg.find("<g id=\"part1\" data-apsid=\"part1\" data-type=\"grobject\" data-name=\"Housing\" "
                       "data-layer=\"Parts\">"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<g id=\"part1-2\" data-apsid=\"part1\""), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"_99_bottles\" data-apsid=\"99 bottles\" data-type=\"layer\""),
              std::string::npos);
    EXPECT_NE(svg.find("<g id=\"rc1\" data-apsid=\"rc1\""), std::string::npos);
    // Nothing is clipped in this picture, so the structures account for all the groups.
    EXPECT_EQ(count(svg, "<g id="), count(svg, "</g>"));
    EXPECT_TRUE(wellFormed(svg));
}

TEST(SvgWriterTest, AHiddenStructureIsKeptHidden)
{
    Picture p;
    p.add(CGM_LINE_COLOUR, Params().rgb(0, 255, 0));
    p.begin("off").attribute("visibility", recordOf(ENUM, 1, Params().word(0))).body();
    p.add(CGM_POLYLINE, Params().point(0, 0).point(500, 500));
    // Nested inside the hidden structure on purpose: in SVG a child marked visible shows even
    // though its parent is hidden, so the value has to be written out for it.
    p.begin("on").attribute("visibility", recordOf(ENUM, 1, Params().word(1))).body().end();
    p.begin("inert").attribute("interactivity", recordOf(ENUM, 1, Params().word(0))).body().end();
    p.end();
    const std::string svg = p.svg();
    EXPECT_NE(svg.find("<g id=\"off\" data-apsid=\"off\" data-type=\"grobject\" visibility=\"hidden\">"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("stroke=\"#00ff00\""), std::string::npos) << "what it holds is drawn, to be shown";
    EXPECT_NE(svg.find("<g id=\"on\" data-apsid=\"on\" data-type=\"grobject\" visibility=\"visible\">"),
              std::string::npos);
    // Has no visibility of its own, so none is written and it inherits the hidden state from the
    // group around it.
    EXPECT_NE(
        svg.find("<g id=\"inert\" data-apsid=\"inert\" data-type=\"grobject\" pointer-events=\"none\">"),
        std::string::npos)
        << "interactivity off: the pointer passes through";
}

TEST(SvgWriterTest, LinksTipsRegionsAndViewsOfWebCgm)
{
    Picture p;
    // The link record holds the address, a title and a target. The region and the view are given
    // by opposite corners after which y is negated: the view from 0,0 to 500,250 has its top at
    // -250, hence the viewBox "0 -250 500 250".
    p.begin("a")
        .attribute("linkuri",
                   recordOf(STRING_FIXED, 3,
                            Params().string("http://example.com/x").string("Example").string("_blank")))
        .attribute("region", recordOf(INTEGER, 5, Params().words({1, 10, 20, 110, 120})))
        .attribute("viewcontext", recordOf(INTEGER, 4, Params().words({0, 0, 500, 250})))
        .body()
        .rectangle(0, 0, 10, 10)
        .end();
    const std::string svg = p.svg();
    EXPECT_NE(svg.find("<title>Example</title><view id=\"a-view\" viewBox=\"0 -250 500 250\"/>"
                       "<a href=\"http://example.com/x\" target=\"_blank\">"),
              std::string::npos)
        << svg;
    // The region comes last inside the link, so a click on it follows the link. Under visibleFill
    // it takes the pointer although its fill is none. From 10,-20 the path goes 100 right, 100 up
    // and 100 left, then closes.
    EXPECT_NE(svg.find("<path class=\"region\" fill=\"none\" stroke=\"none\" pointer-events=\"visibleFill\" "
                       "d=\"M10-20l100 0 0-100-100 0z\"/></a>"),
              std::string::npos)
        << svg;
    EXPECT_TRUE(wellFormed(svg));
}

TEST(SvgWriterTest, HostileStructureValuesComeOutInert)
{
    const char* links[] = {"javascript:alert(1)", " JaVaScRiPt:alert(1)", "data:text/html,<script>x</script>",
                           "java\nscript:x", "vbscript:msgbox"};
    for (const char* link : links) {
        // A new picture for each link, because svg() ends the metafile it converts.
        Picture p;
        p.begin("\"><script>alert(1)</script>")
            .text("name", "a\"b<c>&d\x01\x7F\xFF\xED\xA0\x80")
            .text("screentip", "<img src=x onerror=alert(1)>")
            .attribute("linkuri", recordOf(STRING_FIXED, 3, Params().string(link).string("tip").string("")))
            .body()
            .rectangle(0, 0, 10, 10)
            .end();
        const std::string svg = p.svg();
        // Only the raw tag is looked for: the escaped "&lt;script" is expected further down and
        // doesn't match.
        EXPECT_EQ(svg.find("<script"), std::string::npos) << link;
        EXPECT_EQ(svg.find("<img"), std::string::npos) << link;
        EXPECT_EQ(svg.find("<a "), std::string::npos) << link << ": the link is dropped";
        // The id holds "script" too, but never with a colon after it, so a match could only come
        // from the link.
        EXPECT_EQ(svg.find("script:"), std::string::npos) << link;
        EXPECT_EQ(svg.find("data:text"), std::string::npos) << link;
        // The structure has a screen tip as well as a link title, "tip", and the screen tip is the
        // one shown.
        EXPECT_NE(svg.find("<title>&lt;img src=x onerror=alert(1)&gt;</title>"), std::string::npos) << svg;
        // Three characters replaced before "script" and one underscore put in front make four. The
        // id as given survives, escaped, in data-apsid.
        EXPECT_NE(svg.find("<g id=\"____script_alert_1___script_\" data-apsid=\"&quot;&gt;&lt;script&gt;"),
                  std::string::npos)
            << svg;
        EXPECT_TRUE(wellFormed(svg)) << link;
    }
}

}  // namespace
}  // namespace cgmsvg
