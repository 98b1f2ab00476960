// The vector kernel's object model, through the exported entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/vector_kernel.h"
#include "kernel/reference_vector_kernel.h"

namespace {

// The fourth word is set to zero, so two points made here from the same numbers are equal bit for
// bit. The sharing tests further down depend on that.
VectorPoint point(float x, float y, float z = 0)
{
    return {x, y, z, 0};
}

// The size and type in the header must be right, since vkAddLine answers 0 for a short size or
// another type. The pen is a plain index that the add takes even when the vector has no such pen.
LineObject line(VectorPoint a, VectorPoint b, int32_t pen)
{
    return {{sizeof(LineObject), OBJECT_LINE, 0, 0}, a, b, pen};
}

// The corners run from (left, top) through (right, top) and (right, bottom) to (left, bottom). The
// checks rely on this order: corners[2] is the right bottom one, which is (f + 1, 1) for the
// polygons of addMixed.
PolygonObject polygon(float left, float top, float right, float bottom, int32_t pen, int32_t brush)
{
    return {{sizeof(PolygonObject), OBJECT_POLYGON, 0, 0},
            {point(left, top), point(right, top), point(right, bottom), point(left, bottom)},
            pen,
            brush};
}

// The start lies radiusX along x from the centre and the end radiusY along y. A centre of (50, 60)
// with radii 7 and -8 gives a start of (57, 60) and an end of (50, 52), so a negative radius turns
// the end to the other side.
EllipseObject ellipse(VectorPoint centre, float radiusX, float radiusY, int32_t pen, int32_t brush)
{
    EllipseObject object{};
    object.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    object.centre = centre;
    object.start = point(centre.x + radiusX, centre.y);
    object.end = point(centre.x, centre.y + radiusY);
    object.fullFigure = 0;
    object.radiusX = radiusX;
    object.radiusY = radiusY;
    // The two words get values that differ from each other, so a layout that dropped or swapped
    // them would show when they are read back.
    object.word76 = 76;
    object.word80 = 80;
    object.pen = pen;
    object.brush = brush;
    return object;
}

// Just the address of the characters goes into the record, so they must live until vkAddText has
// run. A null address is let through on purpose: BadArgumentsChangeNothing uses it to build a text
// that must be refused.
TextObject text(VectorPoint position, const char* characters, int32_t font)
{
    TextObject object{};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position = position;
    object.colour = packRgb(1, 2, 3);
    object.word36 = 36;
    object.font = font;
    object.width = 40.5f;
    object.height = 9.f;
    object.word52 = 52;
    object.word56 = 56;
    object.word60 = 60;
    storeAddress(object.text, characters);
    return object;
}

// The function returns a value, so it cannot use ASSERT, which needs a void function. A missing
// item is recorded as a failure and a zero point stands in for it, which lets the caller go on
// without reading through null.
const VectorPoint& pointAt(const VectorHandle& vector, uint32_t index)
{
    const void* item = vkGetItem(&vector.points, static_cast<int32_t>(index));
    EXPECT_NE(item, nullptr) << "point " << index;
    static const VectorPoint missing{};
    return item ? *static_cast<const VectorPoint*>(item) : missing;
}

template <typename Item>
const Item& objectAt(const VectorHandle& vector, int32_t index)
{
    const void* item = vkGetItem(&vector.objects, index);
    EXPECT_NE(item, nullptr) << "object " << index;
    static const Item missing{};
    return item ? *static_cast<const Item*>(item) : missing;
}

// Compares x, y and z as floats and leaves the fourth word out. Zero and negative zero pass as
// equal here, so tests that care about the exact bits use memcmp instead.
void expectPoint(const VectorHandle& vector, uint32_t index, VectorPoint expected)
{
    const VectorPoint& got = pointAt(vector, index);
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.z, expected.z);
}

// Every vector of a test is released by its end.
class VectorModelTest : public ::testing::Test {
protected:
    // The block count belongs to no single vector, so it must be zero before a test can judge its
    // own. A failed ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(kernel::liveVectorBlocks(), 0); }
    // A test has to call vkFree on what it filled before it ends. One that returns early at a
    // failed ASSERT skips those calls, so a second failure here may just follow from the first.
    void TearDown() override { EXPECT_EQ(kernel::liveVectorBlocks(), 0); }

    // One object of each type with its pen, brush and font, in a fresh vector.
    static void fill(VectorHandle& vector, char* characters)
    {
        // The numbers differ from the defaults of an empty vector, so expectFilled can tell stored
        // values from zeros.
        const PenDescriptor pen{sizeof(PenDescriptor), 1, {PEN_DASH, 3, 3, packRgb(255, 0, 0)}};
        const BrushDescriptor brush{
            sizeof(BrushDescriptor), 1, {BRUSH_HATCHED, packRgb(0, 255, 0), HATCH_CROSS}};
        FontDescriptor font{sizeof(FontDescriptor), 1, {}};
        std::strcpy(font.font.faceName, "Arial");
        // vkInit sets up the whole record, so callers may hand in one they have not initialised.
        // An ASSERT that fails in here leaves fill() alone and not the test that called it.
        ASSERT_EQ(vkInit(&vector), 1);
        vector.extentMax = point(400, 300);
        vector.readerWord = 1;
        vector.background = packRgb(10, 20, 30);
        vector.viewport = {1, 2, 3, 4};
        ASSERT_EQ(vkAddPen(&vector, &pen), 0);
        // The same pen added again is not merged with the first: it gets index 1. The line and the
        // polygon below refer to that second pen, the ellipse to the first.
        ASSERT_EQ(vkAddPen(&vector, &pen), 1);
        ASSERT_EQ(vkAddBrush(&vector, &brush), 0);
        ASSERT_EQ(vkAddFont(&vector, &font), 0);
        const LineObject first = line(point(1, 2, 3), point(4, 5), 1);
        const PolygonObject box = polygon(10, 20, 30, 40, 1, 0);
        const EllipseObject arc = ellipse(point(50, 60), 7, -8, 0, 0);
        const TextObject label = text(point(70, 80), characters, 0);
        ASSERT_EQ(vkAddLine(&vector, &first), 1);
        ASSERT_EQ(vkAddPolygon(&vector, &box), 1);
        ASSERT_EQ(vkAddEllipse(&vector, &arc), 1);
        ASSERT_EQ(vkAddText(&vector, &label), 1);
    }

