// cgmtool elements: the element listing, its summary of what the filter makes
// of a file, and its prediction of where the filter stops, checked against
// what the filter itself does with the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "cgm/elements.h"
#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "reader/core/reader.h"
#include "tests/e2e/json_check.h"
#include "tests/fixtures/image_encoder.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"

namespace {

// An empty part counts as contained in any text, so a caller with nothing to look for has to
// branch off first, as the stop cases do when their expected message is empty.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The line of the listing that holds `part`.
std::string lineWith(const std::string& text, const std::string& part)
{
    // The first match wins, so the part must be specific enough not to occur on an earlier line.
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return {};
    // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text. When
    // the part itself begins with a newline, rfind finds that newline and the line after it is
    // returned, which elementLine relies on.
    const size_t start = text.rfind('\n', at) + 1;
    // Without a closing newline the length becomes a huge number, which substr cuts down to the
    // rest of the text.
    return text.substr(start, text.find('\n', start) - start);
}

// The listing's line for element `index`.
std::string elementLine(const std::string& text, int32_t index)
{
    // Indices are right-aligned in seven columns at the start of a row: element 7 is searched for
    // as a newline, six spaces, "7" and a space. The newline and the padding keep 7 from matching
    // inside 17 or inside a parameter. The index may have at most seven digits, because the
    // padding length is unsigned.
    const std::string number = std::to_string(index);
    return lineWith(text, "\n" + std::string(7 - number.size(), ' ') + number + " ");
}

// What fltLoad returns for the file, as a host sees it.
int32_t loadResult(const std::string& path)
{
    // The vector is set up before the load and released after it whatever the result, so a failed
    // load frees what it had already added. The request just points at the path's characters,
    // which stay alive for the whole call.
    VectorHandle vector{};
    vkInit(&vector);
    LoadRequest request{};
    request.fileName = path.c_str();
    request.vector = &vector;
    const int32_t result = fltLoad(&request);
    vkFree(&vector);
    return result;
}

// The result the listing predicts for the filter, from its JSON.
int32_t predictedResult(const std::string& json)
{
    // The last occurrence is taken, and stoi stops at the first character after the number.
    // Without the key the result is 0, which differs from the 1, -7 and -9 the stop cases expect,
    // so a listing that lacks the prediction fails there.
    const std::string key = "\"filter\": {\"result\": ";
    const size_t at = json.rfind(key);
    return at == std::string::npos ? 0 : std::stoi(json.substr(at + key.size()));
}

// The fault the listing's JSON names on the line that holds `part` ("" for none).
std::string faultNamed(const std::string& json, const std::string& part)
{
    // This depends on the JSON listing keeping an element, a group or the filter's prediction on a
    // single line: the fault is looked for on that line alone and cannot be picked up from a
    // neighbour. An absent line and a line without a fault both give the empty string.
    const std::string line = lineWith(json, part);
    const std::string key = "\"fault\": \"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

// The fault at which the listing predicts the filter fails ("" for none).
std::string predictedFault(const std::string& json)
{
    return faultNamed(json, "\"filter\": {\"result\": ");
}

// The JSON listing's fault for element `index`.
std::string elementFault(const std::string& json, int32_t index)
{
    // The comma and space after the number end the match, so asking for element 1 does not find
    // element 12.
    return faultNamed(json, "{\"index\": " + std::to_string(index) + ", ");
}

// A fault without a name becomes the empty string, the same value faultNamed returns when the JSON
// names no fault. Expected and listed faults can therefore be compared directly, including the
// cases where nothing is wrong.
std::string nameOf(CgmFault fault)
{
    const char* name = cgmFaultInfo(fault).name;
    return name != nullptr ? name : "";
}

// The message goes into the string unchecked, so the fault must have one. expectDecoded calls this
// for faults other than None and leaves the verdict empty otherwise.
std::string messageOf(CgmFault fault)
{
    return cgmFaultInfo(fault).message;
}

// The fault at which the reader's own steps stop on the file, as a load steps
// it (None: it reads to END METAFILE, or a kernel refuses an element).
CgmFault stopFault(const std::string& path)
{
    // This drives the reader directly instead of going through fltLoad, because the load's result
    // is just a number and does not say which fault stopped it. The corpus test compares the fault
    // found here with the one the listing names.
    CgmReader reader{};
    CgmStep step{};
    if (cgmReaderOpen(&reader, rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ)) == FLT_SUCCESS) {
        // The work happens in the condition. The loop ends at END METAFILE or at the first step
        // that does not succeed, and step still holds that last step's result and fault for the
        // return below.
        while (!reader.ended && cgmReaderStep(&reader, &step) == FLT_SUCCESS) {
        }
    }
    // Release runs on both paths, also when the open failed.
    cgmReaderRelease(&reader);
    return step.result == FLT_SUCCESS ? CgmFault::None : step.fault;
}

// A metafile whose descriptor holds `declaration` and whose picture holds `body`.
Bytes declaring(const std::function<void(MetafileBuilder&)>& declaration,
                const std::function<void(MetafileBuilder&)>& body)
{
    // The declaration runs between BEGIN METAFILE and BEGIN PICTURE, the body after BEGIN PICTURE
    // BODY. A body may close its picture and open another, as the two-picture case does, provided
    // it leaves a picture open for the tail to end.
    MetafileBuilder file;
    file.beginMetafile("t");
    declaration(file);
    file.beginPicture().colourSelectionMode(1).vdcExtent(0, 0, 100, 100).beginPictureBody();
    body(file);
    return file.standardTail().bytes();
}

// Fills a declaration or setup slot for cases that need no extra elements there.
void nothing(MetafileBuilder&) {}

// The offsets a reader must arrive at depend on header size and padding, so the elements mix short
// and long headers, an empty long form, and lengths that leave the next element at a different
// distance. One wrong step would shift all the offsets after it.
TEST(ElementsTest, TracksEveryElementsOffsetThroughFillBytesAndBothHeaderForms)
{
    MetafileBuilder file;
    std::vector<size_t> offsets;
    // The builder's size before an element is appended is that element's offset. Each call has to
    // be followed by exactly one element, or the positions in the vector no longer line up with
    // the element numbers.
    const auto next = [&]() -> MetafileBuilder& {
        offsets.push_back(file.bytes().size());
        return file;
    };
    next().beginMetafile("odd");                              // 5 bytes and a fill byte
    next().longElement(CGM_NO_OP, Params());                  // long form, length 0
    next().longElement(CGM_MESSAGE, Params().string("abc"));  // long form, 4 bytes
    next().polyline({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});  // 36 bytes
    next().element(CGM_METAFILE_DESCRIPTION, Params().string("description"));                   // 12 bytes
    next().endMetafile();
    // These bytes lie after END METAFILE and must be counted as trailing data, not parsed as a
    // further element.
    file.raw({0xDE, 0xAD, 0xBE});

    const std::string path = writeTempFile("offsets.cgm", file.bytes());
    const ToolRun json = runTool("elements --json " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(JsonCheck::valid(json.out)) << json.out;
    // Elements are numbered from 1 and the vector from 0, hence i + 1. The expected offsets come
    // from the builder, independently of the tool's own arithmetic.
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_TRUE(contains(json.out, "{\"index\": " + std::to_string(i + 1) +
                                           ", \"offset\": " + std::to_string(offsets[i]) + ", "))
            << "element " << i + 1 << " at " << offsets[i] << "\n"
            << json.out;
    EXPECT_TRUE(contains(json.out, "\"name\": \"NO-OP\", \"length\": 0, \"longForm\": true"));
    // This element was added through the ordinary polyline call, yet it must be listed as long
    // form: nine points of two 16-bit coordinates take 36 bytes, and the short header can announce
    // at most 30.
    EXPECT_TRUE(contains(json.out, "\"name\": \"POLYLINE\", \"length\": 36, \"longForm\": true"));
    EXPECT_TRUE(contains(json.out, "\"trailingBytes\": 3"));

    const ToolRun text = runTool("elements " + path);
    ASSERT_EQ(text.status, 0) << text.err;
    // The metafile ends where the three trailing bytes begin, so the expected offset is the full
    // size less 3.
    EXPECT_TRUE(contains(text.out, "END METAFILE ends the metafile at offset " +
                                       std::to_string(file.bytes().size() - 3) +
                                       "; 3 bytes follow it and are not read."))
        << text.out;
}

// Each case puts a single element after the standard head and looks for its decoded form in the
// listing. Searching for a part of the row leaves the exact column layout to the stricter tests
// that go through expectDecoded.
TEST(ElementsTest, DecodesTheParametersOfTheElementsTheFilterReads)
{
    struct Case {
        CgmElementCode code;
        const char* name;
        Params params;
        const char* shown;
    };
    // The polyline carries one word too many: 10 bytes hold two points of 4 bytes, and the
    // remaining 2 are reported as unused. The text holds a control byte and a quote, so both
    // escapes appear in the row. The drawing primitive is not interpreted, so its words 1, 2, 3
    // appear as the raw bytes 00 01 00 02 00 03.
    const Case cases[] = {
        {CGM_VDC_EXTENT, "VDC EXTENT", Params().words({0, -5, 1000, 800}), "from (0, -5), to (1000, 800)"},
        {CGM_POLYLINE, "POLYLINE", Params().point(0, 0).point(10, 10).word(7),
         "2 points: (0, 0) (10, 10), unused bytes 2"},
        {CGM_LINE_COLOUR, "LINE COLOUR", Params().rgb(255, 128, 0), "#ff8000"},
        {CGM_LINE_TYPE, "LINE TYPE", Params().word(2), "2 (dash)"},
        {CGM_HATCH_INDEX, "HATCH INDEX", Params().word(4), "4 (negative slope)"},
        {CGM_TEXT, "TEXT", Params().point(5, 6).word(1).string("A\x01\""),
         "position (5, 6), flag 1 (final), text \"A\\x01\\\"\""},
        {CGM_CIRCLE, "CIRCLE", Params().point(50, 50).word(20), "centre (50, 50), radius 20"},
        {CGM_POLYBEZIER, "POLYBEZIER", Params().word(2).point(1, 2).point(3, 4),
         "continuity 2 (continuous), 2 points: (1, 2) (3, 4)"},
        {CGM_FONT_LIST, "FONT LIST", Params().string("Helvetica").string("Symbol"),
         "fonts \"Helvetica\", \"Symbol\""},
        {CGM_CHARACTER_SET_LIST, "CHARACTER SET LIST", Params().word(0).string("B").word(4).string("%/I"),
         "sets \"94-set B\", \"complete-code %/I\""},
        {CGM_CHARACTER_CODING_ANNOUNCER, "CHARACTER CODING ANNOUNCER", Params().word(1), "1 (basic 8-bit)"},
        {CGM_GENERALIZED_DRAWING_PRIMITIVE, "GENERALIZED DRAWING PRIMITIVE", Params().words({1, 2, 3}),
         "00 01 00 02 00 03  [skipped]"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = MetafileBuilder().standardHead().element(c.code, c.params).standardTail().bytes();
        const ToolRun run = runTool("elements " + writeTempFile("decode.cgm", bytes));
        // Were the standard head to gain or lose an element, this index and the offset 38 in the
        // stop cases would have to change with it.
        const std::string line = elementLine(run.out, 7);  // just after the head
        EXPECT_TRUE(contains(line, std::string(" ") + c.name + " ")) << line;
        EXPECT_TRUE(contains(line, c.shown)) << line;
    }
}

// The parameter column of the listing's line for element `index` (and the verdict after it).
std::string parametersOf(const std::string& listing, int32_t index)
{
    // The column is counted from the start of the row, which works because elementLine returns the
    // row without the newline before it. A change to the width of any column in front of the
    // parameters must be repeated here. A row that ends before the column gives an empty string,
    // not an exception.
    constexpr size_t PARAMETER_COLUMN = 67;  // after index, offset, class/id, name and length
    const std::string line = elementLine(listing, index);
    return line.size() > PARAMETER_COLUMN ? line.substr(PARAMETER_COLUMN) : std::string();
}

// Returning Params lets a case go on with words or strings after the floats, and the bytes member
// lets one run of floats be put in the middle of another list through raw.
Params reals32(std::initializer_list<float> values)
{
    Params params;
    for (const float value : values)
        params.real32(value);
    return params;
}

// The fault comes last and has a default, so rows for elements the reader accepts can leave it
// out.
struct DecodeCase {
    CgmElementCode code;
    Params params;
    const char* shown;                // the whole parameter column, but the verdict
    CgmFault fault = CgmFault::None;  // why the reader ignores the element
};

// Each case's element in a picture of `head`, where it is element `index`; the
// listing shows `shown`, then for an ignored element its fault's message, which
// the JSON listing names.
void expectDecoded(const std::function<MetafileBuilder()>& head, int32_t index, const DecodeCase& c)
{
    // The head is a function, not a finished builder, so every case starts from a fresh metafile
    // and nothing carries over from the previous one. It must write exactly index - 1 elements, or
    // the row examined belongs to a different element.
    MetafileBuilder file = head();
    file.element(c.code, c.params).standardTail();
    const std::string path = writeTempFile("decoded.cgm", file.bytes());
    const ToolRun run = runTool("elements " + path);
    EXPECT_EQ(run.status, 0) << run.err;
    // The verdict is appended to the expected text, so an unexpected "[ignored" fails the
    // comparison just as a missing one does. A "[skipped]" mark has no fault behind it and is
    // therefore written in the case's own text.
    const std::string verdict = c.fault == CgmFault::None ? "" : "  [ignored: " + messageOf(c.fault) + "]";
    // Equality over the rest of the row also catches surplus output that a substring search would
    // let through.
    EXPECT_EQ(parametersOf(run.out, index), c.shown + verdict)
        << cgmElementName(c.code.elementClass, c.code.elementId);
    // The text listing shows the fault's message and the JSON its name, so an ignored element
    // needs a second run of the tool to check the name.
    if (c.fault != CgmFault::None) {
        EXPECT_EQ(elementFault(runTool("elements --json " + path).out, index), nameOf(c.fault));
    }
}

// Default precisions: 16-bit VDC, indices and integers, 32-bit fixed-point reals.
TEST(ElementsTest, DecodesAttributesAndPrimitivesInTheDefaultPrecisions)
{
    // The byte 9 is the length of the data that follows: two words (4 bytes) and "Roof" with its
    // count byte (5 bytes). The linkuri case below adds up the same way: 4 for two words, 3 for
    // "#a", 2 for "A" and 6 for three words make 15. Changing a string means changing this byte
    // too.
    const Params roofLayer = Params().string("layername").byte(9).words({14, 1}).string("Roof");
    // A fixed-point real is a signed whole word followed by a fraction in 65536ths: {1, 0x8000} is
    // 1 + 0.5 = 1.5, and {-1, 0x8000} is -1 + 0.5 = -0.5, not -1.5. The defaults replacement packs
    // whole elements: 0x5042 is class 5, id 2, length 2, while 0x51E4 announces 4 bytes with just
    // 2 behind it, so that case falls back to plain bytes.
    const DecodeCase cases[] = {
        // The factor is a 32-bit float beside the fixed-point REAL PRECISION.
        {CGM_SCALING_MODE, Params().word(1).real32(0.25f), "mode 1 (metric), metric scale factor 0.25"},
        {CGM_CLIP_RECTANGLE, Params().words({10, 20, 300, 400}), "from (10, 20), to (300, 400)"},
        {CGM_CLIP_INDICATOR, Params().word(0), "0 (off)"},
        {CGM_BEGIN_PROTECTION_REGION, Params().word(4), "4"},
        {CGM_PROTECTION_REGION_INDICATOR, Params().words({4, 3}), "region 4, indicator 3 (shield)"},
        {CGM_EDGE_TYPE, Params().word(3), "3 (dot)"},
        {CGM_MARKER_TYPE, Params().word(5), "5 (cross)"},
        {CGM_EDGE_VISIBILITY, Params().word(1), "1 (on)"},
        {CGM_TEXT_FONT_INDEX, Params().word(2), "2"},
        {CGM_TEXT_PRECISION, Params().word(2), "2 (stroke)  [skipped]"},
        {CGM_CHARACTER_EXPANSION_FACTOR, Params().words({1, 0x8000}), "1.5"},
        {CGM_CHARACTER_SPACING, Params().words({-1, 0x8000}), "-0.5"},
        {CGM_CHARACTER_ORIENTATION, Params().words({-1, 1, 1, 1}), "up vector (-1, 1), base vector (1, 1)"},
        {CGM_TEXT_PATH, Params().word(3), "3 (down)"},
        {CGM_TEXT_ALIGNMENT, Params().words({2, 3, 0, 0x4000, 1, 0}),
         "horizontal 2 (centre), vertical 3 (half), continuous horizontal 0.25, continuous vertical 1"},
        {CGM_PATTERN_INDEX, Params().word(3), "3"},
        {CGM_FILL_REFERENCE_POINT, Params().point(5, 6), "(5, 6)"},
        {CGM_PATTERN_SIZE, Params().words({0, 10, 20, 0}), "height vector (0, 10), width vector (20, 0)"},
        {CGM_POLYMARKER, Params().point(1, 2).point(3, 4), "2 points: (1, 2) (3, 4)"},
        {CGM_POLYGON_SET,
         Params().point(0, 0).word(1).point(90, 0).word(0).point(90, 90).word(3).point(5, 5).word(7),
         "4 points: (0, 0) visible, (90, 0) invisible, (90, 90) close visible, (5, 5) flag 7"},
        {CGM_ELLIPTICAL_ARC, Params().words({50, 50, 80, 50, 50, 70, 1, 0, 0, 1}),
         "centre (50, 50), first diameter end (80, 50), second diameter end (50, 70), start vector (1, 0), "
         "end vector (0, 1)"},
        {CGM_ELLIPTICAL_ARC_CLOSE, Params().words({50, 50, 80, 50, 50, 70, 1, 0, 0, 1, 1}),
         "centre (50, 50), first diameter end (80, 50), second diameter end (50, 70), start vector (1, 0), "
         "end vector (0, 1), close type 1 (chord)"},
        {CGM_CIRCULAR_ARC_CENTRE_REVERSED, Params().words({50, 50, 10, 0, 0, 10, 10}),
         "centre (50, 50), start vector (10, 0), end vector (0, 10), radius 10"},
        {CGM_CELL_ARRAY, Params().words({0, 0, 20, 10, 20, 0, 2, 1, 8, 1}).rgb(255, 0, 0).rgb(0, 0, 255),
         "p (0, 0), q (20, 10), r (20, 0), nx 2, ny 1, local colour precision 8, representation mode 1 "
         "(packed), cell bytes 6"},
        {CGM_BEGIN_APPLICATION_STRUCTURE, Params().string("g1").string("grobject").word(0),
         "identifier \"g1\", type \"grobject\", inheritance 0 (state list)"},
        // Outside a structure's header the reader ignores attributes; the listing still decodes them.
        {CGM_APPLICATION_STRUCTURE_ATTRIBUTE, roofLayer, "type \"layername\", data \"Roof\"",
         CgmFault::AttributeOutsideHeader},
        {CGM_APPLICATION_STRUCTURE_ATTRIBUTE, Params().string("visibility").byte(6).words({5, 1, 0}),
         "type \"visibility\", 0 (off)", CgmFault::AttributeOutsideHeader},
        {CGM_APPLICATION_STRUCTURE_ATTRIBUTE,
         Params().string("linkuri").byte(15).words({14, 2}).string("#a").string("A").words({6, 1, -3}),
         "type \"linkuri\", data \"#a\", \"A\", \"-3\"", CgmFault::AttributeOutsideHeader},
        // A text's characters run past its count byte, to a zero byte, as the reader takes them.
        {CGM_TEXT, Params().point(5, 6).word(1).byte(2).raw({'A', 'B', 'C', 0, 'D', 'E'}),
         "position (5, 6), flag 1 (final), text \"ABC\""},
        // METAFILE DEFAULTS REPLACEMENT of LINE TYPE 2 and CHARACTER HEIGHT 20; one cut short: bytes.
        {CGM_METAFILE_DEFAULTS_REPLACEMENT, Params().words({0x5042, 2, 0x51E2, 20}),
         "2 elements: LINE TYPE 2 (dash); CHARACTER HEIGHT 20"},
        {CGM_METAFILE_DEFAULTS_REPLACEMENT, Params().words({0x51E4, 20}), "51 e4 00 14"},
        // Parameters that do not fit the element's layout stay bytes.
        {CGM_CLIP_RECTANGLE, Params().words({1, 2, 3}), "00 01 00 02 00 03", CgmFault::NotTwoPoints},
        {CGM_TEXT_ALIGNMENT, Params().words({1, 1, 0, 0, 0, 0, 9}),
         "00 01 00 01 00 00 00 00 00 00 00 00 00 09", CgmFault::NotAlignmentLayout},
    };
    // The standard head declares no precisions that these cases would have to follow, and it puts
    // the element under test at index 7.
    for (const DecodeCase& c : cases)
        expectDecoded([] { return MetafileBuilder().standardHead(); }, 7, c);
}

// VDC of 32-bit floats, reals of 64-bit floats and indices of 32 bits, declared by the file.
TEST(ElementsTest, DecodesAttributesAndPrimitivesInTheDeclaredRealPrecisions)
{
    // Eight elements are written here, so the one under test is the ninth. The order matters
    // because a declaration governs the values after it: VDC TYPE and VDC REAL PRECISION have to
    // come before VDC EXTENT, whose corners are already 32-bit floats. In the precisions, 12 and
    // 52 bits make a 64-bit real, 9 and 23 a 32-bit one.
    const auto head = [] {
        MetafileBuilder file;
        file.beginMetafile("real")
            .element(CGM_VDC_TYPE, Params().word(1))                   // VDC TYPE real
            .element(CGM_REAL_PRECISION, Params().words({0, 12, 52}))  // REAL PRECISION
            .element(CGM_INDEX_PRECISION, Params().word(32))           // INDEX PRECISION
            .beginPicture()
            .element(CGM_VDC_REAL_PRECISION, Params().words({0, 9, 23}))  // VDC REAL PRECISION
            .element(CGM_VDC_EXTENT, reals32({0, 0, 100, 100}))
            .beginPictureBody();
        return file;
    };
    // Three kinds of number are mixed within one element, and each must be read in its own width.
    // In the polygon set a point is two 32-bit floats followed by a 16-bit flag, 10 bytes in all.
    // The rational spline of order 3 with 3 points has 3 + 3 = 6 knots, then the start and end
    // values, then one weight per point, all 64-bit, while its points are 32-bit.
    const DecodeCase cases[] = {
        {CGM_SCALING_MODE, Params().word(1).real64(0.5), "mode 1 (metric), metric scale factor 0.5"},
        {CGM_CLIP_RECTANGLE, reals32({0.5f, 1.25f, 99.5f, 100}), "from (0.5, 1.25), to (99.5, 100)"},
        {CGM_MARKER_TYPE, Params().integer(2, 4), "2 (plus)"},
        {CGM_CHARACTER_EXPANSION_FACTOR, Params().real64(0.75), "0.75"},
        {CGM_CHARACTER_ORIENTATION, reals32({-0.5f, 1, 1, 0.5f}),
         "up vector (-0.5, 1), base vector (1, 0.5)"},
        {CGM_TEXT_ALIGNMENT, Params().words({4, 6}).real64(0.5).real64(-0.25),
         "horizontal 4 (continuous), vertical 6 (continuous), continuous horizontal 0.5, "
         "continuous vertical -0.25"},
        {CGM_POLYMARKER, reals32({1.5f, 2.5f, 3, 4}), "2 points: (1.5, 2.5) (3, 4)"},
        {CGM_RESTRICTED_TEXT, reals32({40, 10, 5, 6.5f}).word(1).string("Hi"),
         "delta width 40, delta height 10, position (5, 6.5), flag 1 (final), text \"Hi\""},
        {CGM_POLYGON_SET, reals32({0, 0}).word(1).raw(reals32({2.5f, 0}).bytes).word(3),
         "2 points: (0, 0) visible, (2.5, 0) close visible"},
        {CGM_ELLIPTICAL_ARC_CLOSE, reals32({50, 50, 80.5f, 50, 50, 70, 1, 0, 0, 1}).word(0),
         "centre (50, 50), first diameter end (80.5, 50), second diameter end (50, 70), start vector (1, 0), "
         "end vector (0, 1), close type 0 (pie)"},
        {CGM_CELL_ARRAY, reals32({0, 0, 2.5f, 1, 2.5f, 0}).words({1, 1, 0, 0}).rgb(0, 255, 0),
         "p (0, 0), q (2.5, 1), r (2.5, 0), nx 1, ny 1, local colour precision 0 (default), "
         "representation mode 0 (run length), cell bytes 3"},
        {CGM_NON_UNIFORM_RATIONAL_B_SPLINE,
         Params()
             .words({3, 3})
             .raw(reals32({1, 0, 1, 1, 0, 1}).bytes)
             .real64(0)
             .real64(0)
             .real64(0)
             .real64(1)
             .real64(1)
             .real64(1)
             .real64(0)
             .real64(1)
             .real64(1)
             .real64(0.5)
             .real64(1),
         "order 3, count 3, 3 points: (1, 0) (1, 1) (0, 1), knots 6 values: 0 0 0 1 1 1, "
         "start 0, end 1, weights 3 values: 1 0.5 1"},
        {CGM_NON_UNIFORM_B_SPLINE, Params().words({1, 3}), "order 1, count 3", CgmFault::SplineOrder},
        // 16-bit VDC where the file declares 32-bit floats: not four VDC.
        {CGM_CHARACTER_ORIENTATION, Params().words({0, 1, 1, 0}), "00 00 00 01 00 01 00 00",
         CgmFault::NotFourVdc},
    };
    // Index 9 follows from the eight elements of the head above.
    for (const DecodeCase& c : cases)
        expectDecoded(head, 9, c);
}

// The same values the text listing prints in words must be structured here: points as arrays,
// coded values as an object with value and meaning, numbers unquoted. The searches start at the
// "params" key where they can, which ties the fragment to an element's whole parameter object.
TEST(ElementsTest, DecodedValuesAreJsonObjectsAndArrays)
{
    // The layername attribute stands outside an application structure, where the reader ignores
    // it, yet its parameters must still be decoded. The last element packs a single LINE TYPE into
    // a defaults replacement, so the JSON has to nest one element's params inside another's.
    const Bytes bytes =
        MetafileBuilder()
            .standardHead()
            .element(CGM_TEXT_ALIGNMENT, Params().words({2, 3, 0, 0x4000, 1, 0}))
            .element(CGM_POLYGON_SET, Params().point(0, 0).word(1).point(9, 0).word(2))
            .element(CGM_SCALING_MODE, Params().word(1).real32(0.25f))
            .element(CGM_APPLICATION_STRUCTURE_ATTRIBUTE,
                     Params().string("layername").byte(9).words({14, 1}).string("Roof"))
            .element(CGM_CELL_ARRAY, Params().words({0, 0, 2, 2, 2, 0, 1, 1, 0, 1}).rgb(1, 2, 3))
            .element(CGM_METAFILE_DEFAULTS_REPLACEMENT, Params().words({0x5042, 2}))
            .standardTail()
            .bytes();
    const ToolRun run = runTool("elements --json " + writeTempFile("decoded.cgm", bytes));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(JsonCheck::valid(run.out)) << run.out;
    // Each fragment is matched with its exact spacing and key order, so renaming or reordering a
    // key in the JSON output means updating these strings.
    for (const char* expected : {
             "\"params\": {\"horizontal\": {\"value\": 2, \"meaning\": \"centre\"}, \"vertical\": "
             "{\"value\": 3, "
             "\"meaning\": \"half\"}, \"continuousHorizontal\": 0.25, \"continuousVertical\": 1}",
             "\"params\": {\"points\": [{\"point\": [0, 0], \"edgeOut\": {\"value\": 1, \"meaning\": "
             "\"visible\"}}, {\"point\": [9, 0], \"edgeOut\": {\"value\": 2, \"meaning\": \"close "
             "invisible\"}}]}",
             "\"params\": {\"mode\": {\"value\": 1, \"meaning\": \"metric\"}, \"metricScaleFactor\": 0.25}",
             "\"params\": {\"type\": \"layername\", \"data\": [\"Roof\"]}",
             "\"p\": [0, 0], \"q\": [2, 2], \"r\": [2, 0], \"nx\": 1, \"ny\": 1, \"localColourPrecision\": "
             "{\"value\": 0, \"meaning\": \"default\"}, \"representationMode\": {\"value\": 1, \"meaning\": "
             "\"packed\"}, \"cellBytes\": 3}",
             "\"params\": {\"elements\": [{\"class\": 5, \"id\": 2, \"name\": \"LINE TYPE\", \"params\": "
             "{\"value\": {\"value\": 2, \"meaning\": \"dash\"}}}]}",
         })
        EXPECT_TRUE(contains(run.out, expected)) << expected << "\n" << run.out;
}

// The elements of private line types, caps, text path modes, transparency and font properties
// with their parameters named, not as bytes.
TEST(ElementsTest, ShowsLineTypeDefinitionsTransparencyAndFontPropertiesReadably)
{
    // The two modes in the picture descriptor decide how later sizes are read. With line width
    // absolute, the repeat length 30 of line type -3 is in absolute units. With the interior style
    // mode scaled, the pattern size is four fixed-point reals and not four 16-bit VDC: {0, 0, 1,
    // 0x8000, 2, 0, 0, 0} gives (0, 1.5) and (2, 0).
    const Bytes bytes =
        MetafileBuilder()
            .beginMetafile("m")
            .element(CGM_FONT_LIST, Params().string("Helvetica"))
            .element(CGM_FONT_PROPERTIES,
                     Params().words({1, 2}).byte(6).words({11, 1, 1}).words({6, 1}).byte(6).words({11, 1, 7}))
            .beginPicture()
            .colourSelectionMode(1)
            .element(CGM_LINE_WIDTH_SPECIFICATION_MODE, Params().word(0))
            .element(CGM_INTERIOR_STYLE_SPECIFICATION_MODE, Params().word(1))
            .vdcExtent(0, 0, 100, 100)
            .beginPictureBody()
            .element(CGM_LINE_AND_EDGE_TYPE_DEFINITION, Params().words({-3, 30, 2, 1}))
            .element(CGM_TRANSPARENT_CELL_COLOUR, Params().word(1).rgb(1, 2, 3))
            .element(CGM_AUXILIARY_COLOUR, Params().rgb(4, 5, 6))
            .element(CGM_TRANSPARENCY, Params().word(0))
            .element(CGM_LINE_CAP, Params().words({4, 3}))
            .element(CGM_PATTERN_SIZE, Params().words({0, 0, 1, 0x8000, 2, 0, 0, 0}))
            .element(CGM_GENERALIZED_TEXT_PATH_MODE, Params().word(2))
            .standardTail()
            .bytes();
    const ToolRun run = runTool("elements --json " + writeTempFile("profile.cgm", bytes));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(JsonCheck::valid(run.out)) << run.out;
    // The font properties come out as pairs of a priority and a list. The first entry, {1, 2},
    // becomes fontIndex with priority 2, the second, {6, 1}, becomes weight with priority 1. Their
    // values are printed as strings, even where they are numbers.
    for (const char* expected : {
             "\"params\": {\"fontIndexPriority\": 2, \"fontIndex\": [\"1\"], \"weightPriority\": 1, "
             "\"weight\": [\"7\"]}",
             "\"params\": {\"value\": {\"value\": 1, \"meaning\": \"scaled\"}}",
             "\"params\": {\"lineType\": -3, \"repeatLength\": {\"mode\": \"absolute\", \"value\": 30}, "
             "\"dashElements\": [2, 1]}",
             "\"params\": {\"indicator\": {\"value\": 1, \"meaning\": \"on\"}, \"colour\": {\"rgb\": "
             "\"#010203\", \"raw\": [1, 2, 3]}}",
             "\"params\": {\"value\": {\"rgb\": \"#040506\", \"raw\": [4, 5, 6]}}",
             "\"name\": \"TRANSPARENCY\", \"length\": 2, \"longForm\": false, \"params\": {\"value\": "
             "{\"value\": 0, \"meaning\": \"off\"}}",
             "\"params\": {\"cap\": {\"value\": 4, \"meaning\": \"projecting square\"}, \"dashCap\": "
             "{\"value\": 3, "
             "\"meaning\": \"match\"}}",
             "\"params\": {\"value\": {\"value\": 2, \"meaning\": \"axis\"}}",
             "\"params\": {\"heightVector\": [0, 1.5], \"widthVector\": [2, 0]}",
         })
        EXPECT_TRUE(contains(run.out, expected)) << expected << "\n" << run.out;
}

// Colours and sizes in the precisions, selection mode, value extent and
// specification modes the file declares, as the reader reads them.
TEST(ElementsTest, ShowsColoursAndSizesAsTheFileDeclaresThem)
{
    using Build = std::function<void(MetafileBuilder&)>;
    // The cases below capture this and real32 by reference, so both must stay in scope until the
    // loop has run the builders.
    const Params colour16 = Params().word(16);
    const Params real32 = Params().words({0, 9, 23});
    // Every case supplies two hooks because a declaration is valid in a fixed part of the file:
    // precisions of colours and reals belong to the metafile descriptor, selection and
    // specification modes to the picture descriptor. Each case also carries its text and JSON
    // forms, so the two listings are checked against one set of bytes.
    struct Case {
        const char* name;
        Build descriptor;  // metafile descriptor
        Build setup;       // after VDC EXTENT, before the picture body
        CgmElementCode code;
        Params params;
        const char* shown;
        const char* json;
    };
    // Raw components are scaled to 0..255 and rounded: 32768 of 65535 gives 127.5 and a little, so
    // 128 or 80 in hex, and 250 of 1000 gives 63.75, so 64 or 40 in hex. Where LINE WIDTH has no
    // declared mode, the parameter's length decides: 4 bytes are read as the real factor 1.5, 2
    // bytes as a width of 3 VDC.
    const Case cases[] = {
        {"LINE COLOUR",
         [&](MetafileBuilder& f) {
             // The precision comes first because the extent's six components are themselves
             // written in 16 bits.
             f.element(CGM_COLOUR_PRECISION, colour16)
                 .element(CGM_COLOUR_VALUE_EXTENT, Params().words({0, 0, 0, 65535, 65535, 65535}));
         },
         [](MetafileBuilder& f) { f.colourSelectionMode(1); }, CGM_LINE_COLOUR,
         Params().words({65535, 32768, 0}), "#ff8000 (raw 65535, 32768, 0)",
         "{\"rgb\": \"#ff8000\", \"raw\": [65535, 32768, 0]}"},
        {"FILL COLOUR",
         [&](MetafileBuilder& f) {
             // With a declared maximum of 1000 the same 16-bit components have a different full
             // scale, so 1000 must show as ff and not as the small fraction of 65535 it would
             // otherwise be.
             f.element(CGM_COLOUR_PRECISION, colour16)
                 .element(CGM_COLOUR_VALUE_EXTENT, Params().words({0, 0, 0, 1000, 1000, 1000}));
         },
         [](MetafileBuilder& f) { f.colourSelectionMode(1); }, CGM_FILL_COLOUR,
         Params().words({1000, 250, 0}), "#ff4000 (raw 1000, 250, 0)",
         "{\"rgb\": \"#ff4000\", \"raw\": [1000, 250, 0]}"},
        {"TEXT COLOUR", [](MetafileBuilder& f) { f.element(CGM_COLOUR_INDEX_PRECISION, Params().word(16)); },
         [](MetafileBuilder& f) {
             // Selection mode 0 makes colours indices. The table's first index is a 16-bit word
             // here because COLOUR INDEX PRECISION was raised to 16, whereas the COLOUR TABLE case
             // below keeps the default and writes it as one byte. Entry 5 must be defined before
             // TEXT COLOUR refers to it.
             f.colourSelectionMode(0).element(CGM_COLOUR_TABLE, Params().word(5).rgb(0x10, 0x20, 0x30));
         },
         CGM_TEXT_COLOUR, Params().word(5), "index 5 = #102030", "{\"index\": 5, \"rgb\": \"#102030\"}"},
        {"COLOUR TABLE", [&](MetafileBuilder& f) { f.element(CGM_COLOUR_PRECISION, colour16); }, nothing,
         CGM_COLOUR_TABLE, Params().byte(2).words({65535, 0, 0, 0, 0, 65535}),
         "2 colours from index 2: #ff0000 (raw 65535, 0, 0), #0000ff (raw 0, 0, 65535)",
         "{\"first\": 2, \"colours\": [{\"rgb\": \"#ff0000\", \"raw\": [65535, 0, 0]}, "
         "{\"rgb\": \"#0000ff\", \"raw\": [0, 0, 65535]}]}"},
        {"BACKGROUND COLOUR", [&](MetafileBuilder& f) { f.element(CGM_COLOUR_PRECISION, colour16); }, nothing,
         CGM_BACKGROUND_COLOUR, Params().words({0, 65535, 0}), "#00ff00 (raw 0, 65535, 0)",
         "{\"rgb\": \"#00ff00\", \"raw\": [0, 65535, 0]}"},
        {"LINE WIDTH", nothing, nothing, CGM_LINE_WIDTH, Params().words({1, 0x8000}), "factor 1.5",
         "{\"mode\": \"scaled\", \"value\": 1.5}"},
        {"LINE WIDTH", nothing, nothing, CGM_LINE_WIDTH, Params().word(3), "3 VDC",
         "{\"mode\": \"absolute\", \"value\": 3}"},
        {"EDGE WIDTH", nothing,
         [](MetafileBuilder& f) {
             // A width of 70000 does not fit in a 16-bit VDC, so the value is listed correctly
             // only if the 32-bit precision declared here is applied to it. The mode 0 makes the
             // width absolute, in VDC and not a factor.
             f.element(CGM_VDC_INTEGER_PRECISION, Params().word(32))
                 .element(CGM_EDGE_WIDTH_SPECIFICATION_MODE, Params().word(0));
         },
         CGM_EDGE_WIDTH, Params().integer(70000, 4), "70000 VDC",
         "{\"mode\": \"absolute\", \"value\": 70000}"},
        {"MARKER SIZE", [&](MetafileBuilder& f) { f.element(CGM_REAL_PRECISION, real32); },
         [](MetafileBuilder& f) { f.element(CGM_MARKER_SIZE_SPECIFICATION_MODE, Params().word(3)); },
         CGM_MARKER_SIZE, Params().real32(0.25f), "0.25 mm", "{\"mode\": \"mm\", \"value\": 0.25}"},
    };
    for (const Case& c : cases) {
        MetafileBuilder file;
        file.beginMetafile("colours");
        c.descriptor(file);
        file.beginPicture().vdcExtent(0, 0, 100, 100);
        c.setup(file);
        file.beginPictureBody().element(c.code, c.params).standardTail();
        const std::string path = writeTempFile("colours.cgm", file.bytes());

        const ToolRun run = runTool("elements " + path);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        // The two spaces after the name are the column's padding and stop the search from matching
        // a longer name. Without them EDGE WIDTH would find the row of EDGE WIDTH SPECIFICATION
        // MODE, which its setup writes earlier in the same file.
        const std::string line = lineWith(run.out, std::string(" ") + c.name + "  ");
        EXPECT_TRUE(contains(line, c.shown)) << c.name << ": " << line;
        // A value can be decoded for display even when the reader rejects the element, so
        // acceptance is checked separately.
        EXPECT_FALSE(contains(line, "[ignored")) << line;

        const ToolRun json = runTool("elements --json " + path);
        EXPECT_TRUE(JsonCheck::valid(json.out)) << json.out;
        // The closing brace is part of the search, so the parameter object may hold nothing beyond
        // the expected value.
        EXPECT_TRUE(contains(json.out, std::string("\"params\": {\"value\": ") + c.json + "}"))
            << c.name << "\n"
            << json.out;
    }
}

// The summary sorts elements into drawn, ignored with a reason, and skipped. The metafile is built
// so that all three groups are filled, and the dump at the end confirms that the count of drawn
// objects agrees with what the filter loads.
TEST(ElementsTest, SummarySaysWhatIsDrawnIgnoredAndSkipped)
{
    // Together with the tail's two elements this makes 20. POLYLINE and GENERALIZED DRAWING
    // PRIMITIVE occur twice and ELLIPTICAL ARC three times, which leaves 16 kinds. The ellipse is
    // flat because its two diameter ends (30, 30) and (60, 60) lie on one line through the centre
    // (0, 0). Adding or moving an element shifts these totals and the indices checked below.
    const Bytes bytes =
        MetafileBuilder()
            .beginMetafile("summary")
            .element(CGM_FONT_LIST, Params().string("Helvetica"))  // FONT LIST
            .beginPicture()
            .vdcExtent(0, 0, 100, 100)
            .beginPictureBody()
            .element(CGM_LINE_COLOUR, Params().rgb(255, 0, 0))  // LINE COLOUR: colour index 255
            .polyline({{0, 0}, {10, 10}})
            .polyline({{5, 5}, {6, 6}})
            .element(CGM_ELLIPTICAL_ARC, Params().words({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}))  // ELLIPTICAL ARC
            .element(CGM_ELLIPTICAL_ARC, Params().words({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}))
            .element(CGM_ELLIPTICAL_ARC, Params().words({0, 0, 1, 0, 0, 1, 1, 0, 0, 1}))
            .element(CGM_APPEND_TEXT, Params().word(1).string("more"))              // APPEND TEXT
            .element(CGM_CIRCULAR_ARC_3_POINT, Params().words({0, 0, 1, 1, 2, 0}))  // CIRCULAR ARC 3 POINT
            .element(CGM_CIRCULAR_ARC_CENTRE_CLOSE,
                     Params().words({9, 9, 1, 0, 0, 1, 5}))                      // closed arc, no close type
            .element(CGM_ELLIPSE, Params().words({0, 0, 30, 30, 60, 60}))        // flat: dropped
            .element(CGM_GENERALIZED_DRAWING_PRIMITIVE, Params().words({1, 0}))  // GDP
            .element(CGM_GENERALIZED_DRAWING_PRIMITIVE, Params().words({1, 0}))
            .element(CGM_POLYGON, Params().point(0, 0).point(5, 0).point(5, 5))
            .standardTail()
            .bytes();
    const std::string path = writeTempFile("summary.cgm", bytes);
    const ToolRun run = runTool("elements " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t summaryStart = run.out.find("Summary: 20 elements of 16 kinds\n");
    // This has to stop the test: substr with npos as its start would throw instead of reporting a
    // failure.
    ASSERT_NE(summaryStart, std::string::npos) << run.out;
    const std::string summary = run.out.substr(summaryStart);
    // The first string spans several rows, so it also fixes their order and the indentation of the
    // counts. It follows the order of class and id, not the order in the file: POLYGON is listed
    // before the arcs although it is drawn last.
    for (const std::string& expected : {
             std::string(
                 "    1 FONT LIST\n    1 VDC EXTENT\n    2 POLYLINE\n    1 POLYGON\n    1 CIRCULAR ARC 3 "
                 "POINT\n    1 CIRCULAR ARC CENTRE CLOSE\n    3 ELLIPTICAL ARC\n    1 LINE COLOUR\n"),
             "    1 APPEND TEXT: " + messageOf(CgmFault::NothingToAppendTo) + "\n",
             "    1 ELLIPSE: " + messageOf(CgmFault::FlatEllipse) + "\n",
             std::string(
                 "Skipped by the filter:\n    2 GENERALIZED DRAWING PRIMITIVE elements are not drawn\n"),
             std::string("The filter reads this file to END METAFILE (1)."),
         })
        EXPECT_TRUE(contains(summary, expected)) << expected << "\n" << summary;

    // The JSON listing names the faults of the ignored elements and of their groups.
    const ToolRun json = runTool("elements --json " + path);
    // The indices are positions in the metafile above, counted from BEGIN METAFILE as 1: the
    // appended text is 12, the flat ellipse 15, and 8 is the second polyline.
    EXPECT_EQ(elementFault(json.out, 12), nameOf(CgmFault::NothingToAppendTo)) << json.out;
    EXPECT_EQ(elementFault(json.out, 15), nameOf(CgmFault::FlatEllipse)) << json.out;
    EXPECT_EQ(elementFault(json.out, 8), "") << json.out;  // a POLYLINE, drawn
    EXPECT_EQ(faultNamed(json.out, "\"name\": \"APPEND TEXT\", \"count\": 1, "),
              nameOf(CgmFault::NothingToAppendTo));

    // What the summary calls drawn is what the filter loads: two lines, three elliptical
    // arcs, the three-point and the centre arc, and the polygon's three edges.
    const ToolRun dump = runTool("dump " + path);
    EXPECT_TRUE(contains(dump.out, "objects:    10\n")) << dump.out;
}

TEST(ElementsTest, JpegAndPngTilesAreDrawn)
{
    const std::string path = writeTempFile("image-tiles.cgm", image_test::imageTilesMetafile());
    const ToolRun run = runTool("elements " + path);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string summary = run.out.substr(run.out.find("Summary: "));
    // The summary is cut at the heading of the skipped elements. If that heading is absent, find
    // gives npos and the whole summary counts as drawn, which leaves an empty remainder for the
    // last check below.
    const std::string drawn = summary.substr(0, summary.find("Skipped by the filter"));
    EXPECT_TRUE(contains(drawn, "    1 BITONAL TILE\n    1 TILE\n")) << summary;
    // A group that is ignored for a reason is printed as its name, a colon and the message, so
    // "TILE:" would show that one of the two tiles was refused.
    EXPECT_FALSE(contains(summary, "TILE:")) << summary;
    EXPECT_FALSE(contains(summary.substr(drawn.size()), "TILE")) << summary;
    const ToolRun json = runTool("elements --json " + path);
    // The two tiles are elements 7 and 8 of the metafile the fixture builds.
    for (const int32_t tile : {7, 8})
        EXPECT_EQ(elementFault(json.out, tile), "") << json.out;
    // Pieces of both tiles' cells: the checkered one's 24 x 16 alone, more with the JPEG's runs.
    const ToolRun dump = runTool("dump " + path);
    const size_t at = dump.out.find("objects:");
    ASSERT_NE(at, std::string::npos) << dump.out;
    // The 8 is the length of "objects:", and stoi passes over the spaces after it. The count must
    // exceed 384 because the checkered tile alone yields 24 times 16 pieces.
    EXPECT_GT(std::stoi(dump.out.substr(at + 8)), 24 * 16) << dump.out;
}

TEST(ElementsTest, EffectsOnThePictureAreExplained)
{
    struct Case {
        const char* name;
        std::function<void(MetafileBuilder&)> declaration;
        std::function<void(MetafileBuilder&)> body;
        const char* effect;
    };
    // The body ends the first picture and opens a second one, which the tail written by declaring
    // then closes.
    const Case cases[] = {
        {"two pictures", nothing,
         [](MetafileBuilder& f) { f.endPicture().beginPicture().beginPictureBody(); },
         "the file holds 2 pictures: the filter draws them all into one picture"},
    };
    for (const Case& c : cases) {
        const ToolRun run =
            runTool("elements " + writeTempFile("declares.cgm", declaring(c.declaration, c.body)));
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(contains(run.out, "What this does to the picture:\n")) << c.name;
        EXPECT_TRUE(contains(run.out, c.effect)) << c.name << "\n" << run.out;
    }
    // A file with nothing to explain must not get the heading at all, not even with an empty list
    // beneath it.
    const ToolRun plain = runTool("elements " + writeTempFile("plain.cgm", declaring(nothing, nothing)));
    EXPECT_FALSE(contains(plain.out, "What this does to the picture")) << plain.out;
}

TEST(ElementsTest, NamesTheElementAndResultWhereTheFilterStops)
{
    // The element under test is the seventh, at offset 38. A valid polyline follows it, so a load
    // that fails has done so at the element and not for lack of anything after it.
    const auto picture = [](const Params& params, CgmElementCode code) {
        return MetafileBuilder()
            .standardHead()
            .element(code, params)
            .polyline({{0, 0}, {1, 1}})
            .standardTail()
            .bytes();
    };
    const Bytes whole = MetafileBuilder().standardHead().polyline({{0, 0}, {9, 9}}).standardTail().bytes();
    // The word 0x403F is class 4, id 1 with the length field at 31, which announces the long form.
    // In 0x8004 the top bit says that another partition follows and the rest gives 4 bytes of
    // data. Ending the file here leaves the element without its last partition.
    Bytes partitioned = MetafileBuilder().standardHead().bytes();
    const Bytes partition = {0x40, 0x3F, 0x80, 0x04, 0, 1, 0, 2};
    partitioned.insert(partitioned.end(), partition.begin(), partition.end());
    // The copy is taken before anything is appended, so the cut file and the complete one share
    // the same first partition.
    Bytes joined = partitioned;
    // The length word 0x0004 has its top bit clear, which marks the last partition. Joined, the
    // two hold the points (1, 2) and (3, 4).
    const Bytes lastPartition = {0x00, 0x04, 0, 3, 0, 4};
    joined.insert(joined.end(), lastPartition.begin(), lastPartition.end());
    const Bytes tail = MetafileBuilder().standardTail().bytes();
    joined.insert(joined.end(), tail.begin(), tail.end());
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t result;
        CgmFault fault;     // the reader's, where the filter fails
        std::string where;  // in the one line on standard error; empty where the filter reads on
    };
    const std::string stopsAt = "the filter stops at ";
    // The cases pair lengths the filter refuses with lengths it tolerates: a rectangle of 12 bytes
    // fails with -9, one of 10 bytes loads. Cutting 8 bytes from the whole file removes the 4
    // bytes of the tail and half of the polyline's 8 parameter bytes, hence "8 announced, 4
    // present". Cutting 2 removes just END METAFILE. Files that end too early give -7.
    const Case cases[] = {
        {"rectangle of 12 bytes", picture(Params().words({0, 0, 1, 1, 2, 2}), CGM_RECTANGLE), -9,
         CgmFault::RectangleNotTwoPoints,
         stopsAt + "RECTANGLE (element 7, offset 38): " + messageOf(CgmFault::RectangleNotTwoPoints)},
        {"rectangle of 10 bytes", picture(Params().words({0, 0, 1, 1, 2}), CGM_RECTANGLE), 1, CgmFault::None,
         ""},
        {"circle of 8 bytes", picture(Params().words({0, 0, 5, 5}), CGM_CIRCLE), -9,
         CgmFault::CircleNotPointAndRadius, "CIRCLE (element 7, offset 38)"},
        {"ellipse of 10 bytes", picture(Params().words({0, 0, 5, 0, 0}), CGM_ELLIPSE), -9,
         CgmFault::EllipseNotThreePoints, "ELLIPSE (element 7"},
        {"centre arc of 12 bytes", picture(Params().words({0, 0, 5, 0, 0, 5}), CGM_CIRCULAR_ARC_CENTRE), 1,
         CgmFault::None, ""},
        {"no BEGIN METAFILE", MetafileBuilder().beginPicture().endMetafile().bytes(), -9,
         CgmFault::NotBeginMetafile,
         stopsAt + "BEGIN PICTURE (element 1, offset 0): " + messageOf(CgmFault::NotBeginMetafile)},
        {"truncated", Bytes(whole.begin(), whole.end() - 8), -7, CgmFault::FileEndsInElement,
         "the file ends inside POLYLINE (element 7, offset 38): 8 parameter bytes announced, 4 present"},
        {"no END METAFILE", Bytes(whole.begin(), whole.end() - 2), -7, CgmFault::FileEndsInElement,
         "without END METAFILE"},
        {"partitioned, cut before its last partition", partitioned, -7, CgmFault::FileEndsInElement,
         "the file ends inside POLYLINE (element 7, offset 38), among its partitions"},
        {"partitioned", joined, 1, CgmFault::None, ""},
        {"empty", {}, -7, CgmFault::FileEndsInElement, "the file is empty"},
    };
    for (const Case& c : cases) {
        const std::string path = writeTempFile("stops.cgm", c.bytes);
        // The filter's own result is checked first. If it fails, the expectation in the table is
        // out of step with the filter, if just the checks below fail, it is the listing's
        // prediction that differs.
        EXPECT_EQ(loadResult(path), c.result) << c.name << ": the filter itself";
        const ToolRun json = runTool("elements --json " + path);
        EXPECT_TRUE(JsonCheck::valid(json.out)) << c.name << "\n" << json.out;
        EXPECT_EQ(predictedResult(json.out), c.result) << c.name;
        EXPECT_EQ(predictedFault(json.out), nameOf(c.fault)) << c.name;

        const ToolRun run = runTool("elements " + path);
        // The listing succeeds as a command only when it predicts a load result of 1. A predicted
        // stop exits with 1, which keeps it apart from the 2 of a usage error.
        EXPECT_EQ(run.status, c.result == 1 ? 0 : 1) << c.name;
        if (c.where.empty()) {
            EXPECT_TRUE(run.err.empty()) << c.name << ": " << run.err;
            // A file the filter reads to its end must leave standard error empty, and there is no
            // message to look for.
            continue;
        }
        // Scripts and users get one line per failure, and the number in parentheses that closes it
        // is the result fltLoad returns. The same number must close the sentence in the listing on
        // standard output.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
        EXPECT_TRUE(contains(run.err, c.where)) << c.name << ": " << run.err;
        EXPECT_TRUE(contains(run.err, "(" + std::to_string(c.result) + ")\n")) << c.name << ": " << run.err;
        EXPECT_TRUE(contains(run.out, "(" + std::to_string(c.result) + ").\n")) << c.name << "\n" << run.out;
    }
}

// Every file of the corpus: valid JSON, and the predicted result and fault are the filter's own.
TEST(ElementsTest, PredictionsMatchTheFilterOnTheCorpus)
{
    // The corpus is optional, so its absence skips the test and does not fail it.
    if (!std::filesystem::exists(CGM_CORPUS_DIR))
        GTEST_SKIP() << "no corpus at " << CGM_CORPUS_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CGM_CORPUS_DIR)) {
        const std::string path = entry.path().string();
        // Just these two spellings are accepted, so a file with a mixed-case extension is passed
        // over.
        const std::string extension = entry.path().extension().string();
        if (extension != ".cgm" && extension != ".CGM")
            continue;
        ++files;
        const ToolRun run = runTool("elements --json " + path);
        EXPECT_TRUE(JsonCheck::valid(run.out)) << path;
        // Nothing is written down about what a corpus file should give. The prediction is compared
        // with a real load and with the fault found by stepping the reader, so new files can be
        // added without touching this test, and files that fail to load are useful too.
        EXPECT_EQ(predictedResult(run.out), loadResult(path)) << path;
        EXPECT_EQ(predictedFault(run.out), nameOf(stopFault(path))) << path;
    }
    // A corpus folder without a single metafile would otherwise pass without having checked
    // anything.
    EXPECT_GT(files, 0);
}

TEST(ElementsTest, RealVdcFileIsReadToItsEnd)
{
    if (!std::filesystem::exists(CGM_CORPUS_DIR))
        GTEST_SKIP() << "no corpus at " << CGM_CORPUS_DIR;
    const std::string path =
        std::string(CGM_CORPUS_DIR) + "/ICN-S1000DBIKE-AAA-DA24000-0-C0419-12345-A-04-1.CGM";
    // Once the corpus is present this file is required: its absence fails the test where a missing
    // corpus skips it.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing from the corpus";
    const ToolRun run = runTool("elements " + path);
    EXPECT_EQ(run.status, 0) << run.err;
    // Rows are found by their class/id column: 1/3 is VDC TYPE and 2/6 is VDC EXTENT. The extent
    // must be accepted because its corners are reals in this file, and reading them as integers
    // would not fit the element's length.
    EXPECT_TRUE(contains(lineWith(run.out, " 1/3 "), "1 (real)"));
    EXPECT_FALSE(contains(lineWith(run.out, " 2/6 "), "[ignored")) << lineWith(run.out, " 2/6 ");
    EXPECT_FALSE(contains(run.out, "stops at")) << run.out;
}

// Wrong arguments exit with 2, unlike a metafile the filter cannot read, which exits with 1. The
// file names need not exist, since the arguments are refused for their number or an unknown
// option.
TEST(ElementsTest, UsageErrorsExitWithTwo)
{
    for (const char* arguments :
         {"elements", "elements a b", "elements --bogus x.cgm", "dump", "dump --json"}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(contains(run.err, "cgmtool")) << arguments;
    }
}

// The table of names is checked as a whole for duplicates and class range, then sampled for its
// contents.
TEST(ElementNamesTest, EveryElementOfTheStandardHasOneName)
{
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 0; i < cgmElementNameCount(); ++i) {
        const CgmElementName& entry = cgmElementNames()[i];
        // insert returns false in second when the class and id pair is already there, so two
        // entries for one element are reported with their numbers.
        EXPECT_TRUE(seen.insert({entry.elementClass, entry.elementId}).second)
            << entry.elementClass << "/" << entry.elementId << " named twice";
        EXPECT_TRUE(entry.elementClass >= 0 && entry.elementClass <= 9) << entry.name;
    }
    struct Case {
        int32_t elementClass;
        int32_t elementId;
        const char* name;
    };
    // The last three have no name: 0/10 and 4/30 are ids without an entry in classes that do
    // exist, and 10/1 lies outside the classes 0 to 9. The lookup must answer these with the
    // fallback text and not with a null pointer or a neighbouring entry.
    const Case cases[] = {
        {0, 22, "BEGIN APPLICATION STRUCTURE BODY"},
        {1, 24, "PICTURE DIRECTORY"},
        {2, 20, "APPLICATION STRUCTURE DIRECTORY"},
        {3, 20, "TRANSPARENT CELL COLOUR"},
        {4, 18, "ELLIPTICAL ARC"},
        {4, 29, "TILE"},
        {5, 51, "SYMBOL ORIENTATION"},
        {6, 1, "ESCAPE"},
        {7, 2, "APPLICATION DATA"},
        {8, 7, "SEGMENT PICK PRIORITY"},
        {9, 1, "APPLICATION STRUCTURE ATTRIBUTE"},
        {0, 10, "unknown element"},
        {4, 30, "unknown element"},
        {10, 1, "unknown element"},
    };
    // The strings are compared by content, since the table's pointers and the literals here need
    // not be the same.
    for (const Case& c : cases)
        EXPECT_STREQ(cgmElementName(c.elementClass, c.elementId), c.name);
}

}  // namespace

