// Colour tables, indexed colours and the selection mode, and the sizes of
// lines, edges and markers by their specification modes.
#include "reader/core/handlers.h"
#include "tests/unit/reader_fixture.h"

namespace {

using ColourTest = ReaderTest;

// Red is in the lowest byte and blue in the highest, the reverse of the usual written order.
constexpr PackedRgb RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, WHITE = 0xFFFFFF;

// Always four bytes of floating point, so it fits only files that declare that REAL PRECISION, as
// indexedMetafile does.
Params realValue(float value)
{
    return Params().real32(value);
}

// Colours are indexed unless told otherwise; REAL PRECISION floating point, as most files declare it.
Bytes indexedMetafile(const std::vector<Element>& elements)
{
    // The declaration has to come before the caller's elements, because the reals in them are read
    // by the precision in force at that point. The false below keeps the file in indexed mode.
    std::vector<Element> all = {{CGM_REAL_PRECISION, words({0, 9, 23})}};
    all.insert(all.end(), elements.begin(), elements.end());
    return metafileOf(all, false);
}

TEST_F(ColourTest, IndicesResolveThroughTheTableAndTheDefaultPalette)
{
    // The table starts at index 2, so it defines 2 and 3 only, and the other indices fall through
    // to the palette. Beyond 7 the palette repeats from 1: (9 - 1) % 7 + 1 = 2, red.
    ASSERT_EQ(
        parse(indexedMetafile({{CGM_COLOUR_TABLE, bytes({2}).raw(rgb(1, 2, 3).bytes).raw(rgb(4, 5, 6).bytes)},
                               {CGM_LINE_COLOUR, bytes({2})},
                               {CGM_FILL_COLOUR, bytes({3})},
                               {CGM_TEXT_COLOUR, bytes({4})},
                               {CGM_EDGE_COLOUR, bytes({9})},
                               {CGM_MARKER_COLOUR, bytes({7})}})),
        FLT_SUCCESS);
    EXPECT_EQ(reader.look.pen.pen.colour, 0x030201u);
    EXPECT_EQ(reader.look.brush.brush.colour, 0x060504u);
    EXPECT_EQ(reader.colours.textColour, BLUE) << "4: blue in the default palette";
    EXPECT_EQ(reader.colours.edgeColour, RED) << "9 repeats the palette from 1 on: red";
    EXPECT_EQ(reader.colours.markerColour, 0xFF00FFu) << "7: magenta";

    // Wider indices and colours, past the table's 256 entries.
    ASSERT_EQ(parse(indexedMetafile({{CGM_COLOUR_PRECISION, words({16})},
                                     {CGM_COLOUR_INDEX_PRECISION, words({16})},
                                     {CGM_MAXIMUM_COLOUR_INDEX, words({300})},
                                     {CGM_COLOUR_VALUE_EXTENT, words({0, 0, 0, 1000, 1000, 1000})},
                                     {CGM_COLOUR_TABLE, words({255, 1000, 0, 500, 1000, 1000, 1000})},
                                     {CGM_LINE_COLOUR, words({255})},
                                     {CGM_FILL_COLOUR, words({256})},
                                     {CGM_TEXT_COLOUR, words({258})}})),
              FLT_SUCCESS);
    // Components are scaled from the declared extent of 0 to 1000 to a byte: 1000 gives 0xFF, 0
    // gives 0 and 500 gives 127.5, rounded to 0x80. The second colour of that table would be entry
    // 256, which does not fit and is dropped, so the fill below is not white.
    EXPECT_EQ(reader.look.pen.pen.colour, 0x8000FFu);
    EXPECT_EQ(reader.look.brush.brush.colour, BLUE)
        << "256 is past the table: the palette, (256 - 1) % 7 + 1 = 4";
    EXPECT_EQ(reader.colours.textColour, 0xFFFF00u) << "258: the palette's 6, cyan";
}

// A colour the file never sets has the default index 1, which its COLOUR TABLE
// may define; without a table the reader's own defaults stay (white brush).
TEST_F(ColourTest, UnsetColoursTakeIndexOneOfTheTable)
{
    // No attribute element is given at all; the table alone has to recolour all five. Entry 0 is
    // white and entry 1 is 1, 2, 3, so taking the wrong entry would show.
    ASSERT_EQ(parse(indexedMetafile(
                  {{CGM_COLOUR_TABLE, bytes({0}).raw(rgb(255, 255, 255).bytes).raw(rgb(1, 2, 3).bytes)}})),
              FLT_SUCCESS);
    EXPECT_EQ(reader.look.pen.pen.colour, 0x030201u);
    EXPECT_EQ(reader.look.brush.brush.colour, 0x030201u);
    EXPECT_EQ(reader.colours.textColour, 0x030201u);
    EXPECT_EQ(reader.colours.edgeColour, 0x030201u);
    EXPECT_EQ(reader.colours.markerColour, 0x030201u);

    ASSERT_EQ(parse(indexedMetafile({{CGM_LINE_COLOUR, bytes({2})}})), FLT_SUCCESS);
    // Index 1 of the default palette is black, so a white brush proves that unset colours are not
    // resolved through the palette, and that the table of the parse before is gone.
    EXPECT_EQ(reader.look.brush.brush.colour, WHITE);
}

TEST_F(ColourTest, TableEntriesBeyondTheMaximumColourIndexAreDropped)
{
    // Three colours from index 2 on would fill 2, 3 and 4, but the maximum of 3 drops the last.
    // The element as a whole is not rejected: entry 3 still takes the second colour.
    ASSERT_EQ(parse(indexedMetafile(
                  {{CGM_MAXIMUM_COLOUR_INDEX, bytes({3})},
                   {CGM_COLOUR_TABLE,
                    bytes({2}).raw(rgb(1, 1, 1).bytes).raw(rgb(2, 2, 2).bytes).raw(rgb(3, 3, 3).bytes)},
                   {CGM_LINE_COLOUR, bytes({3})},
                   {CGM_FILL_COLOUR, bytes({4})},
                   {CGM_COLOUR_TABLE, bytes({0, 0, 0})},  // no whole colour: ignored
                   {CGM_TEXT_COLOUR, bytes({0})}})),
              FLT_SUCCESS);
    EXPECT_EQ(reader.look.pen.pen.colour, 0x020202u);
    EXPECT_EQ(reader.look.brush.brush.colour, BLUE) << "index 4 keeps its palette colour";
    // The second table has its start index 0 and only two bytes of colour, so index 0 keeps the
    // white background. Had the two bytes been used, the text would not be white.
    EXPECT_EQ(reader.colours.textColour, WHITE);
}

// Each colour keeps its direct value and its index; the selection mode at the
// time of drawing chooses, and a later COLOUR TABLE recolours what follows.
TEST_F(ColourTest, SelectionModeChoosesBetweenTheDirectColourAndTheIndex)
{
    const Element line{CGM_POLYLINE, points({{0, 0}, {10, 10}})};
    // Index 7 is set while the mode is indexed and must not disturb the direct red, which the
    // first line uses once the mode is direct again. The second line is green from the table, and
    // the last two are blue after the table alone has changed, with no new LINE COLOUR.
    ASSERT_EQ(parse(indexedMetafile({{CGM_COLOUR_SELECTION_MODE, words({1})},
                                     {CGM_LINE_COLOUR, rgb(255, 0, 0)},
                                     {CGM_COLOUR_SELECTION_MODE, words({0})},
                                     {CGM_COLOUR_TABLE, bytes({7, 0, 255, 0})},
                                     {CGM_LINE_COLOUR, bytes({7})},
                                     {CGM_COLOUR_SELECTION_MODE, words({1})},
                                     line,
                                     {CGM_COLOUR_SELECTION_MODE, words({0})},
                                     line,
                                     {CGM_COLOUR_TABLE, bytes({7, 0, 0, 255})},
                                     line,
                                     line})),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().pens.size(), 3u);
    EXPECT_EQ(kernelDouble().pens[0].pen.colour, RED);
    EXPECT_EQ(kernelDouble().pens[1].pen.colour, GREEN);
    EXPECT_EQ(kernelDouble().pens[2].pen.colour, BLUE);
    ASSERT_EQ(kernelDouble().lines.size(), 4u);
    EXPECT_EQ(kernelDouble().lines[3].pen, kernelDouble().lines[2].pen);
}

TEST_F(ColourTest, ColourIndexZeroIsTheBackground)
{
    // Before the picture body, setting index 0 sets the background; after it, only the index.
    ASSERT_EQ(parse(indexedMetafile({{CGM_BACKGROUND_COLOUR, rgb(0, 0, 0)},
                                     {CGM_COLOUR_TABLE, bytes({0, 255, 255, 0})},
                                     {CGM_BEGIN_PICTURE_BODY, Params()},
                                     {CGM_COLOUR_TABLE, bytes({0, 0, 0, 255})},
                                     {CGM_LINE_COLOUR, bytes({0})}})),
              FLT_SUCCESS);
    // The first table overrides the black BACKGROUND COLOUR with yellow. The second comes after
    // the picture body has begun, so it turns index 0 blue for the line but leaves the background
    // yellow.
    EXPECT_EQ(reader.vector.background, 0x00FFFFu);
    EXPECT_EQ(reader.look.pen.pen.colour, BLUE);

    // With no table, index 0 resolves to whatever BACKGROUND COLOUR gave: 9, 8, 7 packs to
    // 0x070809.
    ASSERT_EQ(parse(indexedMetafile({{CGM_BACKGROUND_COLOUR, rgb(9, 8, 7)}, {CGM_FILL_COLOUR, bytes({0})}})),
              FLT_SUCCESS);
    EXPECT_EQ(reader.look.brush.brush.colour, 0x070809u);
}

TEST_F(ColourTest, ColourElementsWithoutAWholeColourChangeNothing)
{
    // The precisions decide what counts as whole. A 16-bit index needs two bytes, so one or none
    // is too short; a direct colour with 16-bit components needs six, so four or three are too
    // short, although three would do at 8 bits.
    ASSERT_EQ(parse(indexedMetafile({{CGM_COLOUR_INDEX_PRECISION, words({16})},
                                     {CGM_LINE_COLOUR, bytes({2}), true},
                                     {CGM_EDGE_COLOUR, Params(), true},
                                     {CGM_COLOUR_SELECTION_MODE, words({1})},
                                     {CGM_COLOUR_PRECISION, words({16})},
                                     {CGM_FILL_COLOUR, words({255, 255}), true},
                                     {CGM_MARKER_COLOUR, bytes({1, 2, 3}), true}})),
              FLT_SUCCESS);
    // These are the initial colours: black for pen, edge and marker, white for the brush.
    EXPECT_EQ(reader.look.pen.pen.colour, 0u);
    EXPECT_EQ(reader.look.brush.brush.colour, WHITE);
    EXPECT_EQ(reader.colours.edgeColour, 0u);
    EXPECT_EQ(reader.colours.markerColour, 0u);
}

using SizeTest = ReaderTest;

TEST_F(SizeTest, LineWidthsByTheirSpecificationModes)
{
    // All cases use an extent of 1000 by 500. Scaled: 1000 / 500 = 2 units nominal, times 2.5 is
    // 5. Fractional: 0.03 of 1000 is 30. Metric with 0.25 mm to the unit: 2 / 0.25 = 8. Metric
    // without a scale: 1000 units stand for 200 mm, so 2 mm is 10.
    const struct {
        const char* name;
        std::vector<Element> declarations;
        Params width;
        int32_t penWidth;
    } cases[] = {
        {"absolute", {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({0})}}, words({12}), 12},
        {"scaled: a factor of 1/500 of the extent", {}, realValue(2.5f), 5},
        {"fractional: a share of the extent's width",
         {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({2})}},
         realValue(0.03f),
         30},
        {"metric through SCALING MODE",
         {{CGM_SCALING_MODE, words({1}).real32(0.25f)}, {CGM_LINE_WIDTH_SPECIFICATION_MODE, words({3})}},
         realValue(2.0f),
         8},
        {"metric, abstract scaling: the longer side 200 mm",
         {{CGM_LINE_WIDTH_SPECIFICATION_MODE, words({3})}},
         realValue(2.0f),
         10},
        {"two bytes in scaled mode: a 16-bit width", {}, words({-3}), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The declarations go first, so that the specification mode is in force when LINE WIDTH is
        // read.
        std::vector<Element> elements = c.declarations;
        elements.push_back({CGM_VDC_EXTENT, words({0, 0, 1000, 500})});
        elements.push_back({CGM_LINE_WIDTH, c.width});
        ASSERT_EQ(parse(indexedMetafile(elements)), FLT_SUCCESS);
        EXPECT_EQ(reader.look.pen.pen.width, c.penWidth);
        EXPECT_EQ(reader.look.pen.pen.widthY, 1);
        nextCase();
    }
}