    // What fill() put in, read back through the items and their point indices.
    static void expectFilled(const VectorHandle& vector, const char* characters)
    {
        EXPECT_EQ(vector.objects.count, 4);
        // The line brings two points, the polygon four, the ellipse three and the text one, ten in
        // all. None is shared, as the polygon's first corner (10, 20) is not the line's end (4,
        // 5).
        EXPECT_EQ(vector.points.count, 2 + 4 + 3 + 1);
        EXPECT_EQ(vector.pens.count, 2);
        EXPECT_EQ(vector.brushes.count, 1);
        EXPECT_EQ(vector.fonts.count, 1);
        EXPECT_EQ(vector.extentMax.x, 400);
        EXPECT_EQ(vector.readerWord, 1);
        EXPECT_EQ(vector.background, packRgb(10, 20, 30));
        EXPECT_EQ(vector.viewport.bottom, 4);

        const auto* pen = static_cast<const PenDescriptor*>(vkGetItem(&vector.pens, 1));
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->size, sizeof(PenDescriptor));
        EXPECT_EQ(pen->pen.style, PEN_DASH);
        EXPECT_EQ(pen->pen.colour, packRgb(255, 0, 0));
        const auto* brush = static_cast<const BrushDescriptor*>(vkGetItem(&vector.brushes, 0));
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->brush.hatch, HATCH_CROSS);
        const auto* font = static_cast<const FontDescriptor*>(vkGetItem(&vector.fonts, 0));
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->font.faceName, "Arial");

        const auto& first = objectAt<LineItem>(vector, 0);
        // The header keeps the size of the record the caller passed, although the stored item
        // holds point indices in place of the points themselves.
        EXPECT_EQ(first.header.size, sizeof(LineObject));
        EXPECT_EQ(first.header.type, OBJECT_LINE);
        expectPoint(vector, first.a, point(1, 2, 3));
        expectPoint(vector, first.b, point(4, 5));
        EXPECT_EQ(first.pen, 1);

        const auto& box = objectAt<PolygonItem>(vector, 1);
        EXPECT_EQ(box.header.type, OBJECT_POLYGON);
        expectPoint(vector, box.corners[0], point(10, 20));
        expectPoint(vector, box.corners[1], point(30, 20));
        expectPoint(vector, box.corners[2], point(30, 40));
        expectPoint(vector, box.corners[3], point(10, 40));
        EXPECT_EQ(box.pen, 1);
        EXPECT_EQ(box.brush, 0);

        const auto& arc = objectAt<EllipseItem>(vector, 2);
        EXPECT_EQ(arc.header.type, OBJECT_ELLIPSE);
        expectPoint(vector, arc.centre, point(50, 60));
        expectPoint(vector, arc.start, point(57, 60));
        // The end is 60 - 8 = 52 in y, and the negative radius below comes back with its sign.
        expectPoint(vector, arc.end, point(50, 52));
        EXPECT_EQ(arc.fullFigure, 0);
        EXPECT_EQ(arc.radiusX, 7);
        EXPECT_EQ(arc.radiusY, -8);
        EXPECT_EQ(arc.word76, 76u);
        EXPECT_EQ(arc.word80, 80u);

        const auto& label = objectAt<TextItem>(vector, 3);
        EXPECT_EQ(label.header.size, sizeof(TextObject));
        EXPECT_EQ(label.header.type, OBJECT_TEXT);
        expectPoint(vector, label.position, point(70, 80));
        EXPECT_EQ(label.colour, packRgb(1, 2, 3));
        EXPECT_EQ(label.word36, 36u);
        EXPECT_EQ(label.font, 0);
        EXPECT_EQ(label.width, 40.5f);
        EXPECT_EQ(label.height, 9.f);
        EXPECT_EQ(label.word52, 52u);
        EXPECT_EQ(label.word56, 56u);
        EXPECT_EQ(label.word60, 60u);
        ASSERT_NE(loadAddress(label.text), nullptr);
        // The pointers must differ as well as the strings match; equal characters alone would also
        // be found if the vector had kept the caller's address.
        EXPECT_NE(loadAddress(label.text), characters);  // the vector's own copy
        EXPECT_STREQ(loadAddress(label.text), characters);
    }
};

// The record is first filled with non-zero bytes, so the zeros found afterwards can only come from
// vkInit. Initialising takes no block, yet vkFree still answers 1 for such a vector.
TEST_F(VectorModelTest, InitGivesAnEmptyVectorThatHoldsNothing)
{
    VectorHandle vector;
    std::memset(&vector, 0xCD, sizeof vector);
    ASSERT_EQ(vkInit(&vector), 1);
    EXPECT_EQ(kernel::liveVectorBlocks(), 0);
    for (const VectorArray* array :
         {&vector.objects, &vector.points, &vector.pens, &vector.fonts, &vector.brushes}) {
        EXPECT_EQ(array->count, 0);
        EXPECT_EQ(vkGetItem(array, 0), nullptr);
    }
    EXPECT_EQ(vector.extentMin.x, 0);
    EXPECT_EQ(vector.background, 0u);
    EXPECT_EQ(vkFree(&vector), 1);
}

