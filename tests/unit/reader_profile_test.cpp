// Elements of version 3 and 4 metafiles that shape the picture: FONT
// PROPERTIES choose a listed font's family, posture and weight; TRANSPARENCY
// off backs hatched interiors and dashed lines with AUXILIARY COLOUR; INTERIOR
// STYLE SPECIFICATION MODE says how PATTERN SIZE is encoded.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/unit/reader_fixture.h"

namespace {

using ProfileTest = ReaderTest;

constexpr int32_t HATCH = 3;
// Data type numbers that open a record. A font index is accepted as an index or as a plain
// integer, and the cases below pass it both ways.
constexpr int32_t INDEX_TYPE = 11, STRING_FIXED_TYPE = 14, INTEGER_TYPE = 6;

// One data record of one member, as a string parameter holds it.
std::string record(int32_t type, const Params& values, int32_t count = 1)
{
    // The count is of values, not of bytes: DESIGN_GROUP passes three integers as one member with
    // count 3. With two-byte words, indexRecord(2) becomes the words 11, 1, 2, six bytes in all.
    // The string is then built from an iterator range, so the zero high bytes of small words stay
    // in it.
    const Params member = Params().word(type).word(count).raw(values.bytes);
    return std::string(member.bytes.begin(), member.bytes.end());
}

// Properties: each its indicator, priority 1 and its record.
Params properties(std::initializer_list<std::pair<int32_t, std::string>> list)
{
    // No count goes in front, so the list ends only where the element's parameters end. That lets
    // a caller append a broken property to the result, as one of the refused cases does.
    Params params;
    // The order of the list is kept, so a case can place the font index after a property that
    // applies to it.
    for (const auto& [indicator, value] : list)
        params.word(indicator).word(1).string(value);
    return params;
}

std::string indexRecord(int32_t value)
{
    return record(INDEX_TYPE, Params().word(value));
}

// The word between position and string is the final flag: 1 says that the text is complete and
// nothing is appended to it.
Params textAt(int32_t x, int32_t y, const std::string& characters)
{
    return Params().point(x, y).word(1).string(characters);
}

TEST_F(ProfileTest, FontPropertiesChooseTheFamilyPostureAndWeightOfTheirFont)
{
    constexpr int32_t FONT_INDEX = 1, FAMILY = 4, POSTURE = 5, WEIGHT = 6, WIDTH = 7, DESIGN_GROUP = 13;
    const std::string serif = record(STRING_FIXED_TYPE, Params().string("Times"));
    // The name Helvetica-BoldOblique alone gives Arial, 700 and italic 1, so a case whose
    // properties change nothing expects just these. Posture 1 takes the slant away and weight 3
    // gives 0, while posture 6 is accepted but leaves the slant as it was.
    const struct {
        const char* name;
        Params properties;
        const char* face;
        int32_t weight;
        uint8_t italic;
    } cases[] = {
        {"italic and bold",
         properties({{FONT_INDEX, indexRecord(2)}, {POSTURE, indexRecord(4)}, {WEIGHT, indexRecord(7)}}),
         "Arial", 700, 1},
        {"a family by name, the properties in any order: the name's weight and slant stay",
         properties({{FAMILY, serif}, {FONT_INDEX, indexRecord(2)}}), "Times New Roman", 700, 1},
        {"upright and light undo a name's bold oblique",
         properties({{FONT_INDEX, indexRecord(2)}, {POSTURE, indexRecord(1)}, {WEIGHT, indexRecord(3)}}),
         "Arial", 0, 0},
        {"other posture, width and design group leave the font as named",
         properties({{FONT_INDEX, record(INTEGER_TYPE, Params().word(2))},
                     {POSTURE, indexRecord(6)},
                     {WIDTH, indexRecord(3)},
                     {DESIGN_GROUP, record(INTEGER_TYPE, Params().words({4, 1, 1}), 3)}}),
         "Arial", 700, 1},
        {"properties of another font", properties({{FONT_INDEX, indexRecord(1)}, {WEIGHT, indexRecord(1)}}),
         "Arial", 700, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two fonts are listed so that the font index matters: 2 is the bold oblique one that gets
        // drawn, and the last case gives its light weight to 1, Courier, where it must not show.
        Params list = Params().string("Courier").string("Helvetica-BoldOblique");
        // The text is needed to see the font at all: two are listed, yet just the one that the
        // text uses reaches the kernel double.
        ASSERT_EQ(parse({{CGM_FONT_LIST, list},
                         {CGM_FONT_PROPERTIES, c.properties},
                         {CGM_TEXT_FONT_INDEX, words({2})},
                         {CGM_TEXT, textAt(0, 0, "x")}}),
                  FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().fonts.size(), 1u);
        const LogFont& font = kernelDouble().fonts[0].font;
        EXPECT_STREQ(font.faceName, c.face);
        EXPECT_EQ(font.weight, c.weight);
        EXPECT_EQ(font.italic, c.italic);
        // Each pass expects exactly one recorded font, so the records of the pass before must be
        // gone by then.
        nextCase();
    }
}

// A refused FONT PROPERTIES changes no property, even the valid ones before its fault.
TEST_F(ProfileTest, RefusedFontPropertiesChangeNothing)
{
    // The first and last cases hold a valid index and an italic posture before the fault, so a
    // reader that applied properties as it met them would leave the font slanted. In the last, the
    // byte 200 announces a string of 200 bytes and none follow.
    const struct {
        const char* name;
        Params properties;
    } cases[] = {
        {"a weight past ultrabold",
         properties({{1, indexRecord(1)}, {5, indexRecord(4)}, {6, indexRecord(10)}})},
        {"no font index", properties({{6, indexRecord(7)}})},
        {"a record cut by the end",
         properties({{1, indexRecord(1)}, {5, indexRecord(4)}}).word(5).word(1).byte(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parse still succeeds, as a refused element is passed over. No font index is selected
        // here: the text falls to font 1, the one the properties name. Plain Helvetica has weight
        // 0 and no slant, so a property that slipped through would show in either value.
        ASSERT_EQ(parse({{CGM_FONT_LIST, Params().string("Helvetica")},
                         {CGM_FONT_PROPERTIES, c.properties, true},
                         {CGM_TEXT, textAt(0, 0, "x")}}),
                  FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().fonts.size(), 1u);
        EXPECT_EQ(kernelDouble().fonts[0].font.weight, 0);
        EXPECT_EQ(kernelDouble().fonts[0].font.italic, 0);
        nextCase();
    }
}

// The polygons added in the order they were added, with their brushes' records.
std::vector<LogBrush> polygonBrushes()
{
    std::vector<LogBrush> brushes;
    // A polygon holds its brush as an index into the recorded brushes. An index of -1 turns into a
    // huge size_t, which at() rejects instead of reading outside the records.
    for (const PolygonObject& polygon : kernelDouble().polygons)
        brushes.push_back(kernelDouble().brushes.at(static_cast<size_t>(polygon.brush)).brush);
    return brushes;
}

// With TRANSPARENCY off a hatched rectangle, polygon and ellipse each lie on
// their area filled in the auxiliary colour (the background's until given);
// with it on, or for a solid interior, nothing is added behind.
TEST_F(ProfileTest, TransparencyOffBacksHatchesWithTheAuxiliaryColour)
{
    const PackedRgb BLUE = packRgb(0, 0, 255), GREY = packRgb(9, 9, 9);
    const Element rectangle = {CGM_RECTANGLE, points({{0, 0}, {100, 50}})};
    const Element polygon = {CGM_POLYGON, points({{0, 0}, {100, 0}, {50, 80}})};
    const struct {
        const char* name;
        std::vector<Element> attributes;
        Element shape;
        int32_t backing;  // pieces in the auxiliary colour, before the hatch
        // Compared for the backing pieces alone, so it is left 0 where there are none.
        PackedRgb colour;
    } cases[] = {
        {"a rectangle, auxiliary blue",
         {{CGM_AUXILIARY_COLOUR, rgb(0, 0, 255)}, {CGM_TRANSPARENCY, words({0})}},
         rectangle,
         1,
         BLUE},
        {"a polygon, the background's colour",
         {{CGM_BACKGROUND_COLOUR, rgb(9, 9, 9)}, {CGM_TRANSPARENCY, words({0})}},
         polygon,
         1,
         GREY},
        {"transparency on again",
         {{CGM_TRANSPARENCY, words({0})}, {CGM_TRANSPARENCY, words({1})}},
         rectangle,
         0,
         0},
        {"a bad value keeps it on", {{CGM_TRANSPARENCY, words({2})}}, rectangle, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Attributes act on what comes after them, so the shape goes last.
        std::vector<Element> elements = c.attributes;
        elements.push_back({CGM_INTERIOR_STYLE, words({HATCH})});
        elements.push_back(c.shape);
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        const std::vector<LogBrush> brushes = polygonBrushes();
        // Strictly more polygons than backing pieces: at least one hatched piece must follow, and
        // the indexing in the next loop stays in range. A case with backing 1 thus needs two
        // polygons or more.
        ASSERT_GT(brushes.size(), static_cast<size_t>(c.backing));
        for (int32_t i = 0; i < c.backing; ++i) {
            EXPECT_EQ(brushes[i].style, BRUSH_SOLID);
            EXPECT_EQ(brushes[i].colour, c.colour);
        }
        // How many pieces the hatch takes is left open, but none of them may be solid. With the
        // loop above this also fixes the order, since a backing added after the hatch would cover
        // it.
        for (size_t i = static_cast<size_t>(c.backing); i < brushes.size(); ++i)
            EXPECT_EQ(brushes[i].style, BRUSH_HATCHED);
        nextCase();
    }
}

TEST_F(ProfileTest, TransparencyOffBacksAHatchedEllipseAndLeavesSolidFillsAlone)
{
    const std::vector<Element> opaque = {{CGM_AUXILIARY_COLOUR, rgb(0, 0, 255)},
                                         {CGM_TRANSPARENCY, words({0})}};
    std::vector<Element> ellipse = opaque;
    ellipse.push_back({CGM_INTERIOR_STYLE, words({HATCH})});
    ellipse.push_back({CGM_CIRCLE, words({50, 50, 40})});
    ASSERT_EQ(parse(ellipse), FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().ellipses.size(), 1u);
    // The hatch stays on a single ellipse item; it is the area beneath that is built from
    // polygons.
    EXPECT_EQ(kernelDouble().brushes.at(kernelDouble().ellipses[0].brush).brush.style, BRUSH_HATCHED);
    // Without this the loop below would pass when no backing was added at all.
    ASSERT_FALSE(kernelDouble().polygons.empty());
    for (const LogBrush& brush : polygonBrushes())
        EXPECT_EQ(brush.colour, packRgb(0, 0, 255));
    // The backing's pieces come before the ellipse item.
    const std::vector<std::string>& sequence = kernelDouble().sequence;
    // Being last in the sequence puts the ellipse after all backing polygons, and so on top of
    // them.
    EXPECT_EQ(sequence.back(), "ellipse");
    nextCase();

    std::vector<Element> solid = opaque;
    solid.push_back({CGM_INTERIOR_STYLE, words({1})});
    solid.push_back({CGM_RECTANGLE, points({{0, 0}, {100, 50}})});
    ASSERT_EQ(parse(solid), FLT_SUCCESS);
    // The one polygon is the rectangle itself; a backing would make it two.
    ASSERT_EQ(kernelDouble().polygons.size(), 1u);
}

// With TRANSPARENCY off a dashed line, by the pen's style or a private type,
// and a dashed boundary lie on the same drawn solid in the auxiliary colour;
// a solid line has nothing beneath.
TEST_F(ProfileTest, TransparencyOffBacksTheGapsOfDashedLinesAndBoundaries)
{
    const PackedRgb BLUE = packRgb(0, 0, 255);
    const Element opaque = {CGM_TRANSPARENCY, words({0})}, auxiliary = {CGM_AUXILIARY_COLOUR, rgb(0, 0, 255)};
    const Element line = {CGM_POLYLINE, points({{0, 0}, {100, 0}})};
    const struct {
        const char* name;
        std::vector<Element> elements;
        // Lower bounds taken from the shape: one for a single line, three for the triangle's
        // edges, four for the rectangle's sides. A circle has no fixed number of pieces, so eight
        // just asks for a reasonable flattening.
        size_t backed;  // lines of the auxiliary colour's solid pen, at least
    } cases[] = {
        {"the pen's dashes", {auxiliary, opaque, {CGM_LINE_TYPE, words({2})}, line}, 1},
        {"a private type",
         {auxiliary,
          opaque,
          {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({0})},
          {CGM_LINE_AND_EDGE_TYPE_DEFINITION, words({-1, 30, 2, 1})},
          {CGM_LINE_TYPE, words({-1})},
          line},
         1},
        {"a dashed edge of a filled polygon",
         {auxiliary,
          opaque,
          {CGM_INTERIOR_STYLE, words({1})},
          {CGM_EDGE_VISIBILITY, words({1})},
          {CGM_EDGE_TYPE, words({3})},
          {CGM_POLYGON, points({{0, 0}, {100, 0}, {50, 80}})}},
         3},
        {"a hollow rectangle's dashed outline",
         {auxiliary, opaque, {CGM_LINE_TYPE, words({2})}, {CGM_RECTANGLE, points({{0, 0}, {100, 50}})}},
         4},
        {"a dashed circle, flattened beneath its item",
         {auxiliary, opaque, {CGM_LINE_TYPE, words({2})}, {CGM_CIRCLE, words({50, 50, 40})}},
         8},
        {"a solid line", {auxiliary, opaque, line}, 0},
        {"transparency on", {auxiliary, {CGM_LINE_TYPE, words({2})}, line}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.elements), FLT_SUCCESS);
        // Style alone would not do: the solid line's own pen is solid too, and only its colour
        // tells it from a backing.
        const auto backing = [&](const LineObject& line) {
            const LogPen& pen = kernelDouble().pens.at(static_cast<size_t>(line.pen)).pen;
            return pen.colour == BLUE && pen.style == PEN_SOLID;
        };
        const std::vector<LineObject>& lines = kernelDouble().lines;
        const size_t backed = static_cast<size_t>(std::count_if(lines.begin(), lines.end(), backing));
        // None means exactly none, while the other counts are minimums.
        if (c.backed == 0)
            EXPECT_EQ(backed, 0u);
        else
            EXPECT_GE(backed, c.backed);
        // Order is checked from both ends: the first line must be a backing, and the last shape
        // must not be. The search runs backwards and skips pens and brushes. It finds an entry
        // whenever backed is above 0, since a backing is itself a line, so the iterator can be
        // dereferenced. A polygon or ellipse at the end passes without a look at the lines.
        if (backed > 0) {
            EXPECT_TRUE(backing(lines.front())) << "beneath what it backs";
            const std::vector<std::string>& sequence = kernelDouble().sequence;
            const auto last = std::find_if(sequence.rbegin(), sequence.rend(), [](const std::string& added) {
                return added == "line" || added == "polygon" || added == "ellipse";
            });
            EXPECT_TRUE(*last != "line" || !backing(lines.back())) << "the dashed line or item itself last";
        }
        nextCase();
    }
}

// The mode is kept, absolute until given, and says how PATTERN SIZE is
// encoded: VDC when absolute, reals (here fixed point, 16.16) otherwise; a
// mode past metric is refused.
TEST_F(ProfileTest, InteriorStyleSpecificationModeGovernsPatternSize)
{
    const Element mode = {CGM_INTERIOR_STYLE_SPECIFICATION_MODE, words({1})};
    // Each real takes two words, the whole part and then the fraction in 65536ths: 1, 0x8000 is 1
    // + 32768/65536 = 1.5. The eight words are therefore the four values 0, 1.5, 2 and 0.
    const Element reals = {CGM_PATTERN_SIZE, words({0, 0, 1, 0x8000, 2, 0, 0, 0})};
    // One word for each value, eight bytes in all. In scaled mode that is room for two reals out
    // of four, which is why the third case has it refused.
    const Element vdc = {CGM_PATTERN_SIZE, words({0, 10, 10, 0})};
    const struct {
        const char* name;
        std::vector<Element> elements;
        int32_t mode;
        std::array<double, 4> size;
    } cases[] = {
        {"absolute: VDC", {vdc}, CGM_WIDTH_ABSOLUTE, {0, 10, 10, 0}},
        {"scaled: reals", {mode, reals}, CGM_WIDTH_SCALED, {0, 1.5, 2, 0}},
        {"VDC in scaled mode: refused", {vdc, mode, vdc}, CGM_WIDTH_ABSOLUTE, {0, 10, 10, 0}},
        {"a mode past metric: refused",
         {mode, {CGM_INTERIOR_STYLE_SPECIFICATION_MODE, words({4})}, reals},
         CGM_WIDTH_SCALED,
         {0, 1.5, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.elements), FLT_SUCCESS);
        ASSERT_TRUE(reader.fill.patternSizeGiven);
        // This is the mode the size was read under, not the current one. In the third case the
        // mode has moved on to scaled, but the size kept is the earlier VDC one and stays marked
        // absolute.
        EXPECT_EQ(reader.fill.patternSizeMode, c.mode);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(reader.fill.patternSize[i], c.size[static_cast<size_t>(i)]) << i;
        nextCase();
    }
    // The last case ended in scaled mode with a size given; neither may show in a metafile that
    // sets nothing.
    ASSERT_EQ(parse(std::vector<Element>{}), FLT_SUCCESS);
    EXPECT_EQ(reader.sizes.interiorStyleMode, CGM_WIDTH_ABSOLUTE);
    EXPECT_FALSE(reader.fill.patternSizeGiven);
}

}  // namespace
