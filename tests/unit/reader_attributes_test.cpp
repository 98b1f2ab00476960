// The descriptor and attribute elements: mapping tables, colour packing, the
// length each accepts, indexed colours, and when a pen or brush is added again.
#include "reader/output/vector_objects.h"
#include "tests/unit/reader_fixture.h"

namespace {

using AttributeTest = ReaderTest;

// Pairs the number written in the element with the number expected in the pen or brush. Both are
// signed so that one table type serves the unsigned styles, which cast it when comparing, and the
// signed hatch, which does not.
struct MappingCase {
    int32_t value;
    int32_t stored;
};

TEST_F(AttributeTest, LineTypeMapsToPenStyles)
{
    // Types 1 to 5 are stored one lower, so 4 becomes 3. Everything outside that range, whether 0,
    // 6, -2 or 32767, is stored as 0, the solid style.
    const MappingCase cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3},  {5, 4},
                                 {0, 0}, {6, 0}, {7, 0}, {-2, 0}, {32767, 0}};
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value);
        // A dash first, so that a value mapped to solid is seen to change the style.
        ASSERT_EQ(parse({{CGM_LINE_TYPE, words({2})}, {CGM_LINE_TYPE, words({value})}}), FLT_SUCCESS);
        EXPECT_EQ(reader.look.pen.pen.style, static_cast<uint32_t>(stored));
        nextCase();
    }
}

TEST_F(AttributeTest, InteriorStyleMapsToBrushStyles)
{
    // A pattern fills as its nearest, solid in the fill colour.
    const MappingCase cases[] = {{1, 0}, {3, 2}, {0, 1}, {2, 0}, {4, 1}, {5, 1}, {-1, 1}};
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value);
        // Hatch goes first because its stored style, 2, is the result of no other value in the
        // table. A fresh brush is already hollow (1), so a value mapped to 1 would otherwise pass
        // even if the handler did nothing.
        ASSERT_EQ(parse({{CGM_INTERIOR_STYLE, words({3})}, {CGM_INTERIOR_STYLE, words({value})}}),
                  FLT_SUCCESS);
        EXPECT_EQ(reader.look.brush.brush.style, static_cast<uint32_t>(stored));
        // The number from the file is kept beside the mapped style, since the mapping loses
        // information: 1 and 2 both give brush style 0, and 0, 4, 5 and -1 all give 1.
        EXPECT_EQ(reader.fill.interiorStyle, value);
        nextCase();
    }
}

TEST_F(AttributeTest, HatchIndexMapsToHatchStylesWithTheDiagonalsExchanged)
{
    // Indices 1 to 6 are stored one lower except for the two diagonals, where 3 stays 3 and 4
    // becomes 2. An index outside 1 to 6 falls back to 0, horizontal.
    const MappingCase cases[] = {{1, 0}, {2, 1}, {3, 3}, {4, 2}, {5, 4},
                                 {6, 5}, {0, 0}, {7, 0}, {9, 0}, {-1, 0}};
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value);
        // Index 2 is set first and stores 1, so the many cases that expect 0 have to overwrite
        // something instead of finding the initial 0.
        ASSERT_EQ(parse({{CGM_HATCH_INDEX, words({2})}, {CGM_HATCH_INDEX, words({value})}}), FLT_SUCCESS);
        EXPECT_EQ(reader.look.brush.brush.hatch, stored);
        nextCase();
    }
}

