// The attribute and primitive emitters, byte for byte: each case builds a
// vector with the extent (0, 0)-(400, 300), scale 80, and gives the elements
// between BEGIN PICTURE BODY and END PICTURE.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/writer_fixture.h"

namespace {

// Parameters as 16-bit big-endian words. The helpers below take coordinates and lengths already in
// VDC, which is the vector's units times 80, so 10 units stand as 800.
Bytes words(std::initializer_list<int32_t> values)
{
    return Params().words(values).bytes;
}
Bytes lineType(int32_t type)
{
    return element(CGM_LINE_TYPE, words({type}));
}
Bytes lineWidth(int32_t width)
{
    return element(CGM_LINE_WIDTH, words({width}));
}
Bytes lineColour(uint8_t r, uint8_t g, uint8_t b)
{
    return element(CGM_LINE_COLOUR, {r, g, b});
}
Bytes interiorStyle(int32_t style)
{
    return element(CGM_INTERIOR_STYLE, words({style}));
}
Bytes hatchIndex(int32_t index)
{
    return element(CGM_HATCH_INDEX, words({index}));
}
Bytes fillColour(uint8_t r, uint8_t g, uint8_t b)
{
    return element(CGM_FILL_COLOUR, {r, g, b});
}
// The coordinates are x, y pairs. A closed outline has to repeat its first point here, since the
// element does not close itself.
Bytes polyline(std::initializer_list<int32_t> coordinates)
{
    return element(CGM_POLYLINE, words(coordinates));
}
Bytes edgeVisibility(int32_t on)
{
    return element(CGM_EDGE_VISIBILITY, words({on}));
}
// EDGE VISIBILITY on, then the pen as EDGE TYPE, WIDTH and COLOUR.
Bytes visibleEdge(int32_t type, int32_t width, uint8_t r, uint8_t g, uint8_t b)
{
    // Holds the full edge group in the order the writer gives it. Cases in which a single edge
    // attribute changes spell out that element instead.
    return concat({edgeVisibility(1), element(CGM_EDGE_TYPE, words({type})),
                   element(CGM_EDGE_WIDTH, words({width})), element(CGM_EDGE_COLOUR, {r, g, b})});
}
Bytes rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return element(CGM_RECTANGLE, words({x1, y1, x2, y2}));
}
// Unlike a closed polyline, this lists the corners once, without returning to the first.
Bytes polygon(std::initializer_list<int32_t> coordinates)
{
    return element(CGM_POLYGON, words(coordinates));
}
Bytes circle(int32_t cx, int32_t cy, int32_t r)
{
    return element(CGM_CIRCLE, words({cx, cy, r}));
}
Bytes characterHeight(int32_t height)
{
    return element(CGM_CHARACTER_HEIGHT, words({height}));
}
Bytes textColour(uint8_t r, uint8_t g, uint8_t b)
{
    return element(CGM_TEXT_COLOUR, {r, g, b});
}

// TEXT or APPEND TEXT: the fixed words, then the count byte and the characters.
Bytes textElement(CgmElementCode code, std::initializer_list<int32_t> fixed, const std::string& characters)
{
    return element(code, Params().words(fixed).string(characters).bytes);
}

// The attributes of pen(0, 1, 0) and brush(1, 0xFFFFFF, 0) at their first use.
const Bytes DEFAULT_LINE = concat({lineType(1), lineWidth(80), lineColour(0, 0, 0)});
// For polygons, whose hollow outline is a polyline in the line colour; the fill colour therefore
// stays that of the brush.
const Bytes HOLLOW_FILL = concat({interiorStyle(0), hatchIndex(1), fillColour(0xFF, 0xFF, 0xFF)});
// A white hollow brush of an ellipse or arc outlined in black: the fill colour
// is the outline's, as readers draw a hollow boundary in the fill colour.
const Bytes HOLLOW_OUTLINED = concat({interiorStyle(0), hatchIndex(1), fillColour(0, 0, 0)});
// Centre (50, 50) and radius 10 at scale 80.
const Bytes CIRCLE_50_50_10 = circle(4000, 4000, 800);

// One vector to build and the body it must give. The build member is a plain function pointer, so
// its lambda cannot capture anything; the name becomes part of the test name, where googletest
// wants it unique and made of letters and digits.
struct EmitCase {
    const char* name;
    void (*build)(TestVector& v);
    Bytes body;
};