// ISO 8632-3 encodes the metric scale factor in floating point whatever REAL PRECISION says.
TEST_F(SizeTest, MetricScaleFactorIsFloatingPointInEveryRealPrecision)
{
    // The first word chooses the form, 1 for fixed point and 0 for floating point; the other two
    // are the bits of its two parts, so the names give the sum.
    const Params fixed32 = words({1, 16, 16}), fixed64 = words({1, 32, 32}), float32 = words({0, 9, 23});
    const struct {
        const char* name;
        Params realPrecision;
        Params scaling;
        // Zero stands for no metric scale, which both abstract scaling and an ignored element
        // leave behind.
        double millimetresPerVdc;
    } cases[] = {
        {"32 bits beside fixed-point reals", fixed32, words({1}).real32(0.1f), 0.1f},
        {"64 bits beside fixed-point reals", fixed64, words({1}).real64(0.125), 0.125},
        {"32 bits beside floating point reals", float32, words({1}).real32(2.5f), 2.5},
        {"abstract", fixed32, words({0}).real32(0.1f), 0.0},
        {"a factor of neither width: ignored", float32, words({1}).real32(0.5f).word(0), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // metafileOf is called directly because each case declares its own REAL PRECISION, where
        // indexedMetafile would put floating point first.
        ASSERT_EQ(
            parse(metafileOf({{CGM_REAL_PRECISION, c.realPrecision}, {CGM_SCALING_MODE, c.scaling}}, false)),
            FLT_SUCCESS);
        // The expected 0.1f is a float widened to double, since the file holds only 32 bits; a
        // plain 0.1 would not compare equal. Read as 16.16 fixed point, the same bits would give
        // about 15820.8.
        EXPECT_DOUBLE_EQ(reader.sizes.metricScale, c.millimetresPerVdc);
        nextCase();
    }
}

TEST_F(SizeTest, ScaledWidthsFollowTheExtentAndRealVdcStartsAtTheNominalWidth)
{
    // A width given before the extent is resolved again when the extent comes.
    ASSERT_EQ(parse(indexedMetafile(
                  {{CGM_LINE_WIDTH, realValue(2.0f)}, {CGM_VDC_EXTENT, words({0, 0, 5000, 5000})}})),
              FLT_SUCCESS);
    // 5000 / 500 = 10 units nominal, times the factor 2.
    EXPECT_EQ(reader.look.pen.pen.width, 20);

    // Integer VDC keeps the one-unit pen until a width is given; real VDC starts nominal.
    ASSERT_EQ(parse(indexedMetafile({{CGM_VDC_EXTENT, words({0, 0, 30000, 1000})}})), FLT_SUCCESS);
    // The nominal width for this extent would be 60, so 1 shows that it is not applied to integer
    // coordinates unasked.
    EXPECT_EQ(reader.look.pen.pen.width, 1);
    ASSERT_EQ(parse(indexedMetafile(
                  {{CGM_VDC_TYPE, words({1})}, {CGM_VDC_EXTENT, words({0, 0, 3000, 0, 1000, 0, 0, 0})}})),
              FLT_SUCCESS);
    // The eight words are four 16.16 fixed-point numbers, giving the corners (0, 3000) and (1000,
    // 0). The longer side is the height, 3000, and 3000 / 500 = 6; the falling y does not make it
    // negative.
    EXPECT_EQ(reader.look.pen.pen.width, 6);
}

TEST_F(SizeTest, EdgeAndMarkerAttributesAreKeptForTheirPrimitives)
{
    ASSERT_EQ(parse(indexedMetafile({{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})},
                                     {CGM_EDGE_WIDTH, realValue(3.0f)},
                                     {CGM_MARKER_SIZE_SPECIFICATION_MODE, words({0})},
                                     {CGM_MARKER_SIZE, words({25})},
                                     {CGM_EDGE_WIDTH_SPECIFICATION_MODE, words({5})},  // not a mode: ignored
                                     {CGM_EDGE_TYPE, words({2})},
                                     {CGM_EDGE_VISIBILITY, words({1})},
                                     {CGM_MARKER_TYPE, words({4})}})),
              FLT_SUCCESS);
    // The third argument is the nominal size that a scaled value multiplies: 1000 / 500 = 2, times
    // 3 is 6. The marker size is absolute, so its nominal size has no effect on the 25.
    EXPECT_DOUBLE_EQ(resolveSize(&reader, reader.sizes.edgeWidth, nominalLineWidth(&reader)), 6.0);
    EXPECT_DOUBLE_EQ(resolveSize(&reader, reader.sizes.markerSize, nominalMarkerSize(&reader)), 25.0);
    // The invalid mode 5 came after the width, and the default scaled mode has to survive it.
    EXPECT_EQ(reader.sizes.edgeWidthMode, CGM_WIDTH_SCALED);
    EXPECT_EQ(reader.fill.edgeType, 2);
    EXPECT_EQ(reader.fill.edgeVisible, 1);
    EXPECT_EQ(reader.fill.markerType, 4);
    EXPECT_EQ(kernelDouble().sequence.size(), 0u) << "attributes alone add nothing";

    // With neither size given, resolveSize returns the nominal size itself: 2 for edges, and 10
    // for markers on this extent of 1000.
    ASSERT_EQ(parse(indexedMetafile({{CGM_VDC_EXTENT, words({0, 0, 1000, 1000})}})), FLT_SUCCESS);
    EXPECT_DOUBLE_EQ(resolveSize(&reader, reader.sizes.edgeWidth, nominalLineWidth(&reader)), 2.0)
        << "nominal";
    EXPECT_DOUBLE_EQ(resolveSize(&reader, reader.sizes.markerSize, nominalMarkerSize(&reader)), 10.0)
        << "nominal";
    // Back at the defaults, edges hidden and marker type 3, although the parse before had set
    // both.
    EXPECT_EQ(reader.fill.edgeVisible, 0);
    EXPECT_EQ(reader.fill.markerType, 3);
}

}  // namespace
