// cgmtool structure: application structures built with the standard's
// encoding (BEGIN APPLICATION STRUCTURE, its attributes' data records, BEGIN
// APPLICATION STRUCTURE BODY, END APPLICATION STRUCTURE) read back as JSON and
// as a WebCGM XML Companion File, their boxes checked against the PNG render.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cgm/elements.h"
#include "tests/e2e/json_check.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

// Data record types (ISO 8632-1) the fixtures use.
constexpr int32_t ENUM = 5, INDEX = 11, STRING_FIXED = 14, VDC = 16;
// Goes out as the third parameter of BEGIN APPLICATION STRUCTURE, after the id and the type.
// begin() passes the same value for every structure, so no fixture here varies it.
constexpr int32_t STATE_LIST = 0;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One member of a data record: its type, its count and its values.
Bytes member(int32_t type, int32_t count, const Params& values)
{
    // The count is written as given and not compared with the values, so the caller keeps them in
    // step. It counts single values, not points: the region of 200 points passes 400.
    Bytes bytes = Params().words({type, count}).bytes;
    bytes.insert(bytes.end(), values.bytes.begin(), values.bytes.end());
    return bytes;
}

// Packs all the texts into one member, with their number as its count. The link fixtures depend on
// that: three strings are a URI, a description and a behaviour, and empty ones must still be
// passed to hold their place.
Bytes strings(std::initializer_list<std::string> texts)
{
    Params values;
    for (const std::string& text : texts) {
        // A length byte of 255 announces the long form, so 254 characters is the most the short
        // form can carry. The 319-character link in partsFile() (19 for the host part and 300
        // letters) takes the other branch: 255, a length word, then the raw characters.
        if (text.size() < 255)
            values.string(text);
        else  // the long form, one part
            values.byte(255).word(static_cast<int32_t>(text.size())).raw(Bytes(text.begin(), text.end()));
    }
    return member(STRING_FIXED, static_cast<int32_t>(texts.size()), values);
}

// The count is the number of coordinates. {100, 100, 300, 200} gives a count of 4 for two points,
// and the three numbers of a broken view context give a count of 3.
Bytes vdcs(std::initializer_list<int32_t> values)
{
    return member(VDC, static_cast<int32_t>(values.size()), Params().words(values));
}

// Takes the first record by value and appends to that copy, so temporaries can be passed straight
// in. A region needs it because its record has two members, an INDEX with the region type and then
// the VDC coordinates.
Bytes joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Writes a metafile through chained calls. The order is the caller's duty: begin(), then
// attributes, then body(), then graphics through file() or nested structures, then end(). Nothing
// here checks that order or that begin() and end() balance; the elements go out as called.
class Structures {
public:
    // The head is written at construction, so the first begin() already lands behind it. The size
    // sets the coordinate range that the expected pixel boxes are worked out from.
    explicit Structures(int32_t width = 1000, int32_t height = 1000) { file_.standardHead(width, height); }

    Structures& begin(const std::string& id, const std::string& type)
    {
        file_.element(CGM_BEGIN_APPLICATION_STRUCTURE, Params().string(id).string(type).word(STATE_LIST));
        return *this;
    }
    // APPLICATION STRUCTURE ATTRIBUTE: its type, then the record as a string parameter.
    Structures& attribute(const std::string& type, const Bytes& record)
    {
        // The record travels as a string parameter, so it has a length prefix of its own besides
        // those of the strings inside it. The same 255 rule applies to the whole record: one short
        // text fits the byte form, while a record with a 2067-character link needs the word form.
        Params params = Params().string(type);
        if (record.size() < 255)
            params.byte(static_cast<uint8_t>(record.size()));
        else
            params.byte(255).word(static_cast<int32_t>(record.size()));
        // Uses longElement where the other methods use element, because the parameters here can
        // run to thousands of bytes. raw() adds the record without a second length, as the prefix
        // is already in params.
        file_.longElement(CGM_APPLICATION_STRUCTURE_ATTRIBUTE, params.raw(record));
        return *this;
    }
    Structures& text(const std::string& type, const std::string& value)
    {
        return attribute(type, strings({value}));
    }
    // One enumerated value of 0 switches the structure off. The tests read it back as "visible":
    // false in the JSON and as visibility="off" in the companion file.
    Structures& hidden() { return attribute("visibility", member(ENUM, 1, Params().word(0))); }
    Structures& body()
    {
        file_.element(CGM_BEGIN_APPLICATION_STRUCTURE_BODY);
        return *this;
    }
    // Closes the innermost open structure, so two calls in a row close a child and then its
    // parent.
    Structures& end()
    {
        file_.element(CGM_END_APPLICATION_STRUCTURE);
        return *this;
    }
    // Hands out the builder itself, so that graphics can be added between body() and end(). What
    // is drawn there belongs to the innermost structure open at that moment.
    MetafileBuilder& file() { return file_; }

