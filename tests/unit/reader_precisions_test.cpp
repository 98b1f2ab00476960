// The declared precisions: real and wide VDC, colour precisions and extents,
// metafile defaults replacement, declarations that cannot be decoded, and
// defaults declared explicitly changing nothing.
#include "tests/unit/reader_fixture.h"

namespace {

using PrecisionTest = ReaderTest;

// Form 0 is floating point and form 1 fixed point; the other two numbers are the widths of the
// parts, so (0, 9, 23) is a 32-bit float and (1, 16, 16) a 32-bit fixed-point number. All three
// are written as 16-bit words, which holds only while INTEGER PRECISION is 16.
Params realPrecision(int32_t form, int32_t whole, int32_t fraction)
{
    return words({form, whole, fraction});
}

// Writes coordinates as 32-bit floats, which read back correctly only after the declarations in
// FLOAT_VDC.
Params floats(std::initializer_list<float> values)
{
    Params params;
    for (float value : values)
        params.real32(value);
    return params;
}

// Both elements are needed: the type alone switches to real coordinates but leaves them in 32-bit
// fixed point. They must stand before the first coordinate of the metafile.
const std::vector<Element> FLOAT_VDC = {{CGM_VDC_TYPE, words({1})},
                                        {CGM_VDC_REAL_PRECISION, realPrecision(0, 9, 23)}};

// Takes the head by value, so a shared list such as FLOAT_VDC stays unchanged. The head goes
// first, because declarations apply to the elements after them.
std::vector<Element> operator+(std::vector<Element> head, const std::vector<Element>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One parse sends float coordinates through each kind of primitive, with fractions and a negative
// value that an integer reading could not produce.
TEST_F(PrecisionTest, FloatingPointVdcPlacesEveryPrimitive)
{
    ASSERT_EQ(parse(FLOAT_VDC +
                    std::vector<Element>{
                        {CGM_VDC_EXTENT, floats({0.0f, 0.0f, 2.5f, 1.25f})},
                        {CGM_RECTANGLE, floats({0.5f, 0.25f, 1.5f, 1.0f})},
                        {CGM_CIRCLE, floats({1.0f, 1.0f, 0.125f})},
                        {CGM_ELLIPSE, floats({1.0f, 1.0f, 1.5f, 1.0f, 1.0f, 0.75f})},
                        {CGM_POLYLINE, floats({0.0f, 0.0f, 0.5f, -0.5f, 1.0f, 0.0f})},
                        {CGM_CHARACTER_HEIGHT, floats({0.1f})},
                        {CGM_TEXT, floats({0.25f, 0.75f}).word(1).string("ab")},
                    }),
              FLT_SUCCESS);
    EXPECT_EQ(reader.vector.extentMax.x, 2.5f);
    EXPECT_EQ(reader.vector.extentMax.y, 1.25f);
    ASSERT_EQ(kernelDouble().polygons.size(), 1u);
    // The corners go round the rectangle from the first given point: corner 1 takes the second x
    // with the first y, and corner 3 the first x with the second y.
    expectPoint(kernelDouble().polygons[0].corners[1], 1.5f, 0.25f);
    expectPoint(kernelDouble().polygons[0].corners[3], 0.5f, 1.0f);
    ASSERT_EQ(kernelDouble().ellipses.size(), 2u);
    EXPECT_EQ(kernelDouble().ellipses[0].radiusX, 0.125f);
    // An ellipse is given by its centre and one end point on each of two diameters. From (1, 1) to
    // (1.5, 1) is 0.5 and from (1, 1) to (1, 0.75) is 0.25.
    EXPECT_EQ(kernelDouble().ellipses[1].radiusX, 0.5f);
    EXPECT_EQ(kernelDouble().ellipses[1].radiusY, 0.25f);
    ASSERT_EQ(kernelDouble().lines.size(), 2u);
    expectPoint(kernelDouble().lines[1].a, 0.5f, -0.5f);
    expectPoint(kernelDouble().lines[1].b, 1.0f, 0.0f);
    ASSERT_EQ(kernelDouble().texts.size(), 1u);
    // 0.1 has no exact binary form, so this exact comparison holds only if the height is carried
    // through as the same float.
    EXPECT_EQ(kernelDouble().texts[0].object.height, 0.1f);
    // The width is calculated and not read, so it is compared with a small tolerance.
    EXPECT_FLOAT_EQ(kernelDouble().texts[0].object.width, 0.2f);
    expectPoint(kernelDouble().texts[0].object.position, 0.25f, 0.75f);
}

TEST_F(PrecisionTest, VdcOfEachDeclaredForm)
{
    // A fixed-point number is a signed whole part plus an unsigned fraction, so -1.5 is written as
    // -2 and 0x8000 / 0x10000 = 0.5, and 0.25 as 0 and 0x4000. The 64-bit form does the same with
    // 32-bit halves. 70000 does not fit a 16-bit whole part, so the first row uses 4 instead; in
    // the other rows it shows that more than 16 bits are read.
    const struct {
        const char* name;
        std::vector<Element> declarations;
        Params extent;  // (-1.5 or -2, 3) to (70000 or 4, 0.25 or 0)
        float x1, y1, x2, y2;
    } cases[] = {
        {"real, fixed 32 by default",
         {{CGM_VDC_TYPE, words({1})}},
         words({-2, 0x8000, 3, 0, 4, 0, 0, 0x4000}),
         -1.5f,
         3.0f,
         4.0f,
         0.25f},
        {"real, floating 64",
         {{CGM_VDC_TYPE, words({1})}, {CGM_VDC_REAL_PRECISION, realPrecision(0, 12, 52)}},
         Params().real64(-1.5).real64(3.0).real64(70000.0).real64(0.25),
         -1.5f,
         3.0f,
         70000.0f,
         0.25f},
        {"real, fixed 64",
         {{CGM_VDC_TYPE, words({1})}, {CGM_VDC_REAL_PRECISION, realPrecision(1, 32, 32)}},
         Params()
             .integer(-2, 4)
             .integer(0x80000000, 4)
             .integer(3, 4)
             .integer(0, 4)
             .integer(70000, 4)
             .integer(0, 4)
             .integer(0, 4)
             .integer(0x40000000, 4),
         -1.5f,
         3.0f,
         70000.0f,
         0.25f},
        {"integer, 32 bits",
         {{CGM_VDC_INTEGER_PRECISION, words({32})}},
         Params().integer(-2, 4).integer(3, 4).integer(70000, 4).integer(0, 4),
         -2.0f,
         3.0f,
         70000.0f,
         0.0f},
        {"integer, 24 bits",
         {{CGM_VDC_INTEGER_PRECISION, words({24})}},
         Params().integer(-2, 3).integer(3, 3).integer(70000, 3).integer(0, 3),
         -2.0f,
         3.0f,
         70000.0f,
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same four numbers serve as the extent and as a two-point polyline, so each form is
        // checked both in the vector's header values and in a drawn record.
        ASSERT_EQ(parse(c.declarations +
                        std::vector<Element>{{CGM_VDC_EXTENT, c.extent}, {CGM_POLYLINE, c.extent}}),
                  FLT_SUCCESS);
        EXPECT_EQ(reader.vector.extentMin.x, c.x1);
        EXPECT_EQ(reader.vector.extentMin.y, c.y1);
        EXPECT_EQ(reader.vector.extentMax.x, c.x2);
        EXPECT_EQ(reader.vector.extentMax.y, c.y2);
        ASSERT_EQ(kernelDouble().lines.size(), 1u);
        expectPoint(kernelDouble().lines[0].b, c.x2, c.y2);
        nextCase();
    }
}

// Each component is scaled as (value - minimum) / (maximum - minimum) * 255 and rounded. With
// 0..100, 50 gives 127.5 and becomes 0x80.
TEST_F(PrecisionTest, DirectColoursAreScaledThroughTheirExtent)
{
    // Red is the lowest byte of the expected colour and blue the third. In the clamping row, 5
    // lies below 10..20 and gives 0, 30 lies above and gives 255, and 15 gives 0x80, hence
    // 0x80FF00. In the last row green's extent runs from 0 to 0, which leaves nothing to scale by,
    // so the whole extent is dropped and 100, 50, 0 pass unscaled as 0x64, 0x32, 0.
    const struct {
        const char* name;
        std::vector<Element> declarations;
        Params colour;
        PackedRgb expected;
    } cases[] = {
        {"16-bit components, 0..255 until an extent is declared",
         {{CGM_COLOUR_PRECISION, words({16})}},
         words({255, 0x80, 0x100}),
         0xFF80FFu},
        {"16-bit components, extent 0..65535",
         {{CGM_COLOUR_PRECISION, words({16})},
          {CGM_COLOUR_VALUE_EXTENT, words({0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF})}},
         words({0xFFFF, 0x8000, 0}),
         0x0080FFu},
        {"declared extent 0..100",
         {{CGM_COLOUR_VALUE_EXTENT, rgb(0, 0, 0).rgb(100, 100, 100)}},
         rgb(100, 50, 0),
         0x0080FFu},
        {"values beyond the extent are clamped",
         {{CGM_COLOUR_VALUE_EXTENT, rgb(10, 10, 10).rgb(20, 20, 20)}},
         rgb(5, 30, 15),
         0x80FF00u},
        {"16-bit components, extent declared first",
         {{CGM_COLOUR_VALUE_EXTENT, rgb(0, 0, 0).rgb(255, 255, 255)}, {CGM_COLOUR_PRECISION, words({16})}},
         words({255, 0, 0}),
         0x0000FFu},
        {"32-bit components",
         {{CGM_COLOUR_PRECISION, words({32})},
          {CGM_COLOUR_VALUE_EXTENT, Params()
                                        .integer(0, 4)
                                        .integer(0, 4)
                                        .integer(0, 4)
                                        .integer(0xFFFFFFFF, 4)
                                        .integer(0xFFFFFFFF, 4)
                                        .integer(0xFFFFFFFF, 4)}},
         Params().integer(0xFFFFFFFF, 4).integer(0, 4).integer(0xFFFFFFFF, 4),
         0xFF00FFu},
        {"an extent with maximum below minimum is ignored",
         {{CGM_COLOUR_VALUE_EXTENT, rgb(0, 0, 0).rgb(100, 0, 100)}},
         rgb(100, 50, 0),
         0x003264u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same parameters go to all four colour elements, since each stores its result in a
        // different place and all must agree on the scaling.
        ASSERT_EQ(parse(c.declarations + std::vector<Element>{{CGM_LINE_COLOUR, c.colour},
                                                              {CGM_FILL_COLOUR, c.colour},
                                                              {CGM_TEXT_COLOUR, c.colour},
                                                              {CGM_BACKGROUND_COLOUR, c.colour}}),
                  FLT_SUCCESS);
        EXPECT_EQ(reader.look.pen.pen.colour, c.expected);
        EXPECT_EQ(reader.look.brush.brush.colour, c.expected);
        EXPECT_EQ(reader.colours.textColour, c.expected);
        EXPECT_EQ(reader.vector.background, c.expected);
        nextCase();
    }
}

// With 8-bit indices the line type, the hatch index and the continuity of the POLYBEZIER shrink to
// one byte each, while the points after the continuity keep their 16-bit coordinates.
TEST_F(PrecisionTest, IndicesFollowIndexPrecision)
{
    ASSERT_EQ(parse({{CGM_INDEX_PRECISION, words({8})},
                     {CGM_LINE_TYPE, bytes({2})},
                     {CGM_HATCH_INDEX, bytes({4})},
                     {CGM_POLYBEZIER, bytes({1}).raw(points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).bytes)}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.look.pen.pen.style, PEN_DASH);
    EXPECT_EQ(reader.look.brush.brush.hatch, HATCH_FALLING);
    ASSERT_EQ(kernelDouble().lines.size(), 3u);
    // The end points show that the points were read from the second byte on. Taking the continuity
    // as a full word would shift each coordinate by a byte.
    expectPoint(kernelDouble().lines[0].a, 0.0f, 0.0f);
    expectPoint(kernelDouble().lines[2].b, 0.0f, 10.0f);
}

// The replacement carries complete encoded elements as its parameters. The state they set has to
// outlast it: the polyline after it is written in floats and can be read only if the inner
// declarations took effect.
TEST_F(PrecisionTest, DefaultsReplacementAppliesTheElementsItHolds)
{
    MetafileBuilder inner;
    inner.element(CGM_VDC_TYPE, words({1}))
        .element(CGM_VDC_REAL_PRECISION, realPrecision(0, 9, 23))
        .element(CGM_LINE_TYPE, words({3}))
        .element(CGM_POLYLINE, floats({0.0f, 0.0f, 1.0f, 1.0f}));  // a primitive has no place here: not drawn
    ASSERT_EQ(parse({{CGM_METAFILE_DEFAULTS_REPLACEMENT, Params().raw(inner.bytes())},
                     {CGM_POLYLINE, floats({0.5f, 0.5f, 2.0f, 0.25f})}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.declared.precisions.vdc, CGM_FLOAT32);
    EXPECT_EQ(reader.look.pen.pen.style, PEN_DOT);
    // One line, and it ends at (2, 0.25): the polyline inside the replacement, which ends at (1,
    // 1), left no record.
    ASSERT_EQ(kernelDouble().lines.size(), 1u);
    expectPoint(kernelDouble().lines[0].b, 2.0f, 0.25f);

    // An element cut short inside it ends the replacement there; what came before stays.
    Params cut = Params()
                     .raw(MetafileBuilder().element(CGM_VDC_TYPE, words({1})).bytes())
                     .words({0x5044, 0x0003});  // LINE TYPE announcing 4 bytes, holding 2
    // Still a success, although the inner element is incomplete. The VDC type stood before the cut
    // and applies; the line type did not arrive whole, so the pen is solid. The dotted style of
    // the parse above does not carry over either.
    ASSERT_EQ(parse({{CGM_METAFILE_DEFAULTS_REPLACEMENT, cut}}), FLT_SUCCESS);
    EXPECT_EQ(reader.declared.precisions.vdcType, CGM_VDC_REAL);
    EXPECT_EQ(reader.look.pen.pen.style, PEN_SOLID);
}

// A precision the standard does not allow, or one that cannot be read, ends the parse.
TEST_F(PrecisionTest, UndecodableDeclarationsEndTheParse)
{
    // Three kinds of trouble: values outside the permitted set (12 or 64 bits, 0, -8), real forms
    // whose parts do not belong together (floating with 16 and 16, fixed with 9 and 23), and
    // parameters of the wrong length. Length counts in both directions: two words for the VDC type
    // fail just as an empty list does. A width of 8 is fine for indices but not for VDC integers.
    const Element bad[] = {
        {CGM_VDC_TYPE, words({2})},
        {CGM_VDC_TYPE, words({1, 1})},
        {CGM_INTEGER_PRECISION, words({12})},
        {CGM_INTEGER_PRECISION, Params()},
        {CGM_INDEX_PRECISION, words({64})},
        {CGM_COLOUR_PRECISION, words({0})},
        {CGM_COLOUR_INDEX_PRECISION, words({-8})},
        {CGM_REAL_PRECISION, realPrecision(0, 16, 16)},
        {CGM_REAL_PRECISION, words({0, 9})},
        {CGM_VDC_REAL_PRECISION, realPrecision(1, 9, 23)},
        {CGM_VDC_INTEGER_PRECISION, words({8})},
        {CGM_VDC_INTEGER_PRECISION, Params().integer(16, 5)},
    };
    for (const Element& element : bad) {
        SCOPED_TRACE(testing::Message() << element.code.elementClass << "/" << element.code.elementId
                                        << " of " << element.params.bytes.size());
        // The same polyline stands on both sides of the declaration. Exactly one line shows that
        // the drawing before it is kept and that nothing after it is read, since coordinates of
        // unknown width could not be decoded.
        EXPECT_EQ(parse({{CGM_POLYLINE, points({{0, 0}, {1, 1}})},
                         element,
                         {CGM_POLYLINE, points({{0, 0}, {1, 1}})}}),
                  FLT_ERR_FORMAT);
        EXPECT_EQ(kernelDouble().lines.size(), 1u);
        nextCase();
    }
}

// The form in REAL PRECISION is still written as one 16-bit word, because it is an enumerated
// value and INTEGER PRECISION does not affect it; the two widths after it grow to 4 bytes. The
// order matters, as each element is read with what was declared before it.
TEST_F(PrecisionTest, DeclarationsInEveryIntegerPrecision)
{
    // INTEGER PRECISION 32: the following precision elements carry 32-bit integers.
    ASSERT_EQ(parse({{CGM_INTEGER_PRECISION, words({32})},
                     {CGM_VDC_INTEGER_PRECISION, Params().integer(32, 4)},
                     {CGM_REAL_PRECISION, Params().word(0).integer(12, 4).integer(52, 4)},
                     {CGM_COLOUR_INDEX_PRECISION, Params().integer(16, 4)},
                     {CGM_MAXIMUM_COLOUR_INDEX, Params().integer(1000, 2)}}),
              FLT_SUCCESS);
    EXPECT_EQ(reader.declared.precisions.integer, CGM_INT32);
    EXPECT_EQ(reader.declared.precisions.vdc, CGM_INT32);
    EXPECT_EQ(reader.declared.precisions.real, CGM_FLOAT64);
    EXPECT_EQ(reader.declared.precisions.colourIndex, CGM_INT16);
    // 1000 does not fit the default 8-bit colour index. It is read from two bytes because COLOUR
    // INDEX PRECISION 16 was declared just before.
    EXPECT_EQ(reader.declared.precisions.maximumColourIndex, 1000u);
}

// Declaring exactly the defaults changes no kernel call and no record.
TEST_F(PrecisionTest, DeclaredDefaultsLoadAsUndeclaredOnes)
{
    // A body that depends on the defaults in several ways: coordinates, a direct colour, an index
    // and a string. A default that differed from its declared twin would change how some of it is
    // read.
    const std::vector<Element> body = {{CGM_VDC_EXTENT, words({0, 0, 1000, 800})},
                                       {CGM_LINE_COLOUR, rgb(1, 2, 3)},
                                       {CGM_LINE_TYPE, words({2})},
                                       {CGM_POLYLINE, points({{0, 0}, {100, 100}, {200, 0}})},
                                       {CGM_CIRCLE, words({50, 50, 10})},
                                       {CGM_TEXT, words({10, 20, 1}).string("hi")}};
    ASSERT_EQ(parse(body), FLT_SUCCESS);
    // Copies, taken before nextCase(), because the kernel double starts afresh there and the
    // second parse fills it again.
    const std::vector<std::string> plain = kernelDouble().sequence;
    const std::vector<LineObject> lines = kernelDouble().lines;
    nextCase();
    // Spelled out: integer coordinates, 16-bit integers and indices, 16.16 fixed-point reals,
    // 8-bit colours and colour indices, a highest colour index of 63 and the extent 0..255. VDC
    // REAL PRECISION comes last on purpose: with VDC type 0 it must not turn the coordinates into
    // reals.
    const std::vector<Element> defaults = {{CGM_VDC_TYPE, words({0})},
                                           {CGM_INTEGER_PRECISION, words({16})},
                                           {CGM_REAL_PRECISION, realPrecision(1, 16, 16)},
                                           {CGM_INDEX_PRECISION, words({16})},
                                           {CGM_COLOUR_PRECISION, words({8})},
                                           {CGM_COLOUR_INDEX_PRECISION, words({8})},
                                           {CGM_MAXIMUM_COLOUR_INDEX, bytes({63})},
                                           {CGM_COLOUR_VALUE_EXTENT, rgb(0, 0, 0).rgb(255, 255, 255)},
                                           {CGM_VDC_INTEGER_PRECISION, words({16})},
                                           {CGM_VDC_REAL_PRECISION, realPrecision(1, 16, 16)}};
    ASSERT_EQ(parse(defaults + body), FLT_SUCCESS);
    EXPECT_EQ(kernelDouble().sequence, plain);
    // Fatal, since the loop indexes both lists up to the size of the first.
    ASSERT_EQ(kernelDouble().lines.size(), lines.size());
    // Compares each record byte for byte, so the header and the pen index must match as well as
    // the end points.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(std::memcmp(&kernelDouble().lines[i], &lines[i], sizeof(LineObject)), 0) << i;
}

}  // namespace