// Pen styles 0, 1, 2, 3, 4, 0, 5, -1 give line types 1, 2, 3, 4, 5, 1, 1, 1. The last two repeat
// LINE TYPE 1 because the style has changed even though its line type has not; width and colour
// stay the same and are not written again.
Bytes lineTypeSeries()
{
    Bytes all = concat({DEFAULT_LINE, polyline({0, 0, 800, 800})});
    for (int32_t type : {2, 3, 4, 5, 1, 1, 1})
        all = concat({all, lineType(type), polyline({0, 0, 800, 800})});
    return all;
}

// Hatches 0, 1, 2, 3, 4, 5 give indices 1, 2, 4, 3, 5, 6, so 2 and 3 do not follow the row, and
// the unknown 9 falls back to 1. Style, colour and edge are the same for all the circles, which
// leaves HATCH INDEX as the one attribute before each later circle.
Bytes hatchSeries()
{
    Bytes all = concat({DEFAULT_LINE, interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0),
                        visibleEdge(1, 80, 0, 0, 0), CIRCLE_50_50_10});
    for (int32_t index : {2, 4, 3, 5, 6, 1})
        all = concat({all, hatchIndex(index), CIRCLE_50_50_10});
    return all;
}

// Long enough to pass the 254 characters of a single TEXT: the remaining 46 go to APPEND TEXT and
// begin with 'U', as 254 % 26 is 20.
const std::string LETTERS_300 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}();