    // Adds the tail before saving, so call it once, after the last end(). The returned path is
    // what the tool is run on.
    std::string write(const std::string& name)
    {
        file_.standardTail();
        return writeTempFile(name, file_.bytes());
    }

private:
    MetafileBuilder file_;
};

// A layer with two objects (one nested in the other, one hidden), a hidden
// layer, and an object whose attributes do not fit their encoding.
std::string partsFile()
{
    Structures s;
    s.begin("L1", "layer").text("layername", "Wiring").text("layerdesc", "All the <wires>").body();
    // Two links on one object check that a repeated attribute adds to a list instead of replacing
    // the first. The texts carry quotes, angle brackets and ampersands, which JSON and XML must
    // each escape in their own way.
    s.begin("obj1", "grobject")
        .text("name", "wheel")
        .attribute("linkuri", strings({"http://example.org/a?x=1&y=2", "Parts \"list\" <b>", "_blank"}))
        .attribute("linkuri", strings({"#part7", "", ""}))
        .text("screentip", "Tip <&>'\"")
        .attribute("region", joined(member(INDEX, 1, Params().word(1)), vdcs({100, 100, 300, 200})))
        .attribute("viewcontext", vdcs({50, 50, 350, 250}))
        .body();
    s.file().element(CGM_RECTANGLE, Params().point(100, 100).point(300, 200));
    s.begin("obj2", "grobject").body();
    // The nested line lies inside obj1's rectangle, so it raises obj1's primitive count to 2
    // without changing its box.
    s.file().polyline({{150, 120}, {250, 180}});
    s.end().end();
    // Sits in L1 beside obj1, and its polygon reaches far beyond obj1. That makes it visible in
    // the boxes whether hidden content was counted: L1 grows to 800 by 900, the picture's box does
    // not.
    s.begin("hid", "grobject").hidden().body();
    s.file().polygon({{600, 600}, {800, 600}, {700, 900}});
    s.end().end();
    s.begin("L2", "layer").text("layername", "Hidden layer").hidden().body();
    // Sets no visibility itself, so any "off" reported for it must come from L2.
    s.begin("inner", "grobject").body();
    s.file().polyline({{10, 10}, {20, 30}});
    s.end().end();
    // The id itself needs escaping. Of the attributes, the first region has type 3 but two points,
    // the first link has two strings instead of three, the view context has three numbers instead
    // of four, and the second region has type 9. The name and the last link are well formed and
    // must survive beside the refused ones.
    s.begin("a\"<b>&", "grobject")
        .text("name", std::string("caf\xE9\x01 \x1b[2J"))
        .attribute("region", joined(member(INDEX, 1, Params().word(3)), vdcs({0, 0, 10, 10})))
        .attribute("linkuri", strings({"http://example.org/", "no behaviour"}))
        .attribute("viewcontext", vdcs({0, 0, 10}))
        .attribute("region", joined(member(INDEX, 1, Params().word(9)), vdcs({0, 0, 10, 10})))
        .attribute("linkuri", strings({"http://example.org/" + std::string(300, 'a'), "", ""}))
        .body()
        .end();
    return s.write("structures.cgm");
}

ToolRun structureOf(const std::string& path, const std::string& options = "")
{
    const ToolRun run = runTool("structure " + path + " " + options);
    // A failed run is recorded but does not stop the test, so the output is returned even then and
    // the caller's own checks report on it.
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
}

