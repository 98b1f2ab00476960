// Application configurations as loads draw them: the faces texts are drawn in,
// the strokes' caps and joins, the restricted text type, each with and without
// a configuration, through the counting kernel double.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/aci_settings.h"
#include "tests/unit/reader_fixture.h"

namespace {

// A configuration in force for one scope.
class InForce {
public:
    // A body that does not parse fails the test here, and the scope goes on with an empty
    // configuration, so nothing dereferences a missing one.
    explicit InForce(const std::string& body)
    {
        std::string error;
        const auto config = aci::parseConfig("<webcgmConfig>" + body + "</webcgmConfig>", error);
        EXPECT_TRUE(config) << error;
        settings_ = std::make_unique<aci::Settings>(config ? *config : aci::Config{});
        inForce_ = std::make_unique<aci::SettingsInForce>(*settings_);
    }

private:
    // Declared before inForce_, which is built from a reference to these settings: members are
    // destroyed in reverse order, so the settings outlive their use.
    std::unique_ptr<aci::Settings> settings_;
    std::unique_ptr<aci::SettingsInForce> inForce_;
};

// Adds to the reader fixture a way to ask which face each entry of a font list ends up in. Each
// call is a complete load of its own, so it answers for whatever configuration is in force at that
// moment.
class AciAppliedTest : public ReaderTest {
protected:
    // The faces of the texts drawn in each FONT LIST entry, and one in an index past the list.
    std::vector<std::string> facesOf(const std::vector<std::string>& names)
    {
        Params list;
        for (const std::string& name : names)
            list.string(name);
        std::vector<Element> elements = {{CGM_FONT_LIST, list}};
        // The loop runs one past the list, so four names give five texts. Each index is set just
        // before its text, which keeps the faces in the order of the list.
        for (size_t index = 1; index <= names.size() + 1; ++index) {
            elements.push_back({CGM_TEXT_FONT_INDEX, words({static_cast<int32_t>(index)})});
            elements.push_back({CGM_TEXT, Params().point(0, 0).word(1).string("x")});
        }
        EXPECT_EQ(parse(elements), FLT_SUCCESS);
        std::vector<std::string> faces;
        for (const TextRecord& text : kernelDouble().texts) {
            // A text's font is a position in the double's font list; one beyond that list is
            // reported as a question mark instead of being read out of bounds.
            const auto font = static_cast<size_t>(text.object.font);
            faces.push_back(font < kernelDouble().fonts.size() ? kernelDouble().fonts[font].font.faceName
                                                               : "?");
        }
        // The names are already copied out, so the next load can be judged on its own records.
        nextCase();
        return faces;
    }
};

using Faces = std::vector<std::string>;

// Sets the faces without a configuration as the baseline, then compares each font map with it.
// Arial in an expected list therefore means that the map left that entry alone.
TEST_F(AciAppliedTest, FontsAreDrawnAsTheFontMapSays)
{
    const Faces fonts = {"Bogus", "Helvetica", "Univers-Bold", "Mystery Face"};
    EXPECT_EQ(facesOf(fonts), (Faces{"Arial", "Arial", "Arial", "Arial", "Arial"}))
        << "without a configuration";
    // In the first case Bogus matches although case, space, hyphen and underscore differ, while
    // Helvetica stays Arial because its substitution is not forced. The second case forces the
    // same mapping and Helvetica changes.
    const struct {
        const char* name;
        std::string fontMap;
        Faces faces;
    } cases[] = {
        {"an unknown font substituted; names compared normalised, a known font kept",
         "<substitution cgmFont='b O-g_us' mapList='Courier'/>"
         "<substitution cgmFont='HELVETICA' mapList='Times'/>",
         {"Courier New", "Arial", "Arial", "Arial", "Arial"}},
        {"forced: even a font the reader knows",
         "<substitution cgmFont='Helvetica' mapList='Times' forceSubstitution='true'/>",
         {"Arial", "Times New Roman", "Arial", "Arial", "Arial"}},
        {"the first available font of the list; a generic family is available",
         "<substitution cgmFont='Bogus' mapList='BogusNoMatch, monospace, Times'/>",
         {"Courier New", "Arial", "Arial", "Arial", "Arial"}},
        {"a list of nothing available substitutes nothing",
         "<substitution cgmFont='Bogus' mapList='Nothing, Nowhere' forceSubstitution='true'/>",
         {"Arial", "Arial", "Arial", "Arial", "Arial"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each turn of the loop, so a configuration ends before the next one is put
        // in force.
        const InForce config("<fontMap>" + c.fontMap + "</fontMap>");
        EXPECT_EQ(facesOf(fonts), c.faces);
    }
    // The default font: for every font nothing maps and the reader does not know, and past the list.
    const InForce defaulted(
        "<fontMap defaultFont='NoSuch, serif'>"
        "<substitution cgmFont='Bogus' mapList='Courier New'/></fontMap>");
    // Bogus follows its own substitution, and the two known fonts stay as they were. Mystery Face
    // and the index past the list take the default: NoSuch is not available, so serif gives Times
    // New Roman.
    EXPECT_EQ(facesOf(fonts), (Faces{"Courier New", "Arial", "Arial", "Times New Roman", "Times New Roman"}));
}

// The mapped name Times says nothing of weight, so a bold result can come only from the name
// Univers-Bold that it replaces.
TEST_F(AciAppliedTest, ASubstituteKeepsTheWeightTheMetafileAsksFor)
{
    const InForce forced(
        "<fontMap><substitution cgmFont='Univers-Bold' mapList='Times' forceSubstitution='true'/>"
        "</fontMap>");
    ASSERT_EQ(parse({{CGM_FONT_LIST, Params().string("Univers-Bold")},
                     {CGM_TEXT, Params().point(0, 0).word(1).string("x")}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().fonts.size(), 1u);
    EXPECT_STREQ(kernelDouble().fonts[0].font.faceName, "Times New Roman");
    EXPECT_GE(kernelDouble().fonts[0].font.weight, 700);
}

// The font list names Helvetica, which the reader knows, while the properties name Bogus. Courier
// New in the second load thus shows that the family in the properties is what the font map was
// asked about.
TEST_F(AciAppliedTest, AFontPropertiesFamilyIsSubstitutedAsAListedName)
{
    // FONT PROPERTIES of font 1: index (an index record), family "Bogus" (a fixed string record).
    constexpr int32_t FONT_INDEX = 1, FAMILY = 4, INDEX_TYPE = 11, STRING_FIXED_TYPE = 14;
    const Params index = Params().word(INDEX_TYPE).word(1).word(1);
    const Params family = Params().word(STRING_FIXED_TYPE).word(1).string("Bogus");
    // The two inner records are built first, and their bytes are then embedded as strings in the
    // outer one, each after its property number.
    const Params properties = Params()
                                  .words({FONT_INDEX, 1})
                                  .string(std::string(index.bytes.begin(), index.bytes.end()))
                                  .words({FAMILY, 1})
                                  .string(std::string(family.bytes.begin(), family.bytes.end()));
    const auto face = [&] {
        EXPECT_EQ(parse({{CGM_FONT_LIST, Params().string("Helvetica")},
                         {CGM_FONT_PROPERTIES, properties},
                         {CGM_TEXT, Params().point(0, 0).word(1).string("x")}}),
                  FLT_SUCCESS);
        // Without any font the name is empty, so the comparison fails cleanly instead of reading
        // past the list.
        const std::string name = kernelDouble().fonts.empty() ? "" : kernelDouble().fonts[0].font.faceName;
        nextCase();
        return name;
    };
    EXPECT_EQ(face(), "Arial");
    const InForce config("<fontMap><substitution cgmFont='Bogus' mapList='Courier'/></fontMap>");
    EXPECT_EQ(face(), "Courier New");
}

// The leftmost corner of what a wide line's stroke fills.
double leftmostFilled(const std::vector<PolygonObject>& polygons)
{
    // Starting from infinity means that a drawing without polygons cannot match an expected edge
    // by chance.
    double left = INFINITY;
    for (const PolygonObject& polygon : polygons) {
        for (const VectorPoint& corner : polygon.corners)
            left = std::fmin(left, corner.x);
    }
    return left;
}

// Loads the same wide corner under no configuration, under one with caps and joins, and under one
// whose indicators are all 1. Polygons show that the stroke was shaped as an outline, lines that
// it was left to the pen.
TEST_F(AciAppliedTest, LineDefaultsShapeWideLinesUntilTheFileSetsItsOwn)
{
    // The line starts at x 0 and runs to the right with a width of 20, so the left edge of its
    // fill tells the cap: a square one reaches 10 further, to -10, and a butt one stops at 0.
    const std::vector<Element> wideCorner = {{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})},
                                             {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({0})},
                                             {CGM_LINE_WIDTH, words({20})},
                                             {CGM_POLYLINE, points({{0, 0}, {100, 0}, {100, 100}})}};
    ASSERT_EQ(parse(wideCorner), FLT_SUCCESS);
    EXPECT_TRUE(kernelDouble().polygons.empty()) << "without a configuration the pen draws the line";
    // One record for each of the two segments.
    EXPECT_EQ(kernelDouble().lines.size(), 2u);
    nextCase();
    {
        const InForce config(
            "<defaultAttributes><lineCap lineCapInd='4' dashCapInd='1'/>"
            "<lineJoin lineJoinInd='4'/></defaultAttributes>");
        ASSERT_EQ(parse(wideCorner), FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().lines.empty());
        EXPECT_FLOAT_EQ(leftmostFilled(kernelDouble().polygons), -10)
            << "a square cap reaches half the width";
        nextCase();
        std::vector<Element> ownCap = wideCorner;
        // Inserted before the last element, the polyline, because an attribute counts for what is
        // drawn after it.
        ownCap.insert(ownCap.end() - 1, {CGM_LINE_CAP, words({2, 1})});
        ASSERT_EQ(parse(ownCap), FLT_SUCCESS);
        EXPECT_FLOAT_EQ(leftmostFilled(kernelDouble().polygons), 0) << "the file's butt cap";
        nextCase();
    }
    {
        const InForce unspecified(
            "<defaultAttributes><lineCap lineCapInd='1' dashCapInd='1'/>"
            "<lineJoin lineJoinInd='1'/><edgeJoin edgeJoinInd='1'/></defaultAttributes>");
        ASSERT_EQ(parse(wideCorner), FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().polygons.empty()) << "unspecified defaults draw as none";
        nextCase();
    }
}

// Counts polygons rather than expecting none, and compares each configured load with the count
// taken without a configuration. The number must stay equal under a line join and grow under an
// edge join.
TEST_F(AciAppliedTest, EdgeDefaultsApplyToEdgesAlone)
{
    const std::vector<Element> wideEdge = {{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})},
                                           {CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({0})},
                                           {CGM_EDGE_WIDTH, words({20})},
                                           {CGM_EDGE_VISIBILITY, words({1})},
                                           {CGM_INTERIOR_STYLE, words({1})},
                                           {CGM_POLYGON, points({{0, 0}, {100, 0}, {100, 100}})}};
    ASSERT_EQ(parse(wideEdge), FLT_SUCCESS);
    const size_t withoutPolygons = kernelDouble().polygons.size();
    nextCase();
    {
        const InForce lineOnly("<defaultAttributes><lineJoin lineJoinInd='2'/></defaultAttributes>");
        ASSERT_EQ(parse(wideEdge), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().polygons.size(), withoutPolygons) << "a line join leaves edges alone";
        nextCase();
    }
    const InForce edge("<defaultAttributes><edgeJoin edgeJoinInd='2'/></defaultAttributes>");
    ASSERT_EQ(parse(wideEdge), FLT_SUCCESS);
    EXPECT_GT(kernelDouble().polygons.size(), withoutPolygons) << "the mitred edge is a filled outline";
}

// The same text is drawn twice in a box 1000 wide and 200 high. Basic makes the height 200
// whatever the character height of 100 says; boxed-all must fit the whole body into the 200, so
// its height comes out smaller.
TEST_F(AciAppliedTest, TheRestrictedTextTypeStartsFromTheConfiguration)
{
    // Basic gives the capitals the box's height, boxed-all the whole body.
    const std::vector<Element> restricted = {
        {CGM_CHARACTER_HEIGHT, words({100})},
        {CGM_RESTRICTED_TEXT, Params().words({1000, 200, 0, 0, 1}).string("WIDE")}};
    const auto sizeDrawn = [&] {
        EXPECT_EQ(parse(restricted), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().texts.size(), 1u);
        // An empty record stands in when no text was drawn, so the failed count above is reported
        // without reading an empty list.
        const TextObject text = kernelDouble().texts.empty() ? TextObject{} : kernelDouble().texts[0].object;
        nextCase();
        return std::make_pair(text.height, text.width);
    };
    // Has to run before the configuration below exists, which stays in force to the end of the
    // test.
    const auto basic = sizeDrawn();
    const InForce boxed("<defaultAttributes><restrTextType restrType='3'/></defaultAttributes>");
    const auto boxedAll = sizeDrawn();
    EXPECT_EQ(basic.first, 200);
    EXPECT_LT(boxedAll.first, basic.first);
}

}  // namespace