// The expected bodies are built from the constants above when the program starts, so those
// constants must stay defined before this table. Within a body the line attributes come first,
// then the fill, then the edge, then the shape itself.
const EmitCase CASES[] = {
    {"lineWritesAllLineAttributesFirst",
     [](TestVector& v) { v.line(10, 20, 100, 270, v.pen(0, 0, 0)); },
     concat({lineType(1), lineWidth(0), lineColour(0, 0, 0),
             element(CGM_POLYLINE, {0x03, 0x20, 0x06, 0x40, 0x1F, 0x40, 0x54, 0x60})})},
    {"samePenWritesNoAttributeAgain",
     [](TestVector& v) {
         // One pen for both lines: the second finds its attributes already in force, and its
         // polyline stands alone.
         const int32_t pen = v.pen(0, 1, 0);
         v.line(0, 0, 10, 10, pen);
         v.line(0, 0, 20, 20, pen);
     },
     concat({DEFAULT_LINE, polyline({0, 0, 800, 800}), polyline({0, 0, 1600, 1600})})},
    {"penOfAnotherColourWritesLineColourAlone",
     [](TestVector& v) {
         v.line(0, 0, 10, 10, v.pen(0, 1, 0));
         // Another pen, but of the same style and width: the writer compares attribute values and
         // not pen numbers, so LINE COLOUR is all that changes.
         v.line(0, 0, 10, 10, v.pen(0, 1, packRgb(0x99, 0x66, 0x33)));
     },
     concat({DEFAULT_LINE, polyline({0, 0, 800, 800}), lineColour(0x99, 0x66, 0x33), polyline({0, 0, 800, 800})})},
    {"penStylesMapToLineTypes",  // 0..4, then 5 and -1 solid, each written again
     [](TestVector& v) {
         for (uint32_t style : {0u, 1u, 2u, 3u, 4u, 0u, 5u, 0xFFFFFFFFu})
             v.line(0, 0, 10, 10, v.pen(style, 1, 0));
     },
     lineTypeSeries()},
    {"penWidthIsScaledLikeALength",
     [](TestVector& v) {
         // 3 * 80 = 240, and the sign of -3 is kept. 70000 * 80 is 5600000, which is held at 32767
         // (0x7FFF).
         for (int32_t width : {3, -3, 70000})
             v.line(0, 0, 10, 10, v.pen(0, width, 0));
     },
     concat({lineType(1), lineWidth(240), lineColour(0, 0, 0), polyline({0, 0, 800, 800}), lineWidth(-240),
             polyline({0, 0, 800, 800}), element(CGM_LINE_WIDTH, {0x7F, 0xFF}), polyline({0, 0, 800, 800})})},
    {"missingPenWritesNothingAndKeepsTheGroupForced",
     [](TestVector& v) {
         // There is no pen 99. The line is still written, without attributes, and the group counts
         // as not yet written, so the next pen gives all three of its elements.
         v.line(0, 0, 10, 10, 99);
         v.line(0, 0, 10, 10, v.pen(0, 1, 0));
     },
     concat({polyline({0, 0, 800, 800}), DEFAULT_LINE, polyline({0, 0, 800, 800})})},
    {"polygonIsAClosedFivePointPolyline",
     [](TestVector& v) {
         // A hollow brush leaves the shape a polyline of five points, the first repeated at the
         // end, though it is an upright rectangle. The fill attributes are written all the same.
         v.polygon({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, v.pen(0, 1, 0), v.brush(1, 0xFFFFFF, 0));
     },
     concat({DEFAULT_LINE, HOLLOW_FILL, polyline({0, 0, 32000, 0, 32000, 24000, 0, 24000, 0, 0})})},
    {"hatchedRectangleIsARectangleOutlinedByItsEdge",
     [](TestVector& v) {
         // Brush style 2 becomes interior style 3, and hatch 3 happens to keep its number. The pen
         // is written twice, as line attributes and as edge attributes, since the outline of a
         // RECTANGLE is its edge.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(0, 1, 0), v.brush(2, packRgb(0xFF, 0, 0), 3));
     },
     concat({DEFAULT_LINE, interiorStyle(3), hatchIndex(3), fillColour(0xFF, 0, 0), visibleEdge(1, 80, 0, 0, 0),
             rectangle(0, 0, 800, 800)})},
    {"filledRectangleRunsFromItsFirstCornerToItsThird",  // (10, 20) to (30, 5), as a RECTANGLE reads back
     [](TestVector& v) {
         // The corners are not sorted: the first, (10, 20), gives (800, 1600) and the third, (30,
         // 5), gives (2400, 400), so y runs downwards in the element. Pen style 1 and width 2 give
         // type 2 and width 160 for the line and the edge alike.
         v.polygon({{10, 20}, {30, 20}, {30, 5}, {10, 5}}, v.pen(1, 2, packRgb(0, 0, 0xFF)),
                   v.brush(0, packRgb(0, 0xFF, 0), 0));
     },
     concat({lineType(2), lineWidth(160), lineColour(0, 0, 0xFF), interiorStyle(1), hatchIndex(1),
             fillColour(0, 0xFF, 0), visibleEdge(2, 160, 0, 0, 0xFF), rectangle(800, 1600, 2400, 400)})},
    {"otherFilledQuadrilateralsArePolygons",  // slanted; an upright rectangle turning the other way
     [](TestVector& v) {
         const int32_t pen = v.pen(0, 1, 0), brush = v.brush(0, 0, 0);
         v.polygon({{0, 0}, {10, 0}, {15, 10}, {5, 10}}, pen, brush);
         // Upright, but its first side runs along y and not along x, so it does not count as a
         // RECTANGLE. The brush and the edge are those of the polygon before it, so no attribute
         // comes between the two.
         v.polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, pen, brush);
     },
     concat({DEFAULT_LINE, interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0), visibleEdge(1, 80, 0, 0, 0),
             polygon({0, 0, 800, 0, 1200, 800, 400, 800}), polygon({0, 0, 0, 800, 800, 800, 800, 0})})},
    {"nullPenTurnsTheEdgeOffAndKeepsTheEdgeGroupForced",
     [](TestVector& v) {
         const int32_t brush = v.brush(0, 0, 0);
         // Pen style 5 switches the edge off without giving its type, width or colour. Its line
         // type is still written, as solid.
         v.polygon({{0, 0}, {10, 0}, {15, 10}, {0, 10}}, v.pen(5, 1, 0), brush);
         // The first visible edge, so all of its attributes are written although none has changed
         // from a known value. LINE TYPE 1 comes again as the style goes from 5 to 0.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(0, 1, 0), brush);
         // Nothing has changed since the rectangle before: no attribute is written.
         v.polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, v.pen(0, 1, 0), brush);
     },
     concat({DEFAULT_LINE, interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0), edgeVisibility(0),
             polygon({0, 0, 800, 0, 1200, 800, 0, 800}), lineType(1), visibleEdge(1, 80, 0, 0, 0),
             rectangle(0, 0, 800, 800), rectangle(0, 0, 1600, 1600)})},
    {"edgeAttributesAreWrittenWhenTheyChange",  // like the line attributes, each on its own
     [](TestVector& v) {
         const int32_t brush = v.brush(0, 0, 0);
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(0, 1, 0), brush);
         // The new colour is written twice, for the line and for the edge, because each group
         // keeps its own record of what was last written.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(0, 1, packRgb(0x99, 0x66, 0x33)), brush);
         // The line attributes follow the null pen back to solid and black, but the edge is just
         // made invisible: the record of its type, width and colour stays as the second rectangle
         // left it.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(5, 1, 0), brush);
         // The edge comes back with EDGE VISIBILITY and the new type 4. Its colour was last
         // written as this same 0x99, 0x66, 0x33, so it is left out, while LINE COLOUR, black in
         // between, has to be written again.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(3, 1, packRgb(0x99, 0x66, 0x33)), brush);
     },
     concat({DEFAULT_LINE, interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0), visibleEdge(1, 80, 0, 0, 0),
             rectangle(0, 0, 800, 800), lineColour(0x99, 0x66, 0x33), element(CGM_EDGE_COLOUR, {0x99, 0x66, 0x33}),
             rectangle(0, 0, 800, 800), lineType(1), lineColour(0, 0, 0), edgeVisibility(0),
             rectangle(0, 0, 800, 800), lineType(4), lineColour(0x99, 0x66, 0x33),
             edgeVisibility(1), element(CGM_EDGE_TYPE, words({4})), rectangle(0, 0, 800, 800)})},
    {"brushThatDoesNotFillKeepsTheOutline",  // a pattern brush, a missing brush
     [](TestVector& v) {
         const int32_t pen = v.pen(0, 1, 0);
         // Brush style 3 gives interior style 2, yet the polygon is drawn as a closed polyline and
         // no edge element is written.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pen, v.brush(3, 0, 0));
         // A missing brush writes no fill attributes at all; the outline is kept as for the
         // pattern brush.
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, pen, 99);
     },
     concat({DEFAULT_LINE, interiorStyle(2), hatchIndex(1), fillColour(0, 0, 0),
             polyline({0, 0, 800, 0, 800, 800, 0, 800, 0, 0}), polyline({0, 0, 800, 0, 800, 800, 0, 800, 0, 0})})},
    {"filledRectangleWithoutAPenWritesNoLineNorEdge",
     [](TestVector& v) { v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 99, v.brush(0, 0, 0)); },
     concat({interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0), rectangle(0, 0, 800, 800)})},
    // solid 1, hollow 0, hatched 3, any other 2 (pattern); a filled one's pen is its edge too, a
    // hollow one turns the edges off
    {"brushStylesMapToInteriorStyles",
     [](TestVector& v) {
         // Styles 0, 1, 2 and 7 give interior styles 1, 0, 3 and 2. When the hatched circle turns
         // the edge on again, EDGE VISIBILITY is enough, because the type, width and colour of the
         // first circle still hold.
         const int32_t pen = v.pen(0, 1, 0);
         for (uint32_t style : {0u, 1u, 2u, 7u})
             v.ellipse(50, 50, 10, 10, pen, v.brush(style, 0, 0));
     },
     concat({DEFAULT_LINE, interiorStyle(1), hatchIndex(1), fillColour(0, 0, 0), visibleEdge(1, 80, 0, 0, 0),
             CIRCLE_50_50_10,
             interiorStyle(0), edgeVisibility(0), CIRCLE_50_50_10,  // hollow: outlined by the line, edges off
             interiorStyle(3), edgeVisibility(1), CIRCLE_50_50_10, interiorStyle(2), CIRCLE_50_50_10})},
    {"hatchStylesMapToHatchIndicesWhateverTheStyle",  // solid brushes: 0..5, then 9
     [](TestVector& v) {
         // The hatch is translated even for solid brushes, so a change of hatch alone writes HATCH
         // INDEX.
         const int32_t pen = v.pen(0, 1, 0);
         for (int32_t hatch : {0, 1, 2, 3, 4, 5, 9})
             v.ellipse(50, 50, 10, 10, pen, v.brush(0, 0, hatch));
     },
     hatchSeries()},
    {"fillGroupIsWrittenAtTheFirstShapeAfterLines",
     [](TestVector& v) {
         // A line never writes the fill group; it waits for the first shape that has a brush. The
         // line attributes are already in force by then and are not repeated.
         const int32_t pen = v.pen(0, 1, 0);
         v.line(0, 0, 10, 10, pen);
         v.ellipse(50, 50, 10, 10, pen, v.brush(1, 0xFFFFFF, 0));
     },
     concat({DEFAULT_LINE, polyline({0, 0, 800, 800}), HOLLOW_OUTLINED, CIRCLE_50_50_10})},
    {"polygonWithAMissingCornerWritesNothing",
     [](TestVector& v) {
         v.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, v.pen(0, 1, 0), v.brush(1, 0, 0));
         // No point has this number. The corners are looked up before any attribute goes out, so
         // the body is empty, unlike that of an ellipse without its centre.
         v.item<PolygonItem>(0).corners[2] = 9999;
     },
     {}},
    {"circle",
     [](TestVector& v) { v.ellipse(50, 50, 10, 10, v.pen(0, 1, 0), v.brush(1, 0xFFFFFF, 0)); },
     concat({DEFAULT_LINE, HOLLOW_OUTLINED, CIRCLE_50_50_10})},
    {"ellipseOnItsAxes",
     [](TestVector& v) { v.ellipse(50, 50, 10, 5, v.pen(0, 1, 0), v.brush(1, 0xFFFFFF, 0)); },
     concat({DEFAULT_LINE, HOLLOW_OUTLINED, element(CGM_ELLIPSE, words({4000, 4000, 4800, 4000, 4000, 4400}))})},
    {"arcFromStartToEndVector",
     [](TestVector& v) { v.arc(50, 50, 10, {60, 50}, {50, 60}, v.pen(0, 1, 0), v.brush(1, 0xFFFFFF, 0)); },
     concat({DEFAULT_LINE, HOLLOW_OUTLINED, element(CGM_CIRCULAR_ARC_CENTRE, words({4000, 4000, 800, 0, 0, 800, 800}))})},
    {"ellipseWithoutCentreLeavesItsAttributes",
     [](TestVector& v) {
         v.ellipse(50, 50, 10, 10, v.pen(0, 1, 0), v.brush(1, 0xFFFFFF, 0));
         // The attributes go out before the centre is looked up, so they stand in the body without
         // a CIRCLE after them.
         v.item<EllipseItem>(0).centre = 9999;
     },
     concat({DEFAULT_LINE, HOLLOW_OUTLINED})},
    {"pointsFarOutsideAreHeldAtTheEdgeOfVdc",
     [](TestVector& v) {
         const int32_t pen = v.pen(0, 1, 0);
         // 800 * 80 = 64000 is held at 32767 and -600 * 80 = -48000 at -32768, each coordinate by
         // itself.
         v.line(0, 0, 800, -600, pen);
         // The end of the horizontal axis, (390 + 20) * 80 = 32800, is held at 32767; the other
         // points fit in 16 bits as they are.
         v.ellipse(390, 290, 20, 30, pen, v.brush(1, 0xFFFFFF, 0));
         // the start vector (48000, 12000) is halved as a whole and keeps its direction
         v.arc(-200, 0, 10, {400, 150}, {-200, 300}, pen, v.brush(1, 0xFFFFFF, 0));
     },
     concat({DEFAULT_LINE, polyline({0, 0, 32767, -32768}), HOLLOW_OUTLINED,
             element(CGM_ELLIPSE, words({31200, 23200, 32767, 23200, 31200, 25600})),
             element(CGM_CIRCULAR_ARC_CENTRE, words({-16000, 0, 24000, 6000, 0, 24000, 800}))})},
    {"firstTextWritesHeightAndColour",
     [](TestVector& v) { v.text(0, 0, "abc", 10, packRgb(0xFF, 0, 0)); },
     concat({element(CGM_CHARACTER_HEIGHT, {0x03, 0x20}), element(CGM_TEXT_COLOUR, {0xFF, 0x00, 0x00}),
             element(CGM_TEXT, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 'a', 'b', 'c'})})},
    {"textWithTheSameAttributesWritesTextAlone",
     [](TestVector& v) {
         // The words of a TEXT are x, y and a flag that is 1 when the text is complete; a longer
         // text has 0 there and 1 in its APPEND TEXT.
         v.text(0, 0, "abc", 10, 0);
         v.text(10, 20, "de", 10, 0);
     },
     concat({characterHeight(800), textColour(0, 0, 0), textElement(CGM_TEXT, {0, 0, 1}, "abc"),
             textElement(CGM_TEXT, {800, 1600, 1}, "de")})},
    {"textOfAnotherHeightWritesCharacterHeightAlone",
     [](TestVector& v) {
         v.text(0, 0, "abc", 10, 0);
         // Height 20 gives 1600. The colour is unchanged and not written again.
         v.text(0, 0, "abc", 20, 0);
     },
     concat({characterHeight(800), textColour(0, 0, 0), textElement(CGM_TEXT, {0, 0, 1}, "abc"), characterHeight(1600),
             textElement(CGM_TEXT, {0, 0, 1}, "abc")})},
    {"textOfFourCharactersGetsAFillByte",
     [](TestVector& v) { v.text(0, 0, "abcd", 10, 0); },
     concat({characterHeight(800), textColour(0, 0, 0),
             {0x40, 0x8B, 0, 0, 0, 0, 0, 1, 4, 'a', 'b', 'c', 'd', 0x00}})},
    {"textOf24CharactersTakesTheLongForm",
     [](TestVector& v) { v.text(0, 0, "abcdefghijklmnopqrstuvwx", 10, 0); },
     concat({characterHeight(800), textColour(0, 0, 0), {0x40, 0x9F, 0x00, 0x1F, 0, 0, 0, 0, 0, 1, 24},
             {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u',
              'v', 'w', 'x', 0x00}})},
    {"textOf254CharactersIsOneText",
     [](TestVector& v) { v.text(0, 0, LETTERS_300.substr(0, 254), 10, 0); },
     concat({characterHeight(800), textColour(0, 0, 0), textElement(CGM_TEXT, {0, 0, 1}, LETTERS_300.substr(0, 254))})},
    {"longerTextContinuesInAppendText",
     [](TestVector& v) { v.text(0, 0, LETTERS_300, 10, 0); },
     concat({characterHeight(800), textColour(0, 0, 0), textElement(CGM_TEXT, {0, 0, 0}, LETTERS_300.substr(0, 254)),
             textElement(CGM_APPEND_TEXT, {1}, LETTERS_300.substr(254))})},
    {"emptyTextWritesNothingAndKeepsTheTextForced",
     [](TestVector& v) {
         // An empty text is skipped before its attributes are written or recorded.
         v.text(0, 0, "", 10, packRgb(0xFF, 0, 0));
         // Height 0 and colour 0 are still written. Had the first text counted as written, or had
         // the record simply begun at zero, one or both of them would be missing here.
         v.text(0, 0, "a", 0, 0);
     },
     concat({characterHeight(0), textColour(0, 0, 0), textElement(CGM_TEXT, {0, 0, 1}, "a")})},
    {"turnedTextWritesItsOrientationUntilTheAngleChanges",  // a quarter turn, upright, 30 degrees
     [](TestVector& v) {
         // Angles are in tenths of a degree. The element holds the up vector and then the base
         // vector: at 90 degrees up is (-10000, 0) and base is (0, 10000).
         v.text(0, 0, "a", 10, 0, v.font(900, 900));
         v.text(0, 0, "a", 10, 0, v.font(0, 0));
         // A missing font counts as upright, which is already in force, so no orientation is
         // written.
         v.text(0, 0, "a", 10, 0, 99);
         // At 30 degrees the up vector is (-5000, 8660) and the base vector (8660, 5000), 10000
         // times the sine and cosine.
         const int32_t thirty = v.font(300, 300);
         v.text(0, 0, "a", 10, 0, thirty);
         v.text(0, 0, "a", 10, 0, thirty);
         // The first angle turns the base vector and the second the up vector: base stays at 30
         // degrees while up returns to (0, 10000).
         v.text(0, 0, "a", 10, 0, v.font(300, 0));  // characters upright on a turned baseline
     },
     concat({characterHeight(800), textColour(0, 0, 0), element(CGM_CHARACTER_ORIENTATION, words({-10000, 0, 0, 10000})),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), element(CGM_CHARACTER_ORIENTATION, words({0, 10000, 10000, 0})),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), textElement(CGM_TEXT, {0, 0, 1}, "a"),
             element(CGM_CHARACTER_ORIENTATION, words({-5000, 8660, 8660, 5000})), textElement(CGM_TEXT, {0, 0, 1}, "a"),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), element(CGM_CHARACTER_ORIENTATION, words({0, 10000, 8660, 5000})),
             textElement(CGM_TEXT, {0, 0, 1}, "a")})},
    {"widenedTextLengthensItsBaseVector",  // twice as wide; half as wide turned a quarter; as wide as its face
     [](TestVector& v) {
         // The width is compared with the height without its sign: 2000 to 1000 makes the base
         // vector twice as long as the up vector. The longer one is kept at 10000, so it is up
         // that shrinks to 5000.
         v.text(0, 0, "a", 10, 0, v.font(0, 0, 2000, -1000));
         // 500 to 1000 halves the base vector to 5000, and the quarter turn applies to both
         // vectors.
         v.text(0, 0, "a", 10, 0, v.font(900, 900, 500, -1000));
         v.text(0, 0, "a", 10, 0, v.font(0, 0, 1000, -1000));
         // Width 0 means the natural width of the face, the same ratio as 1000 to 1000, so the
         // orientation in force is not repeated.
         v.text(0, 0, "a", 10, 0, v.font(0, 0, 0, -1000));
     },
     concat({characterHeight(800), textColour(0, 0, 0), element(CGM_CHARACTER_ORIENTATION, words({0, 5000, 10000, 0})),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), element(CGM_CHARACTER_ORIENTATION, words({-10000, 0, 0, 5000})),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), element(CGM_CHARACTER_ORIENTATION, words({0, 10000, 10000, 0})),
             textElement(CGM_TEXT, {0, 0, 1}, "a"), textElement(CGM_TEXT, {0, 0, 1}, "a")})},
    {"textWithoutPositionLeavesItsAttributes",
     [](TestVector& v) {
         v.text(0, 0, "abc", 10, 0);
         // As with the ellipse, height and colour go out before the position is looked up, and no
         // TEXT follows them.
         v.item<TextItem>(0).position = 9999;
     },
     concat({characterHeight(800), textColour(0, 0, 0)})},
};