// The JSON object of the structure with `id`, up to its children.
std::string nodeJson(const std::string& json, const std::string& id)
{
    // The id must be given as it stands in the JSON, with its escapes. An unknown id gives an
    // empty string, in which the later searches find nothing.
    const size_t at = json.find("\"id\": \"" + id + "\"");
    if (at == std::string::npos)
        return {};
    // Cutting at "children" keeps a child's values from satisfying a check on its parent. It
    // relies on each node writing its id before its own values and its children last.
    return json.substr(at, json.find("\"children\"", at) - at);
}

TEST(StructureCommand, JsonHoldsWhatTheFixtureHolds)
{
    const std::string json = structureOf(partsFile(), "--json --size 500x500").out;
    // Stops the test here if the JSON is broken, since the searches below are plain text matches
    // and would say little about a malformed document.
    ASSERT_TRUE(JsonCheck::valid(json)) << json;

    const std::string layer = nodeJson(json, "L1");
    EXPECT_TRUE(contains(layer, "\"type\": \"layer\"")) << layer;
    EXPECT_TRUE(contains(layer, "\"layerDesc\": \"All the <wires>\"")) << layer;

    const std::string object = nodeJson(json, "obj1");
    EXPECT_TRUE(contains(object, "\"name\": \"wheel\"")) << object;
    EXPECT_TRUE(contains(object, "\"layer\": \"Wiring\"")) << object;  // from the layer around it
    EXPECT_TRUE(contains(object, "\"screentip\": \"Tip <&>'\\\"\"")) << object;
    EXPECT_TRUE(contains(object,
                         "{\"uri\": \"http://example.org/a?x=1&y=2\", \"description\": \"Parts "
                         "\\\"list\\\" <b>\", \"behaviour\": \"_blank\", \"behaviourKind\": \"_blank\"}"))
        << object;
    // The two empty strings of this link come back as empty fields, and an empty behaviour gets
    // the kind "unspecified".
    EXPECT_TRUE(contains(object,
                         "{\"uri\": \"#part7\", \"description\": \"\", \"behaviour\": \"\", "
                         "\"behaviourKind\": \"unspecified\"}"))
        << object;
    EXPECT_TRUE(contains(object, "{\"type\": \"rectangle\", \"points\": [[100, 100], [300, 200]]}"))
        << object;
    EXPECT_TRUE(contains(object, "\"viewContexts\": [\n")) << object;
    EXPECT_TRUE(contains(object, "[[50, 50], [350, 250]]")) << object;
    EXPECT_TRUE(contains(object, "\"primitives\": 2")) << object;  // its rectangle and obj2's line
    // VDC 0..1000 on a 500 x 500 image, y downward.
    EXPECT_TRUE(
        contains(object, "\"bounds\": {\"left\": 100, \"bottom\": 100, \"right\": 300, \"top\": 200}"))
        << object;
    // At half a pixel per unit, x 100 and 300 become 50 and 150. The y axis is turned over: the
    // upper edge at 200 becomes 500 - 100 = 400 and the lower edge at 100 becomes 500 - 50 = 450.
    EXPECT_TRUE(
        contains(object, "\"pixelBounds\": {\"left\": 50, \"top\": 400, \"right\": 150, \"bottom\": 450}"))
        << object;

    const std::string nested = nodeJson(json, "obj2");
    // Depth counts from 1 at the layer: L1 is 1, obj1 is 2, obj2 is 3.
    EXPECT_TRUE(contains(nested, "\"depth\": 3")) << nested;
    EXPECT_TRUE(
        contains(nested, "\"bounds\": {\"left\": 150, \"bottom\": 120, \"right\": 250, \"top\": 180}"));

    // Hidden structures keep their boxes; what they hold is no part of the picture's.
    const std::string hidden = nodeJson(json, "hid");
    EXPECT_TRUE(contains(hidden, "\"visible\": false")) << hidden;
    EXPECT_TRUE(
        contains(hidden, "\"bounds\": {\"left\": 600, \"bottom\": 600, \"right\": 800, \"top\": 900}"));
    // The right and top edges come from the hidden polygon in "hid", as obj1 ends at 300 and 200.
    EXPECT_TRUE(contains(nodeJson(json, "L1"), "\"right\": 800, \"top\": 900}"));
    EXPECT_TRUE(contains(nodeJson(json, "inner"), "\"visible\": false"));  // inherited from its layer
    EXPECT_TRUE(contains(nodeJson(json, "inner"), "\"layer\": \"Hidden layer\""));
    // The numbers equal obj1's because the other visible drawing, obj2's line, lies inside it.
    // Counting hidden content would show on both sides: the line in "inner" would pull the left
    // edge to 10, and the polygon in "hid" would push the right edge to 800.
    EXPECT_TRUE(contains(json,
                         "\"bounds\": {\"left\": 100, \"bottom\": 100, \"right\": 300, \"top\": 200},\n"
                         "      \"pixelBounds\""))
        << json;  // the picture's own box: only what it shows
}