TEST_F(VectorModelTest, ItemsKeepTheRecordLayoutsWithPointIndices)
{
    char characters[] = "Hello, CGM";
    VectorHandle vector;
    fill(vector, characters);
    // "changed" takes 8 bytes with its terminator and fits the 11 of the array. If the vector had
    // kept the address, expectFilled would now read the new word.
    std::strcpy(characters, "changed");  // the caller's buffer may change after the add
    expectFilled(vector, "Hello, CGM");
    EXPECT_GT(kernel::liveVectorBlocks(), 0);
    EXPECT_EQ(vkFree(&vector), 1);
    // vkFree also resets the record: the count reads 0 and no item can be fetched through it
    // afterwards.
    EXPECT_EQ(vector.objects.count, 0);
    EXPECT_EQ(vkGetItem(&vector.objects, 0), nullptr);
}

// The destination starts with five objects and must end with the source's four, so a copy that
// appended or left old objects behind would fail. The blocks the destination held before are
// checked by TearDown, which wants none left.
TEST_F(VectorModelTest, CopyIsDeepAndReplacesTheDestination)
{
    char characters[] = "deep";
    VectorHandle source;
    fill(source, characters);
    VectorHandle destination;
    char older[] = "older content";
    fill(destination, older);
    const LineObject extra = line(point(0, 0), point(1, 1), 0);
    ASSERT_EQ(vkAddLine(&destination, &extra), 1);

    ASSERT_EQ(vkCopy(&destination, &source), 1);
    // The source is freed before the copy is read, so anything the copy had merely borrowed would
    // be gone by then.
    EXPECT_NE(vkGetItem(&destination.points, 0), vkGetItem(&source.points, 0));
    ASSERT_EQ(vkFree(&source), 1);
    expectFilled(destination, "deep");

    // A copy of the copy, and of an empty vector.
    VectorHandle again;
    ASSERT_EQ(vkInit(&again), 1);
    ASSERT_EQ(vkCopy(&again, &destination), 1);
    expectFilled(again, "deep");
    // The freed source record is initialised again to serve as the empty vector. Copying it over a
    // filled one must leave no objects behind in the destination.
    ASSERT_EQ(vkInit(&source), 1);
    ASSERT_EQ(vkCopy(&again, &source), 1);
    EXPECT_EQ(again.objects.count, 0);
    EXPECT_EQ(vkFree(&again), 1);
    EXPECT_EQ(vkFree(&destination), 1);
    EXPECT_EQ(vkFree(&source), 1);
}

TEST_F(VectorModelTest, ArraysGrowAndKeepEveryItem)
{
    VectorHandle vector;
    ASSERT_EQ(vkInit(&vector), 1);
    constexpr int LINES = 5000;
    for (int i = 0; i < LINES; ++i) {
        // Line i ends at (i, i) and line i + 1 starts at (i + 1, -i - 1), so no two neighbours
        // share a point and the count below is exactly twice the number of lines. The pens are
        // indices into an empty array, which the add accepts.
        const LineObject segment = line(point(i, -i), point(i, i), i);
        ASSERT_EQ(vkAddLine(&vector, &segment), 1);
    }
    // However often the arrays grew, one block each remains, so growing must give back or reuse
    // the block it replaces. Lines carry no text that would need blocks of its own.
    EXPECT_EQ(kernel::liveVectorBlocks(), 2);  // the object and point arrays
    EXPECT_EQ(vector.objects.count, LINES);
    EXPECT_EQ(vector.points.count, 2 * LINES);
    for (int i = 0; i < LINES; i += 97) {
        const auto& segment = objectAt<LineItem>(vector, i);
        EXPECT_EQ(segment.pen, i);
        expectPoint(vector, segment.a, point(i, -i));
        expectPoint(vector, segment.b, point(i, i));
    }
    EXPECT_EQ(vkFree(&vector), 1);
}