// A text in a declared character set is listed, and dumped from its text
// items, as the Unicode text it is: UTF-8 for the terminal and in JSON.
TEST(ElementsTest, TextInADeclaredCharacterSetIsShownAsUnicode)
{
    // The bytes are spelled out so that the expected UTF-8 does not depend on the encoding the
    // compiler assumes for this file: two characters of three bytes, a space and one character of
    // two bytes.
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9";  // "日本 é"
    const Bytes bytes = MetafileBuilder()
                            .standardHead()
                            .element(CGM_CHARACTER_SET_LIST, Params().word(4).string("%/I"))
                            .element(CGM_TEXT, Params().point(5, 6).word(1).string(japanese))
                            .standardTail()
                            .bytes();
    const std::string path = writeTempFile("unicode.cgm", bytes);
    // The character set list takes the place after the head, index 7, so the text is element 8.
    // Its bytes must come through unescaped, unlike the control byte in the decoding test, which
    // is shown as \x01.
    EXPECT_TRUE(contains(elementLine(runTool("elements " + path).out, 8), "text \"" + japanese + "\""));
    EXPECT_TRUE(contains(runTool("elements --json " + path).out, "\"text\": \"" + japanese + "\""));
    const ToolRun dump = runTool("dump " + path);
    // The dump shows what was loaded, and there the string has become two text items: the Japanese
    // characters with the space after them, and the accented letter on its own. The listing above
    // shows the single element as it stands in the file.
    EXPECT_TRUE(contains(dump.out, "text:  \"\xE6\x97\xA5\xE6\x9C\xAC \"")) << dump.out;
    EXPECT_TRUE(contains(dump.out, "text:  \"\xC3\xA9\"")) << dump.out;
}