TEST(StructureCommand, HostileValuesAreRefusedAndEscaped)
{
    const std::string json = structureOf(partsFile(), "--json").out;
    ASSERT_TRUE(JsonCheck::valid(json));
    // The search text holds the id in its JSON form, where the quote gains a backslash and the
    // angle brackets and ampersand stay as they are.
    const std::string bad = nodeJson(json, "a\\\"<b>&");
    ASSERT_FALSE(bad.empty()) << json;
    EXPECT_TRUE(contains(bad, "\"name\": \"caf\\u00e9\\u0001 \\u001b[2J\"")) << bad;
    EXPECT_TRUE(contains(bad, "\"regions\": []")) << bad;
    // The one link that fits its encoding is kept whole, however long.
    EXPECT_TRUE(contains(bad, "{\"uri\": \"http://example.org/" + std::string(300, 'a') + "\"")) << bad;
    // Four attributes are malformed but share three reasons: the link with two strings and the
    // view context with three numbers both have the wrong number of values.
    for (const char* reason :
         {"points do not fit the region type", "wrong number of values", "unknown region type"})
        EXPECT_TRUE(contains(bad, reason)) << reason << "\n" << bad;

    const std::string text = structureOf(partsFile()).out;
    // Run without --json or --xcf, the tool prints plain text meant for a terminal. A raw escape
    // byte from the name would act on that terminal, here by clearing the screen.
    EXPECT_FALSE(contains(text, "\x1b")) << "the terminal's escapes are quoted";
    EXPECT_TRUE(contains(text, "grobject \"a\\\"<b>&\"")) << text;
}

// A region of 200 points, a link of 2 KB and 20 attributes come back whole.
TEST(StructureCommand, LongValuesAndManyAttributesComeBackWhole)
{
    Params points;
    std::string expectedPoints;
    for (int32_t i = 0; i < 200; ++i) {
        // Keeps the points inside the 1000 by 1000 range while giving uneven y values: x ends at
        // 995, and y wraps at i = 28, where 1036 becomes 36. The expected JSON is built in the
        // same loop, so both sides stay in step.
        const int32_t x = i * 5, y = (i * 37) % 1000;
        points.word(x).word(y);
        expectedPoints += (i > 0 ? ", [" : "[") + std::to_string(x) + ", " + std::to_string(y) + "]";
    }
    const std::string uri = "http://example.org/" + std::string(2048, 'u');
    Structures s;
    s.begin("big", "grobject")
        .attribute("region", joined(member(INDEX, 1, Params().word(3)), member(VDC, 400, points)))
        .attribute("linkuri", strings({uri, "long", "_blank"}));
    // Eighteen links here, with the region and the long link above, make the 20 attributes. The
    // last is "#p17", which the test looks for to show that the end of the list was kept.
    for (int32_t i = 0; i < 18; ++i)
        s.attribute("linkuri", strings({"#p" + std::to_string(i), "", ""}));
    s.body();
    s.file().element(CGM_RECTANGLE, Params().point(100, 100).point(300, 200));
    s.end();
    const std::string json = structureOf(s.write("long.cgm"), "--json").out;
    ASSERT_TRUE(JsonCheck::valid(json));
    const std::string node = nodeJson(json, "big");
    EXPECT_TRUE(contains(node, "{\"type\": \"polygon\", \"points\": [" + expectedPoints + "]}")) << node;
    EXPECT_TRUE(contains(node, "{\"uri\": \"" + uri + "\", \"description\": \"long\"")) << node;
    EXPECT_TRUE(contains(node, "{\"uri\": \"#p17\"")) << node;
    EXPECT_TRUE(contains(node, "\"refused\": []")) << node;
    EXPECT_TRUE(contains(node, "\"attributesDropped\": 0")) << node;
}