TEST_F(VectorModelTest, GetItemOutsideTheArrayIsNull)
{
    VectorHandle vector;
    char characters[] = "x";
    fill(vector, characters);
    EXPECT_NE(vkGetItem(&vector.objects, 3), nullptr);
    // The vector holds four objects, so 3 is the last valid index and 4 the first past the end.
    // The two extremes catch an offset that overflows before the range is checked.
    for (int32_t index : {-1, 4, 1000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(vkGetItem(&vector.objects, index), nullptr) << index;
    EXPECT_EQ(vkGetItem(&vector.pens, 2), nullptr);
    EXPECT_EQ(vkGetItem(nullptr, 0), nullptr);
    // A line the host made into another type places no item beyond the vector's.
    auto* first = static_cast<LineItem*>(vkGetItem(&vector.objects, 0));
    // The pointer fetched earlier is kept for the repair, because vkGetItem refuses the object as
    // long as its type and contents do not fit. The type is put back before vkFree, while the
    // point index stays at 1000000.
    first->header.type = OBJECT_TEXT;
    first->a = 1000000;
    EXPECT_EQ(vkGetItem(&vector.objects, 0), nullptr);
    first->header.type = OBJECT_LINE;
    EXPECT_EQ(vkFree(&vector), 1);
}

// The refused calls are made on a filled vector, so the end of the test can show that neither its
// contents nor its number of blocks moved.
TEST_F(VectorModelTest, BadArgumentsChangeNothing)
{
    VectorHandle vector;
    char characters[] = "kept";
    fill(vector, characters);
    const int64_t blocks = kernel::liveVectorBlocks();

    LineObject shortLine = line(point(0, 0), point(1, 1), 0);
    // One byte short is the smallest size that must be refused, so this case marks the exact limit
    // for a line.
    shortLine.header.size = sizeof(LineObject) - 1;
    LineObject wrongType = line(point(0, 0), point(1, 1), 0);
    wrongType.header.type = OBJECT_POLYGON;
    PolygonObject shortPolygon = polygon(0, 0, 1, 1, 0, 0);
    shortPolygon.header.size = 16;
    EllipseObject shortEllipse = ellipse(point(0, 0), 1, 1, 0, 0);
    shortEllipse.header.size = 0;
    TextObject shortText = text(point(0, 0), "t", 0);
    shortText.header.size = 64;
    const TextObject noCharacters = text(point(0, 0), nullptr, 0);
    PenDescriptor shortPen{sizeof(PenDescriptor) - 4, 1, {}};
    BrushDescriptor shortBrush{4, 1, {}};
    FontDescriptor shortFont{60, 1, {}};

    EXPECT_EQ(vkAddLine(&vector, &shortLine), 0);
    EXPECT_EQ(vkAddLine(&vector, &wrongType), 0);
    EXPECT_EQ(vkAddLine(&vector, nullptr), 0);
    EXPECT_EQ(vkAddLine(nullptr, &wrongType), 0);
    EXPECT_EQ(vkAddPolygon(&vector, &shortPolygon), 0);
    EXPECT_EQ(vkAddPolygon(&vector, nullptr), 0);
    EXPECT_EQ(vkAddEllipse(&vector, &shortEllipse), 0);
    EXPECT_EQ(vkAddEllipse(&vector, nullptr), 0);
    EXPECT_EQ(vkAddText(&vector, &shortText), 0);
    EXPECT_EQ(vkAddText(&vector, &noCharacters), 0);
    EXPECT_EQ(vkAddText(&vector, nullptr), 0);
    // Adding a pen, brush or font answers with its index, and 0 is a valid one, so failure is -1
    // here. Adding an object answers 1 or 0.
    EXPECT_EQ(vkAddPen(&vector, &shortPen), -1);
    EXPECT_EQ(vkAddPen(&vector, nullptr), -1);
    EXPECT_EQ(vkAddPen(nullptr, &shortPen), -1);
    EXPECT_EQ(vkAddBrush(&vector, &shortBrush), -1);
    EXPECT_EQ(vkAddFont(&vector, &shortFont), -1);
    EXPECT_EQ(vkCopy(&vector, nullptr), 0);
    EXPECT_EQ(vkCopy(nullptr, &vector), 0);
    // Copying a vector onto itself counts as success. It must not release the destination before
    // reading the source, or expectFilled below would find the contents gone.
    EXPECT_EQ(vkCopy(&vector, &vector), 1);
    EXPECT_EQ(vkCopyPoint(nullptr, &vector.extentMax), 0);
    EXPECT_EQ(vkCopyPoint(&vector.extentMin, nullptr), 0);
    EXPECT_EQ(vkInit(nullptr), 0);
    EXPECT_EQ(vkFree(nullptr), 0);
    EXPECT_EQ(vkFinalize(nullptr), 0);
    int32_t width = 10, height = 10;
    EXPECT_EQ(vkAdjustSize(nullptr, 2, &width, &height), 0);
    EXPECT_EQ(vkAdjustSize(&vector, 2, nullptr, &height), 0);

    EXPECT_EQ(kernel::liveVectorBlocks(), blocks);
    expectFilled(vector, "kept");
    EXPECT_EQ(vkFree(&vector), 1);
}

// A record of zeros takes an add without a call to vkInit before it.
TEST_F(VectorModelTest, ZeroFilledRecordWorksLikeAnInitialisedOne)
{
    VectorHandle vector;
    std::memset(&vector, 0, sizeof vector);
    const LineObject segment = line(point(1, 1), point(2, 2), 0);
    ASSERT_EQ(vkAddLine(&vector, &segment), 1);
    expectPoint(vector, objectAt<LineItem>(vector, 0).b, point(2, 2));
    EXPECT_EQ(vkFree(&vector), 1);
}

TEST_F(VectorModelTest, CopyPointCopiesAllFourWords)
{
    const VectorPoint source{1.5f, -2.5f, 3.f, 0xDEADBEEF};
    VectorPoint destination{};
    EXPECT_EQ(vkCopyPoint(&destination, &source), 1);
    // The bytes are compared because expectPoint would pass over the fourth word, which is not
    // zero here.
    EXPECT_EQ(std::memcmp(&destination, &source, sizeof source), 0);
}

// An extent that is flat in one direction counts as none, and both directions are then replaced: x
// from 0 to 100 becomes -5 to 30 in the case flat in y. An extent with an area stays as it is,
// even when its y runs from 100 down to 0.
TEST_F(VectorModelTest, FinalizeGivesAVectorWithoutExtentItsBoundingBox)
{
    struct Case {
        const char* name;
        VectorPoint extentMin, extentMax;
        bool withPoints;
        VectorPoint expectedMin, expectedMax;
    };
    // The points span (-5, 2) .. (30, 40).
    const Case cases[] = {
        {"no extent", point(0, 0), point(0, 0), true, point(-5, 2), point(30, 40)},
        {"flat in y", point(0, 7), point(100, 7), true, point(-5, 2), point(30, 40)},
        {"flat in x", point(3, 0), point(3, 100), true, point(-5, 2), point(30, 40)},
        {"extent kept", point(0, 100), point(200, 0), true, point(0, 100), point(200, 0)},
        {"no points", point(0, 0), point(0, 0), false, point(0, 0), point(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VectorHandle vector;
        ASSERT_EQ(vkInit(&vector), 1);
        vector.extentMin = c.extentMin;
        vector.extentMax = c.extentMax;
        vector.background = packRgb(255, 255, 255);
        if (c.withPoints) {
            const LineObject first = line(point(-5, 10), point(30, 2), 0);
            // The ellipse reaches from -4 to 4 in x and from 20 to 40 in y. Together with the line
            // from (-5, 10) to (30, 2) that gives the expected box, where the ellipse sets just
            // the upper y.
            const EllipseObject round = ellipse(point(0, 30), 4, 10, 0, 0);  // start (4, 30), end (0, 40)
            ASSERT_EQ(vkAddLine(&vector, &first), 1);
            ASSERT_EQ(vkAddEllipse(&vector, &round), 1);
        }
        EXPECT_EQ(vkFinalize(&vector), 1);
        EXPECT_EQ(vector.extentMin.x, c.expectedMin.x);
        EXPECT_EQ(vector.extentMin.y, c.expectedMin.y);
        EXPECT_EQ(vector.extentMax.x, c.expectedMax.x);
        EXPECT_EQ(vector.extentMax.y, c.expectedMax.y);
        EXPECT_EQ(vector.background, packRgb(255, 255, 255));
        EXPECT_EQ(vector.objects.count, c.withPoints ? 2 : 0);
        EXPECT_EQ(vkFree(&vector), 1);
    }
}

// A whole circle's start and end points carry no value and an arc's are
// directions: the box is the centre plus and minus the radii.
TEST_F(VectorModelTest, FinalizeBoxesEllipsesByTheirRadii)
{
    // The circle covers 990 to 1010 both ways, the arc 980 to 1020 in x and 1030 to 1070 in y.
    // Their union is the box expected below. Taking in the circle's start would pull it to 0, and
    // the arc's end would push it to 5000.
    VectorHandle vector;
    ASSERT_EQ(vkInit(&vector), 1);
    EllipseObject circle = ellipse(point(1000, 1000), 10, 10, 0, 0);
    circle.fullFigure = 1;
    circle.start = circle.end = point(0, 0);
    ASSERT_EQ(vkAddEllipse(&vector, &circle), 1);
    EllipseObject arc = ellipse(point(1000, 1050), 20, 20, 0, 0);
    arc.end = point(5000, 1050);  // a direction far outside the drawing
    ASSERT_EQ(vkAddEllipse(&vector, &arc), 1);
    EXPECT_EQ(vkFinalize(&vector), 1);
    EXPECT_EQ(vector.extentMin.x, 980);
    EXPECT_EQ(vector.extentMin.y, 990);
    EXPECT_EQ(vector.extentMax.x, 1020);
    EXPECT_EQ(vector.extentMax.y, 1070);
    EXPECT_EQ(vkFree(&vector), 1);
}

TEST_F(VectorModelTest, AdjustSizeModes)
{
    // The width and height are both input and output of the call: the box goes in and the adjusted
    // size comes out.
    struct Case {
        int32_t mode;
        float extentWidth, extentHeight;
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    // Mode 2 fits the picture into the box: 400 by 300 in 100 by 100 gives a height of 100 * 300 /
    // 400 = 75. Mode 3 keeps the width and derives the height, 90 * 400 / 300 = 120. Mode 4 keeps
    // the height and derives the width, 600 * 400 / 300 = 800. The other modes leave the size
    // alone, and so does an extent or a box with a zero side, which still answers 1.
    const Case cases[] = {
        {0, 400, 300, 100, 100, 100, 100},  {1, 400, 300, 100, 100, 100, 100},
        {2, 400, 300, 100, 100, 100, 75},    // wide picture in a square box
        {2, 300, 400, 100, 100, 75, 100},    // tall picture in a square box
        {2, 400, 300, 1000, 30, 40, 30},     // box wider than the picture
        {2, -400, 300, 800, 800, 800, 600},  // a flipped extent has the same aspect
        {2, 1, 100000, 10, 10, 1, 10},       // never below one pixel
        {3, 400, 300, 800, 1, 800, 600},    {3, 300, 400, 90, 5, 90, 120},
        {4, 400, 300, 1, 600, 800, 600},    {4, 400, -300, 7, 3, 4, 3},
        {5, 400, 300, 100, 100, 100, 100},  {-1, 400, 300, 100, 100, 100, 100},
        {2, 0, 300, 100, 100, 100, 100},                                    // degenerate extent
        {3, 400, 0, 100, 100, 100, 100},    {2, 400, 300, 0, 100, 0, 100},  // nothing to fit into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " extent " << c.extentWidth << "x"
                                        << c.extentHeight << " size " << c.width << "x" << c.height);
        VectorHandle vector;
        ASSERT_EQ(vkInit(&vector), 1);
        // The extent does not start at the origin, so the aspect has to come from the difference
        // of the corners. Using extentMax alone would take 410 by 310 for 400 by 300.
        vector.extentMin = point(10, 10);
        vector.extentMax = point(10 + c.extentWidth, 10 + c.extentHeight);
        int32_t width = c.width, height = c.height;
        EXPECT_EQ(vkAdjustSize(&vector, c.mode, &width, &height), 1);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_EQ(vkFree(&vector), 1);
    }
}

}  // namespace

// The host owns the record and may write any count: the kernel holds it to what
// it stored, so a lying count reads, copies and frees without touching memory
// it does not own.
TEST(VectorModelLyingCountTest, CountsThatLieStayWithinTheStorage)
{
    // One text is stored, so the true count is 1. The values tried lie below zero, just past the
    // stored object, and far past it. This test is outside the fixture and checks the blocks
    // itself at the end.
    for (const int32_t lie : {-5, 3, 17, 1000, INT32_MAX}) {
        SCOPED_TRACE(lie);
        VectorHandle vector;
        vkInit(&vector);
        PenDescriptor pen{sizeof pen, 1, {0, 1, 1, 0}};
        ASSERT_EQ(vkAddPen(&vector, &pen), 0);
        TextObject text{};
        text.header = {sizeof text, OBJECT_TEXT, 0, 0};
        storeAddress(text.text, "abc");
        ASSERT_EQ(vkAddText(&vector, &text), 1);
        vector.objects.count = lie;

        for (int32_t index = 0; index < 40; ++index) {
            const auto* item = static_cast<const ObjectHeader*>(vkGetItem(&vector.objects, index));
            // Index 0 holds the text and is skipped. The other indices may give null or a zeroed
            // slot, whose type then reads as OBJECT_LINE; both are accepted.
            if (item != nullptr && index > 0) {
                EXPECT_EQ(item->type, OBJECT_LINE) << "a slot never added reads as zero";
            }
        }
        // For a count that is too high the answer is left open, as the add may succeed or be
        // refused. Just the negative count has a fixed outcome.
        const int32_t added = vkAddText(&vector, &text);
        if (lie < 0) {
            EXPECT_NE(added, 1) << "nothing is filed at a negative index";
        }
        VectorHandle copy;
        vkInit(&copy);
        EXPECT_EQ(vkCopy(&copy, &vector), 1);
        // A negative count holds nothing; any other holds at least the text stored first.
        const auto* first = static_cast<const TextItem*>(vkGetItem(&copy.objects, 0));
        if (lie < 0) {
            EXPECT_EQ(first, nullptr);
        } else if (first == nullptr) {
            // The failure is recorded without leaving the test, so both vectors are still freed
            // and the block count at the end stays meaningful.
            ADD_FAILURE() << "the copy lost the stored text";
        } else {
            EXPECT_EQ(first->header.type, OBJECT_TEXT);
            EXPECT_STREQ(loadAddress(first->text), "abc");
        }
        vkFree(&copy);
        vkFree(&vector);
    }
    // The blocks must all be back even after the count of -5, which hides the stored text: freeing
    // cannot go by the host's count alone.
    EXPECT_EQ(kernel::liveVectorBlocks(), 0);
}

namespace {

// Lines, polygons, ellipses and texts in turn, object i drawn from i: enough of
// them that every array passes the size at which its storage changes kind.
constexpr int32_t MIXED = 120000;

// The kind follows from i and not from the slot, so a different `first` puts other kinds into the
// same slots. Four objects in a row bring 2 + 4 + 3 + 1 = 10 points, which makes 300000 points for
// 120000 objects. A failed ASSERT returns from this function only, so callers check the count or
// the objects afterwards.
void addMixed(VectorHandle& vector, int32_t first, int32_t count)
{
    for (int32_t i = first; i < first + count; ++i) {
        // The values used stay below 2 to the power of 24, so each i has an exact float and the
        // checks may compare for equality.
        const auto f = static_cast<float>(i);
        switch (i % 4) {
            case 0: {
                const LineObject item = line(point(f, 0), point(f, 1), i);
                ASSERT_EQ(vkAddLine(&vector, &item), 1);
                break;
            }
            case 1: {
                const PolygonObject item = polygon(f, 0, f + 1, 1, i, 0);
                ASSERT_EQ(vkAddPolygon(&vector, &item), 1);
                break;
            }
            case 2: {
                const EllipseObject item = ellipse(point(f, 2), 1, 1, i, 0);
                ASSERT_EQ(vkAddEllipse(&vector, &item), 1);
                break;
            }
            default: {
                // The string ends with this case, so the text can be read back later only because
                // the vector keeps its own characters.
                const std::string characters = "text " + std::to_string(i);
                const TextObject item = text(point(f, 3), characters.c_str(), i);
                ASSERT_EQ(vkAddText(&vector, &item), 1);
                break;
            }
        }
    }
}

// Object `index` is the one addMixed made from `i`.
void expectMixed(const VectorHandle& vector, int32_t index, int32_t i)
{
    SCOPED_TRACE(testing::Message() << "object " << index);
    const auto f = static_cast<float>(i);
    const auto* header = static_cast<const ObjectHeader*>(vkGetItem(&vector.objects, index));
    ASSERT_NE(header, nullptr);
    // The order must match the cases of the switch in addMixed. The type is asserted before
    // objectAt casts the item, so a wrong kind ends the check instead of being read with another
    // layout.
    const uint32_t kinds[] = {OBJECT_LINE, OBJECT_POLYGON, OBJECT_ELLIPSE, OBJECT_TEXT};
    ASSERT_EQ(header->type, kinds[i % 4]);
    switch (i % 4) {
        case 0: {
            const auto& item = objectAt<LineItem>(vector, index);
            EXPECT_EQ(item.pen, i);
            expectPoint(vector, item.a, point(f, 0));
            expectPoint(vector, item.b, point(f, 1));
            break;
        }
        case 1: {
            const auto& item = objectAt<PolygonItem>(vector, index);
            EXPECT_EQ(item.header.size, sizeof(PolygonObject));
            EXPECT_EQ(item.pen, i);
            expectPoint(vector, item.corners[2], point(f + 1, 1));
            break;
        }
        case 2: {
            const auto& item = objectAt<EllipseItem>(vector, index);
            EXPECT_EQ(item.pen, i);
            EXPECT_EQ(item.word80, 80u);
            expectPoint(vector, item.centre, point(f, 2));
            break;
        }
        default: {
            const auto& item = objectAt<TextItem>(vector, index);
            EXPECT_EQ(item.font, i);
            EXPECT_EQ(item.word60, 60u);
            expectPoint(vector, item.position, point(f, 3));
            EXPECT_STREQ(loadAddress(item.text), ("text " + std::to_string(i)).c_str());
            break;
        }
    }
}

// Items of every size, small and large arrays alike, come back in index order
// with their layouts, through copies that outlive their source; a source
// written and grown after one copy hands what it now holds to the next.
TEST_F(VectorModelTest, ObjectsOfEverySizeKeepTheirOrderThroughCopies)
{
    // `copy` is taken before the source is written and grown, `later` after it. The first must
    // show the old state and the second the new one.
    VectorHandle source, copy, later;
    ASSERT_EQ(vkInit(&source), 1);
    ASSERT_EQ(vkInit(&copy), 1);
    ASSERT_EQ(vkInit(&later), 1);
    addMixed(source, 0, MIXED);
    ASSERT_EQ(source.objects.count, MIXED);
    ASSERT_EQ(vkCopy(&copy, &source), 1);
    // Each side's large items are its own: writing one leaves the other as it was.
    static_cast<TextItem*>(vkGetItem(&source.objects, 3))->font = -7;
    addMixed(source, MIXED, MIXED);
    ASSERT_EQ(vkCopy(&later, &source), 1);
    // The source goes first, so both copies have to stand on storage that outlives it.
    ASSERT_EQ(vkFree(&source), 1);
    // A step of 13 shares no factor with the four kinds, so the samples 0, 13, 26, 39 and so on go
    // through each of them. Object 3 and the last one are not hit by it and are checked on their
    // own.
    for (int32_t index = 0; index < MIXED; index += 13)
        expectMixed(copy, index, index);
    expectMixed(copy, 3, 3);
    expectMixed(copy, MIXED - 1, MIXED - 1);
    ASSERT_EQ(vkFree(&copy), 1);
    ASSERT_EQ(later.objects.count, 2 * MIXED);
    EXPECT_EQ(objectAt<TextItem>(later, 3).font, -7);
    // Starting at 7 keeps the step clear of object 3, whose font was changed to -7 and would not
    // match what addMixed made.
    for (int32_t index = 7; index < 2 * MIXED; index += 13)
        expectMixed(later, index, index);
    ASSERT_EQ(vkFree(&later), 1);
}

// The host lowers the count and adds again: the objects it added take the
// slots past the count, and every text ever added, also those no object
// refers to any more, goes back with the vector and with its copies.
TEST_F(VectorModelTest, AddingPastALoweredCountReplacesTheObjectsThere)
{
    // The small total and the large one put the same steps on both sides of the size at which the
    // storage changes kind.
    for (const int32_t total : {40, MIXED}) {
        SCOPED_TRACE(total);
        VectorHandle vector, copy;
        ASSERT_EQ(vkInit(&vector), 1);
        ASSERT_EQ(vkInit(&copy), 1);
        addMixed(vector, 0, total);
        // Lowering the count leaves the objects past it in their slots. With a total of 40 the
        // next eight go to slots 20 to 27 and are made from 41 to 48: slot 20 held a line and gets
        // a polygon, slot 23 held a text and gets a line.
        vector.objects.count = total / 2;
        addMixed(vector, total + 1, 8);  // each kind now at a slot that held another
        ASSERT_EQ(vkCopy(&copy, &vector), 1);
        for (const VectorHandle* side : {&vector, &copy}) {
            ASSERT_EQ(side->objects.count, total / 2 + 8);
            // The last object below the lowered count must survive the writes right behind it.
            expectMixed(*side, total / 2 - 1, total / 2 - 1);
            for (int32_t k = 0; k < 8; ++k)
                expectMixed(*side, total / 2 + k, total + 1 + k);
        }
        ASSERT_EQ(vkFree(&vector), 1);
        ASSERT_EQ(vkFree(&copy), 1);
    }
}

struct SharingCase {
    const char* name;
    VectorPoint previousEnd;
    VectorPoint start;
    bool textBetween;  // a text object added between the two lines
    // Whether the second line's start index must equal the first line's end index.
    bool shared;
};

// A line that starts at the point the previous line ended and that was filed
// last takes that point; any difference in the point's bits keeps them apart.
TEST_F(VectorModelTest, ALineStartingAtThePreviousEndSharesThatPoint)
{
    // The fourth word alone tells this point from (5, 6), while the next one differs in z.
    const VectorPoint tagged{5, 6, 0, 1};
    const VectorPoint raised{5, 6, 1, 0};
    // Negative zero equals zero as a float but not in its bits, so that case fails if the points
    // are compared as numbers. In the last case the text stands at the same (5, 6), yet the line
    // takes neither its point nor the earlier line's.
    const SharingCase cases[] = {
        {"same point", point(5, 6), point(5, 6), false, true},
        {"other x", point(5, 6), point(5.5f, 6), false, false},
        {"other z", point(5, 6), raised, false, false},
        {"other tag", point(5, 6), tagged, false, false},
        {"negative zero", point(0, 6), point(-0.f, 6), false, false},
        {"a text between", point(5, 6), point(5, 6), true, false},
    };
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(c.name);
        VectorHandle vector;
        ASSERT_EQ(vkInit(&vector), 1);
        const LineObject first = line(point(1, 2), c.previousEnd, 0);
        const LineObject second = line(c.start, point(9, 9), 1);
        ASSERT_EQ(vkAddLine(&vector, &first), 1);
        if (c.textBetween) {
            const TextObject label = text(c.previousEnd, "between", 0);
            ASSERT_EQ(vkAddText(&vector, &label), 1);
        }
        ASSERT_EQ(vkAddLine(&vector, &second), 1);
        const auto& before = objectAt<LineItem>(vector, 0);
        const auto& after = objectAt<LineItem>(vector, vector.objects.count - 1);
        EXPECT_EQ(after.a == before.b, c.shared);
        // Two lines bring four points, or three when one is shared, and the text adds one more.
        // The case with the text ends at five, which shows that the second line filed a start of
        // its own.
        EXPECT_EQ(vector.points.count, (c.shared ? 3 : 4) + (c.textBetween ? 1 : 0));
        const VectorPoint& start = pointAt(vector, after.a);
        // Shared or not, the start must keep the exact bits the caller gave, so negative zero may
        // not come back as zero.
        EXPECT_EQ(std::memcmp(&start, &c.start, sizeof start), 0);
        expectPoint(vector, after.b, point(9, 9));
        EXPECT_EQ(vkFree(&vector), 1);
    }
}

struct LoweredCountCase {
    const char* name;
    int32_t count;  // the object count the host writes after the two lines
    bool copied;    // the line is added to a copy of the vector
    LineObject added;
    bool shared;  // the added line takes the second line's end
};

// The host lowers the object count, then adds a line: it shares a point only
// with the line now last in the vector, never with one cut off, whatever
// points the objects cut off left behind; a copy shares as its source does.
TEST_F(VectorModelTest, ALineAfterALoweredCountSharesOnlyWithTheLineNowLast)
{
    // The first line files points 0 and 1, the second 2 and 3. The second starts away from where
    // the first ends, so these numbers are fixed for the cases below.
    const LineObject first = line(point(1, 2), point(3, 4), 0);
    const LineObject second = line(point(10, 10), point(20, 20), 0);
    // Matching the last line's end is not enough: with the count at 1, a line from (3, 4) meets
    // the first line's end, but that is point 1 and points 2 and 3 were filed after it, so nothing
    // is shared.
    const LoweredCountCase cases[] = {
        {"below the last line", 1, false, line(point(20, 20), point(30, 30), 1), false},
        {"below it, starting where the line now last ends", 1, false, line(point(3, 4), point(30, 30), 1),
         false},
        {"to none", 0, false, line(point(20, 20), point(30, 30), 1), false},
        {"to exactly the last line", 2, false, line(point(20, 20), point(30, 30), 1), true},
        {"below the last line, in a copy", 1, true, line(point(20, 20), point(30, 30), 1), false},
        {"to the last line, in a copy", 2, true, line(point(20, 20), point(30, 30), 1), true},
    };
    for (const LoweredCountCase& c : cases) {
        SCOPED_TRACE(c.name);
        VectorHandle source, copy;
        ASSERT_EQ(vkInit(&source), 1);
        ASSERT_EQ(vkInit(&copy), 1);
        ASSERT_EQ(vkAddLine(&source, &first), 1);
        ASSERT_EQ(vkAddLine(&source, &second), 1);
        // Just the object count is lowered. The four points stay counted, so those of the cut off
        // line remain in the array.
        source.objects.count = c.count;
        if (c.copied) {
            ASSERT_EQ(vkCopy(&copy, &source), 1);
        }
        VectorHandle& vector = c.copied ? copy : source;
        // Taken from the vector that gets the line, after any copying, so the growth measured
        // below comes from this one add.
        const int32_t pointsBefore = vector.points.count;
        ASSERT_EQ(vkAddLine(&vector, &c.added), 1);

        ASSERT_EQ(vector.objects.count, c.count + 1);
        const auto& added = objectAt<LineItem>(vector, c.count);
        expectPoint(vector, added.a, c.added.a);
        expectPoint(vector, added.b, c.added.b);
        EXPECT_EQ(added.pen, 1);
        // Point 3 remains at the end of the array in each case, so its bits alone would match (20,
        // 20) after the count was lowered too. The index shows whether the line really took it.
        EXPECT_EQ(added.a == 3, c.shared) << "the second line's end is point 3";
        EXPECT_EQ(vector.points.count, pointsBefore + (c.shared ? 1 : 2));
        // With a count of 0 the added line itself sits in slot 0, and there is no earlier line to
        // compare.
        if (c.count > 0) {
            const auto& kept = objectAt<LineItem>(vector, 0);
            expectPoint(vector, kept.a, point(1, 2));
            expectPoint(vector, kept.b, point(3, 4));
        }
        if (c.copied) {
            EXPECT_EQ(source.objects.count, c.count) << "the source is left as it was";
            EXPECT_EQ(source.points.count, 4);
        }
        EXPECT_EQ(vkFree(&source), 1);
        // In the cases without a copy this frees a vector that was just initialised, which must
        // answer 1 as well.
        EXPECT_EQ(vkFree(&copy), 1);
    }
}

}  // namespace