TEST_F(AttributeTest, ColourBytesArePackedInFileOrderByAllFourElements)
{
    // The first byte of the element ends up lowest in the packed value: 0x12, 0x34, 0x56 becomes
    // 0x563412. Three different bytes show any exchange, and the four elements are checked
    // together because each colour is stored in a different place.
    ASSERT_EQ(parse({{CGM_BACKGROUND_COLOUR, rgb(0x12, 0x34, 0x56)},
                     {CGM_LINE_COLOUR, rgb(0xFF, 0x00, 0x00)},
                     {CGM_TEXT_COLOUR, rgb(0x11, 0x22, 0x33)},
                     {CGM_FILL_COLOUR, rgb(0x00, 0x00, 0xFF)}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.vector.background, 0x563412u);
    EXPECT_EQ(reader.look.pen.pen.colour, 0x0000FFu);
    EXPECT_EQ(reader.colours.textColour, 0x332211u);
    EXPECT_EQ(reader.look.brush.brush.colour, 0xFF0000u);
}

// Without COLOUR SELECTION MODE colours are indexed: each colour element
// carries one colour index, resolved through the default palette; index 0
// is the background.
TEST_F(AttributeTest, IndexedColoursComeFromTheDefaultPalette)
{
    // BACKGROUND COLOUR carries three bytes while the others carry one index byte each. Its colour
    // 1, 2, 3 also serves as the expected result for fill index 0.
    const std::vector<Element> colours = {{CGM_BACKGROUND_COLOUR, rgb(1, 2, 3)},
                                          {CGM_LINE_COLOUR, bytes({2})},
                                          {CGM_TEXT_COLOUR, bytes({3})},
                                          {CGM_FILL_COLOUR, bytes({0})}};
    // The second argument, false, leaves the file in indexed mode. Calls without it start with
    // direct colour, which the other tests of this file rely on when they pass rgb().
    ASSERT_EQ(parse(colours, false), FLT_SUCCESS);
    EXPECT_EQ(reader.declared.directColour, 0);
    EXPECT_EQ(reader.vector.background, 0x030201u) << "BACKGROUND COLOUR is always direct";
    EXPECT_EQ(reader.look.pen.pen.colour, 0x0000FFu) << "2: red";
    EXPECT_EQ(reader.colours.textColour, 0x00FF00u) << "3: green";
    EXPECT_EQ(reader.look.brush.brush.colour, 0x030201u) << "0: the background";
    // Reading a colour changes only the current look. No primitive has been drawn here, so no pen
    // matching the red look has been added and the pen must still count as outdated.
    EXPECT_TRUE(penOutdated(&reader.vectorOutput.objects, reader.look));
}

TEST_F(AttributeTest, AnyNonZeroColourSelectionModeIsDirect)
{
    for (int32_t mode : {1, 2, -1}) {
        ASSERT_EQ(parse({{CGM_COLOUR_SELECTION_MODE, words({mode})}}, false), FLT_SUCCESS);
        // The flag is normalised: modes 2 and -1 are both stored as 1, not as the number read.
        EXPECT_EQ(reader.declared.directColour, 1) << mode;
        nextCase();
    }
    // Back to indexed: the second LINE COLOUR is read as colour index 2, red.
    ASSERT_EQ(parse({{CGM_COLOUR_SELECTION_MODE, words({2})},
                     {CGM_LINE_COLOUR, rgb(1, 0, 0)},
                     {CGM_COLOUR_SELECTION_MODE, words({0})},
                     {CGM_LINE_COLOUR, rgb(2, 0, 0)}},
                    false),
              FLT_SUCCESS);
    EXPECT_EQ(reader.declared.directColour, 0);
    // With one-byte indices only the leading 2 of the three bytes is used, which gives palette
    // red. Read as a direct colour the same bytes would pack to 0x000002, so the two readings
    // cannot be confused.
    EXPECT_EQ(reader.look.pen.pen.colour, 0x0000FFu);
}

TEST_F(AttributeTest, VdcExtentStoresBothCornersUnsorted)
{
    // Four 16-bit integers give x and y of the first corner, then x and y of the second.
    ASSERT_EQ(parse({{CGM_VDC_EXTENT, words({0, 0, 1000, 800})}}), FLT_SUCCESS);
    EXPECT_EQ(reader.vector.extentMin.x, 0.0f);
    EXPECT_EQ(reader.vector.extentMin.y, 0.0f);
    EXPECT_EQ(reader.vector.extentMax.x, 1000.0f);
    EXPECT_EQ(reader.vector.extentMax.y, 800.0f);

    // The first corner is now the larger in x and the smaller in y, yet it still lands in
    // extentMin: the names mean first and second corner, not least and greatest. Code that needs a
    // width or height has to allow for a negative difference. The second corner uses both ends of
    // the signed 16-bit range.
    ASSERT_EQ(parse({{CGM_VDC_EXTENT, words({1000, 800, -32768, 32767})}}), FLT_SUCCESS);
    EXPECT_EQ(reader.vector.extentMin.x, 1000.0f);
    EXPECT_EQ(reader.vector.extentMin.y, 800.0f);
    EXPECT_EQ(reader.vector.extentMin.z, 0.0f);
    EXPECT_EQ(reader.vector.extentMax.x, -32768.0f);
    EXPECT_EQ(reader.vector.extentMax.y, 32767.0f);
    EXPECT_EQ(reader.vector.extentMax.z, 0.0f);
}

TEST_F(AttributeTest, CharacterHeightAndLineWidthKeepTheLastValue)
{
    // Zero and negative values are used to show that neither handler clamps or rejects them; the
    // later element simply replaces the earlier one.
    ASSERT_EQ(parse({{CGM_CHARACTER_HEIGHT, words({240})},
                     {CGM_CHARACTER_HEIGHT, words({-7})},
                     {CGM_LINE_WIDTH, words({0})},
                     {CGM_LINE_WIDTH, words({-3})}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.text.charHeight, -7.0f);
    EXPECT_EQ(reader.look.pen.pen.width, -3);
    EXPECT_EQ(reader.look.pen.pen.widthY, 1) << "only the x of the width point changes";
}

// Each element with a length its handler does not accept changes nothing.
TEST_F(AttributeTest, ElementsOfAnotherLengthAreIgnored)
{
    // Every value here differs from the one expected below, so an element accepted by mistake
    // would show: line type 2 would store style 1, and hatch index 3 would store 3. The eight
    // words of the second entry would fill an extent of 32-bit coordinates, but the coordinates
    // here are 16-bit integers.
    const Element elements[] = {
        {CGM_COLOUR_SELECTION_MODE, words({0, 0})},
        {CGM_VDC_EXTENT, words({1, 2, 3, 4, 5, 6, 7, 8})},
        {CGM_VDC_EXTENT, words({1, 2, 3})},
        {CGM_BACKGROUND_COLOUR, words({0, 0, 0})},
        {CGM_BACKGROUND_COLOUR, bytes({0, 0})},
        {CGM_LINE_TYPE, words({2, 2})},
        {CGM_LINE_TYPE, bytes({2})},
        {CGM_LINE_WIDTH, bytes({9, 9, 9})},
        {CGM_CHARACTER_HEIGHT, words({240, 0})},
        {CGM_INTERIOR_STYLE, words({1, 1})},
        {CGM_HATCH_INDEX, words({3, 3})},
        {CGM_HATCH_INDEX, Params()},
    };
    for (const Element& element : elements) {
        SCOPED_TRACE(testing::Message() << element.code.elementClass << "/" << element.code.elementId
                                        << " of " << element.params.bytes.size());
        // A valid extent comes first, so the two malformed VDC EXTENT elements must leave 10 and
        // 40 in place and not merely the defaults.
        ASSERT_EQ(parse({{CGM_VDC_EXTENT, words({10, 20, 30, 40})}, element}), FLT_SUCCESS);
        EXPECT_EQ(reader.declared.directColour, 1);
        EXPECT_EQ(reader.vector.extentMin.x, 10.0f);
        EXPECT_EQ(reader.vector.extentMax.y, 40.0f);
        // From here on these are the values a fresh reader starts with: white background, solid
        // black pen one unit wide, hollow brush with hatch 0.
        EXPECT_EQ(reader.vector.background, 0xFFFFFFu);
        EXPECT_EQ(reader.look.pen.pen.style, 0u);
        EXPECT_EQ(reader.look.pen.pen.width, 1);
        EXPECT_EQ(reader.text.charHeight, 0.0f);
        EXPECT_EQ(reader.look.brush.brush.style, 1u);
        EXPECT_EQ(reader.look.brush.brush.hatch, 0);
        nextCase();
    }
}

// A direct colour is taken from the first three bytes of a longer element;
// one too short to hold three is ignored, and nothing past it is read.
TEST_F(AttributeTest, LineTextAndFillColoursNeedThreeBytes)
{
    const struct {
        Code code;
        PackedRgb CgmColourState::*colour;  // where the element's colour lands, or null for the pen or brush
        PackedRgb initial;
    } cases[] = {{CGM_LINE_COLOUR, nullptr, 0u},
                 {CGM_TEXT_COLOUR, &CgmColourState::textColour, 0u},
                 {CGM_FILL_COLOUR, nullptr, 0xFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code.elementClass << "/" << c.code.elementId);
        // Reads the reader each time it is called, so the same lambda serves every parse below.
        // Where the member pointer is null, the element id decides between pen and brush, which is
        // enough because only LINE COLOUR and FILL COLOUR have a null pointer.
        const auto colour = [&] {
            if (c.colour != nullptr)
                return reader.colours.*c.colour;
            return c.code.elementId == CGM_LINE_COLOUR.elementId ? reader.look.pen.pen.colour
                                                                 : reader.look.brush.brush.colour;
        };
        // The bytes 0x40 to 0x60 must not reach the result; only 0x10, 0x20, 0x30 are packed,
        // giving 0x302010.
        ASSERT_EQ(parse({{c.code, bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60})}}), FLT_SUCCESS);
        EXPECT_EQ(colour(), 0x302010u);
        nextCase();

        for (const Params& tooShort : {bytes({0x10, 0x20}), bytes({0x10}), Params()}) {
            ASSERT_EQ(parse({{c.code, tooShort, true}}), FLT_SUCCESS);
            // The expected colour is the initial one, not the 0x302010 of the six-byte case, so
            // this depends on each parse starting from fresh attributes.
            EXPECT_EQ(colour(), c.initial) << tooShort.bytes.size() << " bytes";
            nextCase();
        }
    }
}

TEST_F(AttributeTest, HatchAndInteriorStyleAreIndependent)
{
    // Index 6 stores hatch 5. The brush then goes from its initial hollow to solid and back to
    // hollow, and neither change may reset the hatch.
    ASSERT_EQ(parse({{CGM_HATCH_INDEX, words({6})},
                     {CGM_INTERIOR_STYLE, words({1})},
                     {CGM_INTERIOR_STYLE, words({0})}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.look.brush.brush.hatch, 5)
        << "set while the brush was hollow, kept through style changes";
    EXPECT_EQ(reader.look.brush.brush.style, 1u);
}

// Between two rectangles, which both draw with the pen and the brush (the file
// gives no edge attribute, so the line pen outlines them whatever their fill;
// hollow, it outlines them in the fill colour, black until given).
struct ReuseCase {
    const char* name;
    Element attribute;
    // Descriptors added over both rectangles together: 1 means the second rectangle reused the
    // first one's, and more means that the attribute between them caused an addition.
    size_t pens;
    size_t brushes;
    bool inFillColour = false;  // the second is outlined by the line pen in another colour
};

TEST_F(AttributeTest, OnlyARealChangeAddsThePenOrBrushAgain)
{
    // The brush starts white and hollow with a black outline. Fill colour white therefore leaves
    // the brush alone but needs a white outline pen, while black changes the brush and keeps the
    // outline. Line colour red makes three pens: the first black one, the red line pen, and a
    // black one for the hollow outline, which no longer matches the line pen.
    const ReuseCase cases[] = {
        {"line type solid again", {CGM_LINE_TYPE, words({1})}, 1, 1},
        {"line type 9, solid", {CGM_LINE_TYPE, words({9})}, 1, 1},
        {"line width 1 again", {CGM_LINE_WIDTH, words({1})}, 1, 1},
        {"line colour black again", {CGM_LINE_COLOUR, rgb(0, 0, 0)}, 1, 1},
        {"interior hollow again", {CGM_INTERIOR_STYLE, words({0})}, 1, 1},
        {"interior empty, hollow", {CGM_INTERIOR_STYLE, words({4})}, 1, 1},
        {"fill colour white: the hollow outline's", {CGM_FILL_COLOUR, rgb(255, 255, 255)}, 2, 1, true},
        {"hatch horizontal again", {CGM_HATCH_INDEX, words({1})}, 1, 1},
        {"text colour", {CGM_TEXT_COLOUR, rgb(1, 2, 3)}, 1, 1},
        {"character height", {CGM_CHARACTER_HEIGHT, words({50})}, 1, 1},
        {"line type dash", {CGM_LINE_TYPE, words({2})}, 2, 1},
        {"line width 0", {CGM_LINE_WIDTH, words({0})}, 2, 1},
        {"line colour red, the outline still black", {CGM_LINE_COLOUR, rgb(255, 0, 0)}, 3, 1, true},
        {"interior solid", {CGM_INTERIOR_STYLE, words({1})}, 1, 2},
        {"fill colour black", {CGM_FILL_COLOUR, rgb(0, 0, 0)}, 1, 2},
        {"hatch vertical", {CGM_HATCH_INDEX, words({2})}, 1, 2},
    };
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Element rectangle{CGM_RECTANGLE, words({0, 0, 10, 10})};
        ASSERT_EQ(parse({rectangle, c.attribute, rectangle}), FLT_SUCCESS);
        // Asserted, not just expected, because polygons[1] is read below.
        ASSERT_EQ(kernelDouble().polygons.size(), 2u);
        EXPECT_EQ(kernelDouble().pens.size(), c.pens);
        EXPECT_EQ(kernelDouble().brushes.size(), c.brushes);
        const CgmKernelObjects& objects = reader.vectorOutput.objects;
        EXPECT_EQ(kernelDouble().polygons[1].pen, c.inFillColour ? objects.hollowIndex : objects.penIndex);
        EXPECT_EQ(kernelDouble().polygons[1].brush, objects.brushIndex);
        // The line pen has to be current even when the outline used the hollow pen instead; this
        // is what accounts for the third pen in the red case.
        EXPECT_FALSE(penOutdated(&reader.vectorOutput.objects, reader.look));
        EXPECT_FALSE(brushOutdated(&reader.vectorOutput.objects, reader.look));
        // The pen, brush and polygon counts are those of a single parse, so the recorded objects
        // have to be cleared before the next case.
        nextCase();
    }
}

TEST_F(AttributeTest, DescriptorsCarryTheAttributesCurrentAtTheirPrimitive)
{
    // Every attribute is set away from its initial value before the only primitive, so one pen and
    // one brush must carry all of them. The hatched interior is outlined by the line pen, which is
    // why no second pen appears.
    ASSERT_EQ(parse({{CGM_LINE_TYPE, words({4})},
                     {CGM_LINE_WIDTH, words({25})},
                     {CGM_LINE_COLOUR, rgb(0x10, 0x20, 0x30)},
                     {CGM_INTERIOR_STYLE, words({3})},
                     {CGM_HATCH_INDEX, words({5})},
                     {CGM_FILL_COLOUR, rgb(0x40, 0x50, 0x60)},
                     {CGM_CIRCLE, words({0, 0, 5})}}),
              FLT_SUCCESS);
    ASSERT_EQ(kernelDouble().pens.size(), 1u);
    const PenDescriptor& pen = kernelDouble().pens[0];
    // 24 is four bytes for each of the six fields checked here; the brush has five, hence its 20.
    EXPECT_EQ(pen.size, 24u);
    EXPECT_EQ(pen.one, 1u);
    EXPECT_EQ(pen.pen.style, 3u);
    EXPECT_EQ(pen.pen.width, 25);
    EXPECT_EQ(pen.pen.widthY, 1);
    EXPECT_EQ(pen.pen.colour, 0x302010u);
    ASSERT_EQ(kernelDouble().brushes.size(), 1u);
    const BrushDescriptor& brush = kernelDouble().brushes[0];
    EXPECT_EQ(brush.size, 20u);
    EXPECT_EQ(brush.one, 1u);
    EXPECT_EQ(brush.brush.style, 2u);
    EXPECT_EQ(brush.brush.colour, 0x605040u);
    EXPECT_EQ(brush.brush.hatch, 4);
}

}  // namespace