std::string xmllint(const std::string& xml)
{
    // Checks well-formedness and not a schema. An empty string means success; otherwise the
    // parser's messages are returned, so a failed comparison shows them. xmllint must be on the
    // path, as a command that cannot be run also gives a non-zero status.
    const std::string path = writeTempFile("structures.xcf", Bytes(xml.begin(), xml.end()));
    const std::string report = path + ".lint";
    const int status = std::system(("xmllint --noout " + path + " 2>" + report).c_str());
    const Bytes said = readFileBytes(report);
    return status == 0 ? "" : "xmllint: " + std::string(said.begin(), said.end());
}

TEST(StructureCommand, CompanionFileIsWellFormedAndHoldsTheStructures)
{
    const std::string xcf = structureOf(partsFile(), "--xcf").out;
    EXPECT_EQ(xmllint(xcf), "") << xcf;
    EXPECT_TRUE(contains(xcf,
                         "<webcgm version=\"2.1\" filename=\"structures.cgm\" "
                         "xmlns=\"http://www.cgmopen.org/schema/webcgm/\">"));
    EXPECT_TRUE(
        contains(xcf, "<layer apsid=\"L1\" layername=\"Wiring\" layerdesc=\"All the &lt;wires&gt;\">"));
    // The region attribute is the type followed by the coordinates, so the leading 1 is the
    // rectangle type and not a coordinate.
    EXPECT_TRUE(
        contains(xcf,
                 "<grobject apsid=\"obj1\" name=\"wheel\" screentip=\"Tip &lt;&amp;&gt;&apos;&quot;\" "
                 "region=\"1 100 100 300 200\" viewcontext=\"50 50 350 250\">"))
        << xcf;
    EXPECT_TRUE(contains(xcf,
                         "<linkuri uri=\"http://example.org/a?x=1&amp;y=2\" "
                         "desc=\"Parts &quot;list&quot; &lt;b&gt;\" behavior=\"_blank\"/>"));
    // The empty description and behaviour are left out, where the JSON writes them as empty
    // strings.
    EXPECT_TRUE(contains(xcf, "<linkuri uri=\"#part7\"/>"));
    EXPECT_TRUE(contains(xcf, "<grobject apsid=\"obj2\"/>"));
    // Visibility where it differs from the structure around it.
    EXPECT_TRUE(contains(xcf, "<grobject apsid=\"hid\" visibility=\"off\"/>"));
    EXPECT_TRUE(contains(xcf, "<layer apsid=\"L2\" layername=\"Hidden layer\" visibility=\"off\">"));
    // Hidden like the layer around it, so it carries no visibility attribute, although the JSON
    // reports it as not visible.
    EXPECT_TRUE(contains(xcf, "<grobject apsid=\"inner\"/>"));
    // ISO 8859-1 as UTF-8, the control characters left out.
    EXPECT_TRUE(contains(xcf,
                         "<grobject apsid=\"a&quot;&lt;b&gt;&amp;\" name=\"caf\xC3\xA9 [2J\">\n    <linkuri "
                         "uri=\"http://example.org/" +
                             std::string(300, 'a') + "\"/>"))
        << xcf;
}

// ---- boxes against the PNG --------------------------------------------------

struct InkBox {
    // -1 means no ink was found. Right and bottom are the last inked pixels, so one must be added
    // to compare them with the exclusive edges the tool reports.
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive pixels
    int width = 0, height = 0;
};