// Every case gets a fixture of its own, so none inherits attributes that an earlier one has
// written.
class WriterEmitTest : public WriterTest, public ::testing::WithParamInterface<EmitCase> {};

// Whether an element of the class and id stands in a picture body.
bool holdsElement(const Bytes& body, int32_t elementClass, int32_t elementId)
{
    // Steps from header to header, so that parameter bytes which look like a header are not
    // mistaken for one. The 16-bit header holds the class in 4 bits, the id in 7 and the length in
    // 5: 0x408B is class 4, id 4, 11 bytes of parameters.
    for (size_t at = 0; at + 2 <= body.size();) {
        const unsigned header = body[at] << 8 | body[at + 1];
        size_t length = header & 31;
        at += 2;
        // A length of 31 marks the long form, whose real length is in the next word.
        if (length == 31 && at + 2 <= body.size()) {
            // The mask drops the top bit, which announces a further part. The walk takes an
            // element as a single part, so a body with elements split into parts would lead it
            // astray.
            length = (body[at] << 8 | body[at + 1]) & 0x7FFF;
            at += 2;
        }
        if (static_cast<int32_t>(header >> 12) == elementClass &&
            static_cast<int32_t>(header >> 5 & 127) == elementId)
            return true;
        // Parameters of odd length are followed by a fill byte that the length does not count: 11
        // bytes take up 12.
        at += length + (length & 1);
    }
    return false;
}

TEST_P(WriterEmitTest, WritesTheElementsOfTheObjects)
{
    GetParam().build(vector);
    // The save happens in body(), so edgeWidthsDeclared is looked at after it.
    const Bytes written = body();
    // Compared as hex text, so that a failure shows the bytes in readable form.
    EXPECT_EQ(hex(written), hex(GetParam().body));
    // Holds in both directions: the declaration must be there when the body has an EDGE WIDTH
    // (class 5, id 28) and must be absent when it has none.
    EXPECT_EQ(edgeWidthsDeclared, holdsElement(written, 5, 28)) << "EDGE WIDTH goes with its mode";
}

INSTANTIATE_TEST_SUITE_P(Objects, WriterEmitTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, TextWithoutCharactersAddressWritesNothing)
{
    vector.text(0, 0, "abc", 10, 0);
    TextItem& item = vector.item<TextItem>(0);
    // Kept so that the address can be put back once the save is done.
    const char* characters = loadAddress(item.text);
    storeAddress(item.text, nullptr);
    const Bytes written = body();
    storeAddress(item.text, characters);  // the kernel releases it
    // Not even height and colour are written, in contrast to a text whose position is missing.
    EXPECT_TRUE(written.empty());
}

}  // namespace