// The box of the pixels that are not white, from cgmtool render's PNG.
InkBox inkOfPng(const std::string& path)
{
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call. A file that cannot be read leaves the width at 0 or the box without ink, which the
    // caller's checks then catch.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    InkBox box;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return box;
    // Must come after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer from it. With one grey byte per pixel, the index
    // below is simply y * width + x.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
        return box;
    box.width = static_cast<int>(image.width);
    box.height = static_cast<int>(image.height);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            if (grey[static_cast<size_t>(y) * box.width + x] < 128) {
                // Left and right need comparing because each row can reach further. Top and bottom
                // do not: rows are visited from the top down, so the first inked row is the top
                // and the latest one is the bottom. The limit of 128 leaves faint edge pixels out.
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = box.top < 0 ? y : box.top;
                box.bottom = y;
            }
    return box;
}

TEST(StructureCommand, PixelBoxesAreWhereThePngDrawsThem)
{
    // A filled square in a picture twice as wide as it is high: fitted into
    // 400 x 400, the image is 400 x 200.
    Structures s(2000, 1000);
    // A solid black fill puts the whole square well under the ink limit, so the measured box
    // covers its area and not just an outline.
    s.file().element(CGM_INTERIOR_STYLE, Params().word(1)).element(CGM_FILL_COLOUR, Params().rgb(0, 0, 0));
    s.begin("square", "grobject").body();
    s.file().polygon({{500, 200}, {900, 200}, {900, 600}, {500, 600}});
    s.end();
    const std::string input = s.write("square.cgm");
    const std::string png = input + ".png";
    ASSERT_EQ(runTool("render " + input + " -o " + png + " --width 400 --height 400").status, 0);
    const InkBox ink = inkOfPng(png);
    ASSERT_EQ(ink.width, 400);
    ASSERT_EQ(ink.height, 200);

    // Must name the same 400 by 400 limit as the render above, or the two boxes would be in
    // different scales.
    const std::string json = structureOf(input, "--json --size 400x400").out;
    EXPECT_TRUE(contains(json, "\"image\": {\"width\": 400, \"height\": 200}")) << json;
    // x 500..900 of 2000 -> 100..180; y 200..600 of 1000, downward -> 80..160.
    EXPECT_TRUE(contains(nodeJson(json, "square"),
                         "\"pixelBounds\": {\"left\": 100, \"top\": 80, \"right\": 180, \"bottom\": 160}"))
        << json;
    // The ink reaches the box's edges, give or take the half pixel of its outline.
    EXPECT_NEAR(ink.left, 100, 1);
    // An exclusive edge of 180 means the last inked pixel is 179, hence the added one.
    EXPECT_NEAR(ink.right + 1, 180, 1);
    EXPECT_NEAR(ink.top, 80, 1);
    EXPECT_NEAR(ink.bottom + 1, 160, 1);
}

TEST(StructureCommand, UsageAndFailures)
{
    const std::string input = partsFile();
    // Status 2 stands for a wrong command line and 1 for a file that cannot be read. The sizes
    // cover a zero, a missing half, a number that is too large and a negative one.
    const struct {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "expects exactly one FILE"},
        {input + " --json --xcf", 2, "exclude each other"},
        {input + " --size 0x10", 2, "--size takes WxH"},
        {input + " --size 10", 2, "--size takes WxH"},
        {input + " --size 10x99999", 2, "--size takes WxH"},
        {input + " --size -5x10", 2, "--size takes WxH"},
        {"/nonexistent/none.cgm", 1, "none.cgm"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool("structure " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_TRUE(contains(run.err, c.message)) << c.arguments << ": " << run.err;
        // One newline means one line of message: neither silence nor a usage text printed after
        // the error.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // A file cut short stops the reader: one line, a failure.
    const Bytes whole = readFileBytes(input);
    // Half of a good metafile: it opens and starts out well, so the failure comes from reading on
    // and not from a missing file.
    const std::string cut = writeTempFile("cut.cgm", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    const ToolRun run = runTool("structure " + cut);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
